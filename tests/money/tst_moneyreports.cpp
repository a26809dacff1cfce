/*
 * Checks the money reports against one small household whose figures were worked out by hand.
 * household() builds the movements; the first tests pass it straight to the report functions over
 * the twelve months in year. The later ones go through ReportsPage, which puts the encoded
 * household into the fake preferences, loads the store from them and gives that store to the page
 * model. The last test runs the Money screen's model and the reports over one store and compares
 * them month by month. The expected numbers follow from household(), so a changed movement has to
 * be carried into the tables, CSV texts and titles as well.
 */
#include "core/payload.h"
#include "core/store.h"
#include "money/moneyfigures.h"
#include "money/moneyoperations.h"
#include "money/moneypagemodel.h"
#include "money/moneyreports.h"
#include "money/reportspagemodel.h"
#include "fakes/fakefiledialogs.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

using Amounts = QList<double>;

// The default is noon, clear of midnight, so a movement on an edge has to spell its time out. The
// last argument counts microseconds: 23, 59, 59, 999999 is one microsecond before hour 0 of the
// next day.
DateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int usec = 0)
{
    return DateTime(QDate(year, month, day), hour, minute, second, usec);
}

// The id doubles as the description, so the titles that a record list returns can be checked
// against the ids used in household().
DailyExpense expense(const QString &id, const QString &category, double amount, const DateTime &date)
{
    DailyExpense e;
    e.id = id;
    e.description = id;
    e.category = category;
    e.amount = amount;
    e.date = date;
    return e;
}

// A payment without a category falls under its bill's own: the two 800s count as Housing, while
// the 55 marked Utilities counts there although it belongs to the same bill.
BillPayment payment(const DateTime &paidAt, double amount, std::optional<QString> category = std::nullopt)
{
    BillPayment p;
    p.paidAt = paidAt;
    // Rent paid on 29 February gets the due date 3 March, so a report going by due dates would
    // show 0 for Housing in February instead of 800.
    p.dueDate = paidAt.date().addDays(3);  // never what places a payment
    p.amount = amount;
    p.category = category;
    return p;
}

