/*
 * Turns the stored money data into finished text and numbers for QML, in two models that rebuild
 * their output in recompute() and then emit changed(). Both read the store's data and its clock,
 * and clear their rows and text when there is no store. The category model words the figures of
 * categoryBudgetFigures(), while the forecast model runs cashFlowForecast() over m_days and words
 * its result. Event rows are made on demand, after recompute() has returned, so they share
 * ownership of the forecast they read.
 */
#include "money/budgetmodels.h"

#include "core/categories.h"
#include "core/clock.h"
#include "core/format.h"
#include "money/cashflowforecast.h"
#include "money/categorybudgets.h"

#include <algorithm>
#include <cmath>

namespace orbitra {

CategoryBudgetsModel::CategoryBudgetsModel(QObject *parent) : StoreFollower(parent) {}

void CategoryBudgetsModel::recompute()
{
    // Cleared before the store is looked at, so a model that has lost its store shows no old rows.
    m_rows.clear();
    m_overLine.clear();
    if (OrbitraStore *s = store()) {
        const DateTime now = s->clock().now();
        QStringList over;
        for (const CategoryBudgetFigure &figure : categoryBudgetFigures(s->data(), now)) {
            const QString spent = money(figure.spent) + QStringLiteral(" of ") + money(figure.limit);
            // Over the limit, left() is negative and its sign is turned for the text: £110.50
            // spent of £100.00 reads "£10.50 over", not "-£10.50 left".
            const QString left = figure.over() ? money(-figure.left()) + QStringLiteral(" over")
                                               : money(figure.left()) + QStringLiteral(" left");
            // Unlike share, the percentage is not clamped: £125 of £100 is spoken as 125% while
            // the bar stops at 1.0.
            const int percent = int(std::lround(figure.fraction() * 100));
            m_rows.append(QVariantMap{
                    {QStringLiteral("category"), figure.category},
                    {QStringLiteral("icon"), categoryIcon(figure.category)},
                    {QStringLiteral("spentText"), spent},
                    {QStringLiteral("leftText"), left},
                    {QStringLiteral("share"), std::clamp(figure.fraction(), 0.0, 1.0)},
                    {QStringLiteral("over"), figure.over()},
                    {QStringLiteral("accessibleText"), figure.category + QStringLiteral(", ") + spent
                                                               + QStringLiteral(" spent, ") + QString::number(percent)
                                                               + QStringLiteral("%, ") + left}});
            if (figure.over())
                over.append(figure.category);
        }
        m_overLine = overBudgetLine(over);
    }
    emit changed();
}

CashFlowForecastModel::CashFlowForecastModel(QObject *parent) : StoreFollower(parent) {}

void CashFlowForecastModel::setDays(int days)
{
    // Clamped before the comparison, so asking for 1000 twice gives 366 both times and recomputes
    // only once.
    days = std::clamp(days, 1, 366);
    if (days == m_days)
        return;
    m_days = days;
    emit daysChanged();
    recompute();
}

void CashFlowForecastModel::setSummaryOnly(bool summaryOnly)
{
    if (summaryOnly == m_summaryOnly)
        return;
    m_summaryOnly = summaryOnly;
    // Both days and summaryOnly name daysChanged() as their NOTIFY signal, so a binding to
    // summaryOnly depends on it here.
    emit daysChanged();
    recompute();
}

namespace {
QString counted(qsizetype count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
}
}  // namespace

void CashFlowForecastModel::recompute()
{
    m_balances.clear();
    OrbitraStore *s = store();
    if (!s) {
        m_lowestText = m_startText = m_dailyText = m_endText = m_endDateText = m_accessibleText = m_eventsSummary = QString();
        m_events.reset(0, {});
        emit changed();
        return;
    }
    // Shared because the row function given to m_events below captures it and reads it after this
    // method has returned.
    auto forecast = std::make_shared<const CashFlowForecast>(cashFlowForecast(s->data(), s->clock().now(), m_days));
    const CashFlowForecast &f = *forecast;
    m_lowest = f.lowest;
    m_lowestDay = f.lowestDay;
    m_highest = f.balances.isEmpty() ? 0 : *std::max_element(f.balances.begin(), f.balances.end());
    m_lowestText = f.lowestText();
    m_startText = money(f.start) + QStringLiteral(" left this month today");
    m_dailyText = money(f.dailySpending) + QStringLiteral(" a day of spending, the last 3 months' average");
    m_endDateText = shortDate(DateTime(f.today.date().addDays(f.days)));
    // last() needs a balance to exist: m_days is at least 1, so the forecast has today's and at
    // least one more.
    m_endText = money(f.balances.last()) + QStringLiteral(" on ") + m_endDateText;

    // Events are sorted by day, so the ones behind the lowest point are exactly the first `behind`
    // entries. With events on days 2, 5 and 9 and the lowest balance on day 5, behind is 2, and an
    // index below 2 is enough to tell.
    const qsizetype behind = f.eventsBehindLowest();
    qsizetype bills = 0;
    for (qsizetype i = 0; i < behind; ++i)
        bills += f.events[i].payday ? 0 : 1;
    QStringList parts;
    if (bills > 0)
        parts << counted(bills, "bill", "bills");
    if (behind - bills > 0)
        parts << counted(behind - bills, "payday", "paydays");
    // Three bills and one payday give "After 3 bills and 1 payday"; a kind with no events is left
    // out.
    m_eventsSummary = parts.isEmpty() ? QStringLiteral("No bills or paydays before it")
                                      : QStringLiteral("After ") + parts.join(QStringLiteral(" and "));
    // The summary is lowercased because it continues the sentence after the lowest point.
    m_accessibleText = QStringLiteral("Cash-flow forecast for the next %1 days. ").arg(f.days) + m_startText
                       + QStringLiteral(". ") + m_dailyText + QStringLiteral(". ") + m_lowestText
                       + QStringLiteral(", ") + m_eventsSummary.toLower() + QStringLiteral(". End: ") + m_endText
                       + QLatin1Char('.');

    if (!m_summaryOnly) {
        m_balances.reserve(f.balances.size());
        for (const double balance : f.balances)
            m_balances.append(balance);
        const qsizetype shown = f.events.size();
        // The sign is written apart from the absolute amount, so -500 reads "-£500.00". The
        // balance is that of the day's end, so events on one day show the same figure.
        m_events.reset(int(shown), [forecast, behind](int i) {
            const ForecastEvent &e = forecast->events[i];
            return ForecastEventRow{shortDate(e.date), e.name,
                                    (e.amount >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + money(std::abs(e.amount)),
                                    e.payday, i < behind, money(forecast->balances[e.day])};
        });
    } else {
        m_events.reset(0, {});
    }
    emit changed();
}

}  // namespace orbitra
