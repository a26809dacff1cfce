/*
 * Checks ListQuery, a model that filters and orders the rows of a CardRowsModel and keeps a
 * current row for the keyboard. Fixture holds the records, turns them into source rows and joins
 * the query to them; a test then sets filter, order or current row on the query and reads back the
 * ids it shows. After editing the records a test must call fill() again, which hands the rows over
 * anew and lets the query announce what changed.
 */
#include "core/listquery.h"
#include "core/rowsmodel.h"
#include "fakes/testsupport.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;

namespace {

struct Item {
    QString id;
    QString title;
    double amount;
};

// A page's list as a full list gets it: rows in the page's order, with an amount order and
// a name order beside it.
struct Fixture {
    // Declared first so that it outlives the two models: the sort keys and the row builder read
    // this list through the captured this pointer. For the same reason a Fixture must stay where
    // it was built.
    QList<Item> items;
    CardRowsModel rows;
    ListQuery query;

    explicit Fixture(QList<Item> list) : items(std::move(list))
    {
        // The first order has no key and keeps the rows as given; the second sorts by a number,
        // with true for largest first; the third sorts by text. Keys are asked by source row
        // number, so items and rows must keep the same order.
        rows.setSorts({{QStringLiteral("As given")},
                       {QStringLiteral("Largest amount"), [this](int i) { return items[i].amount; }, {}, true},
                       {QStringLiteral("Name A-Z"), {}, [this](int i) { return items[i].title; }}});
        fill();
        query.setSource(&rows);
    }
    void fill()
    {
        QStringList ids;
        for (const Item &item : items)
            ids.append(item.id);
        // The ids tell the model which records are still there on a later call, so that a deletion
        // can be announced as one row going instead of a reset.
        rows.reset(int(ids.size()), [this](int i) {
            return CardRow{items[i].id, {{QStringLiteral("title"), items[i].title},
                                         {QStringLiteral("amount"), QString::number(items[i].amount, 'f', 2)}}};
        }, ids);
    }
    // Reads through the query, not the source, so the ids come in the order and number a view
    // would see.
    QStringList shown() const
    {
        QStringList ids;
        for (int i = 0; i < query.count(); ++i)
            ids.append(query.data(query.index(i), rows.roleOf("rowId")).toString());
        return ids;
    }
};

// The records are picked for their edges: c and e tie at 60, a and d differ in case, b has
// accents, and each title contains an e.
QList<Item> household()
{
    return {{"a", "Groceries", 45.5}, {"b", "Café Lumière", 3.2}, {"c", "Petrol", 60},
            {"d", "GROCERIES top-up", 12}, {"e", "Cinema", 60}};
}

}  // namespace

class TestListQuery : public QObject {
    Q_OBJECT

private slots:
    void filtersAndSorts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("emptyText");

