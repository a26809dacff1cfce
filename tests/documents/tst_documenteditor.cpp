// The document editor's working values and what its save stores, over a store with fakes at
// 5 March 2025, 12:00.

#include "core/store.h"
#include "documents/documenteditor.h"
#include "documents/documentvalue.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

// Drives a DocumentEditor as the edit dialog would and checks its working values, the record
// build() makes of them and what save() puts in the store. A Fixture loads a store with one
// record, and an Opened gives an editor that store and a record to open; the setters then change
// the editor's values and save() hands the result to the store. The store ends its work through
// the event loop, so Fixture::settle() runs before the stored result is compared. Table rows carry
// optional dates, hence the meta type declared here.
Q_DECLARE_METATYPE(std::optional<DateTime>)

namespace {

// A managed document as an import and a few openings leave it, with a member a newer
// version wrote.
OrbitraDocument stored()
{
    OrbitraDocument d;
    d.id = QStringLiteral("d1");
    d.name = QStringLiteral("Car insurance");
    d.path = QStringLiteral("/home/sam/Documents/Orbitra/Documents/17.pdf");
    d.addedAt = DateTime(QDate(2024, 1, 2), 9, 15, 30, 123456);
    d.category = QStringLiteral("Insurance");
    d.notes = QStringLiteral("Policy 42");
    d.tags = {QStringLiteral("car"), QStringLiteral("renewal")};
    d.favorite = false;
    d.expiryDate = DateTime(QDate(2025, 9, 1));
    // Already largest first, the order a save writes, so the "unchanged" row can expect this very
    // record back.
    d.warningDays = {30, 7, 0};
    d.managed = true;
    d.lastOpenedAt = DateTime(QDate(2025, 2, 1), 18, 5);
    d.extra = Json::parse(R"({"pages":3})");
    return d;
}

// A store holding `document`; operations run to their end before the check.
struct Fixture : StoreFixture {
    // A test that opens a changed record passes it here too when the store and the editor must
    // start from the same values, as saveRules does.
    explicit Fixture(const OrbitraDocument &document = stored())
    {
        StoreData data;
        data.documents = {document};
        load(data);
    }
    // save() answers with a bool and gives no task to wait on, so the event loop is simply run for
    // 20 ms to let the store finish.
    void settle() { QTest::qWait(20); }
};

// An editor over the fixture's store, opened on `document`.
struct Opened {
    // The editor is given the fixture's store by address. Declare the Fixture before the Opened:
    // locals are destroyed in reverse order, so the editor then goes before the store does.
    DocumentEditor editor;
    Opened(Fixture &f, const OrbitraDocument &document, bool newDocument = false)
    {
        editor.setStore(&f.store);
        editor.setNewDocument(newDocument);
        editor.setDocument(documentValue(document));
    }
};

// Both ends are included: numberedTags(1, 3) gives t1, t2, t3. A `from` above `to` gives an empty
// list.
QStringList numberedTags(int from, int to)
{
    QStringList tags;
    for (int i = from; i <= to; ++i)
        tags.append(QStringLiteral("t%1").arg(i));
    return tags;
}

}  // namespace

