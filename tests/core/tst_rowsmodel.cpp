/*
 * Checks the list models that feed the screens: which signals a rebuild sends, when rows are made,
 * which roles and search texts a row type gives, and how ListHead shows the first rows of another
 * model. Most tests build a model from a short text of ids with split and fill, rebuild it with
 * another, and compare the signals and rows that result. Rows come from a function handed to
 * reset, so the model calls back into the test when a row is read. Several tests also attach Qt's
 * model tester, which fails the test when a signal and the model's contents disagree.
 */
#include "core/listhead.h"
#include "core/rowsmodel.h"
#include "fakes/testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;

namespace {

// Skipping empty parts makes an empty text an empty list. Otherwise it would be a list of one
// empty id, and the rows about empty lists would test something else.
QStringList split(const char *ids)
{
    return QString::fromLatin1(ids).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// What a view hears while a model is rebuilt: "reset", "remove 2", "insert 0", "move 1>4".
struct Heard {
    QStringList steps;
    // The lambdas hold this and the connections have no context object, so they last as long as
    // the model. A Heard must therefore not be copied or moved, and the model must not change
    // after it is gone.
    explicit Heard(QAbstractItemModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { steps << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex &, int first, int) { steps << QStringLiteral("remove %1").arg(first); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex &, int first, int) { steps << QStringLiteral("insert %1").arg(first); });
        // Qt gives the target as the row it is placed before, counted before the move. When b in a
        // b c d e goes down to make a c d b e, it ends at index 3 but is reported as 1>4. For a
        // move up, the target is the final index.
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                             steps << QStringLiteral("move %1>%2").arg(first).arg(to);
                         });
    }
};

// Rebuilds the model with one card per id. The tag is added to the name but not to the id, so a
// row can keep its identity while its contents change.
void fill(CardRowsModel &model, const QStringList &ids, const QString &tag = QString())
{
    // The lambda holds copies of ids and tag because rows are made when first read, which may be
    // long after this call has returned.
    model.reset(int(ids.size()), [ids, tag](int i) { return CardRow{ids[i], {{QStringLiteral("name"), ids[i] + tag}}}; },
                ids);
}

// A row type as a screen declares one; the filter looks in its title and tags only.
struct SampleRow {
    // The macro gives a plain struct a static meta object. The model takes its roles from the
    // properties, and the searched entry names the fields that go into the search text.
    Q_GADGET
    Q_CLASSINFO("searched", "title tags")
    Q_PROPERTY(QString rowId MEMBER rowId)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(double share MEMBER share)
    Q_PROPERTY(QStringList tags MEMBER tags)

public:
    // Q_GADGET leaves the access private, so the label above is needed for brace initialisation.
    // The order of these fields is the order of the values in the tests' braces.
    QString rowId;
    QString icon;
    QString title;
    double share = 0;
    QStringList tags;
};

// Reads names through roles, as a view does, so the same helper serves both a CardRowsModel and
// the ListHead on top of it.
QStringList names(const QAbstractItemModel &model)
{
    const int role = model.roleNames().key("modelData");
    QStringList all;
    for (int i = 0; i < model.rowCount(); ++i)
        all << model.data(model.index(i, 0), role).toMap().value(QStringLiteral("name")).toString();
    return all;
}

}  // namespace

