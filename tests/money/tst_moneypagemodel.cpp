/*
 * Drives the Money page model end to end and checks the exact texts, fractions, icons and row
 * orders it presents. Most tests build a StoreData from small record helpers, push it through a
 * fake preference store inside Page, and read the result back from the model. Card and row
 * functions with many edge cases are also called directly with plain numbers, which needs no
 * store. The clock is fixed in March 2025, so March records count as this month and January or
 * February ones must stay out. Changes to the store finish asynchronously, so tests that make them
 * wait before comparing.
 */
#include "core/format.h"
#include "core/payload.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneycards.h"
#include "money/moneyfigures.h"
#include "money/moneyoperations.h"
#include "money/moneypagemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// The fixture's clock reads 5 March 2025, 12:00.
DateTime at(int year, int month, int day, int hour = 12)
{
    // Noon by default, so a record dated 5 March carries the same moment as the fixture's clock
    // and not a later one.
    return DateTime(QDate(year, month, day), hour);
}

// Leaves the warning days, paid flag and payment history at the Bill defaults. The expected texts
// "3d before, due day" rest on that default, so changing it breaks them.
Bill bill(const QString &id, const QString &name, double amount, const DateTime &due,
          const QString &recurrence = QStringLiteral("monthly"), const QString &category = QStringLiteral("Housing"))
{
    Bill b;
    b.id = id;
    b.name = name;
    b.amount = amount;
    b.dueDate = due;
    b.recurrence = recurrence;
    b.category = category;
    return b;
}

// Uses one moment for both the payment and its due date. Without a category of its own the payment
// counts under its bill's category, which is what categoryBreakdowns expects for the rent.
BillPayment payment(const DateTime &paidAt, double amount, std::optional<QString> category = std::nullopt)
{
    BillPayment p;
    p.paidAt = paidAt;
    p.dueDate = paidAt;
    p.amount = amount;
    p.category = category;
    return p;
}

DailyExpense expense(const QString &id, const QString &description, double amount, const DateTime &date,
                     const QString &category = QStringLiteral("Shopping"), const QString &notes = QString())
{
    DailyExpense e;
    e.id = id;
    e.description = description;
    e.amount = amount;
    e.date = date;
    e.category = category;
    e.notes = notes;
    return e;
}

// Gives each source the Salary category; a test that needs another one overwrites it afterwards.
IncomeSource income(const QString &id, const QString &name, double amount, const DateTime &next,
                    const QString &recurrence = QStringLiteral("monthly"))
{
    IncomeSource s;
    s.id = id;
    s.name = name;
    s.amount = amount;
    s.nextDate = next;
    s.recurrence = recurrence;
    s.category = QStringLiteral("Salary");
    return s;
}

IncomeReceipt receipt(const DateTime &when, double amount)
{
    IncomeReceipt r;
    // The id is built from the moment, so receipts at different moments get different ids, while
    // two at the same moment would share one.
    r.id = QStringLiteral("r") + when.toIsoText();
    r.receivedAt = when;
    r.cycleDate = when;
    r.amount = amount;
    return r;
}

// Sets only the running balance. Contributions are added by the tests that need them, because
// "Saved this month" is read from dated contributions and not from currentAmount.
SavingsGoal goal(const QString &id, double target, double current, std::optional<DateTime> targetDate = std::nullopt)
{
    SavingsGoal g;
    g.id = id;
    g.name = QStringLiteral("Holiday");
    g.targetAmount = target;
    g.currentAmount = current;
    g.targetDate = targetDate;
    return g;
}

// A store loaded with `data`, and the Money page model over it.
struct Page {
    // Declared before the model, so it is built first and destroyed last. The model is given the
    // address of the fixture's store, which must outlive it.
    StoreFixture fixture;
    MoneyPageModel model;

    explicit Page(const StoreData &data = {})
    {
        // The records pass through the payload encoding instead of being handed to the store
        // directly, so they must survive that round trip. The payload has to be in the preferences
        // before load() runs.
        fixture.prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        fixture.load();
        model.setStore(&fixture.store);
    }

    // Indexes follow the card order: 0 cash left, 1 income received, 2 spent, 3 saved. The result
    // is the formatted text, so comparisons cover rounding, sign and currency as well.
    QString stat(int index) const { return model.statCards().at(index).toMap().value(QStringLiteral("value")).toString(); }
    // Keeps the row order, so comparing against a list checks both which rows are present and how
    // they are sorted.
    QStringList titles(MoneyRowsModel *rows) const
    {
        QStringList list;
        for (const MoneyRow &row : rows->rows())
            list.append(row.title);
        return list;
    }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test that needs a store builds its own Page, so nothing carries over
// between tests or rows.
class TestMoneyPageModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test function.
    void initTestCase() { test::initTestSupport(); }

