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
        m_first = first.toJulianDay();
        m_last = m_first + first.daysInMonth() - 1;
    }
    bool contains(const DateTime &date) const
    {
        const qint64 day = date.date().toJulianDay();
        return day >= m_first && day <= m_last && date.date().isValid();
    }

private:
    qint64 m_first = 0;
    qint64 m_last = -1;
};

// Adds to the entry of category, making it at the end when the category is new.
void addTo(CategoryAmounts &map, const QString &category, double amount)
{
    for (auto &entry : map) {
        if (entry.first == category) {
            entry.second += amount;
            return;
        }
    }
    map.append({category, amount});
}

double billPayments(const StoreData &data, const MonthRange &range)
{
    double sum = 0;
    for (const Bill &bill : data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            if (range.contains(payment.paidAt))
                sum += payment.amount;
    return sum;
}

double incomeReceived(const StoreData &data, const MonthRange &range)
{
    double sum = 0;
    for (const IncomeSource &source : data.incomeSources)
        for (const IncomeReceipt &receipt : source.receipts)
            if (range.contains(receipt.receivedAt))
                sum += receipt.amount;
    return sum;
}

double savingsContributions(const StoreData &data, const MonthRange &range)
{
    double sum = 0;
    for (const SavingsGoal &goal : data.savingsGoals)
        for (const SavingsContribution &contribution : goal.contributions)
            if (range.contains(contribution.date))
                sum += contribution.amount;
    return sum;
}

double vehicleSpend(const StoreData &data, const MonthRange &range)
{
    double sum = 0;
    for (const Vehicle &vehicle : data.vehicles)
        for (const ServiceEntry &entry : vehicle.serviceEntries)
            if (range.contains(entry.date))
                sum += entry.cost;
    return sum;
}

double manualExpenses(const StoreData &data, const MonthRange &range)
{
    double sum = 0;
    for (const DailyExpense &expense : data.expenses)
        if (range.contains(expense.date))
            sum += expense.amount;
    return sum;
}

CategoryAmounts largestFirst(CategoryAmounts map)
{
    std::stable_sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return map;
}

}  // namespace

double recurringMonthlyEquivalent(const QString &recurrence, double amount)
{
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

MonthMoney monthMoney(const StoreData &data, const DateTime &month)
{
    const MonthRange range(month);
    MonthMoney m;
    m.income = incomeReceived(data, range);
    m.bills = billPayments(data, range);
    m.daily = manualExpenses(data, range);
    m.vehicle = vehicleSpend(data, range);
    m.saved = savingsContributions(data, range);
    m.budget = data.monthlyBudget;
    return m;
}

double OrbitraStore::billPaymentsForMonth(const DateTime &month) const
{
    return billPayments(m_data, MonthRange(month));
}

double OrbitraStore::incomeReceivedForMonth(const DateTime &month) const
{
    return incomeReceived(m_data, MonthRange(month));
}

double OrbitraStore::savingsContributionsForMonth(const DateTime &month) const
{
    return savingsContributions(m_data, MonthRange(month));
}

double OrbitraStore::vehicleSpendForMonth(const DateTime &month) const
{
    return vehicleSpend(m_data, MonthRange(month));
}

double OrbitraStore::manualExpensesForMonth(const DateTime &month) const
{
    return manualExpenses(m_data, MonthRange(month));
}

double OrbitraStore::totalSpentForMonth(const DateTime &month) const
{
    return monthMoney(m_data, month).spent();
}

double OrbitraStore::cashRemainingForMonth(const DateTime &month) const
{
    const MonthMoney m = monthMoney(m_data, month);
    return m.hasBasis() ? m.cashLeft() : 0;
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
    for (const Bill &bill : m_data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            if (range.contains(payment.paidAt))
                addTo(map, payment.category.value_or(bill.category), payment.amount);
    for (const DailyExpense &expense : m_data.expenses)
        if (range.contains(expense.date))
            addTo(map, expense.category, expense.amount);
    const double vehicle = vehicleSpend(m_data, range);
    if (vehicle > 0)
        addTo(map, QStringLiteral("Transport"), vehicle);
    return largestFirst(std::move(map));
}

}  // namespace orbitra
