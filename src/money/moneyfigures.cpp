#include "money/moneyfigures.h"

#include "core/format.h"
#include "core/payload.h"
#include "core/store.h"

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

// The sum of one amount over the entries of every record that are dated in the month, in
// store order: bill payments, receipts, contributions and service costs all sum this way.
template <typename Record, typename Entry>
double sumInMonth(const QList<Record> &records, QList<Entry> Record::*entries, DateTime Entry::*date,
                  double Entry::*amount, const MonthRange &range)
{
    double sum = 0;
    for (const Record &record : records)
        for (const Entry &entry : record.*entries)
            if (range.contains(entry.*date))
                sum += entry.*amount;
    return sum;
}

double billPayments(const StoreData &data, const MonthRange &range)
{
    return sumInMonth(data.bills, &Bill::paymentHistory, &BillPayment::paidAt, &BillPayment::amount, range);
}

double incomeReceived(const StoreData &data, const MonthRange &range)
{
    return sumInMonth(data.incomeSources, &IncomeSource::receipts, &IncomeReceipt::receivedAt, &IncomeReceipt::amount,
                      range);
}

double savingsContributions(const StoreData &data, const MonthRange &range)
{
    return sumInMonth(data.savingsGoals, &SavingsGoal::contributions, &SavingsContribution::date,
                      &SavingsContribution::amount, range);
}

double vehicleSpend(const StoreData &data, const MonthRange &range)
{
    return sumInMonth(data.vehicles, &Vehicle::serviceEntries, &ServiceEntry::date, &ServiceEntry::cost, range);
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

namespace {

// The sums of one month, each beside the list it was summed from: a list that still shares
// its data with the store's has not changed since.
class MonthMoneyCache : public QObject {
public:
    explicit MonthMoneyCache(OrbitraStore *store) : QObject(store) {}

    static MonthMoneyCache &of(const OrbitraStore &store)
    {
        // Without a meta-object of its own, findChild would take any child of the store for it.
        for (QObject *child : store.children()) {
            if (auto *cache = dynamic_cast<MonthMoneyCache *>(child))
                return *cache;
        }
        return *new MonthMoneyCache(const_cast<OrbitraStore *>(&store));
    }

    bool made = false;
    QDate month;  // its first day
    QList<Bill> bills;
    QList<IncomeSource> incomes;
    QList<DailyExpense> expenses;
    QList<Vehicle> vehicles;
    QList<SavingsGoal> goals;
    MonthMoney sums;
};

}  // namespace

MonthMoney monthMoney(const OrbitraStore &store, const DateTime &month)
{
    MonthMoneyCache &cache = MonthMoneyCache::of(store);
    const StoreData &data = store.data();
    const MonthRange range(month);
    const QDate first(month.date().year(), month.date().month(), 1);
    const bool sameMonth = cache.made && cache.month == first;
    const auto stale = [sameMonth](auto &held, const auto &now) {
        if (sameMonth && held.isSharedWith(now))
            return false;
        held = now;
        return true;
    };
    if (stale(cache.bills, data.bills))
        cache.sums.bills = billPayments(data, range);
    if (stale(cache.incomes, data.incomeSources))
        cache.sums.income = incomeReceived(data, range);
    if (stale(cache.expenses, data.expenses))
        cache.sums.daily = manualExpenses(data, range);
    if (stale(cache.vehicles, data.vehicles))
        cache.sums.vehicle = vehicleSpend(data, range);
    if (stale(cache.goals, data.savingsGoals))
        cache.sums.saved = savingsContributions(data, range);
    cache.sums.budget = data.monthlyBudget;
    cache.month = first;
    cache.made = true;
    return cache.sums;
}

QString cashLeftText(const MonthMoney &month)
{
    return month.hasBasis() ? money(month.cashLeft()) : QStringLiteral("—");
}

double billPaymentsForMonth(const StoreData &data, const DateTime &month)
{
    return billPayments(data, MonthRange(month));
}

double incomeReceivedForMonth(const StoreData &data, const DateTime &month)
{
    return incomeReceived(data, MonthRange(month));
}

double savingsContributionsForMonth(const StoreData &data, const DateTime &month)
{
    return savingsContributions(data, MonthRange(month));
}

double vehicleSpendForMonth(const StoreData &data, const DateTime &month)
{
    return vehicleSpend(data, MonthRange(month));
}

double manualExpensesForMonth(const StoreData &data, const DateTime &month)
{
    return manualExpenses(data, MonthRange(month));
}

double totalSpentForMonth(const StoreData &data, const DateTime &month)
{
    return monthMoney(data, month).spent();
}

double monthlyRecurringCommitments(const StoreData &data)
{
    double sum = 0;
    for (const Bill &bill : data.bills)
        if (bill.recurring())
            sum += recurringMonthlyEquivalent(bill.recurrence, bill.amount);
    return sum;
}

CategoryAmounts recurringByCategory(const StoreData &data)
{
    CategoryAmounts map;
    for (const Bill &bill : data.bills)
        if (bill.recurring())
            addTo(map, bill.category, recurringMonthlyEquivalent(bill.recurrence, bill.amount));
    return largestFirst(std::move(map));
}

CategoryAmounts spendingByCategoryForMonth(const StoreData &data, const DateTime &month)
{
    const MonthRange range(month);
    CategoryAmounts map;
    for (const Bill &bill : data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            if (range.contains(payment.paidAt))
                addTo(map, payment.category.value_or(bill.category), payment.amount);
    for (const DailyExpense &expense : data.expenses)
        if (range.contains(expense.date))
            addTo(map, expense.category, expense.amount);
    const double vehicle = vehicleSpend(data, range);
    if (vehicle > 0)
        addTo(map, QStringLiteral("Transport"), vehicle);
    return largestFirst(std::move(map));
}

double cashRemainingForMonth(const StoreData &data, const DateTime &month)
{
    const MonthMoney figures = monthMoney(data, month);
    return figures.hasBasis() ? figures.cashLeft() : 0;
}

}  // namespace orbitra