    // Uses default data, so no amounts, bills, goals or budget exist.
    void freshStoreShowsEmptyStates()
    {
        Page page;
        MoneyPageModel &m = page.model;
        QVERIFY(!m.hasBudget());
        const QVariantList stats = m.statCards();
        QCOMPARE(stats.size(), 4);
        const QStringList labels{"Cash left this month", "Income received", "Spent this month", "Saved this month"};
        const QStringList icons{"account_balance_wallet", "south_west", "north_east", "savings"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(stats[i].toMap().value("label").toString(), labels[i]);
            QCOMPARE(stats[i].toMap().value("icon").toString(), icons[i]);
        }
        // Cash left needs a budget or an income to start from, so without either it shows a dash.
        // The other three cards are plain sums and show zero.
        QCOMPARE(page.stat(0), QStringLiteral("—"));
        QCOMPARE(page.stat(1), QStringLiteral("£0.00"));
        QCOMPARE(page.stat(2), QStringLiteral("£0.00"));
        QCOMPARE(page.stat(3), QStringLiteral("£0.00"));
        QCOMPARE(m.cashFlowView().explanation,
                 QStringLiteral("Record a payday or set a monthly budget to calculate your cash flow."));
        for (MoneyRowsModel *rows : {m.goals(), m.incomes(), m.expenses(), m.recurringCategories(),
                                     m.spendingCategories(), m.upcomingBills(), m.paidBills(), m.activities()})
            QCOMPARE(rows->count(), 0);
        // With no expenses the line is an empty string, not a sentence about £0.00.
        QVERIFY(m.dailyExpensesLine().isEmpty());
        QVERIFY(!m.showBanner());
    }

    // "Cash left" and the month's stat cards against the store's own figures.
    void statCards_data()
    {
        // The order of the columns must match the order of the values streamed into each row, and
        // each type must match the QFETCH that reads it.
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("incomeThisMonth");
        QTest::addColumn<double>("spentThisMonth");
        QTest::addColumn<double>("savedThisMonth");
        QTest::addColumn<QString>("cashLeft");
        // The larger of budget and income is the starting amount, never their sum: 1000 − 1200 − 0
        // = −200.
        QTest::addRow("budget is the basis") << 1000.0 << 0.0 << 1200.0 << 0.0 << "-£200.00";
        // Income is larger here, so 1500 − 300 − 100 = 1100; adding the budget as well would give
        // 2100.
        QTest::addRow("income is the basis") << 1000.0 << 1500.0 << 300.0 << 100.0 << "£1,100.00";
        QTest::addRow("budget only") << 800.0 << 0.0 << 0.0 << 50.0 << "£750.00";
        // Spending alone gives no starting amount, so the card shows a dash and not -£50.00.
        QTest::addRow("neither shows a dash") << 0.0 << 0.0 << 50.0 << 0.0 << "—";
        // Any income is enough to leave the dash behind: 20 − 50 = −30.
        QTest::addRow("income only") << 0.0 << 20.0 << 50.0 << 0.0 << "-£30.00";
    }
    void statCards()
    {
        QFETCH(double, budget);
        QFETCH(double, incomeThisMonth);
        QFETCH(double, spentThisMonth);
        QFETCH(double, savedThisMonth);
        QFETCH(QString, cashLeft);

        StoreData data;
        data.monthlyBudget = budget;
        IncomeSource pay = income("i1", "Pay", 1500, at(2025, 3, 28));
        // The February receipt of 999 must not reach the March figure. When the column is zero the
        // source has no receipts, though its expected amount is 1500, so expected pay must not
        // count as received.
        if (incomeThisMonth > 0)
            pay.receipts = {receipt(at(2025, 3, 1), incomeThisMonth), receipt(at(2025, 2, 1), 999)};
        data.incomeSources = {pay};
        // The second expense is dated 27 February, so its £70 must stay out of "Spent this month".
        data.expenses = {expense("e1", "Food", spentThisMonth, at(2025, 3, 2)), expense("e0", "Old", 70, at(2025, 2, 27))};
        SavingsGoal g = goal("g1", 1000, 0);
        // The goal's balance stays at 0, so the saved figure can only come from this contribution.
        if (savedThisMonth > 0)
            g.contributions = {SavingsContribution{QStringLiteral("c1"), at(2025, 3, 3), savedThisMonth}};
        data.savingsGoals = {g};
        Page page(data);

        QCOMPARE(page.stat(0), cashLeft);
        // The dash stands for no figure, so only the other rows are compared with the store's own
        // calculation for the month.
        if (cashLeft != QStringLiteral("—"))
            QCOMPARE(page.stat(0), money(cashRemainingForMonth(page.fixture.store.data(), page.model.now())));
        QCOMPARE(page.stat(1), money(incomeThisMonth));
        QCOMPARE(page.stat(2), money(spentThisMonth));
        QCOMPARE(page.stat(3), money(savedThisMonth));
        QCOMPARE(page.model.hasBudget(), budget > 0);
    }

