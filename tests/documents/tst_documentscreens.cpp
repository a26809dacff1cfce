// What the Documents screen and the details dialog show: filters, search and order, the
// expiring and recently opened sections, cards and pills against the disk as it is, the
// details following the store, and opening a file with the desktop.

#include "core/store.h"
#include "documents/documentdetails.h"
#include "documents/documentspagemodel.h"
#include "documents/documentvalue.h"
#include "documents/documentfiles.h"
#include "documents/documentvault.h"
#include "fakes/fakefiledialogs.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "platform/documentlauncher.h"
#include "documents/documenttextindex.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orbitra;

namespace {

// Today is 5 March 2025 (the fixture's clock).
const QDate today(2025, 3, 5);

// Real files on disk for one test. QTemporaryDir deletes the folder when this goes out of scope,
// so a path from it is good just as long as the Files object lives.
struct Files {
    QTemporaryDir dir;

    // Returns the full path of the new file. A short write counts as a failure too, and qFatal
    // then ends the whole run. The QFile closes on return, so the bytes are on disk before a test
    // asks for the size.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The "gone" subfolder is not created by this helper, so the path names nothing even if a file
    // of the same name was written beside it.
    QString missing(const QString &name) const { return dir.filePath(QStringLiteral("gone/") + name); }
};

// An external record in "General" with no expiry and never opened. Tests change the fields they
// care about. A larger addedDaysAgo makes an older record, and 0 means added today at 09:00.
OrbitraDocument document(const QString &id, const QString &name, const QString &path, int addedDaysAgo = 0)
{
    OrbitraDocument d;
    d.id = id;
    d.name = name;
    d.path = path;
    d.category = QStringLiteral("General");
    d.addedAt = DateTime(today.addDays(-addedDaysAgo), 9);
    return d;
}

// A negative number of days gives a date already past. The path does not exist, which doesn't
// matter to the expiry window these records are for.
OrbitraDocument expiring(const QString &id, int days)
{
    OrbitraDocument d = document(id, id, QStringLiteral("/nowhere/") + id + QStringLiteral(".pdf"));
    d.expiryDate = DateTime(today.addDays(days));
    return d;
}

// Fills a store with documents and nothing else. The qualified call is needed because this load
// hides the one in the base.
struct ScreenFixture : test::StoreFixture {
    void load(const QList<OrbitraDocument> &documents)
    {
        StoreData data;
        data.documents = documents;
        StoreFixture::load(data);
    }
};

// Ids in the order of the rows, so comparing the result checks the sort as well as the filter.
QStringList shownIds(DocumentsPageModel &model)
{
    QStringList ids;
    for (const CardRow &row : model.documents()->rows())
        ids.append(row.modelData.value(QStringLiteral("id")).toString());
    return ids;
}

// Reads one key from a list of maps as text. A bool comes out as "true" or "false", which is how
// the alert values are compared, and an absent key comes out as an empty string.
QStringList field(const QVariantList &rows, const char *key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values.append(row.toMap().value(QString::fromLatin1(key)).toString());
    return values;
}

// Stands in for the desktop. The path is noted before the answer is given, so a refused open is
// recorded as well as a successful one.
class RecordingLauncher final : public DocumentLauncher {
public:
    bool answer = true;
    QStringList opened;
    bool openWithDefaultApplication(const QString &path) override
    {
        opened.append(path);
        return answer;
    }
};

}  // namespace