class TestRowsModel : public QObject {
    Q_OBJECT

private slots:
    // A rebuild that deletes, adds or moves one record is announced as that, so a list view
    // keeps its place; anything else resets it.
    void rebuildsAreAnnouncedAsTheirStep_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("heard");
        // An empty text means no step was heard. Heard does not listen to dataChanged, so it says
        // nothing about changed contents.
        QTest::addRow("same records") << "a b c" << "a b c" << "";
        QTest::addRow("first removed") << "a b c" << "b c" << "remove 0";
        QTest::addRow("middle removed") << "a b c d" << "a b d" << "remove 2";
        QTest::addRow("last removed") << "a b c" << "a b" << "remove 2";
        QTest::addRow("only one removed") << "a" << "" << "remove 0";
        QTest::addRow("added first") << "a b" << "x a b" << "insert 0";
        QTest::addRow("added last") << "a b" << "a b x" << "insert 2";
        QTest::addRow("first of an empty list") << "" << "x" << "insert 0";
        QTest::addRow("moved down") << "a b c d e" << "a c d b e" << "move 1>4";
        QTest::addRow("moved to the end") << "a b c" << "b c a" << "move 0>3";
        QTest::addRow("moved up") << "a b c d e" << "a d b c e" << "move 3>1";
        // One move cannot produce this order, and the two rows after it also need more than one
        // step, since a replacement is a removal and an insertion.
        QTest::addRow("two swapped far apart") << "a b c d" << "d b c a" << "reset";
        QTest::addRow("two removed") << "a b c d" << "a d" << "reset";
        QTest::addRow("one replaced") << "a b c" << "a x c" << "reset";
        // Two rows go at once, so this resets. Emptying a list of one row, as in the row further
        // up, is still a single removal.
        QTest::addRow("emptied") << "a b" << "" << "reset";
    }
    void rebuildsAreAnnouncedAsTheirStep()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, heard);
        CardRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, split(before.toLatin1()));
        // The spy and Heard are attached after the first fill, so what they record belongs to the
        // second one alone.
        QSignalSpy counts(&model, &RowsModel::countChanged);
        Heard steps(model);
        fill(model, split(after.toLatin1()), QStringLiteral("'"));
        QCOMPARE(steps.steps.join(QLatin1Char(',')), heard);
        QCOMPARE(model.count(), split(after.toLatin1()).size());
        // The count signal is expected once when the size changes and not at all otherwise, so a
        // move or a replacement leaves it silent.
        QCOMPARE(counts.size(), split(before.toLatin1()).size() == split(after.toLatin1()).size() ? 0 : 1);
        // Every row reads its new data, including the ones that stayed.
        QStringList expected;
        for (const QString &id : split(after.toLatin1()))
            expected << id + QStringLiteral("'");
        QCOMPARE(names(model), expected);
        QCOMPARE(model.indexOf(QStringLiteral("zzz")), -1);
        if (!expected.isEmpty())
            QCOMPARE(model.indexOf(split(after.toLatin1()).last()), expected.size() - 1);
    }

    // Rows are made when first read, once.
    void rowsAreMadeWhenRead()
    {
        CardRowsModel model;
        int made = 0;
        // No ids are passed here, so the model has nothing but the function to make rows from.
        // Counting its calls shows that reset itself makes none.
        model.reset(3, [&made](int i) {
            ++made;
            return CardRow{QString(), {{QStringLiteral("i"), i}}};
        });
        QCOMPARE(made, 0);
        QCOMPARE(model.row(2).modelData.value(QStringLiteral("i")).toInt(), 2);
        // Row 2 was made by the read above. Reading it again through get and data must use the
        // kept row, so the counter stays at 1.
        model.get(2);
        model.data(model.index(2), model.roleOf("modelData"));
        QCOMPARE(made, 1);
        // A row number past the end, 7 in a list of 3, gives an empty map.
        QCOMPARE(model.get(7), QVariantMap());
    }

    // Each field of the row type is one role under the field's own name, and reads that
    // field of that row.
    void rolesAreTheRowFields_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addRow("id") << QByteArray("rowId") << QVariant(QStringLiteral("r1")) << QVariant(QStringLiteral("r2"));
        QTest::addRow("icon") << QByteArray("icon") << QVariant(QStringLiteral("bolt")) << QVariant(QStringLiteral("flag"));
        QTest::addRow("title") << QByteArray("title") << QVariant(QStringLiteral("Water")) << QVariant(QStringLiteral("Rent"));
        QTest::addRow("number") << QByteArray("share") << QVariant(0.25) << QVariant(1.0);
        QTest::addRow("list") << QByteArray("tags") << QVariant(QStringList{"#home"}) << QVariant(QStringList());
    }
    void rolesAreTheRowFields()
    {
        QFETCH(QByteArray, field);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        RowList<SampleRow> model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<SampleRow> rows{{"r1", "bolt", "Water", 0.25, {"#home"}}, {"r2", "flag", "Rent", 1.0, {}}};
        // The lambda copies rows, so the model does not depend on the local list.
        model.reset(int(rows.size()), [rows](int i) { return rows[i]; }, {"r1", "r2"});

        QCOMPARE(model.roleNames().size(), 5);
        const int role = model.roleOf(field);
        QCOMPARE(model.roleNames().value(role), field);
        QCOMPARE(model.data(model.index(0), role), first);
        QCOMPARE(model.data(model.index(1), role), second);
        QCOMPARE(model.get(1).value(QString::fromLatin1(field)), second);
        // A row gives the same values on its own, without a model around it.
        QCOMPARE(rowValues(rows[0]).value(QString::fromLatin1(field)), first);
        QCOMPARE(model.get(1).size(), 5);
        // The display role is not one of the five, so it reads as an invalid value, and a field
        // name that does not exist gives role -1.
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        QCOMPARE(model.roleOf("glyph"), -1);
    }

    // A full list's filter reads the fields the row type names, a card's texts, or what the
    // list sets instead.
    void filterReadsTheSearchedFields()
    {
        RowList<SampleRow> samples;
        samples.reset(1, [](int) { return SampleRow{"r1", "bolt", "Water", 0.25, {"#home", "#bills"}}; });
        // The title comes first and then each tag on its own line. The id, icon and number are
        // left out, since the searched entry does not name them.
        QCOMPARE(samples.searchText(0), QStringLiteral("Water\n#home\n#bills"));
        QCOMPARE(samples.searchText(1), QString());

        CardRowsModel cards;
        cards.reset(1, [](int) {
            // A card has no declared fields, so its values decide. Texts and lists of texts are
            // taken, while the number 1024 and the nested record are passed over, so the word
            // hidden cannot be found by a search.
            return CardRow{"c1", {{QStringLiteral("name"), QStringLiteral("Passport")},
                                  {QStringLiteral("size"), 1024},
                                  {QStringLiteral("tags"), QStringList{"#travel"}},
                                  {QStringLiteral("record"), QVariantMap{{QStringLiteral("notes"), QStringLiteral("hidden")}}}}};
        });
        QCOMPARE(cards.searchText(0), QStringLiteral("Passport\n#travel"));
        // A function set on the list replaces the texts taken from the row.
        cards.setSearchTexts([](int row) { return QStringLiteral("own %1").arg(row); });
        QCOMPARE(cards.searchText(0), QStringLiteral("own 0"));
    }

    // The head shows the first rows of its source, follows it, and is left alone by changes
    // below it.
    void headFollowsItsSource()
    {
        CardRowsModel source;
        fill(source, split("a b c d e"));
        ListHead head;
        QAbstractItemModelTester tester(&head, QAbstractItemModelTester::FailureReportingMode::QtTest);
        head.setLimit(3);
        head.setSource(&source);
        QCOMPARE(head.count(), 3);
        QCOMPARE(names(head), split("a b c"));
        // The roles match the source's, so a delegate written for the full list also works on its
        // head.
        QCOMPARE(head.roleNames(), source.roleNames());

        QSignalSpy resets(&head, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&head, &QAbstractItemModel::dataChanged);
        fill(source, split("a b c d"));  // the last removed: below the head
        QCOMPARE(resets.size(), 0);
        QCOMPARE(names(head), split("a b c"));
        QCOMPARE(changed.size(), 1);  // its rows' texts may have changed: announced for the head only
        // The second signal argument is the last changed row. It is 2, the end of the head,
        // although the source still has a row 3.
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);

        // Removing the first row shifts the rows below it, and d moves up into the head, so its
        // contents differ and one reset is expected.
        fill(source, split("b c d"));  // the first removed
        QCOMPARE(resets.size(), 1);
        QCOMPARE(names(head), split("b c d"));
        // With fewer rows than the limit, the head is as long as its source.
        fill(source, split("b c"));
        QCOMPARE(head.count(), 2);
        fill(source, split("c b"));  // moved
        QCOMPARE(names(head), split("c b"));
        head.setLimit(1);
        QCOMPARE(names(head), split("c"));
        fill(source, {});
        QCOMPARE(head.count(), 0);
        // The head has to recover after its source was empty: with the limit now at 1, it shows x
        // and leaves out y.
        fill(source, split("x y"));
        QCOMPARE(names(head), split("x"));
    }

    void headOfNothingIsEmpty()
    {
        ListHead head;
        QCOMPARE(head.count(), 0);
        {
            // The source lives in an inner block so that it is destroyed before the head. The head
            // must then drop its pointer and report no rows.
            CardRowsModel source;
            fill(source, split("a"));
            head.setSource(&source);
            QCOMPARE(head.count(), 1);
        }
        QCOMPARE(head.source(), nullptr);
        QCOMPARE(head.count(), 0);
    }
};

// Written by hand so that the shared setup runs before the test object exists. qExec returns 0
// when the tests pass, which makes it usable as the exit code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestRowsModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rowsmodel.moc"
