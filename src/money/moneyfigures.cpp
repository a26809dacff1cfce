/*
 * Works out the money totals for a calendar month and per category from the store's records. Each
 * monthly sum builds a MonthRange from the given moment and adds the recorded amounts dated inside
 * it; the spent and cash totals are then put together from those sums. Category totals gather in a
 * list in order of first appearance and are sorted largest first at the end. Nothing is cached or
 * changed here, so each call walks the records again.
 */
#include "core/store.h"
#include "money/moneyfigures.h"

#include <algorithm>

namespace orbitra {

namespace {

// The calendar month of a date-time as a range of Julian days: one comparison pair per
// record instead of working out each record's year and month.
class MonthRange {
public:
    explicit MonthRange(const DateTime &month)
    {
        const QDate day = month.date();
        const QDate first(day.year(), day.month(), 1);
        // Both ends are inclusive, hence the - 1: for March 2025 the last day is the 1st plus 31 -
        // 1 = 30 days, the 31st.
        m_first = first.toJulianDay();
        m_last = m_first + first.daysInMonth() - 1;
    }
    bool contains(const DateTime &date) const
    {
        const qint64 day = date.date().toJulianDay();
        // A record without a valid date belongs to no month and is left out of the sums.
        return day >= m_first && day <= m_last && date.date().isValid();
    }

private:
    qint64 m_first = 0;
    qint64 m_last = -1;
};

// Adds to the entry of category, making it at the end when the category is new.
void addTo(CategoryAmounts &map, const QString &category, double amount)
{
    // The linear search keeps entries in order of first appearance, which later settles ties in
    // largestFirst().
    for (auto &entry : map) {
        if (entry.first == category) {
            entry.second += amount;
            return;
        }
    }
    map.append({category, amount});
}

CategoryAmounts largestFirst(CategoryAmounts map)
{
    // A stable sort, so categories with equal amounts keep the order they were added in and do not
    // swap places between rebuilds.
    std::stable_sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return map;
}

}  // namespace

double recurringMonthlyEquivalent(const QString &recurrence, double amount)
{
    // The match is exact, so "Weekly" would count as unknown and give 0. A fortnightly 30 gives 30
    // × 26 = 780, ÷ 12 = 65.
    if (recurrence == QLatin1String("weekly"))
        return amount * 52 / 12;
    if (recurrence == QLatin1String("fortnightly"))
        return amount * 26 / 12;
    if (recurrence == QLatin1String("monthly"))
        return amount;
    if (recurrence == QLatin1String("yearly"))
        return amount / 12;
    return 0;
}

double OrbitraStore::billPaymentsForMonth(const DateTime &month) const
{
    const MonthRange range(month);
    double sum = 0;
    // The day of payment decides the month, not the due date: a bill due on 31 March and paid on 2
    // April counts in April, with the amount recorded then.
    for (const Bill &bill : m_data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            if (range.contains(payment.paidAt))
                sum += payment.amount;
    return sum;
}

double OrbitraStore::incomeReceivedForMonth(const DateTime &month) const
{
    const MonthRange range(month);
    double sum = 0;
    // Receipts of inactive sources count too, since a one-off source goes inactive once its income
    // is received.
    for (const IncomeSource &source : m_data.incomeSources)
        for (const IncomeReceipt &receipt : source.receipts)
            if (range.contains(receipt.receivedAt))
                sum += receipt.amount;
    return sum;
}

double OrbitraStore::savingsContributionsForMonth(const DateTime &month) const
{
    const MonthRange range(month);
    double sum = 0;
    // Adds dated contributions; a goal's currentAmount has no date and cannot be split by month.
    for (const SavingsGoal &goal : m_data.savingsGoals)
        for (const SavingsContribution &contribution : goal.contributions)
            if (range.contains(contribution.date))
                sum += contribution.amount;
    return sum;
}

double OrbitraStore::vehicleSpendForMonth(const DateTime &month) const
{
    const MonthRange range(month);
    double sum = 0;
    for (const Vehicle &vehicle : m_data.vehicles)
        for (const ServiceEntry &entry : vehicle.serviceEntries)
            if (range.contains(entry.date))
                sum += entry.cost;
    return sum;
}

double OrbitraStore::manualExpensesForMonth(const DateTime &month) const
{
    const MonthRange range(month);
    double sum = 0;
    for (const DailyExpense &expense : m_data.expenses)
        if (range.contains(expense.date))
            sum += expense.amount;
    return sum;
}

double OrbitraStore::totalSpentForMonth(const DateTime &month) const
{
    // Keep this order of additions: the page model repeats it so that its rounded doubles match
    // this total.
    return billPaymentsForMonth(month) + vehicleSpendForMonth(month) + manualExpensesForMonth(month);
}

double OrbitraStore::cashRemainingForMonth(const DateTime &month) const
{
    const double income = incomeReceivedForMonth(month);
    // The larger of income and budget is the basis. With income 1800, budget 2000, 900 spent and
    // 300 saved, 2000 - 900 - 300 leaves 800; overspending gives a negative result.
    const double basis = income > m_data.monthlyBudget ? income : m_data.monthlyBudget;
    if (basis <= 0)
        return 0;
    return basis - totalSpentForMonth(month) - savingsContributionsForMonth(month);
}

double OrbitraStore::monthlyRecurringCommitments() const
{
    double sum = 0;
    for (const Bill &bill : m_data.bills)
        if (bill.recurring())
            sum += recurringMonthlyEquivalent(bill.recurrence, bill.amount);
    return sum;
}

CategoryAmounts OrbitraStore::recurringByCategory() const
{
    CategoryAmounts map;
    for (const Bill &bill : m_data.bills)
        if (bill.recurring())
            addTo(map, bill.category, recurringMonthlyEquivalent(bill.recurrence, bill.amount));
    return largestFirst(std::move(map));
}

CategoryAmounts OrbitraStore::spendingByCategoryForMonth(const DateTime &month) const
{
    const MonthRange range(month);
    CategoryAmounts map;
    // A payment keeps the category it was made under; the bill's present one is used only when the
    // payment has none.
    for (const Bill &bill : m_data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            if (range.contains(payment.paidAt))
                addTo(map, payment.category.value_or(bill.category), payment.amount);
    for (const DailyExpense &expense : m_data.expenses)
        if (range.contains(expense.date))
            addTo(map, expense.category, expense.amount);
    // Vehicle costs have no category of their own here, so they join any "Transport" entry already
    // made above. The check avoids an empty entry in months without such costs.
    const double vehicle = vehicleSpendForMonth(month);
    if (vehicle > 0)
        addTo(map, QStringLiteral("Transport"), vehicle);
    return largestFirst(std::move(map));
}

}  // namespace orbitra
