/*
 * Projects the cash balance day by day from what is left this month. Bills and income sources are
 * first expanded into dated events, which are sorted by day; one pass over the days then takes off
 * average spending, applies that day's events and tracks the lowest balance. Days are counted as
 * offsets from today, which index balances directly. The methods on the result only read it, and
 * depend on the lowest day found in that pass.
 */
#include "money/cashflowforecast.h"

#include "core/format.h"
#include "core/payload.h"
#include "money/moneyfigures.h"

#include <algorithm>

namespace orbitra {

namespace {

// Each date of a record from its next one that falls within the horizon: the first even when
// it has passed (it is still owed, and counts today), the ones after it only once they are
// after today.
template <typename Each>
void eachOccurrence(DateTime next, const QString &recurrence, qint64 todayDay, qint64 lastDay, Each each)
{
    const bool repeats = recurrence != QLatin1String("none");
    for (bool first = true;; first = false) {
        const qint64 day = next.date().toJulianDay();
        // The validity test must come before the first date is counted, as an invalid date's day
        // number does not lie past the horizon.
        if (day > lastDay || !next.date().isValid())
            return;
        // A weekly bill due 14 days ago is counted once, as day 0; its dates 7 days ago and today
        // are skipped, and the next one counted is day 7.
        if (first || day > todayDay)
            each(int(std::max<qint64>(day - todayDay, 0)));
        if (!repeats)
            return;
        const DateTime after = advanceRecurringDate(next, recurrence);
        // Without a later date the loop would never pass lastDay and so never end.
        if (after <= next)
            return;  // a recurrence this version does not know
        next = after;
    }
}

}  // namespace

// The divisor is calendar days, not days with spending: in May of a common year it is 30 + 31 + 28
// = 89, so £890 spent gives £10 a day.
double averageDailySpending(const StoreData &data, const DateTime &now)
{
    double spent = 0;
    qint64 days = 0;
    for (int back = 1; back <= 3; ++back) {
        const DateTime month = addMonthsClamped(now, -back);
        spent += manualExpensesForMonth(data, month) + vehicleSpendForMonth(data, month);
        days += month.date().daysInMonth();
    }
    return spent / double(days);
}

CashFlowForecast cashFlowForecast(const StoreData &data, const DateTime &now, int days)
{
    CashFlowForecast forecast;
    forecast.today = now.startOfDay();
    // A negative horizon becomes 0, which still leaves day 0 and its balance.
    forecast.days = std::max(days, 0);
    forecast.start = cashRemainingForMonth(data, now);
    forecast.dailySpending = averageDailySpending(data, now);

    const qint64 todayDay = now.date().toJulianDay();
    const qint64 lastDay = todayDay + forecast.days;
    for (const Bill &bill : data.bills) {
        if (bill.paid)
            continue;
        eachOccurrence(bill.dueDate, bill.recurrence, todayDay, lastDay, [&](int day) {
            // The date is a placeholder until the events are sorted; day is what counts until
            // then.
            forecast.events.append({forecast.today, day, bill.name, -bill.amount, false});
        });
    }
    for (const IncomeSource &income : data.incomeSources) {
        if (!income.active)
            continue;
        eachOccurrence(income.nextDate, income.recurrence, todayDay, lastDay, [&](int day) {
            forecast.events.append({forecast.today, day, income.name, income.amount, true});
        });
    }
    // The sort must be stable: bills were appended before paydays, and this keeps that order
    // within a day.
    std::stable_sort(forecast.events.begin(), forecast.events.end(),
                     [](const ForecastEvent &a, const ForecastEvent &b) { return a.day < b.day; });
    for (ForecastEvent &event : forecast.events)
        event.date = DateTime(forecast.today.date().addDays(event.day));

    forecast.balances.reserve(forecast.days + 1);
    double balance = forecast.start;
    qsizetype next = 0;
    // From £100 with £10 a day and a £50 bill tomorrow, today ends at £100 and tomorrow at £40.
    // Today takes no average spending, only its events.
    for (int day = 0; day <= forecast.days; ++day) {
        if (day > 0)
            balance -= forecast.dailySpending;
        // next is never set back, so each event is applied once; this relies on the sort above.
        for (; next < forecast.events.size() && forecast.events[next].day == day; ++next)
            balance += forecast.events[next].amount;
        forecast.balances.append(balance);
        // Day 0 sets the first lowest value, or the default 0 would beat every positive balance.
        // The strict comparison keeps the earliest day when balances tie.
        if (day == 0 || balance < forecast.lowest) {
            forecast.lowest = balance;
            forecast.lowestDay = day;
        }
    }
    return forecast;
}

DateTime CashFlowForecast::lowestDate() const
{
    return DateTime(today.date().addDays(lowestDay));
}

QString CashFlowForecast::lowestText() const
{
    return QStringLiteral("Lowest: ") + money(lowest) + QStringLiteral(" on ") + shortDate(lowestDate());
}

qsizetype CashFlowForecast::eventsBehindLowest() const
{
    return std::count_if(events.begin(), events.end(), [this](const ForecastEvent &e) { return e.day <= lowestDay; });
}

}  // namespace orbitra