        QTest::addRow("everything, as given") << "" << 0 << "a b c d e" << "5 items" << "";
        QTest::addRow("case-blind, trimmed") << "  groceries " << 0 << "a d" << "2 of 5 items" << "";
        QTest::addRow("accented text") << "CAFÉ" << 0 << "b" << "1 of 5 items" << "";
        // The filter searches the two-decimal text, not the number, so c and e match although
        // their amounts are given as plain 60.
        QTest::addRow("in the amount as shown") << "60.00" << 0 << "c e" << "2 of 5 items" << "";
        QTest::addRow("nothing matches") << "rent" << 0 << "" << "0 of 5 items" << "Nothing matches \u201crent\u201d.";
        QTest::addRow("largest first, ties as given") << "" << 1 << "c e a d b" << "5 items" << "";
        // Comparing with case would put GROCERIES top-up ahead of Groceries, since capital R sorts
        // before small r.
        QTest::addRow("names case-blind") << "" << 2 << "b e a d c" << "5 items" << "";
        QTest::addRow("filtered and sorted") << "i" << 1 << "e a d b" << "4 of 5 items" << "";
        QTest::addRow("filter within an order") << "groc" << 1 << "a d" << "2 of 5 items" << "";
    }
    void filtersAndSorts()
    {
        QFETCH(QString, filter);
        QFETCH(int, sort);
        QFETCH(QString, shown);
        QFETCH(QString, countText);
        QFETCH(QString, emptyText);
        Fixture f(household());
        // Attached before the first change, so that it checks the model's signals and indexes
        // during sorting and filtering as well; any breach is reported as a test failure.
        QAbstractItemModelTester tester(&f.query, QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.query.setSortIndex(sort);
        f.query.setFilterText(filter);
        QCOMPARE(f.shown().join(QLatin1Char(' ')), shown);
        QCOMPARE(f.query.countText(), countText);
        QCOMPARE(f.query.emptyText(), emptyText);
        QCOMPARE(f.query.sortLabels(), (QStringList{"As given", "Largest amount", "Name A-Z"}));
    }

    // The movement keys from a starting row, with pages of three rows, over five rows.
    void movementKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");

        QTest::addRow("down") << 1 << int(Qt::Key_Down) << 2;
        QTest::addRow("down at the end stays") << 4 << int(Qt::Key_Down) << 4;
        QTest::addRow("up") << 2 << int(Qt::Key_Up) << 1;
        QTest::addRow("up at the top stays") << 0 << int(Qt::Key_Up) << 0;
        QTest::addRow("page down") << 0 << int(Qt::Key_PageDown) << 3;
        // Steps are cut at the ends: 3 + 3 would be row 6, but the last is 4. Page up from row 2
        // likewise stops at 0 instead of -1.
        QTest::addRow("page down stops at the last") << 3 << int(Qt::Key_PageDown) << 4;
        QTest::addRow("page up") << 4 << int(Qt::Key_PageUp) << 1;
        QTest::addRow("page up stops at the first") << 2 << int(Qt::Key_PageUp) << 0;
        QTest::addRow("home") << 3 << int(Qt::Key_Home) << 0;
        QTest::addRow("end") << 1 << int(Qt::Key_End) << 4;
    }
    void movementKeys()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Fixture f(household());
        f.query.setCurrent(from);
        // The answer says whether the key belongs to the list, not whether the row moved: down on
        // the last row is still true.
        QVERIFY(f.query.move(key, 3));
        QCOMPARE(f.query.current(), to);
        // Other keys are not the list's.
        QVERIFY(!f.query.move(Qt::Key_A, 3));
        QCOMPARE(f.query.current(), to);
    }

    // The keyboard's row stays on its record while the filter and the order change, and
    // goes to the first row when its record is filtered out.
    void currentFollowsItsRecord()
    {
        Fixture f(household());
        QCOMPARE(f.query.current(), 0);
        f.query.setCurrent(3);  // d
        f.query.setSortIndex(1);
        QCOMPARE(f.shown().value(f.query.current()), QStringLiteral("d"));
        // Only a and d are left, so d goes from row 3 to row 1 and the current row has to follow
        // it there.
        f.query.setFilterText(QStringLiteral("groc"));
        QCOMPARE(f.shown().value(f.query.current()), QStringLiteral("d"));
        f.query.setFilterText(QStringLiteral("cinema"));
        QCOMPARE(f.query.current(), 0);
        f.query.setFilterText(QStringLiteral("rent"));
        QCOMPARE(f.query.current(), -1);
        QVERIFY(!f.query.move(Qt::Key_Tab, 3));
        // On an empty list a movement key is still taken, but there is no row to go to and current
        // stays -1.
        QVERIFY(f.query.move(Qt::Key_End, 3));
        QCOMPARE(f.query.current(), -1);
    }

    // A record deleted from the source while a filter is on is announced as that one row
    // going, so the view keeps its place; the texts searched follow the source's change.
    void sourceChangesAreSmallSteps()
    {
        Fixture f(household());
        f.query.setFilterText(QStringLiteral("e"));  // in every title
        QCOMPARE(f.query.count(), 5);
        // The spies start after the filter is set, so they count only what the refill causes.
        QSignalSpy resets(&f.query, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&f.query, &QAbstractItemModel::rowsRemoved);
        f.items.removeAt(2);
        f.fill();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 1);
        // Argument 1 of rowsRemoved is the first row removed: c stood at row 2.
        QCOMPARE(removed.first().at(1).toInt(), 2);
        QCOMPARE(f.shown(), (QStringList{"a", "b", "d", "e"}));

        f.query.setFilterText(QStringLiteral("petrol"));
        QCOMPARE(f.query.count(), 0);
        // The filter is still "petrol" and is not set again; the row can appear only if the refill
        // renews the searched text.
        f.items[0].title = QStringLiteral("Petrol station");
        f.fill();
        QCOMPARE(f.shown(), QStringList{"a"});
    }
};

int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestListQuery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listquery.moc"