// A slot ending in _data supplies the rows for the slot of the same name without it. Tests build
// their own store and files. The file dialogs and the launcher are set for the whole process, so
// the tests that replace them put them back through a scope guard.
class TestDocumentScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // The rows run against the same five documents, built in filters(). The last column holds the
    // expected ids in display order.
    void filters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("favoritesOnly");
        QTest::addColumn<QStringList>("shown");

        // Favourites first, then newest added first; the two undated-equal ones keep store order.
        QTest::addRow("everything") << "" << "All" << false << QStringList{"fav", "new", "tie1", "tie2", "old"};
        QTest::addRow("favourites only") << "" << "All" << true << QStringList{"fav"};
        QTest::addRow("category, exact case") << "" << "Insurance" << false << QStringList{"new"};
        // Category is matched by exact case, unlike search, which ignores it.
        QTest::addRow("category in other case") << "" << "insurance" << false << QStringList{};
        // A category that no document has shows an empty list; the model does not fall back to
        // "All".
        QTest::addRow("category gone from the store") << "" << "Receipts" << false << QStringList{};
        QTest::addRow("search trims and ignores case") << "  POLICY " << "All" << false << QStringList{"new"};
        QTest::addRow("search in notes") << "filing cabinet" << "All" << false << QStringList{"old"};
        QTest::addRow("search by tag") << "renewal" << "All" << false << QStringList{"fav"};
        // Tags are stored without the "#" that cards put in front of them, so typing it finds
        // nothing.
        QTest::addRow("a # is not part of a tag") << "#renewal" << "All" << false << QStringList{};
        // Matches "/home/sam/Scans2024/passport.png" through its folder; neither the name nor the
        // notes contain the word.
        QTest::addRow("search in the folder name") << "scans2024" << "All" << false << QStringList{"old"};
        QTest::addRow("all three filters") << "car" << "Vehicle" << true << QStringList{"fav"};
        // Trimmed to nothing, the text counts as no search, so the favourites filter alone
        // decides.
        QTest::addRow("white space only") << "   " << "All" << true << QStringList{"fav"};
    }

    void filters()
    {
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(bool, favoritesOnly);
        QFETCH(QStringList, shown);

        OrbitraDocument old = document("old", "Passport", "/home/sam/Scans2024/passport.png", 300);
        old.notes = "Original in the filing cabinet";
        old.category = "Identity";
        OrbitraDocument fresh = document("new", "Home insurance policy", "/v/1.pdf", 1);
        fresh.category = "Insurance";
        // Added 500 days ago, the oldest of the five, so the favourite flag alone can put it first
        // in the "everything" row.
        OrbitraDocument favourite = document("fav", "V5C logbook", "/v/2.pdf", 500);
        favourite.category = "Vehicle";
        favourite.tags = {"car", "renewal"};
        favourite.favorite = true;
        // Declared before the model, so it is destroyed after it and the store outlives the model
        // that points to it.
        ScreenFixture f;
        // Loaded out of display order on purpose: "old" (300 days) comes first here and last on
        // screen. The two receipts share one date, so tie1 stays ahead of tie2 only if the sort
        // keeps store order for equals.
        f.load({old, document("tie1", "Receipt A", "/v/a", 200), fresh, favourite,
                document("tie2", "Receipt B", "/v/b", 200)});

        DocumentsPageModel model;
        model.setStore(&f.store);
        model.setSearchText(search);
        model.setCategory(category);
        model.setFavoritesOnly(favoritesOnly);
        QCOMPARE(shownIds(model), shown);
        QCOMPARE(model.hasShown(), !shown.isEmpty());
        // Checked even when rows are shown. The wording depends on the store having documents, not
        // on whether the filter matched any.
        QCOMPARE(model.emptyText(), QStringLiteral("No documents match the current search or filter."));
        QCOMPARE(model.emptyIcon(), favoritesOnly ? QStringLiteral("star_outline") : QStringLiteral("folder_open"));
        // Chips come from the whole store and stay the same under every filter in the table.
        // "General" appears once although two documents have it.
        QCOMPARE(model.chips(), (QStringList{"All", "Identity", "General", "Insurance", "Vehicle"}));
    }

    // With no documents there are no chips, not even "All", and the empty text invites adding one
    // instead of blaming the filter.
    void emptyStore()
    {
        ScreenFixture f;
        f.load({});
        DocumentsPageModel model;
        model.setStore(&f.store);
        QCOMPARE(model.documentCount(), QStringLiteral("0"));
        QCOMPARE(model.expiringCount(), QStringLiteral("0"));
        QCOMPARE(model.missingCount(), QStringLiteral("0"));
        QVERIFY(model.expiring().isEmpty());
        QVERIFY(model.recent().isEmpty());
        QVERIFY(model.chips().isEmpty());
        QCOMPARE(model.emptyText(), QStringLiteral("No documents added yet. Use + to add your first document."));
    }

    // The window runs from today to 60 days ahead, both ends included. An expired document is
    // outside it.
    void expiringSoon()
    {
        ScreenFixture f;
        // Out of the window: expired yesterday and 61 days away; four within it.
        f.load({expiring("in60", 60), expiring("yesterday", -1), expiring("today", 0), expiring("in61", 61),
                expiring("in7", 7), expiring("in8", 8)});
        DocumentsPageModel model;
        model.setStore(&f.store);
        // The count covers the whole window: today, 7, 8 and 60 days. The tiles below stop at the
        // three soonest, so in60 is counted but has no tile.
        QCOMPARE(model.expiringCount(), QStringLiteral("4"));
        const QVariantList tiles = model.expiring();
        QCOMPARE(field(tiles, "id"), (QStringList{"today", "in7", "in8"}));
        QCOMPARE(field(tiles, "pill"), (QStringList{"Today", "7d", "8d"}));
        // The alert holds up to and including 7 days; 8 days is already calm.
        QCOMPARE(field(tiles, "alert"), (QStringList{"true", "true", "false"}));
        QCOMPARE(field(tiles, "line").first(), QStringLiteral("General • 5 March 2025"));
    }

    // Document i was last opened i days ago, so the expected order is simply by number.
    void recentlyOpened()
    {
        QList<OrbitraDocument> documents;
        for (int i = 0; i < 8; ++i) {
            OrbitraDocument d = document(QString::number(i), QStringLiteral("Doc %1").arg(i), "/nowhere");
            // Number 3 has never been opened and must not take a place. That leaves seven, and
            // with room for six the oldest, 7, drops off.
            if (i != 3)
                d.lastOpenedAt = DateTime(today.addDays(-i), 8);
            documents.append(d);
        }
        ScreenFixture f;
        f.load(documents);
        DocumentsPageModel model;
        model.setStore(&f.store);
        QCOMPARE(field(model.recent(), "id"), (QStringList{"0", "1", "2", "4", "5", "6"}));
        QCOMPARE(field(model.recent(), "opened").first(), QStringLiteral("Opened 5 Mar"));
    }

    // Each recompute asks the disk again: a file deleted behind Orbitra's back shows as missing.
    void cardsFollowTheDisk()
    {
        Files files;
        // The upper-case extension must still read as PDF, and 1024 bytes is exactly 1.0 KB.
        const QString pdf = files.write("Policy.PDF", QByteArray(1024, 'x'));
        OrbitraDocument policy = document("p", "Policy", pdf);
        // One tag more than a card shows: "d" is left off.
        policy.tags = {"a", "b", "c", "d"};
        // Puts this card in row 0. The other two were added at the same moment and keep store
        // order, so row 1 is "n" and row 2 is "l".
        policy.favorite = true;
        policy.expiryDate = DateTime(today.addDays(7));
        OrbitraDocument plain = document("n", "Notes", files.write("notes", "12345"));
        OrbitraDocument later = document("l", "Later", files.write("later.txt", "x"));
        later.expiryDate = DateTime(today.addDays(8));
        ScreenFixture f;
        f.load({policy, plain, later});
        DocumentsPageModel model;
        model.setStore(&f.store);
        QCOMPARE(model.missingCount(), QStringLiteral("0"));

        // A copy of the row's values. It does not change with the model, so it is fetched again
        // after the recompute below.
        QVariantMap card = model.documents()->row(0).modelData;
        QCOMPARE(card.value("detail").toString(), QStringLiteral("General • PDF • 1.0 KB"));
        QCOMPARE(card.value("tags").toStringList(), (QStringList{"#a", "#b", "#c"}));
        QCOMPARE(card.value("statusText").toString(), QStringLiteral("Expires in 7d"));
        QVERIFY(card.value("statusAlert").toBool());
        QCOMPARE(model.documents()->row(1).modelData.value("detail").toString(), QStringLiteral("General • FILE • 5 B"));
        // With no expiry date, the status falls back to the day the document was added.
        QCOMPARE(model.documents()->row(1).modelData.value("statusText").toString(), QStringLiteral("Added 5 Mar"));
        QVERIFY(!model.documents()->row(2).modelData.value("statusAlert").toBool());

        // Nothing in the store changes here, so the test has to call recompute() itself to make
        // the model look at the disk.
        QVERIFY(QFile::remove(pdf));
        model.recompute();
        QCOMPARE(model.missingCount(), QStringLiteral("1"));
        card = model.documents()->row(0).modelData;
        QCOMPARE(card.value("detail").toString(), QStringLiteral("General • PDF • File missing"));
        // A missing file takes the status line over from the expiry, although the document still
        // expires in 7 days.
        QCOMPARE(card.value("statusText").toString(), QStringLiteral("Missing file"));
        QCOMPARE(card.value("statusIcon").toString(), QStringLiteral("link_off"));
    }

    void thumbnails()
    {
        Files files;
        const QString png = files.write("photo.PNG", "not really an image");
        // Drawn by the thumbnail workers, which read the bytes; the name only says whether to ask.
        QCOMPARE(documentThumbnail(document("i", "i", png)).value("image").toString(),
                 QStringLiteral("image://orbitrathumbnail/") + QString::fromLatin1(QUrl::toPercentEncoding(png)));
        // The icon is given even when there is an image address.
        QCOMPARE(documentThumbnail(document("i", "i", png)).value("icon").toString(), QStringLiteral("image"));
        // A missing image gets the icon tile.
        QCOMPARE(documentThumbnail(document("m", "m", files.missing("photo.png"))).value("image").toString(), QString());
        // The space checks the encoding: the whole path is percent-encoded, slashes included, so
        // "/x/a b.pdf" becomes "%2Fx%2Fa%20b.pdf" and stays a single piece of the address.
        const QString pdf = files.write("a b.pdf", "%PDF-");
        QCOMPARE(documentThumbnail(document("p", "p", pdf)).value("image").toString(),
                 QStringLiteral("image://orbitrathumbnail/") + QString::fromLatin1(QUrl::toPercentEncoding(pdf)));
        // The file exists, but its type has no thumbnail, so no image is asked for.
        QCOMPARE(documentThumbnail(document("t", "t", files.write("notes.txt", "x"))).value("image").toString(), QString());
    }

    void detailsPreview_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("openText");
        QTest::addColumn<QStringList>("pills");

        // 1019 spaces put the five bytes of "%PDF-" at offsets 1019 to 1023, the very end of the
        // first 1024 bytes. The file is 1027 bytes long, shown as 1.0 KB.
        const QByteArray pdfAt1022 = QByteArray(1019, ' ') + "%PDF-1.7";
        QTest::addRow("image") << "scan.jpeg" << QByteArray("jpeg") << "image" << "Open document"
                               << QStringList{"General", "JPEG", "4 B", "Orbitra Vault"};
        QTest::addRow("pdf, marker late in the head") << "a.pdf" << pdfAt1022 << "pdf" << "Open PDF"
                                                      << QStringList{"General", "PDF", "1.0 KB", "Orbitra Vault"};
        // The button and the type pill go by the name, while the preview kind also depends on the
        // content. So "Open PDF" stays although the preview is not a PDF.
        QTest::addRow("text with a pdf name") << "a.pdf" << QByteArray("plain text") << "fakePdf" << "Open PDF"
                                              << QStringList{"General", "PDF", "10 B", "Orbitra Vault"};
        // Here the marker starts at offset 1024, just after the first 1024 bytes, so the file does
        // not count as a PDF.
        QTest::addRow("marker past the head") << "a.pdf" << QByteArray(1024, ' ') + "%PDF-" << "fakePdf"
                                              << "Open PDF" << QStringList{"General", "PDF", "1.0 KB", "Orbitra Vault"};
        QTest::addRow("no extension") << "statement" << QByteArray("x") << "icon" << "Open document"
                                      << QStringList{"General", "FILE", "1 B", "Orbitra Vault"};
        QTest::addRow("missing pdf") << "a.pdf" << QByteArray() << "icon" << "Open PDF"
                                     << QStringList{"General", "PDF", "File missing", "Orbitra Vault"};
    }

    void detailsPreview()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QString, openText);
        QFETCH(QStringList, pills);

        Files files;
        OrbitraDocument d = document("d", "Doc", bytes.isEmpty() ? files.missing(name) : files.write(name, bytes));
        // The flag alone gives the "Orbitra Vault" pill; the file itself lies in an ordinary
        // temporary folder.
        d.managed = true;
        ScreenFixture f;
        f.load({d});
        DocumentDetailsModel details;
        details.setStore(&f.store);
        details.setDocumentId("d");
        QCOMPARE(details.previewKind(), kind);
        QCOMPARE(details.openText(), openText);
        QCOMPARE(field(details.pills(), "text"), pills);
        QCOMPARE(details.missing(), bytes.isEmpty());
        // The third pill is the size or, for a missing file, the warning. Indexing is fine here
        // because the comparison of all pills above has already ended the test if the list is
        // short.
        QCOMPARE(field(details.pills(), "alert")[2], bytes.isEmpty() ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // A pipe or a folder put at a vault path is looked at, never read: no preview, no size,
    // no text, and every screen that shows it is built without waiting on it.
    void vaultEntryThatIsNotAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pipe");  // else a folder
        QTest::addRow("pipe named .pdf") << "scan.pdf" << true;
        QTest::addRow("pipe named .jpg") << "photo.jpg" << true;
        QTest::addRow("folder named .pdf") << "folder.pdf" << false;
    }
    // Opening a pipe to read blocks until something writes to it, and nothing does here. Code that
    // tried to read one would hang the test rather than fail a comparison.
    void vaultEntryThatIsNotAFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, pipe);
        Files files;
        const QString path = files.dir.filePath(name);
        QVERIFY(pipe ? ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 : QDir().mkdir(path));
        OrbitraDocument d = document("d", "Doc", path);
        d.managed = true;
        ScreenFixture f;
        f.load({d});

        DocumentDetailsModel details;
        details.setStore(&f.store);
        details.setDocumentId("d");
        QCOMPARE(details.previewKind(), QStringLiteral("icon"));
        // Not "File missing": the entry exists, it just has no size worth showing.
        QCOMPARE(field(details.pills(), "text")[2], QStringLiteral("Size unavailable"));
        QCOMPARE(details.thumbnail().value("image").toString(), QString());
        DocumentsPageModel page;
        page.setStore(&f.store);
        QVERIFY(page.documents()->row(0).modelData.value("detail").toString().endsWith(QStringLiteral("Size unavailable")));
        // Both functions are also called straight on the path, since they must refuse it
        // themselves and not rely on a caller having checked.
        QVERIFY(!documentLooksLikePdf(path));
        QVERIFY(!DocumentTextIndex::extractPdfText(path));
    }

    // A file that cannot be added, relinked or moved in is told to the screen that asked, as
    // the message bar shows it, with the reason; nothing changes.
    void refusedFileIsTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("chosen");  // "folder", "pipe", "device" or "missing"
        QTest::addColumn<QString>("message");
        QTest::addRow("add a folder") << "add" << "folder" << "Could not add document: it is a folder";
        QTest::addRow("add a pipe") << "add" << "pipe" << "Could not add document: it is not a regular file";
        QTest::addRow("add a device") << "add" << "device" << "Could not add document: it is not a regular file";
        QTest::addRow("add a missing file") << "add" << "missing" << "Could not add document: the file was not found";
        QTest::addRow("relink to a folder") << "relink" << "folder" << "Could not relink file: it is a folder";
        QTest::addRow("relink to a missing file") << "relink" << "missing" << "Could not relink file: the file was not found";
        QTest::addRow("move in a pipe") << "move" << "pipe" << "Could not move into vault: it is not a regular file";
        QTest::addRow("move in a missing file") << "move" << "missing" << "Could not move into vault: the file was not found";
    }
    void refusedFileIsTold()
    {
        QFETCH(QString, action);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        Files files;
        // Keeps code that looks up this variable inside the test's own folder. It has to be set
        // before the actions run.
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(files.dir.filePath(QStringLiteral("Documents"))));
        // For "missing" no branch below applies, so nothing is ever created at this path.
        QString path = files.dir.filePath(QStringLiteral("chosen"));
        if (chosen == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (chosen == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (chosen == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");
        // A move acts on the record's own path, so the record gets the bad one. For add and relink
        // the record has a good file, and the refusal can come only from the file chosen in the
        // dialog.
        const OrbitraDocument external = document("e", "Lease", action == QLatin1String("move") ? path : files.write("lease.pdf", "%PDF-"));
        ScreenFixture f;
        f.load({external});
        test::FakeFileDialogs dialogs;
        dialogs.openReplies = {test::FakeFileDialogs::Reply::choose(path)};
        setFileDialogs(&dialogs);
        // A failed check returns from the function at once. The guard still runs then, and before
        // dialogs is destroyed, so the global pointer never refers to a dead object.
        const auto restore = qScopeGuard([] { setFileDialogs(nullptr); });

        QQuickWindow window;
        // Owned by the window through its parent, so it is not deleted by hand.
        auto *screen = new QQuickItem(window.contentItem());
        window.show();
        DocumentActions actions;
        actions.setStore(&f.store);
        // Both spies are attached before the action starts, so no signal can slip past them.
        QSignalSpy told(&actions, &DocumentActions::message);
        QSignalSpy imported(&actions, &DocumentActions::imported);
        if (action == QLatin1String("add"))
            actions.importDocument(screen);
        else if (action == QLatin1String("relink"))
            actions.relink("e", screen);
        else
            actions.moveIntoVault("e", screen);

        // Runs the event loop while it waits, since the refusal may arrive after the call has
        // returned.
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told[0][0].toString(), message);
        QCOMPARE(told[0][1].value<QQuickItem *>(), screen);
        // The record is compared whole, so a relink or move that changed its path before failing
        // would show up here.
        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{external});
        QCOMPARE(imported.size(), 0);
        QVERIFY(!actions.importing());
    }

    // The dialog shows the store's record as it is now, and nothing once it is gone.
    void detailsFollowTheStore()
    {
        OrbitraDocument d = document("d", "Warranty", "/nowhere/w.pdf");
        d.tags = {"boiler"};
        d.notes = "  Registered online  ";
        d.expiryDate = DateTime(today.addDays(1));
        // Thirty days before and the day itself: the 0 reads as "due day" in the alert text.
        d.warningDays = {30, 0};
        ScreenFixture f;
        // The second document must survive the deletion at the end, which leaves a count of 1.
        f.load({d, document("other", "Other", "/nowhere/o")});
        DocumentDetailsModel details;
        details.setStore(&f.store);
        details.setDocumentId("d");
        QCOMPARE(details.tags(), QStringList{"#boiler"});
        QCOMPARE(details.notes(), QStringLiteral("Registered online"));
        QCOMPARE(details.expiryTitle(), QStringLiteral("Expires tomorrow"));
        QCOMPARE(details.expiryText(), QStringLiteral("6 March 2025 • Alerts: 30d before, due day"));
        QCOMPARE(details.addedText(), QStringLiteral("5 Mar 2025 • 09:00"));
        // The record is not managed, so the message promises that the external file stays.
        QCOMPARE(details.deleteMessage(),
                 QStringLiteral("This removes the Orbitra record. The original external file will not be deleted."));

        // The actions and the dialog share nothing but the store. The dialog is not given the id
        // again, so what it shows from here on has reached it through the store.
        DocumentActions actions;
        actions.setStore(&f.store);
        actions.toggleFavorite("d");
        QTRY_VERIFY(details.favorite());
        QCOMPARE(details.name(), QStringLiteral("Warranty"));

        // Waits until the coroutine has finished, so the pill can be checked directly on the next
        // line.
        QCoro::waitFor(DocumentVault::of(f.store).markDocumentOpened("d"));
        QCOMPARE(field(details.pills(), "text").last(), QStringLiteral("Opened 5 Mar"));

        actions.deleteSoon("d");
        QVERIFY(details.hasDocument());  // not before the event loop has turned
        QTRY_VERIFY(!details.hasDocument());
        QCOMPARE(f.store.documents().size(), 1);
    }

    void openWithTheDesktop_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("desktopAnswer");
        QTest::addColumn<QString>("message");

        QTest::addRow("opened") << true << true << QString();
        QTest::addRow("desktop refused") << true << false << documentOpenFailedText;
        // The desktop would say yes here, which shows that the missing file is noticed before it
        // is asked.
        QTest::addRow("file gone") << false << true << documentNotFoundText;
    }

    void openWithTheDesktop()
    {
        QFETCH(bool, exists);
        QFETCH(bool, desktopAnswer);
        QFETCH(QString, message);

        Files files;
        // Quotes, a newline and "#" in the name must reach the desktop as the same file.
        const QString name = QStringLiteral("It's \"mine\"\n#1.pdf");
        OrbitraDocument d = document("d", "Doc", exists ? files.write(name, "%PDF-") : files.missing(name));
        RecordingLauncher launcher;
        launcher.answer = desktopAnswer;
        setDocumentLauncher(&launcher);
        // Takes the launcher out again before it is destroyed, even if a check below ends the test
        // early.
        const auto restore = qScopeGuard([] { setDocumentLauncher(nullptr); });

        QQuickWindow window;
        auto *screen = new QQuickItem(window.contentItem());
        window.show();
        QStringList shown;
        // The message, if there is one, has been given by the time the call returns; the checks
        // that follow do not run the event loop.
        openOrbitraDocument(d, screen, [&](const QString &text) { shown.append(text); });
        QCOMPARE(launcher.opened, exists ? QStringList{d.path} : QStringList{});
        QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
        // A refusal is told only to a screen still on view.
        shown.clear();
        screen->setVisible(false);
        openOrbitraDocument(d, screen, [&](const QString &text) { shown.append(text); });
        // With the screen hidden, a refusal by the desktop is dropped but a file that is gone is
        // still reported. The row "opened" has nothing to tell either way.
        QCOMPARE(shown, message == documentNotFoundText ? QStringList{message} : QStringList{});
    }
};

// Supplies main() with the application object that the windows above need. The moc file follows
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDocumentScreens)
#include "tst_documentscreens.moc"
