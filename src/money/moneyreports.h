#pragma once

#include "core/datetime.h"
#include "money/moneyactivity.h"
#include "money/moneyfigures.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orbitra {

struct StoreData;

// The spans of months a report can cover. Each ends with the current month except last
// year and a custom range.
enum class ReportPeriod { ThisMonth, Last3Months, Last6Months, Last12Months, ThisYear, LastYear, Custom };

// The months a period covers for now: "this year" is January to now's month; "custom" the
// months of from and to, either way round, both included.
MonthSpan reportMonths(ReportPeriod period, const DateTime &now, const QDate &from = {}, const QDate &to = {});
QString reportPeriodLabel(ReportPeriod period);  // "Last 12 months"

// Spending per category and month: the Money screen's spending by category, for each month.
struct CategorySpending {
    MonthSpan months;
    QStringList categories;         // largest total over the span first; ties in the order first met
    QList<QList<double>> amounts;   // amounts[category][month]; 0 where nothing was spent
    QList<double> totals;           // per category, over the span

    int indexOf(const QString &category) const { return int(categories.indexOf(category)); }
};
CategorySpending spendingByCategoryReport(const StoreData &data, const MonthSpan &months);

// A month's money in and out: the Money screen's income received, spent this month and saved
// this month, and what is left of the income after both.
struct MonthFlow {
    QDate month;  // its first day
    double income = 0;
    double spent = 0;  // bill payments, daily expenses and vehicle costs
    double saved = 0;
    double difference() const { return income - spent - saved; }
};
QList<MonthFlow> moneyFlowReport(const StoreData &data, const MonthSpan &months);

// One category's spending month by month, and its average over every month of the span
// (months without spending count as 0).
struct CategoryTrend {
    MonthSpan months;
    QString category;
    QList<double> amounts;
    double total = 0;
    double average = 0;
};
CategoryTrend categoryTrend(const CategorySpending &spending, const QString &category);
CategoryTrend categoryTrend(const StoreData &data, const MonthSpan &months, const QString &category);

// The movements a report's figure for one month is the sum of, newest first: the month's
// spending in `category` (every category when it is empty), its income or its savings.
QList<MoneyActivity> recordsBehind(const StoreData &data, const QDate &month, MovementFigure figure,
                                   const QString &category = {});

}  // namespace orbitra