// QTest runs the private slots as tests; initTestCase runs once before them, and a slot ending in
// _data fills the table for the slot it is named after.
class TestDocumentEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void tags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        // "#car" loses its hash, " Renewal " its spaces, the second "car" is a repeat and the
        // empty piece is dropped. "#renewal" becomes "renewal", which differs from "Renewal" in
        // case and so stays as a third tag.
        QTest::addRow("hashes, spaces, empties and repeats")
            << "#car, Renewal ,car,, #renewal" << QStringList{"car", "Renewal", "renewal"};
        QTest::addRow("thirteen cut to twelve") << numberedTags(1, 13).join(",") << numberedTags(1, 12);
        // Fifteen pieces, of which thirteen differ. Cutting to twelve before dropping repeats
        // would stop at t10 and leave ten tags; dropping repeats first gives t1 to t12, and only
        // t13 is lost.
        QTest::addRow("repeats do not use up the twelve")
            << (QStringList{"t1", "t1", "#t1"} + numberedTags(2, 13)).join(", ") << numberedTags(1, 12);
        // Only the first hash goes, so "##x" keeps one. A lone "#" is empty once its hash is gone
        // and gives no tag.
        QTest::addRow("one hash only") << "##x, #" << QStringList{"#x"};
        // White space goes before the hash does, so a space after the hash stays.
        QTest::addRow("space after the hash") << "# y" << QStringList{" y"};
        QTest::addRow("hash after spaces") << "  #car" << QStringList{"car"};
        QTest::addRow("hash inside kept") << "c#, a#b" << QStringList{"c#", "a#b"};
        QTest::addRow("case counts") << "Car, car, CAR" << QStringList{"Car", "car", "CAR"};
        QTest::addRow("nothing") << " , ,, " << QStringList{};
    }
    void tags()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QCOMPARE(parseDocumentTags(text), tags);
    }

    void opensFromTheRecord()
    {
        Fixture f;
        OrbitraDocument document = stored();
        // The space inside "2025 renewal" must not split it: tags are separated by commas alone,
        // in the text shown and in the text parsed.
        document.tags = {QStringLiteral("car"), QStringLiteral("2025 renewal")};
        // Opening drops the repeats but does not sort: 7 stays before 30. Putting the largest
        // first happens when the record is built, as a row of saveRules shows.
        document.warningDays = {7, 30, 7, 0, 30};
        // The store still holds the plain stored() record. The tag "2025 renewal" exists only in
        // the record handed over here, so the editor must read from that one.
        Opened edit(f, document);
        QCOMPARE(edit.editor.title(), QStringLiteral("Edit document"));
        QCOMPARE(edit.editor.name(), QStringLiteral("Car insurance"));
        QCOMPARE(edit.editor.tagsText(), QStringLiteral("car, 2025 renewal"));
        QCOMPARE(edit.editor.category(), QStringLiteral("Insurance"));
        QCOMPARE(edit.editor.shownCategory(), QStringLiteral("Insurance"));
        QCOMPARE(edit.editor.expiryText(), QStringLiteral("1 September 2025"));
        // A set: repeats collapse onto their first place.
        QCOMPARE(edit.editor.warningDays(), (QVariantList{7, 30, 0}));

        // The same record opened as a new document: only the flag differs, and with it the title.
        Opened imported(f, stored(), true);
        QCOMPARE(imported.editor.title(), QStringLiteral("Document details"));

        // The choices the dialog lists, in their order.
        QCOMPARE(edit.editor.categoryChoices().size(), 12);
        QCOMPARE(edit.editor.categoryChoices().first().toMap().value("label").toString(), QStringLiteral("General"));
        // "Other" has to be among the choices, because it is also what the editor shows for a
        // category that is not listed.
        QCOMPARE(edit.editor.categoryChoices().last().toMap().value("value").toString(), QStringLiteral("Other"));
        QStringList alerts;
        // Joined as value=label, one comparison covers the values, their wording and their order,
        // including the singular "1 day" and "Due day" for 0.
        for (const QVariant &choice : edit.editor.warningChoices())
            alerts.append(choice.toMap().value("value").toString() + "=" + choice.toMap().value("label").toString());
        QCOMPARE(alerts, (QStringList{"60=60 days", "30=30 days", "14=14 days", "7=7 days", "1=1 day", "0=Due day"}));
    }

    // Each row changes the opened record through the editor as the dialog would; then what a
    // save would store, or none when it is refused. Unset columns leave that value alone.
    void saveRules_data()
    {
        QTest::addColumn<QString>("storedCategory");
        // The edits are QVariants so that a row can tell "not touched" from "set to empty": an
        // invalid QVariant skips the setter, while QVariant("") calls it with an empty text.
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("notes");
        QTest::addColumn<QVariant>("tagsText");
        QTest::addColumn<QVariant>("pick");
        QTest::addColumn<QVariant>("warningDays");
        QTest::addColumn<bool>("removeExpiry");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QString>("shownCategory");
        QTest::addColumn<OrbitraDocument>("expected");

        const QVariant same;
        // One record is reused for all rows. A row takes a copy when it is streamed in, and `d` is
        // set back to stored() before the next change so that no edit leaks into a later row.
        OrbitraDocument d = stored();
        const QString insurance = QStringLiteral("Insurance");

        QTest::addRow("unchanged") << insurance << same << same << same << same << same << false << true << insurance << d;

        d = stored();
        d.tags = {"car", "Renewal", "renewal"};
        QTest::addRow("tags cleaned") << insurance << same << same << QVariant("#car, Renewal ,car,, #renewal") << same
                                      << same << false << true << insurance << d;

        d = stored();
        d.tags = numberedTags(1, 12);
        QTest::addRow("thirteen tags") << insurance << same << same << QVariant(numberedTags(1, 13).join(", "))
                                       << same << same << false << true << insurance << d;

        // A name that trims to nothing is refused just like an empty one. The expected record is a
        // blank filler in refused rows, as saveRules returns before it compares it.
        QTest::addRow("name of spaces") << insurance << QVariant("   \t ") << same << same << same << same << false
                                        << false << insurance << OrbitraDocument{};
        // The notes are edited as well: a refused save must store none of the edits, not merely
        // leave out the bad name.
        QTest::addRow("empty name") << insurance << QVariant("") << QVariant("kept?") << same << same << same << false
                                    << false << insurance << OrbitraDocument{};

        d = stored();
        d.name = "Home insurance";
        // Trimming touches the two ends only; the line break between the two sentences is part of
        // the notes and stays.
        d.notes = "Policy 43\nRenews each autumn";
        QTest::addRow("name and notes trimmed")
            << insurance << QVariant("  Home insurance \n") << QVariant("\n  Policy 43\nRenews each autumn \n\n")
            << same << same << same << false << true << insurance << d;

        d = stored();
        d.warningDays = {60, 7, 0};
        QTest::addRow("warning days largest first") << insurance << same << same << same << same
                                                    << QVariant(QVariantList{7, 60, 0}) << false << true << insurance
                                                    << d;

        d = stored();
        d.expiryDate = std::nullopt;
        // Without an expiry date the chosen days have nothing to count from, yet they are stored
        // all the same, sorted from {14, 60} to {60, 14}.
        d.warningDays = {60, 14};
        QTest::addRow("expiry removed, warning days kept")
            << insurance << same << same << same << same << QVariant(QVariantList{14, 60}) << true << true << insurance
            << d;

        d = stored();
        d.expiryDate = std::nullopt;
        d.warningDays = {};
        // QVariant(QVariantList{}) is a valid value holding an empty list, so every chip is
        // switched off. Passing `same` instead would leave 30, 7 and 0 in place.
        QTest::addRow("no warning days") << insurance << same << same << same << same << QVariant(QVariantList{})
                                         << true << true << insurance << d;

        const QString custom = QStringLiteral("Pension papers");
        d = stored();
        d.category = custom;
        // What is shown and what is stored part ways here: the dialog shows "Other", but a save
        // without a pick must write "Pension papers" back, or merely opening and saving would lose
        // it.
        QTest::addRow("unlisted category untouched")
            << custom << same << same << same << same << same << false << true << "Other" << d;

        d = stored();
        d.category = "Other";
        // "Other" was on show before the pick too. Picking it is still a choice by the user, and
        // that replaces the unlisted category.
        QTest::addRow("unlisted category, Other picked")
            << custom << same << same << same << QVariant("Other") << same << false << true << "Other" << d;

        d = stored();
        d.category = "Travel";
        QTest::addRow("category picked") << insurance << same << same << same << QVariant("Travel") << same << false
                                         << true << "Travel" << d;

        d = stored();
        d.category = "General";
        // An empty pick falls back to "General", neither to "Other" nor to the stored category.
        QTest::addRow("empty pick") << custom << same << same << same << QVariant("") << same << false << true
                                    << "General" << d;

        d = stored();
        d.category = "";
        // An empty stored category is treated like an unlisted one, shown as "Other" and saved
        // back empty. Only an empty pick, as in the row above, becomes "General".
        QTest::addRow("no category at all") << "" << same << same << same << same << same << false << true << "Other"
                                            << d;
    }
    void saveRules()
    {
        QFETCH(QString, storedCategory);
        QFETCH(QVariant, name);
        QFETCH(QVariant, notes);
        QFETCH(QVariant, tagsText);
        QFETCH(QVariant, pick);
        QFETCH(QVariant, warningDays);
        QFETCH(bool, removeExpiry);
        QFETCH(bool, saves);
        QFETCH(QString, shownCategory);
        QFETCH(OrbitraDocument, expected);

        OrbitraDocument document = stored();
        document.category = storedCategory;
        Fixture f(document);
        // Taken before any edit; refused rows compare against it to show that nothing was written.
        const Json before = f.savedPayload();
        Opened opened(f, document);
        DocumentEditor &editor = opened.editor;
        if (name.isValid())
            editor.setName(name.toString());
        if (notes.isValid())
            editor.setNotes(notes.toString());
        if (tagsText.isValid())
            editor.setTagsText(tagsText.toString());
        if (pick.isValid())
            editor.pickCategory(pick.toString());
        // The stored 30, 7 and 0 are switched off first, so the row's list becomes the whole set
        // instead of being added to it. For {7, 60, 0} the build then sorts to 60, 7, 0.
        if (warningDays.isValid()) {
            // One chip at a time, in the order given.
            for (const QVariant &day : editor.warningDays())
                editor.setWarningDay(day.toInt(), false);
            for (const QVariant &day : warningDays.toList())
                editor.setWarningDay(day.toInt(), true);
        }
        // Runs after the warning days are set, so rows that do both also show that clearing the
        // date leaves the days alone.
        if (removeExpiry) {
            editor.clearExpiry();
            QVERIFY(!editor.hasExpiry());
            QCOMPARE(editor.expiryText(), QStringLiteral("No expiry date"));
        }
        QCOMPARE(editor.shownCategory(), shownCategory);

        // valid() and save() must give the same answer: a form that reports itself valid may not
        // be refused, nor the other way round.
        QCOMPARE(editor.valid(), saves);
        QCOMPARE(editor.save(), saves);
        // Refused rows wait as well, so that a write started by mistake would have time to show up
        // in the checks below.
        f.settle();
        if (!saves) {
            QVERIFY(!editor.build());
            QCOMPARE(f.store.documents(), QList<OrbitraDocument>{document});
            QVERIFY(f.savedPayload() == before);
            // What was typed is still there for the user to fix.
            QCOMPARE(editor.name(), name.toString());
            return;
        }
        // The same record is expected in three places: built again after the save, held by the
        // store, and read back from the JSON that was written.
        QCOMPARE(editor.build(), std::optional<OrbitraDocument>(expected));
        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{expected});
        QCOMPARE(OrbitraDocument::fromJson(f.savedPayload()["documents"][0]), expected);
    }

    // The file is not the editor's: what it was opened with goes back, however the rest changes.
    void fileMembersPassThrough()
    {
        Fixture f;
        Opened opened(f, stored(), true);
        DocumentEditor &editor = opened.editor;
        editor.setName(QStringLiteral("Renamed"));
        editor.setFavorite(true);
        editor.pickCategory(QStringLiteral("Vehicle"));
        editor.pickExpiry(QVariant(QDateTime(QDate(2026, 4, 30), QTime(15, 45))));
        // Only build() is called, so this checks the record as made from the editor's values, with
        // no store operation in between.
        const std::optional<OrbitraDocument> built = editor.build();
        QVERIFY(built);
        QCOMPARE(built->id, QStringLiteral("d1"));
        QCOMPARE(built->path, stored().path);
        QCOMPARE(built->managed, true);
        QCOMPARE(built->addedAt, stored().addedAt);
        QCOMPARE(built->lastOpenedAt, stored().lastOpenedAt);
        QVERIFY(built->extra == stored().extra);
        QCOMPARE(built->favorite, true);
        QCOMPARE(built->category, QStringLiteral("Vehicle"));
        // A picked day is kept at local midnight.
        QCOMPARE(built->expiryDate, std::optional<DateTime>(DateTime(QDate(2026, 4, 30))));
    }

    // The picker's range and first day come from the store's clock, not the machine's.
    void expiryPicker_data()
    {
        QTest::addColumn<std::optional<DateTime>>("expiry");
        QTest::addColumn<QDate>("preset");
        QTest::addRow("no date: a year ahead") << std::optional<DateTime>() << QDate(2026, 3, 5);
        // The preset drops the time of day, but the expiry itself keeps 14:30 until a day is
        // picked; the comparison after the two refused picks relies on that.
        QTest::addRow("the date's own day") << std::optional<DateTime>(DateTime(QDate(2030, 1, 10), 14, 30))
                                            << QDate(2030, 1, 10);
    }
    void expiryPicker()
    {
        QFETCH(std::optional<DateTime>, expiry);
        QFETCH(QDate, preset);
        Fixture f;
        OrbitraDocument document = stored();
        document.expiryDate = expiry;
        Opened opened(f, document);
        DocumentEditor &editor = opened.editor;
        // Midnight of the clock's day, though the clock stands at noon.
        QCOMPARE(editor.today(), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        // The range is counted in days, not in calendar years. 3650 days back from 5 March 2025 is
        // 8 March 2015, three leap days short of ten years; 18250 days ahead is 21 February 2075,
        // twelve short of fifty.
        QCOMPARE(editor.pickerFirstDay(), QDateTime(QDate(2015, 3, 8), QTime(0, 0)));
        QCOMPARE(editor.pickerLastDay(), QDateTime(QDate(2075, 2, 21), QTime(0, 0)));
        QCOMPARE(editor.pickerPreset(), QDateTime(preset, QTime(0, 0)));

        // Days beyond either end change nothing; the ends themselves can be picked.
        editor.pickExpiry(QVariant(QDateTime(QDate(2015, 3, 7), QTime(0, 0))));
        editor.pickExpiry(QVariant(QDateTime(QDate(2075, 2, 22), QTime(0, 0))));
        QCOMPARE(editor.expiry(), expiry);
        editor.pickExpiry(QVariant(QDateTime(QDate(2075, 2, 21), QTime(0, 0))));
        QCOMPARE(editor.expiry(), std::optional<DateTime>(DateTime(QDate(2075, 2, 21))));
        editor.pickExpiry(QVariant(QDateTime(QDate(2015, 3, 8), QTime(0, 0))));
        QCOMPARE(editor.expiryText(), QStringLiteral("8 March 2015"));

        // Moving the clock moves the range with it.
        f.clock.set(DateTime(QDate(2026, 1, 1), 8));
        QCOMPARE(editor.pickerFirstDay(), QDateTime(QDate(2016, 1, 4), QTime(0, 0)));
    }

    void saveReachesTheStore()
    {
        Fixture f;
        Opened opened(f, stored());
        DocumentEditor &editor = opened.editor;
        editor.setName(QStringLiteral("Car insurance 2025"));
        editor.setFavorite(true);
        QVERIFY(editor.save());
        f.settle();
        QCOMPARE(f.store.documents().size(), 1);
        QCOMPARE(f.store.documents().first().name, QStringLiteral("Car insurance 2025"));
        QCOMPARE(f.store.documents().first().favorite, true);
        // The old record's notifications went before the new plan.
        QVERIFY(f.notifications.cancelled.contains(QStringLiteral("document:d1:30")));
        QCOMPARE(QString::fromStdString(f.savedPayload()["documents"][0]["name"].get<std::string>()),
                 QStringLiteral("Car insurance 2025"));

        // Without a record there is nothing to save.
        DocumentEditor empty;
        // Store and name are both set, which leaves the absent record as the one reason for save()
        // to refuse.
        empty.setStore(&f.store);
        empty.setName(QStringLiteral("Loose"));
        QVERIFY(!empty.save());
    }
};

// Runs under a core application without a window system; the event loop it brings is what settle()
// turns.
QTEST_GUILESS_MAIN(TestDocumentEditor)
#include "tst_documenteditor.moc"
