/*
 * Turns the store's records into month-by-month figures for a span of whole months. A period
 * becomes a MonthSpan first, and that span drives the spending, flow and trend calculations, so
 * their lists line up by month index. The trend is read out of a finished spending report rather
 * than summed again, while recordsBehind() goes the other way, from one month's figure back to its
 * movements. The functions keep no state between calls.
 */
#include "money/moneyreports.h"

#include "core/payload.h"

#include <algorithm>
#include <numeric>

namespace orbitra {

MonthSpan reportMonths(ReportPeriod period, const DateTime &now, const QDate &from, const QDate &to)
{
    const QDate today = now.date();
    switch (period) {
    case ReportPeriod::ThisMonth:
        return MonthSpan(today, 1);
    case ReportPeriod::Last3Months:
        // The current month is one of the three, so the start lies two back: in March the span is
        // January, February and March.
        return MonthSpan(today.addMonths(-2), 3);
    case ReportPeriod::Last6Months:
        return MonthSpan(today.addMonths(-5), 6);
    case ReportPeriod::Last12Months:
        return MonthSpan(today.addMonths(-11), 12);
    case ReportPeriod::ThisYear:
        return MonthSpan(QDate(today.year(), 1, 1), today.month());
    case ReportPeriod::LastYear:
        return MonthSpan(QDate(today.year() - 1, 1, 1), 12);
    case ReportPeriod::Custom: {
        if (!from.isValid() || !to.isValid())
            return MonthSpan(today, 1);
        const QDate first = std::min(from, to);
        const QDate last = std::max(from, to);
        // Only years and months count, and the final 1 includes both ends: 15 November 2023 to 2
        // February 2024 gives 12 + 2 - 11 + 1 = 4 months.
        const int months = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
        return MonthSpan(first, months);
    }
    }
    return MonthSpan(today, 1);
}

QString reportPeriodLabel(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::ThisMonth:
        return QStringLiteral("This month");
    case ReportPeriod::Last3Months:
        return QStringLiteral("Last 3 months");
    case ReportPeriod::Last6Months:
        return QStringLiteral("Last 6 months");
    case ReportPeriod::Last12Months:
        return QStringLiteral("Last 12 months");
    case ReportPeriod::ThisYear:
        return QStringLiteral("This year");
    case ReportPeriod::LastYear:
        return QStringLiteral("Last year");
    case ReportPeriod::Custom:
        return QStringLiteral("Custom range");
    }
    return {};
}

CategorySpending spendingByCategoryReport(const StoreData &data, const MonthSpan &months)
{
    const QList<CategoryAmounts> byMonth = spendingByCategoryByMonth(data, months);
    CategorySpending report;
    report.months = months;
    // Categories in the order first met, month by month, then sorted by their totals.
    QStringList met;
    QList<QList<double>> amounts;
    for (int m = 0; m < byMonth.size(); ++m) {
        for (const auto &[category, amount] : byMonth[m]) {
            qsizetype at = met.indexOf(category);
            if (at < 0) {
                at = met.size();
                met.append(category);
                // A new category's row starts with a zero for each month, so months without it
                // need no filling later and the rows have equal length.
                amounts.append(QList<double>(byMonth.size(), 0.0));
            }
            amounts[at][m] = amount;
        }
    }
    QList<double> totals;
    totals.reserve(met.size());
    for (const QList<double> &row : amounts)
        totals.append(std::accumulate(row.begin(), row.end(), 0.0));
    // Sorting indices instead of the lists keeps names, amounts and totals together. Totals of 30,
    // 500 and 30 give the order 1, 0, 2; the stable sort leaves the equal pair as met.
    std::vector<int> order(size_t(met.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return totals[a] > totals[b]; });
    for (int i : order) {
        report.categories.append(met[i]);
        report.amounts.append(amounts[i]);
        report.totals.append(totals[i]);
    }
    return report;
}

QList<MonthFlow> moneyFlowReport(const StoreData &data, const MonthSpan &months)
{
    const QList<MonthMoney> figures = monthMoneyByMonth(data, months);
    QList<MonthFlow> flows;
    flows.reserve(figures.size());
    for (int m = 0; m < figures.size(); ++m)
        flows.append({months.month(m), figures[m].income, figures[m].spent(), figures[m].saved});
    return flows;
}

CategoryTrend categoryTrend(const CategorySpending &spending, const QString &category)
{
    CategoryTrend trend;
    trend.months = spending.months;
    trend.category = category;
    const int at = spending.indexOf(category);
    // A category absent from the report still gets one zero per month, so amounts can be indexed
    // by any month of the span.
    trend.amounts = at >= 0 ? spending.amounts[at] : QList<double>(spending.months.count, 0.0);
    trend.total = at >= 0 ? spending.totals[at] : 0.0;
    trend.average = spending.months.count > 0 ? trend.total / spending.months.count : 0.0;
    return trend;
}

// Builds the whole spending report to answer for one category; a caller that already holds a
// CategorySpending avoids that with the other overload.
CategoryTrend categoryTrend(const StoreData &data, const MonthSpan &months, const QString &category)
{
    return categoryTrend(spendingByCategoryReport(data, months), category);
}

QList<MoneyActivity> recordsBehind(const StoreData &data, const QDate &month, MovementFigure figure,
                                   const QString &category)
{
    const MonthSpan span(month, 1);
    // Index 1 lies one past a one-month span, which makes it the start of the following month.
    return movementsBetween(data, span.first, span.month(1), [&](MovementFigure kind, const QString &counted) {
        return kind == figure && (category.isEmpty() || counted == category);
    });
}

}  // namespace orbitra
