/*
 * Tests the merged money history and its CSV export. Sample records go through StoreFixture into a
 * store, and moneyActivities, moneyCsv and moneyCsvUtf8 read that store's data. The list tests
 * compare entries and limits directly; the CSV tests parse the text back with csvRows and look at
 * cells, or compare header, columns or bytes as written. Slots ending in _data feed rows to the
 * slot of the same name, and a slot that needs a store builds its own.
 */
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyactivity.h"

#include <QCoreApplication>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// A moment in March 2025. Month and year are fixed, so the expected CSV dates start with 2025-03.
DateTime at(int day, int hour, int minute = 0)
{
    return DateTime(QDate(2025, 3, day), hour, minute);
}

// One record of each kind, two of them at the same moment.
StoreData household()
{
    StoreData data;
    Bill bill;
    bill.id = QStringLiteral("b");
    // The quotes and the comma make the CSV tests cover escaping: the quotes must come out doubled
    // and the comma must not split the cell.
    bill.name = QStringLiteral("The \"Big\" Energy Co, Ltd");
    bill.category = QStringLiteral("Utilities");
    // Recorded payments become activities, planned dates do not. This due date appears in none of
    // the expected lists, and neither does the income's next date below.
    bill.dueDate = at(31, 0);
    // The first payment has no category of its own, so its entry falls back to the bill's
    // Utilities; the second carries Housing and shows that instead. The 80 payment is history
    // position 0 and the 79.5 one position 1.
    bill.paymentHistory = {{at(3, 9, 15), at(3, 0), 80, std::nullopt}, {at(1, 8), at(1, 0), 79.5, QStringLiteral("Housing")}};
    data.bills = {bill};
    data.expenses = {{QStringLiteral("e"), QStringLiteral("Lunch"), 12.5, at(3, 9, 15), QStringLiteral("Food & Dining"), {}}};
    Vehicle car;
    car.id = QStringLiteral("v");
    // A name of spaces counts as blank, so the vehicle's entry is titled by make and model: Ford
    // Fiesta • Tyres.
    car.name = QStringLiteral("  ");
    car.makeModel = QStringLiteral("Ford Fiesta");
    car.serviceEntries = {{QStringLiteral("s"), at(2, 17, 45), QStringLiteral("Tyres"), 120, 48000, {}}};
    data.vehicles = {car};
    IncomeSource pay;
    pay.id = QStringLiteral("p");
    pay.name = QStringLiteral("Salary");
    pay.category = QStringLiteral("Salary");
    pay.nextDate = at(31, 0);
    // The receipt's own text, Other income, is not what the entry shows: its subtitle starts with
    // the category of the source, Salary.
    pay.receipts = {{QStringLiteral("r"), at(4, 6), at(4, 0), 1500, QStringLiteral("Other income")}};
    data.incomeSources = {pay};
    SavingsGoal goal;
    goal.id = QStringLiteral("g");
    goal.name = QStringLiteral("Holiday");
    // In doubles this sum is 0.30000000000000004, which the exact amount column must show in full
    // and the two-decimal column must round to 0.30. The date ties with the bill payment on the
    // 1st.
    goal.contributions = {{QStringLiteral("c"), at(1, 8), 0.1 + 0.2}};
    data.savingsGoals = {goal};
    return data;
}

// The cells of a CSV whose every cell is quoted, row by row; a cell may hold "", "," and line
// breaks. Fails the test on anything else.
QList<QStringList> csvRows(const QString &csv)
{
    QList<QStringList> rows{{}};
    qsizetype at = 0;
    while (at < csv.size()) {
        // The QTest macros that fail a test return without a value and cannot be used here, so an
        // empty list stands for the failure and the callers' comparisons fail on it.
        if (csv[at] != QLatin1Char('"')) {
            qWarning("cell not quoted at %lld", qlonglong(at));
            return {};
        }
        QString cell;
        // Steps past the opening quote and collects characters up to a lone quote, leaving the
        // position on that closing quote.
        for (++at; at < csv.size(); ++at) {
            if (csv[at] == QLatin1Char('"')) {
                // Two quotes in a row stand for one character of content: for a""b the position
                // moves to the second quote and that one is appended, giving a"b.
                if (at + 1 < csv.size() && csv[at + 1] == QLatin1Char('"'))
                    ++at;
                else
                    break;
            }
            cell += csv[at];
        }
        rows.last().append(cell);
        ++at;  // the closing quote
        // A line break ends a row only here, after a closing quote; one inside a cell was already
        // taken by the loop above. A break at the very end would add an empty row.
        if (csv.mid(at, 2) == QStringLiteral("\r\n")) {
            rows.append(QStringList());
            at += 2;
        } else if (at < csv.size()) {
            if (csv[at] != QLatin1Char(',')) {
                qWarning("no separator at %lld", qlonglong(at));
                return {};
            }
            ++at;
        }
    }
    return rows;
}

