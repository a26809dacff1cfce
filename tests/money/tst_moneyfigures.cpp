/*
 * Checks the money figures for a calendar month and the monthly worth of repeating bills. The
 * helpers build records with little more than the dates, amounts and categories a figure reads;
 * the tests on stored records gather them in a StoreData, load it through a fresh fixture and pass
 * the store's data to the function under test. Nothing here pays or edits, so a result depends on
 * the loaded records and on the date that picks the month.
 */
#include "core/format.h"
#include "core/store.h"
#include "money/moneyfigures.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// Stands for the whole of March 2025: sums for it include payments dated both before and after
// this moment.
const DateTime march(QDate(2025, 3, 15), 12);

// The hour is there to put a record on the very edge of a month, such as day(3, 31, 23) and day(4,
// 1, 0).
DateTime day(int month, int dayOfMonth, int hour = 12)
{
    return DateTime(QDate(2025, month, dayOfMonth), hour);
}

Bill bill(const QString &id, const QString &category, const QString &recurrence, double amount,
          QList<BillPayment> payments = {})
{
    Bill b;
    b.id = id;
    b.name = id;
    b.category = category;
    b.recurrence = recurrence;
    b.amount = amount;
    b.dueDate = day(3, 20);
    b.paymentHistory = std::move(payments);
    return b;
}

// The id comes from category and amount, as in Transport20, so two expenses alike in both would
// share one id.
DailyExpense expense(const QString &category, double amount, const DateTime &date)
{
    DailyExpense e;
    e.id = category + QString::number(amount);
    e.category = category;
    e.amount = amount;
    e.date = date;
    return e;
}

// The source's own amount is left unset, so the income found must come from the receipt.
IncomeSource incomeWith(double amount, const DateTime &receivedAt)
{
    IncomeSource source;
    source.id = QStringLiteral("pay");
    source.nextDate = receivedAt;
    source.receipts = {{QStringLiteral("r"), receivedAt, receivedAt, amount, QStringLiteral("Salary")}};
    return source;
}

Vehicle vehicleWith(double cost, const DateTime &date)
{
    Vehicle v;
    v.id = QStringLiteral("car");
    v.serviceEntries = {{QStringLiteral("s"), date, QStringLiteral("Tyres"), cost, 1000, {}}};
    return v;
}

SavingsGoal goalWith(double amount, const DateTime &date)
{
    SavingsGoal goal;
    goal.id = QStringLiteral("goal");
    goal.contributions = {{QStringLiteral("c"), date, amount}};
    return goal;
}

}  // namespace