    void budgetCard_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("commitments");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("headroom");
        QTest::addColumn<QString>("ratio");
        // 2300 / 2000 is 1.15, and the bar is held at 1 while the text still gives the full
        // £300.00 excess.
        QTest::addRow("over") << 2000.0 << 2300.0 << 1.0 << "Commitments £300.00 over budget" << "£2,300.00 / £2,000.00";
        // Exactly meeting the budget counts as £0.00 left, not as over budget.
        QTest::addRow("equal") << 1000.0 << 1000.0 << 1.0 << "£0.00 of budget left after commitments" << "£1,000.00 / £1,000.00";
        QTest::addRow("quarter") << 2000.0 << 500.0 << 0.25 << "£1,500.00 of budget left after commitments" << "£500.00 / £2,000.00";
        // A zero budget gives an empty bar, where a plain division would be by zero. The text
        // still reports 500 − 0 = 500 as over.
        QTest::addRow("no budget") << 0.0 << 500.0 << 0.0 << "Commitments £500.00 over budget" << "£500.00 / £0.00";
    }
    void budgetCard()
    {
        QFETCH(double, budget);
        QFETCH(double, commitments);
        QFETCH(double, fill);
        QFETCH(QString, headroom);
        QFETCH(QString, ratio);
        // The third argument feeds only the spent line, so it stays the same for each row and must
        // not affect the bar or the headroom.
        const BudgetProgressView view = budgetProgressView(budget, commitments, 412);
        QCOMPARE(view.fill, fill);
        QCOMPARE(view.headroom, headroom);
        QCOMPARE(view.ratio, ratio);
        QCOMPARE(view.spentLine, QStringLiteral("£412.00 recorded as paid/spent this month."));
    }

    // The page feeds the card the budget, the recurring commitments and the month's spending.
    void budgetCardFromStore()
    {
        StoreData data;
        data.monthlyBudget = 2000;
        Bill rent = bill("b1", "Rent", 900, at(2025, 3, 20));
        // The payment counts towards this month's spending, while the rent remains a monthly
        // commitment. The ratio and the spent line therefore differ: the gym bill adds to the
        // first but, being unpaid, not to the second.
        rent.paymentHistory = {payment(at(2025, 3, 1), 900)};
        data.bills = {rent, bill("b2", "Gym", 10, at(2025, 3, 9), "weekly", "Health")};
        Page page(data);
        QVERIFY(page.model.hasBudget());
        const BudgetProgressView &view = page.model.budgetView();
        // A weekly bill is spread over the year: 10 × 52 / 12 is about 43.33 a month, which makes
        // the commitments about 943.33.
        const double commitments = 900 + 10.0 * 52 / 12;
        QCOMPARE(view.ratio, money(commitments) + " / £2,000.00");
        // QCOMPARE allows a tiny relative difference between doubles, so the arithmetic need not
        // match to the last bit.
        QCOMPARE(view.fill, commitments / 2000);
        QCOMPARE(view.spentLine, QStringLiteral("£900.00 recorded as paid/spent this month."));
    }

    void cashFlowCard_data()
    {
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("daily");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("firstAmount");
        QTest::addColumn<QString>("firstIcon");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<QString>("explanation");
        const QString formula = QStringLiteral("Cash left = income received − spending − savings contributions.");
        QTest::addRow("income above budget")
            << 1500.0 << 1000.0 << 0.0 << "Starting cash • income received" << "+£1,500.00" << "south_west"
            << "£1,500.00 cash left" << false << formula;
        // The basis is the 1000 budget, not 1400. The explanation changes too, because the formula
        // speaks of income received and would not match the first row.
        QTest::addRow("budget above income")
            << 400.0 << 1000.0 << 0.0 << "Starting cash • monthly budget" << "+£1,000.00" << "account_balance_wallet"
            << "£1,000.00 cash left" << false
            << "Orbitra is using your £1,000.00 monthly budget as the cash-flow basis because it is higher than "
               "the income recorded so far this month.";
        // On a tie income wins, so the label, icon and formula are those of the income case.
        QTest::addRow("equal uses income")
            << 1000.0 << 1000.0 << 0.0 << "Starting cash • income received" << "+£1,000.00" << "south_west"
            << "£1,000.00 cash left" << false << formula;
        // Unlike the stat card, this card still shows a sum without a basis: 0 − 50 = −50. It is
        // the only row with a negative result and the only one marked urgent.
        QTest::addRow("no basis, spending shows")
            << 0.0 << 0.0 << 50.0 << "Starting cash • income received" << "+£0.00" << "south_west" << "-£50.00 cash left"
            << true << "Record a payday or set a monthly budget to calculate your cash flow.";
    }
    void cashFlowCard()
    {
        QFETCH(double, income);
        QFETCH(double, budget);
        QFETCH(double, daily);
        QFETCH(QString, firstLabel);
        QFETCH(QString, firstAmount);
        QFETCH(QString, firstIcon);
        QFETCH(QString, pill);
        QFETCH(bool, urgent);
        QFETCH(QString, explanation);
        CashFlowFigures figures;
        figures.income = income;
        figures.budget = budget;
        figures.daily = daily;
        const CashFlowView view = cashFlowView(figures);
        QCOMPARE(view.rows.size(), 5);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced values at their commas into separate macro arguments.
        QCOMPARE(view.rows[0], (CashFlowRow{firstLabel, firstAmount, firstIcon}));
        // An outflow carries a minus sign only when there is something to subtract, so a zero
        // never reads "-£0.00".
        QCOMPARE(view.rows[2], (CashFlowRow{"Daily expenses", daily > 0 ? "-" + money(daily) : "£0.00", "shopping_cart"}));
        // Nothing spent shows unsigned.
        QCOMPARE(view.rows[1], (CashFlowRow{"Bills", "£0.00", "receipt_long"}));
        QCOMPARE(view.rows[3], (CashFlowRow{"Vehicle costs", "£0.00", "car_repair"}));
        QCOMPARE(view.rows[4], (CashFlowRow{"Moved to savings", "£0.00", "savings"}));
        QCOMPARE(view.pillText, pill);
        QCOMPARE(view.pillUrgent, urgent);
        QCOMPARE(view.explanation, explanation);
    }

    // Every outflow is subtracted from the basis, in the card and the page alike.
    void cashFlowFromStore()
    {
        StoreData data;
        data.monthlyBudget = 1000;
        Bill rent = bill("b1", "Rent", 600, at(2025, 3, 20));
        rent.paymentHistory = {payment(at(2025, 3, 1), 600)};
        data.bills = {rent};
        data.expenses = {expense("e1", "Lunch", 12.5, at(2025, 3, 4))};
        Vehicle car;
        // Vehicle costs enter the month through dated service entries, here £54.85 on 2 March.
        car.id = "v1";
        car.name = "Car";
        ServiceEntry service;
        service.id = "s1";
        service.date = at(2025, 3, 2);
        service.description = "MOT";
        service.cost = 54.85;
        car.serviceEntries = {service};
        data.vehicles = {car};
        SavingsGoal g = goal("g1", 500, 100);
        g.contributions = {SavingsContribution{"c1", at(2025, 3, 3), 100}};
        data.savingsGoals = {g};
        Page page(data);
        const CashFlowView &view = page.model.cashFlowView();
        QCOMPARE(view.rows[1].amount, QStringLiteral("-£600.00"));
        QCOMPARE(view.rows[2].amount, QStringLiteral("-£12.50"));
        QCOMPARE(view.rows[3].amount, QStringLiteral("-£54.85"));
        QCOMPARE(view.rows[4].amount, QStringLiteral("-£100.00"));
        // No income is recorded, so the budget is the basis: spending is 600 + 12.50 + 54.85 =
        // 667.35, and 1000 − 667.35 − 100 leaves 232.65.
        QCOMPARE(view.pillText, money(1000 - (600 + 12.5 + 54.85) - 100) + " cash left");
        QVERIFY(page.model.showBanner());
        // The banner total is spending alone; the £100 moved to savings is left out, though it
        // lowers the cash left.
        QCOMPARE(page.model.bannerTitle(), QStringLiteral("Tracked spending: £667.35"));
        QCOMPARE(page.model.bannerText(),
                 QStringLiteral("£600.00 bills • £12.50 daily expenses • £54.85 vehicle costs this month."));
    }

    void savingsGoalCard_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("current");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("reached");
        QTest::addRow("quarter") << 1000.0 << 250.0 << false << "£750.00 to go" << "£250.00 of £1,000.00" << "25%" << 0.25 << false;
        // The target date is appended without its year, and only while the goal is still open.
        QTest::addRow("target date") << 1000.0 << 250.0 << true << "£750.00 to go • target 9 Aug" << "£250.00 of £1,000.00"
                                     << "25%" << 0.25 << false;
        // With a zero target the remaining sum is held at £0.00 and not shown as −£50.00. The goal
        // is not treated as reached either, although 50 is more than 0.
        QTest::addRow("no target") << 0.0 << 50.0 << false << "£0.00 to go" << "£50.00 of £0.00" << "0%" << 0.0 << false;
        // Once the goal is reached the line drops both the remaining sum and the target date.
        QTest::addRow("reached") << 1000.0 << 1000.0 << true << "Goal reached" << "£1,000.00 of £1,000.00" << "100%" << 1.0 << true;
        // 1030 / 1000 is held at 1 and 100%, while the amount text keeps the real balance.
        QTest::addRow("beyond") << 1000.0 << 1030.0 << false << "Goal reached" << "£1,030.00 of £1,000.00" << "100%" << 1.0 << true;
        // 100 / 800 is 12.5%, shown as 13%. Only the text is rounded; the progress stays at 0.125.
        QTest::addRow("half rounds up") << 800.0 << 100.0 << false << "£700.00 to go" << "£100.00 of £800.00" << "13%" << 0.125 << false;
        // A negative balance adds to what is missing, 100 − (−20) = 120, but the progress stops at
        // 0.
        QTest::addRow("negative saved") << 100.0 << -20.0 << false << "£120.00 to go" << "-£20.00 of £100.00" << "0%" << 0.0 << false;
    }
    void savingsGoalCard()
    {
        QFETCH(double, target);
        QFETCH(double, current);
        QFETCH(bool, withDate);
        QFETCH(QString, line);
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(double, progress);
        QFETCH(bool, reached);
        // Wrapping the date in std::optional lets both branches of the conditional share one type
        // with std::nullopt.
        const MoneyRow row = savingsGoalRow(goal("g1", target, current, withDate ? std::optional(at(2025, 8, 9)) : std::nullopt));
        QCOMPARE(row.line, line);
        QCOMPARE(row.amount, amount);
        QCOMPARE(row.percent, percent);
        QCOMPARE(row.share, progress);
        QCOMPARE(row.done, reached);
        QCOMPARE(row.icon, reached ? QStringLiteral("check_circle") : QStringLiteral("flag"));
    }

    void upcomingAndPaidBills()
    {
        StoreData data;
        Bill water = bill("b1", "Water", 30, at(2025, 3, 20), "monthly", "Utilities");
        // Day 0 reads as "due day". The days are stored in ascending order but shown with the
        // longest notice first.
        water.warningDays = {0, 7};
        water.paymentHistory = {payment(at(2025, 2, 18), 30)};
        // A one-off bill has no recurrence part in its line, so the alerts follow the due date
        // directly.
        Bill tv = bill("b2", "TV licence", 169.5, at(2025, 3, 20), "none", "Other");
        Bill overdue = bill("b3", "Council tax", 150, at(2025, 2, 1), "yearly", "Utilities");
        // An empty list means no warnings at all and shows "No alerts"; it does not fall back to
        // the default days.
        overdue.warningDays = {};
        Bill paidOnce = bill("b4", "Boiler fix", 95, at(2025, 2, 10), "none", "Housing");
        paidOnce.paid = true;
        // The payment falls in March and the due date in February, so the two can be told apart in
        // the paid row.
        paidOnce.paymentHistory = {payment(at(2025, 3, 1), 95)};
        // Shares its due date with Water and TV licence and stands last in the store, so an
        // unstable sort could show itself here.
        Bill sameDay = bill("b5", "Phone", 20, at(2025, 3, 20), "weekly", "Utilities");
        data.bills = {water, paidOnce, tv, overdue, sameDay};
        Page page(data);

        // Overdue first; equal due dates keep store order.
        QCOMPARE(page.titles(page.model.upcomingBills()),
                 (QStringList{"Council tax", "Water", "TV licence", "Phone"}));
        const QList<MoneyRow> rows = page.model.upcomingBills()->rows();
        QCOMPARE(rows[0].line, QStringLiteral("Utilities • Due 1 February 2025 • Yearly • No alerts"));
        QCOMPARE(rows[1].line, QStringLiteral("Utilities • Due 20 March 2025 • Monthly • 7d before, due day • 1 paid"));
        QCOMPARE(rows[2].line, QStringLiteral("Other • Due 20 March 2025 • 3d before, due day"));
        // The button text depends on recurrence: paying a repeating bill also moves its due date,
        // while a one-off bill is only marked.
        QCOMPARE(rows[1].actionText, QStringLiteral("Paid & advance"));
        QCOMPARE(rows[2].actionText, QStringLiteral("Mark paid"));
        QCOMPARE(rows[2].amount, QStringLiteral("£169.50"));
        QCOMPARE(rows[1].icon, QStringLiteral("bolt"));
        QCOMPARE(rows[1].rowId, QStringLiteral("b1"));

        QCOMPARE(page.model.paidBills()->count(), 1);
        const MoneyRow paid = page.model.paidBills()->row(0);
        QCOMPARE(paid.title, QStringLiteral("Boiler fix"));
        // The due date, not the payment's date.
        QCOMPARE(paid.line, QStringLiteral("Housing • Paid • 10 Feb"));
        QCOMPARE(paid.amount, QStringLiteral("£95.00"));
        QCOMPARE(paid.icon, QStringLiteral("check_circle"));
    }

    // Paying through the page: a recurring bill moves on and stays upcoming; a one-off
    // bill moves to the paid list and back again when tapped there.
    void payingBills()
    {
        StoreData data;
        // The rent is due on 31 January to exercise the step into a shorter month. Both bills use
        // the fixture's March clock for their payments.
        data.bills = {bill("b1", "Rent", 900, at(2025, 1, 31, 9)), bill("b2", "Repair", 80, at(2025, 3, 8), "none", "Housing")};
        Page page(data);
        MoneyPageModel &m = page.model;

        m.toggleBill("b1");
        // The change lands asynchronously. QTRY_COMPARE keeps the event loop running until the
        // value matches or the time limit passes, so the plain comparisons after it can rely on
        // the finished update.
        QTRY_COMPARE(page.fixture.store.bills()[0].paymentHistory.size(), 1);
        QCOMPARE(m.upcomingBills()->count(), 2);
        QCOMPARE(m.upcomingBills()->row(1).title, QStringLiteral("Repair"));
        // One month after 31 January is held at 28 February. The date moves by a single cycle and
        // not to the next date after today, so the rent is still overdue on 5 March and stays
        // first.
        QCOMPARE(m.upcomingBills()->row(0).line,
                 QStringLiteral("Housing • Due 28 February 2025 • Monthly • 3d before, due day • 1 paid"));

        m.toggleBill("b2");
        QTRY_COMPARE(m.paidBills()->count(), 1);
        QCOMPARE(page.titles(m.upcomingBills()), QStringList{"Rent"});
        QCOMPARE(m.paidBills()->row(0).line, QStringLiteral("Housing • Paid • 8 Mar"));
        QCOMPARE(m.activities()->count(), 2);
        // Both payments are recorded at the clock's moment in March: 900 + 80 = 980. The January
        // due date of the rent does not matter.
        QCOMPARE(page.stat(2), QStringLiteral("£980.00"));

        m.toggleBill("b2");  // tapped in the paid list
        QTRY_COMPARE(m.paidBills()->count(), 0);
        QCOMPARE(page.titles(m.upcomingBills()), (QStringList{"Rent", "Repair"}));
        // The payment still counts this month.
        QCOMPARE(page.stat(2), QStringLiteral("£980.00"));
    }

    void incomeSources()
    {
        StoreData data;
        IncomeSource salary = income("i1", "Salary", 2100, at(2025, 3, 28));
        salary.receipts = {receipt(at(2025, 2, 28), 2100), receipt(at(2025, 1, 28), 2100)};
        IncomeSource refund = income("i2", "Tax refund", 84.2, at(2025, 3, 10), "none");
        refund.category = "Refund";
        IncomeSource retired = income("i3", "Bonus", 500, at(2025, 1, 5), "none");
        // An inactive source is left out of the list, even though its next date is earlier than
        // the others.
        retired.active = false;
        data.incomeSources = {salary, refund, retired};
        Page page(data);
        MoneyPageModel &m = page.model;

        // Sorted by next date and not by store order, so the refund on 10 March precedes the
        // salary on 28 March.
        QCOMPARE(page.titles(m.incomes()), (QStringList{"Tax refund", "Salary"}));
        QCOMPARE(m.incomes()->row(0).line, QStringLiteral("Refund • Next 10 March 2025 • One-off"));
        QCOMPARE(m.incomes()->row(0).actionText, QStringLiteral("Mark received"));
        QCOMPARE(m.incomes()->row(1).line, QStringLiteral("Salary • Next 28 March 2025 • Monthly • 2 received"));
        QCOMPARE(m.incomes()->row(1).actionText, QStringLiteral("Received & advance"));
        QCOMPARE(m.incomes()->row(1).icon, QStringLiteral("payments"));

        // A one-off payday received leaves the list and shows in the history.
        m.receiveIncome("i2");
        // The count falls from two to one because a one-off source has no next payday. The salary
        // stays listed.
        QTRY_COMPARE(m.incomes()->count(), 1);
        // The new receipt is dated by the clock, 5 March, so it comes before the salary received
        // on 28 February.
        QCOMPARE(m.activities()->row(0).title, QStringLiteral("Tax refund"));
        QCOMPARE(m.activities()->row(0).amount, QStringLiteral("+£84.20"));
        // The salary receipts are from January and February, so only the refund counts in March.
        QCOMPARE(page.stat(1), QStringLiteral("£84.20"));
        // The row opens that receipt: the source's id and the receipt's place in its list.
        QCOMPARE(m.activities()->row(0).rowId, QStringLiteral("i2"));
        QCOMPARE(m.activities()->row(0).kind, QStringLiteral("receipt"));
        // The refund had no receipts before, so the new one is at index 0 of its source's own
        // list. This is not a position in the history.
        QCOMPARE(m.activities()->row(0).entry, 0);
        QCOMPARE(m.activities()->row(0).opens, QStringLiteral("Edit receipt"));
    }

    void newestExpenses()
    {
        StoreData data;
        // Ten expenses this month and one last month, out of date order, two on the same moment.
        const int days[] = {3, 1, 5, 2, 4, 5, 1, 2, 3, 4};
        // Expense i has the id and title number i and costs 1 + i pounds, so the ten amounts add
        // up to 55.
        for (int i = 0; i < 10; ++i)
            data.expenses.append(expense(QString::number(i), QStringLiteral("E%1").arg(i), 1 + i, at(2025, 3, days[i])));
        data.expenses.append(expense("old", "Old", 100, at(2025, 2, 28)));
        // A note becomes a third part of the row's line; rows without one end at the date.
        data.expenses[4].notes = "Corner shop";
        Page page(data);
        MoneyPageModel &m = page.model;

        // Every expense, newest first, equal moments in store order: the page shows the head.
        QCOMPARE(page.titles(m.expenses()),
                 (QStringList{"E2", "E5", "E4", "E9", "E0", "E8", "E3", "E7", "E1", "E6", "Old"}));
        // E2 and E5 both fall on 5 March and keep their store order, followed by E4 and E9 on 4
        // March.
        QCOMPARE(m.expenses()->row(0).line, QStringLiteral("Shopping • 5 Mar"));
        QCOMPARE(m.expenses()->row(2).line, QStringLiteral("Shopping • 4 Mar • Corner shop"));
        QCOMPARE(m.expenses()->row(2).icon, QStringLiteral("shopping_bag"));
        QCOMPARE(m.expenses()->row(2).amount, QStringLiteral("£5.00"));
        // The month line counts all ten, not only those shown, and not last month's.
        QCOMPARE(m.dailyExpensesLine(), QStringLiteral("£55.00 in daily expenses this month."));
        // Only daily expenses: no tracked-spending banner.
        QVERIFY(!m.showBanner());

        // The argument is the expense's id, which here matches E2, the first row. E5 from the same
        // day moves up, and eleven rows become ten.
        m.deleteExpense("2");
        QTRY_COMPARE(m.expenses()->row(0).title, QStringLiteral("E5"));
        QCOMPARE(m.expenses()->count(), 10);
    }

    void categoryBreakdowns()
    {
        StoreData data;
        Bill rent = bill("b1", "Rent", 900, at(2025, 3, 20), "monthly", "Housing");
        // Only the March payment counts as spending this month; the February one must not double
        // the Housing total.
        rent.paymentHistory = {payment(at(2025, 3, 1), 900), payment(at(2025, 2, 1), 900)};
        Bill gym = bill("b2", "Gym", 10, at(2025, 3, 9), "weekly", "Health");
        Bill oneOff = bill("b3", "Sofa", 400, at(2025, 3, 9), "none", "Shopping");
        // The gym comes before the rent in the store, so Housing appearing first shows that
        // categories are ordered by amount.
        data.bills = {gym, rent, oneOff};
        data.expenses = {expense("e1", "Food", 100, at(2025, 3, 2), "Food & Dining")};
        Page page(data);
        MoneyPageModel &m = page.model;

        // The one-off sofa is not a recurring commitment, so its £400 is missing here. It has no
        // payment either, so it is not spending.
        const double commitments = 900 + 10.0 * 52 / 12;
        QCOMPARE(page.titles(m.recurringCategories()), (QStringList{"Housing", "Health"}));
        // Each share is taken from the total commitments: 900 / 943.33 is about 0.954.
        QCOMPARE(m.recurringCategories()->row(0).share, 900 / commitments);
        QCOMPARE(m.recurringCategories()->row(1).amount, money(10.0 * 52 / 12));
        QCOMPARE(m.recurringCategories()->row(0).icon, QStringLiteral("home_work"));

        // The £900 rent payment and the £100 food expense make up the total, which gives shares of
        // 0.9 and 0.1.
        QCOMPARE(m.spentTotal(), QStringLiteral("£1,000.00"));
        QCOMPARE(page.titles(m.spendingCategories()), (QStringList{"Housing", "Food & Dining"}));
        QCOMPARE(m.spendingCategories()->row(0).share, 0.9);
        QCOMPARE(m.spendingCategories()->row(1).share, 0.1);
    }

    void categoryShareHeldInRange()
    {
        // A zero or negative total gives a share of 0, so there is no division by zero and no
        // negative total turning into a misleading fraction.
        QCOMPARE(categorySpendRow("Other", 50, 0).share, 0.0);
        QCOMPARE(categorySpendRow("Other", 50, -10).share, 0.0);
        // 150 / 100 would be 1.5 and −5 / 100 would be −0.05; both are held to the range from 0 to
        // 1.
        QCOMPARE(categorySpendRow("Other", 150, 100).share, 1.0);
        QCOMPARE(categorySpendRow("Other", -5, 100).share, 0.0);
        QCOMPARE(categorySpendRow("Other", 5, 100).icon, QStringLiteral("category"));
    }

    void historyShowsTheFourteenNewest()
    {
        StoreData data;
        // Dated 1 to 20 February in ascending order, so the newest is stored last and the history
        // has to reverse them. It is not limited to the current month.
        for (int i = 0; i < 20; ++i)
            data.expenses.append(expense(QString::number(i), QStringLiteral("E%1").arg(i), 2, at(2025, 2, 1 + i)));
        Page page(data);
        MoneyPageModel &m = page.model;
        QCOMPARE(m.activities()->count(), 14);
        // The text counts the rows shown, not the twenty expenses in the store.
        QCOMPARE(m.historyCount(), QStringLiteral("14 recent"));
        QCOMPARE(m.activities()->row(0).title, QStringLiteral("E19"));
        QCOMPARE(m.activities()->row(0).line, QStringLiteral("Shopping • expense • 20 Feb"));
        QCOMPARE(m.activities()->row(0).amount, QStringLiteral("-£2.00"));
        // Fourteen rows counted down from E19 end at E6, so E0 to E5 are the ones dropped.
        QCOMPARE(m.activities()->row(13).title, QStringLiteral("E6"));
    }

    void goalsInStoreOrder()
    {
        StoreData data;
        // The ids are out of order and the first goal is already passed, so sorting by id or
        // moving reached goals to the end would change the result.
        data.savingsGoals = {goal("g2", 500, 600), goal("g1", 1000, 250)};
        // The helper names each goal Holiday, so one is renamed to tell the rows apart.
        data.savingsGoals[0].name = "Car";
        Page page(data);
        QCOMPARE(page.titles(page.model.goals()), (QStringList{"Car", "Holiday"}));
        QVERIFY(page.model.goals()->row(0).done);
        QCOMPARE(page.model.goals()->row(1).percent, QStringLiteral("25%"));
    }

    // The page follows the store: every announcement rebuilds it, with "now" read afresh.
    void rebuildsOnEveryChange()
    {
        Page page;
        // Created after Page has loaded, so signals from the initial build are not counted.
        QSignalSpy changed(&page.model, &MoneyPageModel::changed);
        // waitFor runs the event loop until the write has finished, so the model can be checked
        // right after it.
        QCoro::waitFor(setMonthlyBudget(page.fixture.store, 1500));
        // One write may announce itself more than once, so the test asks for at least one signal
        // and not an exact number.
        QVERIFY(changed.count() >= 1);
        QVERIFY(page.model.hasBudget());
        QCOMPARE(page.stat(0), QStringLiteral("£1,500.00"));

        // The write after this triggers the rebuild that reads the new time. A model that kept the
        // time of its first build would still report March.
        page.fixture.clock.set(at(2025, 4, 2));
        QCoro::waitFor(setMonthlyBudget(page.fixture.store, 1600));
        QCOMPARE(page.model.now(), at(2025, 4, 2));
    }

    void rowsModelServesRolesLazily()
    {
        StoreData data;
        data.bills = {bill("b1", "Rent", 900, at(2025, 3, 20)), bill("b2", "Gym", 30, at(2025, 3, 9), "none", "Health")};
        Page page(data);
        MoneyRowsModel *rows = page.model.upcomingBills();
        // The tester checks the model's structure when attached and again on its signals, and
        // reports problems as Qt Test failures.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QHash<int, QByteArray> roles = rows->roleNames();
        // Looks up the role number by name and then the name by number, so the two mappings must
        // agree.
        QCOMPARE(roles.value(rows->roleOf("title")), QByteArray("title"));
        // The gym is due on 9 March, before the rent on 20 March, so it is row 0 although it is
        // stored second.
        QCOMPARE(rows->data(rows->index(0), rows->roleOf("title")).toString(), QStringLiteral("Gym"));
        QCOMPARE(rows->data(rows->index(0), rows->roleOf("actionText")).toString(), QStringLiteral("Mark paid"));
        QCOMPARE(rows->get(1).value("rowId").toString(), QStringLiteral("b1"));
        // An index past the end gives an empty map, so a caller with an outdated row number gets
        // no values instead of reading out of bounds.
        QVERIFY(rows->get(5).isEmpty());
    }
};

// Creates a QCoreApplication without a GUI, which still provides the event loop the waiting
// comparisons need.
QTEST_GUILESS_MAIN(TestMoneyPageModel)
#include "tst_moneypagemodel.moc"