// A household whose movements sit on the edges the reports must place right: the last
// microsecond of a month and the first of the next, 29 February 2028, the hour that does not
// exist when summer time starts (26 March 2028, 01:30) and the hour that happens twice when it
// ends (29 October 2028, 01:30). Worked out by hand, Dec 2027 to Nov 2028:
//   Dec 27  Shopping 5                                        spent 5
//   Jan 28  Food & Dining 12.50                               spent 12.50
//   Feb 28  Housing 800, Shopping 40, Food & Dining 7.25      spent 847.25  income 2000
//   Mar 28  Housing 800, Utilities 55                         spent 855     income 2000  saved 150
//   Apr 28                                                                  income 150
//   Oct 28  Transport 20 + vehicle 80                         spent 100     income 2000
//   Nov 28  vehicle 30 (Transport)                            spent 30
StoreData household()
{
    StoreData data;
    data.monthlyBudget = 1200;
    // "before" lies one microsecond ahead of the twelve months in year. Were it let in, Shopping
    // would total 1044 instead of 45 and move from fourth place to second.
    data.expenses = {
        expense(QStringLiteral("before"), QStringLiteral("Shopping"), 999, at(2027, 11, 30, 23, 59, 59, 999999)),
        expense(QStringLiteral("gloves"), QStringLiteral("Shopping"), 5, at(2027, 12, 1, 0)),
        expense(QStringLiteral("takeaway"), QStringLiteral("Food & Dining"), 12.5, at(2028, 1, 31, 23, 59, 59, 999999)),
        expense(QStringLiteral("coffee"), QStringLiteral("Food & Dining"), 7.25, at(2028, 2, 1, 0)),
        expense(QStringLiteral("boots"), QStringLiteral("Shopping"), 40, at(2028, 2, 29, 12)),
        expense(QStringLiteral("parking"), QStringLiteral("Transport"), 20, at(2028, 10, 29, 1, 30)),
    };
    Bill rent;
    rent.id = QStringLiteral("rent");
    rent.name = QStringLiteral("Rent");
    rent.category = QStringLiteral("Housing");
    rent.amount = 800;
    rent.dueDate = at(2028, 12, 1);
    // Paid late on leap day and on the last evening of March; the bill's own due date and
    // amount never count.
    rent.paymentHistory = {payment(at(2028, 2, 29, 23, 30), 800), payment(at(2028, 3, 31, 23, 59), 800),
                           payment(at(2028, 3, 26, 1, 30), 55, QStringLiteral("Utilities"))};
    data.bills = {rent};

    IncomeSource salary;
    salary.id = QStringLiteral("salary");
    salary.name = QStringLiteral("Salary");
    salary.category = QStringLiteral("Salary");
    // This date falls in November 2028, yet November's income is expected to be 0: money in is
    // counted from receipts, not from the date the next one is awaited.
    salary.nextDate = at(2028, 11, 28);
    // The second date of a receipt is a day before the money came. April's 150 arrived on 1 April
    // at 00:00, so its earlier date is 31 March; placed by that one, March would show 2150 and
    // April nothing.
    const auto receipt = [](const QString &id, const DateTime &when, double amount) {
        return IncomeReceipt{id, when, when.date().addDays(-1), amount, QStringLiteral("Salary")};
    };
    salary.receipts = {receipt(QStringLiteral("feb"), at(2028, 2, 29, 9), 2000),
                       receipt(QStringLiteral("mar"), at(2028, 3, 31, 23, 59, 59, 999999), 2000),
                       receipt(QStringLiteral("apr"), at(2028, 4, 1, 0), 150),
                       receipt(QStringLiteral("oct"), at(2028, 10, 29, 1, 30), 2000)};
    data.incomeSources = {salary};

    SavingsGoal holiday;
    holiday.id = QStringLiteral("holiday");
    holiday.name = QStringLiteral("Holiday");
    holiday.targetAmount = 1000;
    holiday.currentAmount = 150;
    // Savings are placed by these dated contributions. currentAmount has no date, and its 150 is
    // simply their sum. Both fall in March, one on its first moment and one just after the hour
    // that summer time skips.
    holiday.contributions = {{QStringLiteral("c1"), at(2028, 3, 1, 0), 50},
                             {QStringLiteral("c2"), at(2028, 3, 26, 2, 30), 100}};
    data.savingsGoals = {holiday};

    Vehicle car;
    car.id = QStringLiteral("car");
    car.name = QStringLiteral("Car");
    // One minute separates these entries, and the month ends between them. Neither is in
    // data.expenses; the reports add them to Transport, so the tyres' 80 joins the parking's 20 to
    // make 100 in October and the wash alone makes 30 in November.
    car.serviceEntries = {{QStringLiteral("tyres"), at(2028, 10, 31, 23, 59), QStringLiteral("Tyres"), 80, 1000, {}},
                          {QStringLiteral("wash"), at(2028, 11, 1, 0), QStringLiteral("Wash"), 30, 1010, {}}};
    data.vehicles = {car};
    return data;
}

// Has to stay above year: constants at this level are initialised from the top of the file down,
// and year is worked out from this one.
const DateTime now = at(2028, 11, 15);
// Index 0 is December 2027 and index 11 is November 2028. The expected lists below are read by
// that index, so February is 2, March 3 and October 10.
const MonthSpan year = reportMonths(ReportPeriod::Last12Months, now);

// The Reports page's model over the household, on February and March 2028.
struct ReportsPage {
    // Declared before model so that it is destroyed after it; the model is given a pointer to the
    // store inside this fixture.
    StoreFixture fixture;
    ReportsPageModel model;

    explicit ReportsPage(const StoreData &data = household())
    {
        fixture.clock.set(now);
        // The encoded household must be in the preferences before load(), because that is how it
        // gets into the store.
        fixture.prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        fixture.load();
        model.setStore(&fixture.store);
        model.setPeriod(int(ReportPeriod::Custom));
        // The range is given backwards, with a start of 31 March and an end of 29 February. The
        // model has to put the two in order and widen them to whole months, which makes February
        // index 0 and March index 1 in the page tests.
        model.setCustomFrom(QDateTime(QDate(2028, 3, 31), QTime(23, 0)));
        model.setCustomTo(QDateTime(QDate(2028, 2, 29), QTime(0, 0)));
    }
};