class TestMoneyFigures : public QObject {
    Q_OBJECT

private slots:
    // The basis is the higher of budget and this month's income; no basis means 0 whatever
    // was spent, and overspending goes negative.
    void cashRemaining_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("spent");
        QTest::addColumn<double>("saved");
        QTest::addColumn<double>("remaining");
        QTest::addRow("nothing at all") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::addRow("budget is the basis, overspent") << 1000.0 << 0.0 << 1200.0 << 0.0 << -200.0;
        // The higher basis replaces the other and savings come off as well: 1500 - 300 - 100 =
        // 1100.
        QTest::addRow("income above budget") << 1000.0 << 1500.0 << 300.0 << 100.0 << 1100.0;
        QTest::addRow("no basis hides spending") << 0.0 << 0.0 << 50.0 << 0.0 << 0.0;
        QTest::addRow("budget equal to income") << 800.0 << 800.0 << 100.0 << 50.0 << 650.0;
    }
    void cashRemaining()
    {
        QFETCH(double, budget);
        QFETCH(double, income);
        QFETCH(double, spent);
        QFETCH(double, saved);
        QFETCH(double, remaining);
        StoreData data;
        data.monthlyBudget = budget;
        // A zero adds no record at all, so those rows cover empty lists rather than records worth
        // nothing.
        if (income > 0)
            data.incomeSources = {incomeWith(income, day(3, 1))};
        if (spent > 0)
            data.expenses = {expense(QStringLiteral("Food & Dining"), spent, day(3, 2))};
        if (saved > 0)
            data.savingsGoals = {goalWith(saved, day(3, 3))};
        StoreFixture f;
        f.load(data);
        QCOMPARE(cashRemainingForMonth(f.store.data(), march), remaining);
        // Savings lower the cash left but are not spending: with 300 spent and 100 saved the total
        // is still 300.
        QCOMPARE(totalSpentForMonth(f.store.data(), march), spent);
    }

    // Each figure takes only its own records, by their own dates, inside the calendar month:
    // a bill counts when it was paid, not when it was due; receipts by when they came in.
    void monthSumsUseRecordedDates()
    {
        StoreData data;
        // Each entry is paid date, due date, amount, category. March takes the ones paid on the
        // 1st at 00:00 and the 31st at 23:00, 910 + 920 = 1830, though the second was due in
        // April; the 930 was due on 30 March but paid on 1 April, so it is out.
        data.bills = {bill(QStringLiteral("rent"), QStringLiteral("Housing"), QStringLiteral("monthly"), 900,
                           {{day(1, 31, 23), day(2, 2), 900, QStringLiteral("Housing")},
                            {day(3, 1, 0), day(3, 2), 910, QStringLiteral("Housing")},
                            {day(3, 31, 23), day(4, 2), 920, QStringLiteral("Housing")},
                            {day(4, 1, 0), day(3, 30), 930, QStringLiteral("Housing")}})};
        // The second expense is from March of the year before: the month must match together with
        // its year.
        data.expenses = {expense(QStringLiteral("Transport"), 20, day(3, 9)),
                         expense(QStringLiteral("Transport"), 5, DateTime(QDate(2024, 3, 9), 12))};
        data.vehicles = {vehicleWith(80, day(3, 10))};
        data.incomeSources = {incomeWith(1500, day(2, 28, 23))};
        data.savingsGoals = {goalWith(25, day(3, 31, 23))};
        StoreFixture f;
        f.load(data);
        QCOMPARE(billPaymentsForMonth(f.store.data(), march), 1830.0);
        QCOMPARE(billPaymentsForMonth(f.store.data(), day(1, 1)), 900.0);
        QCOMPARE(manualExpensesForMonth(f.store.data(), march), 20.0);
        QCOMPARE(vehicleSpendForMonth(f.store.data(), march), 80.0);
        QCOMPARE(incomeReceivedForMonth(f.store.data(), march), 0.0);
        QCOMPARE(incomeReceivedForMonth(f.store.data(), day(2, 1)), 1500.0);
        QCOMPARE(savingsContributionsForMonth(f.store.data(), march), 25.0);
        // Bills, expenses and vehicle costs: 1830 + 20 + 80 = 1930. The 25 put into savings is not
        // part of it.
        QCOMPARE(totalSpentForMonth(f.store.data(), march), 1930.0);
    }

    void monthlyEquivalent_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("monthly");
        // 52 weeks spread over 12 months: 10 a week is about 43.33 a month, more than four times
        // 10.
        QTest::addRow("weekly") << "weekly" << 10.0 << 10.0 * 52 / 12;
        QTest::addRow("fortnightly") << "fortnightly" << 10.0 << 10.0 * 26 / 12;
        QTest::addRow("monthly") << "monthly" << 12.5 << 12.5;
        QTest::addRow("yearly") << "yearly" << 120.0 << 10.0;
        QTest::addRow("one-off") << "none" << 99.0 << 0.0;
        QTest::addRow("daily is not a bill repeat") << "daily" << 5.0 << 0.0;
    }
    void monthlyEquivalent()
    {
        QFETCH(QString, recurrence);
        QFETCH(double, amount);
        QFETCH(double, monthly);
        // Bit for bit: multiplying before dividing is part of the figure.
        QCOMPARE(recurringMonthlyEquivalent(recurrence, amount), monthly);
    }

    // Categories are listed largest first; ties keep the order they were first met in.
    void recurringByCategory()
    {
        StoreData data;
        // Housing is met second but leads with 43.33 + 10 = 53.33; Utilities and Subscriptions tie
        // at 40 and stay in bill order; Health does not repeat and so gets no entry.
        data.bills = {bill(QStringLiteral("a"), QStringLiteral("Utilities"), QStringLiteral("monthly"), 40),
                      bill(QStringLiteral("b"), QStringLiteral("Housing"), QStringLiteral("weekly"), 10),
                      bill(QStringLiteral("c"), QStringLiteral("Subscriptions"), QStringLiteral("monthly"), 40),
                      bill(QStringLiteral("d"), QStringLiteral("Housing"), QStringLiteral("yearly"), 120),
                      bill(QStringLiteral("e"), QStringLiteral("Health"), QStringLiteral("none"), 500)};
        data.bills[4].paid = false;
        StoreFixture f;
        f.load(data);
        const CategoryAmounts expected{{QStringLiteral("Housing"), 10.0 * 52 / 12 + 10},
                                       {QStringLiteral("Utilities"), 40},
                                       {QStringLiteral("Subscriptions"), 40}};
        // Inside the class the test's own name hides the function, so the namespace has to be
        // spelled out.
        QCOMPARE(orbitra::recurringByCategory(f.store.data()), expected);
        QCOMPARE(monthlyRecurringCommitments(f.store.data()), 40 + 10.0 * 52 / 12 + 40 + 10);
    }

    void spendingByCategory()
    {
        StoreData data;
        // A payment without a category goes under its bill's category as it is now.
        data.bills = {bill(QStringLiteral("gym"), QStringLiteral("Health"), QStringLiteral("monthly"), 30,
                           {{day(3, 1), day(3, 1), 30, std::nullopt},
                            {day(3, 2), day(3, 2), 15, QStringLiteral("Personal")}})};
        data.expenses = {expense(QStringLiteral("Transport"), 20, day(3, 3)),
                         expense(QStringLiteral("Shopping"), 15, day(3, 4)),
                         expense(QStringLiteral("Food & Dining"), 500, day(2, 4))};
        data.vehicles = {vehicleWith(80, day(3, 5))};
        StoreFixture f;
        f.load(data);
        // Transport joins the 20 expense and the 80 vehicle cost. Personal and Shopping tie at 15,
        // and the bill payment is met before the expense. February's 500 is left out.
        const CategoryAmounts expected{{QStringLiteral("Transport"), 100},
                                       {QStringLiteral("Health"), 30},
                                       {QStringLiteral("Personal"), 15},
                                       {QStringLiteral("Shopping"), 15}};
        QCOMPARE(spendingByCategoryForMonth(f.store.data(), march), expected);
        // No vehicle cost: no "Transport" entry is made for it.
        QCOMPARE(spendingByCategoryForMonth(f.store.data(), day(2, 1)),
                 (CategoryAmounts{{QStringLiteral("Food & Dining"), 500}}));
    }
};

// No window is needed, so a plain QCoreApplication does; the support set-up comes before it. The
// count of failed tests becomes the exit code.
int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestMoneyFigures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moneyfigures.moc"
