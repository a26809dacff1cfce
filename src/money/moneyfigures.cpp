/*
 * Turns the store's dated money records into figures per month and per category. A span of months
 * becomes a table of day numbers, and one pass per kind of record adds each amount to the month
 * its date falls in. The figures for a single month run the same passes over a span of one month,
 * so they follow the same rules as the longer spans. Recurring commitments take another path: they
 * come from the bills' own amounts and recurrences and look at no dates. The store is only read,
 * and nothing is kept between calls.
 */
#include "money/moneyfigures.h"

#include "core/format.h"
#include "core/payload.h"

#include <algorithm>
#include <vector>

namespace orbitra {

namespace {

// The months of a span as ranges of Julian days: a record finds its month by comparing
// day numbers instead of working out its year and month.
class MonthSlots {
public:
    explicit MonthSlots(const MonthSpan &span)
    {
        m_starts.reserve(size_t(std::max(0, span.count)) + 1);
        // Runs to span.count inclusive, because the last month needs an end as well: two months
        // from January 2025 store 1 January, 1 February and 1 March.
        for (int i = 0; i <= span.count; ++i)
            m_starts.push_back(span.month(i).toJulianDay());
    }
    int count() const { return int(m_starts.size()) - 1; }
    // The month the date falls in, or -1 outside the span.
    int slotOf(const DateTime &date) const
    {
        if (count() <= 0 || !date.date().isValid())
            return -1;
        const qint64 day = date.date().toJulianDay();
        // The first day belongs to the span and the last boundary does not, so the first day of
        // the month after the span gives -1.
        if (day < m_starts.front() || day >= m_starts.back())
            return -1;
        // The range check above has already settled the answer for a single month.
        if (count() == 1)
            return 0;
        // upper_bound finds the first boundary after the day, so the month is the one before it.
        // With boundaries at 1 January, 1 February and 1 March, 1 February finds index 2 and gives
        // slot 1.
        return int(std::upper_bound(m_starts.begin(), m_starts.end(), day) - m_starts.begin()) - 1;
    }

private:
    std::vector<qint64> m_starts;  // the first day of each month, and the day after the last
};

// Adds to the entry of category, making it at the end when the category is new.
void addTo(CategoryAmounts &map, const QString &category, double amount)
{
    // Searching a list instead of using a sorted map keeps the categories in the order they first
    // appear, which later decides ties in largestFirst.
    for (auto &entry : map) {
        if (entry.first == category) {
            entry.second += amount;
            return;
        }
    }
    map.append({category, amount});
}

// Adds one amount over the entries of every record to the month each entry is dated in, in
// store order: bill payments, receipts, contributions and service costs all sum this way.
template <typename Record, typename Entry>
void sumByMonth(const QList<Record> &records, QList<Entry> Record::*entries, DateTime Entry::*date,
                double Entry::*amount, const MonthSlots &places, QList<MonthMoney> &months, double MonthMoney::*figure)
{
    // months needs one entry for each slot in places, since the slot is used directly as its
    // index. Entries dated outside the span are skipped.
    for (const Record &record : records)
        for (const Entry &entry : record.*entries)
            if (const int slot = places.slotOf(entry.*date); slot >= 0)
                months[slot].*figure += entry.*amount;
}

void billPayments(const StoreData &data, const MonthSlots &places, QList<MonthMoney> &months)
{
    sumByMonth(data.bills, &Bill::paymentHistory, &BillPayment::paidAt, &BillPayment::amount, places, months,
               &MonthMoney::bills);
}

void incomeReceived(const StoreData &data, const MonthSlots &places, QList<MonthMoney> &months)
{
    sumByMonth(data.incomeSources, &IncomeSource::receipts, &IncomeReceipt::receivedAt, &IncomeReceipt::amount, places,
               months, &MonthMoney::income);
}

void savingsContributions(const StoreData &data, const MonthSlots &places, QList<MonthMoney> &months)
{
    sumByMonth(data.savingsGoals, &SavingsGoal::contributions, &SavingsContribution::date,
               &SavingsContribution::amount, places, months, &MonthMoney::saved);
}

void vehicleSpend(const StoreData &data, const MonthSlots &places, QList<MonthMoney> &months)
{
    sumByMonth(data.vehicles, &Vehicle::serviceEntries, &ServiceEntry::date, &ServiceEntry::cost, places, months,
               &MonthMoney::vehicle);
}

void manualExpenses(const StoreData &data, const MonthSlots &places, QList<MonthMoney> &months)
{
    for (const DailyExpense &expense : data.expenses)
        if (const int slot = places.slotOf(expense.date); slot >= 0)
            months[slot].daily += expense.amount;
}

// One month's figure through the span's pass.
template <typename Sum>
double oneMonth(const StoreData &data, const DateTime &month, Sum sum, double MonthMoney::*figure)
{
    const MonthSpan span = MonthSpan::of(month);
    // The list has its one entry even if the month gives an empty span; no record then finds a
    // slot and the figure keeps its starting value.
    QList<MonthMoney> months(1);
    sum(data, MonthSlots(span), months);
    return months[0].*figure;
}

CategoryAmounts largestFirst(CategoryAmounts map)
{
    // The stable sort leaves categories with equal amounts in the order they were first added, so
    // the result does not shuffle between calls.
    std::stable_sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return map;
}

}  // namespace

// Spreads a year's payments evenly over twelve months: 120 weekly gives 120 * 52 / 12 = 520,
// fortnightly 260 and yearly 10. The match is exact, and any other recurrence counts as 0.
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

// Any day of the first month will do: 17 March 2025 starts the span on 1 March. An invalid date or
// a negative number of months gives a span of no months.
MonthSpan::MonthSpan(const QDate &anyDayOfFirst, int months)
    : first(anyDayOfFirst.isValid() ? QDate(anyDayOfFirst.year(), anyDayOfFirst.month(), 1) : QDate()),
      count(anyDayOfFirst.isValid() ? std::max(0, months) : 0)
{
}

QList<MonthMoney> monthMoneyByMonth(const StoreData &data, const MonthSpan &span)
{
    const MonthSlots places(span);
    QList<MonthMoney> months(places.count());
    // Each pass fills a different field of MonthMoney, so their order does not matter.
    incomeReceived(data, places, months);
    billPayments(data, places, months);
    manualExpenses(data, places, months);
    vehicleSpend(data, places, months);
    savingsContributions(data, places, months);
    // The store holds one budget, so every month of the span gets the same current figure, past
    // months included.
    for (MonthMoney &month : months)
        month.budget = data.monthlyBudget;
    return months;
}

MonthMoney monthMoney(const StoreData &data, const DateTime &month)
{
    const QList<MonthMoney> months = monthMoneyByMonth(data, MonthSpan::of(month));
    // An empty span has no month to return, but the budget is still passed on.
    return months.isEmpty() ? MonthMoney{.budget = data.monthlyBudget} : months.front();
}

QString cashLeftText(const MonthMoney &month)
{
    return month.hasBasis() ? money(month.cashLeft()) : QStringLiteral("—");
}

double billPaymentsForMonth(const StoreData &data, const DateTime &month)
{
    return oneMonth(data, month, billPayments, &MonthMoney::bills);
}

double incomeReceivedForMonth(const StoreData &data, const DateTime &month)
{
    return oneMonth(data, month, incomeReceived, &MonthMoney::income);
}

double savingsContributionsForMonth(const StoreData &data, const DateTime &month)
{
    return oneMonth(data, month, savingsContributions, &MonthMoney::saved);
}

double vehicleSpendForMonth(const StoreData &data, const DateTime &month)
{
    return oneMonth(data, month, vehicleSpend, &MonthMoney::vehicle);
}

double manualExpensesForMonth(const StoreData &data, const DateTime &month)
{
    return oneMonth(data, month, manualExpenses, &MonthMoney::daily);
}

double totalSpentForMonth(const StoreData &data, const DateTime &month)
{
    return monthMoney(data, month).spent();
}

double monthlyRecurringCommitments(const StoreData &data)
{
    double sum = 0;
    // Counts what the bills are set to cost, whether or not they have been paid.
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

QList<CategoryAmounts> spendingByCategoryByMonth(const StoreData &data, const MonthSpan &span)
{
    const MonthSlots places(span);
    QList<CategoryAmounts> maps(places.count());
    // A payment's own category wins; without one it follows the bill's present category, so
    // recategorising the bill also moves such payments in past months.
    for (const Bill &bill : data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            if (const int slot = places.slotOf(payment.paidAt); slot >= 0)
                addTo(maps[slot], payment.category.value_or(bill.category), payment.amount);
    for (const DailyExpense &expense : data.expenses)
        if (const int slot = places.slotOf(expense.date); slot >= 0)
            addTo(maps[slot], expense.category, expense.amount);
    QList<MonthMoney> vehicle(places.count());
    vehicleSpend(data, places, vehicle);
    for (int i = 0; i < maps.size(); ++i) {
        // Service costs join any expenses already under Transport, and a month without them gets
        // no empty Transport row. This has to come before the sort, which needs the final sums.
        if (vehicle[i].vehicle > 0)
            addTo(maps[i], QStringLiteral("Transport"), vehicle[i].vehicle);
        maps[i] = largestFirst(std::move(maps[i]));
    }
    return maps;
}

CategoryAmounts spendingByCategoryForMonth(const StoreData &data, const DateTime &month)
{
    const QList<CategoryAmounts> maps = spendingByCategoryByMonth(data, MonthSpan::of(month));
    return maps.isEmpty() ? CategoryAmounts{} : maps.front();
}

double cashRemainingForMonth(const StoreData &data, const DateTime &month)
{
    const MonthMoney figures = monthMoney(data, month);
    // Gives 0 where cashLeftText shows a dash, so a caller that must tell "no basis" from "nothing
    // left" has to ask hasBasis().
    return figures.hasBasis() ? figures.cashLeft() : 0;
}

}  // namespace orbitra