QString quoted(const QStringList &cells)
{
    QStringList out;
    for (QString cell : cells)
        out.append(QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
    return out.join(QLatin1Char(','));
}

// The file as a reader of the older five-column files sees it: the first five cells of each
// row, written back exactly as they are written.
QString firstFiveColumns(const QString &csv)
{
    QStringList lines;
    for (const QStringList &row : csvRows(csv))
        lines.append(quoted(row.mid(0, 5)));
    return lines.join(QStringLiteral("\r\n"));
}

// The first row of the file in column order. Tests address cells by position: 4 is the exact
// amount, 5 the day, 6 the category and 8 the amount with two decimals.
const QStringList header{"Date", "Type", "Title", "Details", "Amount GBP",
                         "Day", "Category", "Entry type", "Amount GBP (2 dp)", "Notes",
                         "Import ID", "Import account"};

}  // namespace

// QCOMPARE and QVERIFY return from the slot on failure, so a size check placed first keeps the
// indexing after it within bounds.
class TestMoneyActivity : public QObject {
    Q_OBJECT

private slots:
    // Newest first over all five kinds; the same moment keeps pass order (bill payment before
    // expense, bill payment before contribution); each entry takes the texts described and
    // names the record and history position that open it.
    void activitiesMergeNewestFirst()
    {
        StoreFixture f;
        f.load(household());
        const QList<MoneyActivity> all = moneyActivities(f.store.data(), 100);
        // The amounts are positive for income and outflow alike; isIncome tells them apart. The
        // last value is the position in the record's history, with -1 for an expense, which is a
        // record of its own.
        const QList<MoneyActivity> expected{
                {at(4, 6), "Salary", "Salary • income received", 1500, true, "payments", "receipt", "p", 0},
                {at(3, 9, 15), "The \"Big\" Energy Co, Ltd", "Utilities • bill payment", 80, false, "receipt_long",
                 "payment", "b", 0},
                {at(3, 9, 15), "Lunch", "Food & Dining • expense", 12.5, false, "restaurant", "expense", "e", -1},
                {at(2, 17, 45), "Ford Fiesta • Tyres", "Transport • vehicle cost", 120, false, "car_repair", "service",
                 "v", 0},
                {at(1, 8), "The \"Big\" Energy Co, Ltd", "Housing • bill payment", 79.5, false, "receipt_long",
                 "payment", "b", 1},
                {at(1, 8), "Holiday", "Savings • contribution", 0.1 + 0.2, false, "savings", "contribution", "g", 0},
        };
        QCOMPARE(all.size(), expected.size());
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].date, expected[i].date);
            QCOMPARE(all[i].title, expected[i].title);
            QCOMPARE(all[i].subtitle, expected[i].subtitle);
            QCOMPARE(all[i].amount, expected[i].amount);
            QCOMPARE(all[i].isIncome, expected[i].isIncome);
            // What opens the entry: its kind, its record and where it sits in that record.
            QCOMPARE(all[i].kind, expected[i].kind);
            QCOMPARE(all[i].recordId, expected[i].recordId);
            QCOMPARE(all[i].entry, expected[i].entry);
        }
        QCOMPARE(all[3].icon, QStringLiteral("car_repair"));

        // A limit keeps the newest, in the same order as the whole list.
        QCOMPARE(moneyActivities(f.store.data(), 3), all.mid(0, 3));
        // A limit of 0 means no entries, not no limit.
        QVERIFY(moneyActivities(f.store.data(), 0).isEmpty());
    }

    // Many entries at one moment: the limited list is exactly the head of the full one.
    void limitKeepsStableOrderAmongTies()
    {
        StoreData data;
        // The expenses fall on three moments: i % 3 == 2 puts 13 on the 3rd, i % 3 == 1 puts 13 on
        // the 2nd, and the remaining 14 are on the 1st. A limit of 14 thus takes the whole newest
        // group and one entry of the next, cutting through a tie.
        for (int i = 0; i < 40; ++i)
            data.expenses.append({QString::number(i), QString::number(i), double(i), at(1 + i % 3, 12), QStringLiteral("Other"), {}});
        StoreFixture f;
        f.load(data);
        const QList<MoneyActivity> all = moneyActivities(f.store.data(), 100000);
        QCOMPARE(moneyActivities(f.store.data(), 14), all.mid(0, 14));
        // Numbers 2 and 5 are the first two stored on the newest day, so equal dates keep the
        // order of the store's list.
        QCOMPARE(all[0].title, QStringLiteral("2"));
        QCOMPARE(all[1].title, QStringLiteral("5"));
    }

    // Pins the older five columns as text: rows are parted by a carriage return and line feed, an
    // outflow's amount has a minus, and a whole amount still has one decimal, as in -80.0.
    void csvBytes()
    {
        StoreFixture f;
        f.load(household());
        const QString expected = QStringLiteral(
                "\"Date\",\"Type\",\"Title\",\"Details\",\"Amount GBP\"\r\n"
                "\"2025-03-04 06:00\",\"Income\",\"Salary\",\"Salary • income received\",\"1500.0\"\r\n"
                "\"2025-03-03 09:15\",\"Outflow\",\"The \"\"Big\"\" Energy Co, Ltd\",\"Utilities • bill payment\",\"-80.0\"\r\n"
                "\"2025-03-03 09:15\",\"Outflow\",\"Lunch\",\"Food & Dining • expense\",\"-12.5\"\r\n"
                "\"2025-03-02 17:45\",\"Outflow\",\"Ford Fiesta • Tyres\",\"Transport • vehicle cost\",\"-120.0\"\r\n"
                "\"2025-03-01 08:00\",\"Outflow\",\"The \"\"Big\"\" Energy Co, Ltd\",\"Housing • bill payment\",\"-79.5\"\r\n"
                "\"2025-03-01 08:00\",\"Outflow\",\"Holiday\",\"Savings • contribution\",\"-0.30000000000000004\"");
        QCOMPARE(firstFiveColumns(moneyCsv(f.store.data())), expected);
    }

    // The columns after the first five, one row per kind of movement: the day alone (the
    // person picks only a day; the time is when it was recorded), the category and the kind
    // apart, the amount with exactly two decimals, the notes of the records that have them,
    // and where an imported movement came from (a statement's transaction and account).
    void csvPlainColumns()
    {
        StoreData data = household();
        // A comma, quotes and a line break in one note must all stay inside one cell.
        data.expenses[0].notes = QStringLiteral("with Sam, \"Dino's\"\nsecond line");
        data.vehicles[0].serviceEntries[0].notes = QStringLiteral("=front pair");
        data.expenses[0].origin = {QStringLiteral("FIT-1"), QStringLiteral("=0401 1234")};
        data.bills[0].paymentHistory[0].origin = {QStringLiteral("hash:9f2c"), QStringLiteral("Main")};
        data.incomeSources[0].receipts[0].origin = {QStringLiteral("PAY \"3\""), {}};
        StoreFixture f;
        f.load(data);
        const QList<QStringList> rows = csvRows(moneyCsv(f.store.data()));
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows[0], header);
        const QList<QStringList> expected{
                {"2025-03-04", "Salary", "Income received", "1500.00", "", "PAY \"3\"", ""},
                {"2025-03-03", "Utilities", "Bill payment", "-80.00", "", "hash:9f2c", "Main"},
                {"2025-03-03", "Food & Dining", "Expense", "-12.50", "with Sam, \"Dino's\"\nsecond line", "FIT-1",
                 "'=0401 1234"},
                {"2025-03-02", "Transport", "Vehicle cost", "-120.00", "'=front pair", "", ""},
                {"2025-03-01", "Housing", "Bill payment", "-79.50", "", "", ""},
                {"2025-03-01", "Savings", "Savings contribution", "-0.30", "", "", ""},
        };
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows[i + 1].mid(5), expected[i]);
    }

    // The amounts are an expense's, so the sign turns: 12 is written as -12.00 and a refund of
    // -5.5 as 5.50.
    void csvPence_data()
    {
        QTest::addColumn<double>("amount");  // an expense's
        QTest::addColumn<QString>("cell");
        QTest::addRow("whole") << 12.0 << "-12.00";
        QTest::addRow("one decimal") << 145.5 << "-145.50";
        QTest::addRow("pence") << 1234.56 << "-1234.56";
        // 0.125 is exact in binary, so it is a true half and rounds away from zero to 0.13. The
        // next row's 1.005 is held as roughly 1.00499999999999989 and rounds down to 1.00.
        QTest::addRow("half a penny up") << 0.125 << "-0.13";
        QTest::addRow("nearest double below the half") << 1.005 << "-1.00";
        QTest::addRow("sum of doubles") << 0.1 + 0.2 << "-0.30";
        // The sign is dropped when the rounded amount is zero, here and for 0.004. The exact
        // column keeps it and writes -0.0.
        QTest::addRow("zero has no sign") << 0.0 << "0.00";
        QTest::addRow("less than half a penny") << 0.004 << "0.00";
        QTest::addRow("refund") << -5.5 << "5.50";
        QTest::addRow("large, no exponent, no separators") << 1e21 << "-1000000000000000000000.00";
    }
    void csvPence()
    {
        QFETCH(double, amount);
        QFETCH(QString, cell);
        StoreFixture f;
        f.load(StoreData{.expenses = {{QStringLiteral("e"), QStringLiteral("x"), amount, at(1, 1), QStringLiteral("Other"), {}}}});
        const QList<QStringList> rows = csvRows(moneyCsv(f.store.data()));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].value(8), cell);
    }

    // The exact amount at position 4: the fewest digits that read back as the same double, with at
    // least one decimal and no exponent. So 12 gives -12.0 and 1e-7 gives -0.0000001.
    void csvAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("cell");
        QTest::addRow("whole") << 12.0 << "-12.0";
        QTest::addRow("not rounded to pence") << 0.125 << "-0.125";
        QTest::addRow("large, no exponent") << 1e21 << "-1000000000000000000000.0";
        QTest::addRow("small, no exponent") << 1e-7 << "-0.0000001";
        QTest::addRow("negative outflow") << -5.5 << "5.5";
        QTest::addRow("pence") << 1234.56 << "-1234.56";
        QTest::addRow("one penny") << 0.01 << "-0.01";
        QTest::addRow("tenth") << 0.1 << "-0.1";
        QTest::addRow("ten pence whole") << 10.1 << "-10.1";
        QTest::addRow("zero keeps its sign") << 0.0 << "-0.0";
        // Doubles of this size, and of the next row's, lie 2^-9 or about 0.002 apart, so two
        // decimals still single out one value and no further digits appear.
        QTest::addRow("pence near the largest") << 9999999999999.99 << "-9999999999999.99";
        QTest::addRow("beyond pence precision") << 12345678901234.56 << "-12345678901234.56";
        QTest::addRow("not a penny") << 1.005 << "-1.005";
    }
    void csvAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, cell);
        StoreFixture f;
        f.load(StoreData{.expenses = {{QStringLiteral("e"), QStringLiteral("x"), amount, at(1, 1), QStringLiteral("Other"), {}}}});
        const QList<QStringList> rows = csvRows(moneyCsv(f.store.data()));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].value(4), cell);
    }

    // A text cell a spreadsheet would run as a formula is written with a leading apostrophe;
    // any other text, and the amount, stay exactly as they are.
    void csvTextCellsNeverRunAsFormulas_data()
    {
        QTest::addColumn<QString>("text");  // the expense's description and its category
        QTest::addColumn<QString>("cell");  // the title cell's contents, and how the details cell starts

        QTest::addRow("equals") << "=HYPERLINK(\"http://x\",\"y\")" << "'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")";
        QTest::addRow("plus") << "+44 20 7946 0000" << "'+44 20 7946 0000";
        QTest::addRow("minus") << "-2+3" << "'-2+3";
        QTest::addRow("at") << "@SUM(A1:A9)" << "'@SUM(A1:A9)";
        QTest::addRow("tab") << "\t=1+1" << "'\t=1+1";
        QTest::addRow("carriage return") << "\r=1+1" << "'\r=1+1";
        // The first character of the content decides. A quote is not a formula sign, so it is only
        // doubled, and text with a space before its equals sign stays as it is.
        QTest::addRow("quote first") << "\"=1\"" << "\"\"=1\"\"";
        QTest::addRow("letter") << "a=1" << "a=1";
        QTest::addRow("space then equals") << " =1" << " =1";
        QTest::addRow("apostrophe already") << "'=1" << "'=1";
        QTest::addRow("empty") << "" << "";
    }
    void csvTextCellsNeverRunAsFormulas()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        StoreFixture f;
        // The same text is description and category, so one record checks the title, the start of
        // the details and the category cell. The amount begins with a minus and must still be
        // plain -12.5.
        f.load(StoreData{.expenses = {{QStringLiteral("e"), text, 12.5, at(1, 1), text, {}}}});
        const QString expected = QStringLiteral("\"Date\",\"Type\",\"Title\",\"Details\",\"Amount GBP\"\r\n"
                                                "\"2025-03-01 01:00\",\"Outflow\",\"")
                                 + cell + QStringLiteral("\",\"") + cell + QStringLiteral(" • expense\",\"-12.5\"");
        QCOMPARE(firstFiveColumns(moneyCsv(f.store.data())), expected);
        // The category cell of its own is guarded the same way.
        QCOMPARE(quoted({csvRows(moneyCsv(f.store.data())).value(1).value(6)}), QLatin1Char('"') + cell + QLatin1Char('"'));
    }

    // Every kind of record guards its own text cells; dates, types, the fixed details and the
    // (negative) amounts are untouched.
    void csvGuardsEveryTextCell()
    {
        StoreData data = household();
        data.bills[0].name = QStringLiteral("=Energy");
        data.bills[0].category = QStringLiteral("+Utilities");
        data.bills[0].paymentHistory[1].category = QStringLiteral("-Housing");
        data.expenses[0].description = QStringLiteral("@Lunch");
        data.expenses[0].category = QStringLiteral("\tFood");
        data.vehicles[0].name = QStringLiteral("=Van");
        data.vehicles.append(data.vehicles[0]);
        data.vehicles[1].id = QStringLiteral("w");
        // With neither name nor make and model, the title is just the separator and the
        // description. That cell starts with a space, so the equals sign further in gets no
        // apostrophe.
        data.vehicles[1].name.clear();
        data.vehicles[1].makeModel.clear();
        data.vehicles[1].serviceEntries[0].id = QStringLiteral("t");
        data.vehicles[1].serviceEntries[0].description = QStringLiteral("=Oil");
        data.vehicles[1].serviceEntries[0].date = at(2, 10);
        data.incomeSources[0].name = QStringLiteral("\rSalary");
        data.incomeSources[0].category = QStringLiteral("-Pay");
        data.savingsGoals[0].name = QStringLiteral("+Holiday");
        StoreFixture f;
        f.load(data);
        const QString expected = QStringLiteral(
                "\"Date\",\"Type\",\"Title\",\"Details\",\"Amount GBP\"\r\n"
                "\"2025-03-04 06:00\",\"Income\",\"'\rSalary\",\"'-Pay • income received\",\"1500.0\"\r\n"
                "\"2025-03-03 09:15\",\"Outflow\",\"'=Energy\",\"'+Utilities • bill payment\",\"-80.0\"\r\n"
                "\"2025-03-03 09:15\",\"Outflow\",\"'@Lunch\",\"'\tFood • expense\",\"-12.5\"\r\n"
                "\"2025-03-02 17:45\",\"Outflow\",\"'=Van • Tyres\",\"Transport • vehicle cost\",\"-120.0\"\r\n"
                "\"2025-03-02 10:00\",\"Outflow\",\" • =Oil\",\"Transport • vehicle cost\",\"-120.0\"\r\n"
                "\"2025-03-01 08:00\",\"Outflow\",\"'=Energy\",\"'-Housing • bill payment\",\"-79.5\"\r\n"
                "\"2025-03-01 08:00\",\"Outflow\",\"'+Holiday\",\"Savings • contribution\",\"-0.30000000000000004\"");
        QCOMPARE(firstFiveColumns(moneyCsv(f.store.data())), expected);
    }

    // The file's bytes are the text as QString::toUtf8 writes it, whatever mix of ASCII,
    // quotes and other characters a cell holds, and however long it is.
    void csvUtf8Bytes_data()
    {
        QTest::addColumn<QString>("text");  // the expense's description
        QTest::addColumn<QString>("cell");  // the title cell's contents
        QTest::addRow("accents") << "Caf\u00e9 \u00a35" << "Caf\u00e9 \u00a35";
        QTest::addRow("quote beside other characters") << "\u00ab\"Le B\u0153uf\"\u00bb" << "\u00ab\"\"Le B\u0153uf\"\"\u00bb";
        // One character made of two UTF-16 units and written as four UTF-8 bytes; converting the
        // units separately would spoil it.
        QTest::addRow("outside the basic plane") << "Car \U0001F697 wash" << "Car \U0001F697 wash";
        QTest::addRow("only other characters") << "\u00e9\u00e9\u20ac" << "\u00e9\u00e9\u20ac";
        // 10000 characters, 20000 bytes as UTF-8. Doubling the 5000 quotes makes the cell 25000
        // bytes.
        const QString longText = QStringLiteral("\"\u20ac").repeated(5000);
        QTest::addRow("longer than the room kept per row") << longText << QStringLiteral("\"\"\u20ac").repeated(5000);
    }
    void csvUtf8Bytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        StoreFixture f;
        // The text is also the notes, so it is written twice in one row. The second expense shows
        // that the row after a long one still comes out whole.
        f.load(StoreData{.expenses = {{QStringLiteral("e"), text, 12.5, at(1, 1), QStringLiteral("Other"), text},
                                      {QStringLiteral("f"), QStringLiteral("Tea"), 2, at(1, 0), QStringLiteral("Other"), {}}}});
        const QString plain = QStringLiteral(",\"2025-03-01\",\"Other\",\"Expense\",");
        const QString expected = QStringLiteral("\"Date\",\"Type\",\"Title\",\"Details\",\"Amount GBP\",\"Day\",\"Category\","
                                                "\"Entry type\",\"Amount GBP (2 dp)\",\"Notes\",\"Import ID\",\"Import account\"\r\n"
                                                "\"2025-03-01 01:00\",\"Outflow\",\"")
                                 + cell + QStringLiteral("\",\"Other \u2022 expense\",\"-12.5\"") + plain
                                 + QStringLiteral("\"-12.50\",\"")+ cell + QStringLiteral("\",\"\",\"\"\r\n"
                                                  "\"2025-03-01 00:00\",\"Outflow\",\"Tea\",\"Other \u2022 expense\",\"-2.0\"")
                                 + plain + QStringLiteral("\"-2.00\",\"\",\"\",\"\"");
        QCOMPARE(moneyCsvUtf8(f.store.data()), expected.toUtf8());
    }

    void emptyHistoryIsTheHeaderAlone()
    {
        StoreFixture f;
        f.load();
        QCOMPARE(moneyCsv(f.store.data()), quoted(header));
    }
};

// initTestSupport runs before the application object exists. qExec returns the number of failed
// tests, so the exit code is non-zero when a test fails.
int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestMoneyActivity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moneyactivity.moc"