// Keeps the order of the activities, since the tests compare it with a list that runs from newest
// to oldest.
QStringList titles(const QList<MoneyActivity> &activities)
{
    QStringList list;
    for (const MoneyActivity &activity : activities)
        list.append(activity.title);
    return list;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. The tests build their own household or fixture and share only the
// constants now and year, so they do not depend on the order they run in.
class TestMoneyReports : public QObject {
    Q_OBJECT

private slots:
    // Each period ends with now's month; a custom range takes whole months either way round.
    void periods_data()
    {
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("count");
        // The two dates come last here so that most rows can leave them out, but they are streamed
        // before first and count, because the values must follow the order of the addColumn calls.
        const auto row = [](const char *tag, DateTime now, ReportPeriod period, QDate first, int count,
                            QDate from = {}, QDate to = {}) {
            QTest::addRow("%s", tag) << now << int(period) << from << to << first << count;
        };
        row("this month", now, ReportPeriod::ThisMonth, QDate(2028, 11, 1), 1);
        row("last 3", now, ReportPeriod::Last3Months, QDate(2028, 9, 1), 3);
        row("last 6", now, ReportPeriod::Last6Months, QDate(2028, 6, 1), 6);
        row("last 12", now, ReportPeriod::Last12Months, QDate(2027, 12, 1), 12);
        // January to November makes 11 months: the current year stops at now's month, whereas last
        // year is counted in full.
        row("this year", now, ReportPeriod::ThisYear, QDate(2028, 1, 1), 11);
        row("last year", now, ReportPeriod::LastYear, QDate(2027, 1, 1), 12);
        // Eleven months back from February 2028 is March 2027. The span starts on the first of the
        // month even though now is the 29th, a day that March's year does not have in February.
        row("last 12 from leap day", at(2028, 2, 29), ReportPeriod::Last12Months, QDate(2027, 3, 1), 12);
        row("last 3 from 31 May", at(2028, 5, 31, 23, 59), ReportPeriod::Last3Months, QDate(2028, 3, 1), 3);
        row("this year in January", at(2028, 1, 1, 0), ReportPeriod::ThisYear, QDate(2028, 1, 1), 1);
        row("custom", now, ReportPeriod::Custom, QDate(2028, 2, 1), 4, QDate(2028, 2, 29), QDate(2028, 5, 31));
        // December, January and February make 3. The dates are swapped and both end months count
        // whole, although one date is the first day of its month and the other the last.
        row("custom backwards", now, ReportPeriod::Custom, QDate(2027, 12, 1), 3, QDate(2028, 2, 1),
            QDate(2027, 12, 31));
        // With both dates invalid, a custom period falls back to now's month alone.
        row("custom without dates", now, ReportPeriod::Custom, QDate(2028, 11, 1), 1);
    }
    void periods()
    {
        QFETCH(DateTime, now);
        QFETCH(int, period);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, first);
        QFETCH(int, count);
        const MonthSpan span = reportMonths(ReportPeriod(period), now, from, to);
        QCOMPARE(span.first, first);
        QCOMPARE(span.count, count);
    }

    void spendingByCategory()
    {
        const CategorySpending report = spendingByCategoryReport(household(), year);
        QCOMPARE(report.months, year);
        // Largest total first: Housing 1600, Transport 130, Utilities 55, Shopping 45,
        // Food & Dining 19.75.
        QCOMPARE(report.categories, (QStringList{"Housing", "Transport", "Utilities", "Shopping", "Food & Dining"}));
        // These add up to 1849.75, the same as the monthly spending in moneyInAndOut(): 5 + 12.5 +
        // 847.25 + 855 + 100 + 30. A movement added to household() has to keep the two in step.
        QCOMPARE(report.totals, (Amounts{1600, 130, 55, 45, 19.75}));
        //                                Dec Jan   Feb    Mar  Apr May Jun Jul Aug Sep Oct  Nov
        QCOMPARE(report.amounts[0], (Amounts{0, 0, 800, 800, 0, 0, 0, 0, 0, 0, 0, 0}));
        // The outer index of amounts follows categories and the inner one follows the months, so
        // this row is Transport: 20 + 80 in October and 30 in November.
        QCOMPARE(report.amounts[1], (Amounts{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 30}));
        QCOMPARE(report.amounts[2], (Amounts{0, 0, 0, 55, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(report.amounts[3], (Amounts{5, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        // The takeaway and the coffee are one microsecond apart, at the turn of January to
        // February, and must land in different months.
        QCOMPARE(report.amounts[4], (Amounts{0, 12.5, 7.25, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

        // A period with nothing spent has no categories.
        const CategorySpending empty = spendingByCategoryReport(household(), MonthSpan(QDate(2028, 5, 1), 5));
        // The months are kept although no category is left, so a chart can still draw its empty
        // axis from May to September.
        QVERIFY(empty.categories.isEmpty());
        QCOMPARE(empty.months.count, 5);
    }

    void moneyInAndOut()
    {
        const QList<MonthFlow> flows = moneyFlowReport(household(), year);
        // A month without movements still has its entry, which keeps the index of a flow equal to
        // the index of its month.
        QCOMPARE(flows.size(), 12);
        Amounts income, spent, saved, difference;
        for (const MonthFlow &flow : flows) {
            income.append(flow.income);
            spent.append(flow.spent);
            saved.append(flow.saved);
            difference.append(flow.difference());
        }
        QCOMPARE(flows.front().month, QDate(2027, 12, 1));
        QCOMPARE(flows.back().month, QDate(2028, 11, 1));
        //                       Dec   Jan   Feb      Mar   Apr  May Jun Jul Aug Sep  Oct   Nov
        QCOMPARE(income, (Amounts{0, 0, 2000, 2000, 150, 0, 0, 0, 0, 0, 2000, 0}));
        QCOMPARE(spent, (Amounts{5, 12.5, 847.25, 855, 0, 0, 0, 0, 0, 0, 100, 30}));
        QCOMPARE(saved, (Amounts{0, 0, 0, 150, 0, 0, 0, 0, 0, 0, 0, 0}));
        // Savings are taken off as well as spending: March is 2000 - 855 - 150 = 995. In February
        // nothing was saved, so 2000 - 847.25 leaves 1152.75.
        QCOMPARE(difference, (Amounts{-5, -12.5, 1152.75, 995, 150, 0, 0, 0, 0, 0, 1900, -30}));
    }

    void categoryOverTime_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<Amounts>("amounts");
        QTest::addColumn<double>("total");
        // The average divides by all the months of the span, empty ones included: Housing's 1600
        // over 12 months is about 133.33, not the 800 of the two months that had a payment.
        QTest::addColumn<double>("average");
        QTest::addRow("housing") << "Housing" << Amounts{0, 0, 800, 800, 0, 0, 0, 0, 0, 0, 0, 0} << 1600.0
                                 << 1600.0 / 12;
        QTest::addRow("transport merges vehicle costs")
                << "Transport" << Amounts{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 30} << 130.0 << 130.0 / 12;
        QTest::addRow("never spent") << "Health" << Amounts(12, 0.0) << 0.0 << 0.0;
        // Names are matched letter for letter, so "housing" does not find the payments under
        // "Housing" and gives the same zeros as a category never used.
        QTest::addRow("case counts") << "housing" << Amounts(12, 0.0) << 0.0 << 0.0;
    }
    void categoryOverTime()
    {
        QFETCH(QString, category);
        QFETCH(Amounts, amounts);
        QFETCH(double, total);
        QFETCH(double, average);
        const CategoryTrend trend = categoryTrend(household(), year, category);
        QCOMPARE(trend.category, category);
        QCOMPARE(trend.amounts, amounts);
        QCOMPARE(trend.total, total);
        QCOMPARE(trend.average, average);
    }

    // The records behind a figure are exactly the ones it sums, newest first.
    void recordsBehindAFigure_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<double>("sum");
        const auto spending = int(MovementFigure::Spending);
        QTest::addRow("leap day payment") << QDate(2028, 2, 1) << spending << "Housing" << QStringList{"Rent"} << 800.0;
        // Any day can stand for its month, here the 15th, and an empty category means all of them.
        // The order follows the times: Rent on the 29th at 23:30, boots that noon, coffee on the
        // 1st.
        QTest::addRow("all of February")
                << QDate(2028, 2, 15) << spending << QString() << QStringList{"Rent", "boots", "coffee"} << 847.25;
        QTest::addRow("payment under its own category")
                << QDate(2028, 3, 1) << spending << "Utilities" << QStringList{"Rent"} << 55.0;
        // A vehicle cost is titled with the vehicle's name and then the entry's. It comes first
        // because 31 October is later than the parking on the 29th.
        QTest::addRow("transport with a vehicle cost")
                << QDate(2028, 10, 1) << spending << "Transport" << QStringList{"Car • Tyres", "parking"} << 100.0;
        QTest::addRow("last microsecond of January")
                << QDate(2028, 1, 1) << spending << "Food & Dining" << QStringList{"takeaway"} << 12.5;
        QTest::addRow("first moment of December")
                << QDate(2027, 12, 1) << spending << "Shopping" << QStringList{"gloves"} << 5.0;
        // The April receipt of 150 came one microsecond after this one and must stay out.
        QTest::addRow("income in March")
                << QDate(2028, 3, 1) << int(MovementFigure::Income) << QString() << QStringList{"Salary"} << 2000.0;
        QTest::addRow("savings across the spring change")
                << QDate(2028, 3, 1) << int(MovementFigure::Saving) << QString() << QStringList{"Holiday", "Holiday"}
                << 150.0;
        QTest::addRow("nothing in May") << QDate(2028, 5, 1) << spending << QString() << QStringList{} << 0.0;
    }
    void recordsBehindAFigure()
    {
        QFETCH(QDate, month);
        QFETCH(int, figure);
        QFETCH(QString, category);
        QFETCH(QStringList, titles);
        QFETCH(double, sum);
        const QList<MoneyActivity> records = recordsBehind(household(), month, MovementFigure(figure), category);
        // The leading :: is needed because the fetched column titles hides the function of that
        // name in this scope.
        QCOMPARE(::titles(records), titles);
        double total = 0;
        for (const MoneyActivity &record : records)
            total += record.amount;
        QCOMPARE(total, sum);
        // Written as "not earlier than the next" so that two records with the same time pass in
        // either order.
        for (int i = 1; i < records.size(); ++i)
            QVERIFY(!(records[i - 1].date < records[i].date));
    }

    // Each chart's table as the CSV export writes it, figures to the penny.
    void tablesAsCsv_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("fileName");
        // The columns run by total over these two months, not over the year, so Transport is
        // absent and Utilities with 55 comes before Shopping with 40. The corner figure 1702.25 is
        // both 847.25 + 855 and the sum of the four column totals.
        QTest::addRow("spending by category")
                << int(ReportsPageModel::Spending)
                << "\"Month\",\"Housing\",\"Utilities\",\"Shopping\",\"Food & Dining\",\"Total\"\r\n"
                   "\"2028-02\",800.00,0.00,40.00,7.25,847.25\r\n"
                   "\"2028-03\",800.00,55.00,0.00,0.00,855.00\r\n"
                   "\"Total\",1600.00,55.00,40.00,7.25,1702.25\r\n"
                << "Orbitra_spending_by_category_2028-02_to_2028-03.csv";
        QTest::addRow("money in and out")
                << int(ReportsPageModel::Flow)
                << "\"Month\",\"Income\",\"Spending\",\"Savings\",\"Difference\"\r\n"
                   "\"2028-02\",2000.00,847.25,0.00,1152.75\r\n"
                   "\"2028-03\",2000.00,855.00,150.00,995.00\r\n"
                << "Orbitra_money_in_and_out_2028-02_to_2028-03.csv";
        // No category has been chosen, so the model takes the one with the largest total, Housing.
        // The average is over the two months shown: (800 + 800) / 2.
        QTest::addRow("a category over time: the largest")
                << int(ReportsPageModel::Trend)
                << "\"Month\",\"Housing\"\r\n\"2028-02\",800.00\r\n\"2028-03\",800.00\r\n\"Average\",800.00\r\n"
                << "Orbitra_category_2028-02_to_2028-03.csv";
    }
    void tablesAsCsv()
    {
        QFETCH(int, chart);
        QFETCH(QString, csv);
        QFETCH(QString, fileName);
        ReportsPage page;
        QCOMPARE(page.model.periodText(), QStringLiteral("February 2028 to March 2028"));
        QCOMPARE(QString::fromUtf8(page.model.tableCsv(chart)), csv);
        QCOMPARE(page.model.tableFileName(chart), fileName);
    }

    // "Export as CSV" hands the save dialog the table as it stood when asked, under its name,
    // and says so once written.
    void exportSavesTheTableShown()
    {
        ReportsPage page;
        test::FakeFileDialogs dialogs;
        test::ScopedFileDialogs installed{&dialogs};
        // The reply has to be queued before the export starts, since the fake dialog answers from
        // this list.
        dialogs.saveReplies = {test::FakeFileDialogs::Reply::choose(QStringLiteral("/home/me/report.csv"))};
        QQuickWindow window;
        // Owned by the window's content item, so it needs no delete. The exporter gets from it the
        // window that the dialog belongs to.
        auto *screen = new QQuickItem(window.contentItem());
        ReportExport exporter;
        QSignalSpy messages(&exporter, &ReportExport::message);
        QSignalSpy finished(&exporter, &ReportExport::finished);
        const QByteArray shown = page.model.tableCsv(ReportsPageModel::Flow);
        exporter.exportTable(&page.model, ReportsPageModel::Flow, screen);
        // Changes the period while the export is still under way. The saved bytes and the
        // suggested name must still be those of February and March, not of November.
        page.model.setPeriod(int(ReportPeriod::ThisMonth));
        // The export ends asynchronously, so the checks below wait for finished; read earlier, the
        // lists of calls and messages could still be empty.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(dialogs.saveCalls.size(), 1);
        QCOMPARE(dialogs.saveCalls[0].title, QStringLiteral("Export Orbitra report"));
        QCOMPARE(dialogs.saveCalls[0].suggestedName, QStringLiteral("Orbitra_money_in_and_out_2028-02_to_2028-03.csv"));
        QCOMPARE(dialogs.saveCalls[0].bytes, shown);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QStringLiteral("Report exported."));
    }

    // A category's name is the user's text: a spreadsheet must not run it as a formula.
    void csvKeepsACategoryAsText()
    {
        StoreData data = household();
        data.expenses.append(expense(QStringLiteral("odd"), QStringLiteral("=HYPERLINK(\"x\")"), 1, at(2028, 3, 2)));
        ReportsPage page(data);
        // Needed for the second check: with an amount of 1 this category is far from the largest,
        // and the trend would otherwise show Housing.
        page.model.setCategory(QStringLiteral("=HYPERLINK(\"x\")"));
        // An apostrophe goes in front of the equals sign, inside the quotes, and each quote in the
        // name is doubled, as CSV requires.
        QVERIFY(page.model.tableCsv(ReportsPageModel::Spending).contains(R"csv("'=HYPERLINK(""x"")")csv"));
        QVERIFY(page.model.tableCsv(ReportsPageModel::Trend).startsWith(R"csv("Month","'=HYPERLINK(""x"")")csv"));
    }

    // A bar's records are listed again when the store changes under them, and a bar is said
    // with its figure.
    void anOpenBarFollowsTheStore()
    {
        ReportsPage page;
        // The arguments are the chart, the series and the month: series 0 is Housing, the largest,
        // and month 0 is February.
        QVERIFY(page.model.openCell(ReportsPageModel::Spending, 0, 0));
        QCOMPARE(page.model.cellTitle(), QStringLiteral("Housing, February 2028: £800.00"));
        QCOMPARE(page.model.cellHeading(), QStringLiteral("Housing in February 2028"));
        QCOMPARE(page.model.cellRecords()->count(), 1);
        // waitFor blocks until the store has taken the expense. The id "lock" is new, so this adds
        // 60 to February's Housing, and the cell is not opened again before the checks.
        QCoro::waitFor(upsertExpense(page.fixture.store,
                                     expense(QStringLiteral("lock"), QStringLiteral("Housing"), 60, at(2028, 2, 29, 23, 59))));
        QCOMPARE(page.model.cellTitle(), QStringLiteral("Housing, February 2028: £860.00"));
        QCOMPARE(page.model.cellRecords()->count(), 2);
        QCOMPARE(page.model.cellRecords()->row(0).title, QStringLiteral("lock"));  // 23:59, after the rent's 23:30
        QCOMPARE(page.model.cellRecords()->row(1).title, QStringLiteral("Rent"));
        // No bar past the months or the series, nor for the difference line.
        QVERIFY(!page.model.openCell(ReportsPageModel::Spending, 0, 2));
        // February and March have four categories, with indexes 0 to 3, so 4 is the first past the
        // end, as 2 is for the months.
        QVERIFY(!page.model.openCell(ReportsPageModel::Spending, 4, 0));
        QVERIFY(!page.model.openCell(ReportsPageModel::Flow, 3, 0));
        // The difference is worked out from other figures and has no records to open, but it can
        // still be described.
        QCOMPARE(page.model.describe(ReportsPageModel::Flow, 3, 1), QStringLiteral("Difference, March 2028: £995.00"));
        // The average already includes the new expense: (860 + 800) / 2 = 830.
        QCOMPARE(page.model.describe(ReportsPageModel::Trend, 0, 1),
                 QStringLiteral("Housing, March 2028: £800.00; average £830.00"));
    }

    // The category chosen stays chosen through a period without it, and comes back with it.
    void chosenCategoryOutlivesAPeriodWithoutIt()
    {
        ReportsPage page;
        page.model.setCategory(QStringLiteral("Utilities"));
        QCOMPARE(page.model.trend().amounts, (Amounts{0, 55}));
        page.model.setPeriod(int(ReportPeriod::ThisMonth));  // November 2028: Transport only
        // category() gives the one in use, not the one asked for: Utilities has nothing in
        // November, so the largest there stands in for it without replacing the choice.
        QCOMPARE(page.model.category(), QStringLiteral("Transport"));
        QCOMPARE(page.model.trend().amounts, (Amounts{30}));
        page.model.setPeriod(int(ReportPeriod::Last12Months));
        QCOMPARE(page.model.category(), QStringLiteral("Utilities"));
        QCOMPARE(page.model.trend().average, 55.0 / 12);
    }

    // Over the same month the Money screen and the reports show the same figures, to the last
    // bit: both come from one sum.
    void moneyScreenAgreesWithTheReports()
    {
        StoreFixture fixture;
        fixture.prefs.values.insert(QString::fromLatin1(prefkeys::data),
                                    QString::fromStdString(encodePayload(household())));
        fixture.load();
        MoneyPageModel page;
        page.setStore(&fixture.store);
        const QList<MonthFlow> flows = moneyFlowReport(fixture.store.data(), year);
        const CategorySpending spending = spendingByCategoryReport(fixture.store.data(), year);
        for (int m = 0; m < year.count; ++m) {
            const QDate month = year.month(m);
            // The last microsecond of the month is the hardest moment to place: a clock read as
            // even slightly later would give the next month. recompute() has to follow, because
            // the page's figures are those of the clock's month.
            fixture.clock.set(DateTime(month.addDays(month.daysInMonth() - 1), 23, 59, 59, 999999));
            page.recompute();
            const QByteArray where = month.toString(u"MMM yyyy").toUtf8();
            // Compared with == because QCOMPARE lets doubles differ slightly, and the promise here
            // is equality to the last bit. The month is passed along so that a failure says which
            // turn of the loop it was.
            QVERIFY2(page.figures().income == flows[m].income, where);
            QVERIFY2(page.figures().totalSpent == flows[m].spent, where);
            QVERIFY2(page.figures().saved == flows[m].saved, where);
            // The report holds a value for each category in each month, zeros included, while the
            // screen lists only categories with spending, so the zeros are dropped before
            // comparing.
            CategoryAmounts fromReport;
            for (int c = 0; c < spending.categories.size(); ++c)
                if (spending.amounts[c][m] != 0)
                    fromReport.append({spending.categories[c], spending.amounts[c][m]});
            CategoryAmounts onScreen = spendingByCategoryForMonth(fixture.store.data(), fixture.clock.now());
            // The report ranks categories by the whole year's totals, so the month's list is put
            // into that order first; the comparison is then about names and amounts and not about
            // ranking.
            std::stable_sort(onScreen.begin(), onScreen.end(), [&](const auto &a, const auto &b) {
                return spending.indexOf(a.first) < spending.indexOf(b.first);
            });
            QVERIFY2(onScreen == fromReport, where);
            QCOMPARE(page.spendingCategories()->count(), int(fromReport.size()));
        }
    }
};

// Written out instead of using QTEST_MAIN, so initTestSupport() runs before the application object
// exists. qExec returns the number of failed tests, which makes the exit code non-zero when one
// fails.
int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QGuiApplication app(argc, argv);  // the export asks its dialog for a window
    TestMoneyReports test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moneyreports.moc"
