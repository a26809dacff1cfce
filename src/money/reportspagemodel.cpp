/*
 * Builds the report charts, tables and spoken texts from the store, and exports a table as CSV.
 * recompute() is the centre: it fixes the time and month span, then derives month names, spending,
 * flows and trend in that order, since later steps read earlier ones. A change of period or dates
 * reruns all of it, a change of category just the trend. Opening a cell traces its figure back to
 * the records behind it. The row functions index into the members, so each table's row count must
 * match those lists.
 */
#include "money/reportspagemodel.h"

#include "core/categories.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"
#include "money/moneycards.h"
#include "money/moneypagemodel.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orbitra {

namespace {

// The position here is the number the page passes to setPeriod(), which casts it straight to
// ReportPeriod, so the order must stay that of the enum.
constexpr ReportPeriod allPeriods[] = {ReportPeriod::ThisMonth, ReportPeriod::Last3Months,  ReportPeriod::Last6Months,
                                       ReportPeriod::Last12Months, ReportPeriod::ThisYear, ReportPeriod::LastYear,
                                       ReportPeriod::Custom};

// A money axis from low to high (either may be 0) on round steps: 1, 2, 2.5 or 5 times a
// power of ten, about four of them; an empty chart gets 0 to 100.
QVariantMap moneyAxis(double low, double high)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // Without a height, log10 below would be taken of zero. With 100 instead, the rough step is
    // 25, which 2.5 times 10 meets exactly: 0 to 100 in five ticks.
    if (!(high - low > 0))
        high = 100;
    const double rough = (high - low) / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Used when even 5 times the power is too small: for 0 to 280 the rough step is 70, 50 falls
    // short, and the step becomes 100, giving an axis of 0 to 300.
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    // Rounding outwards to whole steps keeps the data inside the axis and puts zero on a tick. For
    // -150 to 450 the rough step is 150, the step 200, and the axis runs from -200 to 600.
    const double min = std::floor(low / step) * step;
    const double max = std::ceil(high / step) * step;
    // The tick count includes both ends, hence the 1. Rounding guards against a quotient that
    // floating point leaves just under a whole number.
    return {{QStringLiteral("min"), min},
            {QStringLiteral("max"), max},
            {QStringLiteral("ticks"), int(std::lround((max - min) / step)) + 1}};
}

// The locale is fixed, so month names do not follow the system's language.
QString monthText(const QDate &month, const char *pattern)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(month, QString::fromLatin1(pattern));
}

// A figure in a CSV cell: pounds to the penny, as a spreadsheet reads a number.
QString csvAmount(double amount)
{
    return QString::number(amount, 'f', 2);
}

QVariantList numbers(const QList<double> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const double value : values)
        list.append(value);
    return list;
}

// The position is the series number of the flow chart. flowSeries(), describe() and openCell()
// each pair it with figures in this same order, so a change here must be made there too. Series 3,
// the difference, has no entry.
const QStringList flowNames = {QStringLiteral("Income"), QStringLiteral("Spending"), QStringLiteral("Savings")};

QString recordCount(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(count);
}

}  // namespace

ReportsPageModel::ReportsPageModel(QObject *parent) : StoreFollower(parent) {}

// Labels come in the order of allPeriods, so a label's index can be handed to setPeriod()
// unchanged.
QStringList ReportsPageModel::periods() const
{
    QStringList labels;
    for (const ReportPeriod period : allPeriods)
        labels.append(reportPeriodLabel(period));
    return labels;
}

void ReportsPageModel::setPeriod(int period)
{
    // The range check has to come before the cast is stored, as the number comes from outside.
    // Choosing the current period again costs no recompute.
    if (period < 0 || period >= int(std::size(allPeriods)) || ReportPeriod(period) == m_period)
        return;
    m_period = ReportPeriod(period);
    // m_months still holds the previous period here, so this must run before recompute() replaces
    // it. If either end is missing, both are filled.
    if (m_period == ReportPeriod::Custom && (!m_from.isValid() || !m_to.isValid())) {
        // A custom range starts as the months shown until now.
        m_from = m_months.first;
        m_to = m_months.count > 0 ? m_months.last() : m_now.date();
    }
    recompute();
}

// Only the date is kept, so a change of time within the same day does nothing. The two ends may be
// set in either order, since reportMonths() sorts them.
void ReportsPageModel::setCustomFrom(const QDateTime &from)
{
    if (from.date() == m_from)
        return;
    m_from = from.date();
    recompute();
}

void ReportsPageModel::setCustomTo(const QDateTime &to)
{
    if (to.date() == m_to)
        return;
    m_to = to.date();
    recompute();
}

QString ReportsPageModel::periodText() const
{
    if (m_months.count <= 0)
        return {};
    const QString first = m_monthNames.value(0);
    return m_months.count == 1 ? first : first + QStringLiteral(" to ") + m_monthNames.value(m_months.count - 1);
}

// Only the trend depends on the choice, so the store is not read again and the other tables stay
// as they are.
void ReportsPageModel::setCategory(const QString &category)
{
    if (category == m_chosen)
        return;
    m_chosen = category;
    rebuildTrend();
    emit changed();
}

void ReportsPageModel::recompute()
{
    const StoreData empty;
    const StoreData &data = store() ? store()->data() : empty;
    // The time is read once and kept, so that the whole rebuild works from one moment even if
    // midnight passes meanwhile.
    m_now = store() ? store()->clock().now() : DateTime();
    m_months = store() ? reportMonths(m_period, m_now, m_from, m_to) : MonthSpan();

    // Short labels carry the year only when the period spans two of them and there is room
    // under the bars for it (the page's subtitle names the months in full).
    const bool oneYear = m_months.count <= 0 || m_months.first.year() == m_months.last().year();
    m_monthLabels.clear();
    m_monthNames.clear();
    for (int m = 0; m < m_months.count; ++m) {
        // November 2023 to February 2024 is four months over two years, so the pattern adds the
        // year; a twelve-month span over two years gets the month alone.
        m_monthLabels.append(monthText(m_months.month(m), oneYear || m_months.count > 6 ? "MMM" : "MMM yy"));
        m_monthNames.append(monthText(m_months.month(m), "MMMM yyyy"));
    }

    m_spending = spendingByCategoryReport(data, m_months);
    double highest = 0;
    for (int m = 0; m < m_months.count; ++m) {
        // The categories of a month are stacked in one bar, so the axis must fit their sum, not
        // the largest of them. Negative amounts add no height: 120, -20 and 60 make 180.
        double stacked = 0;
        for (const QList<double> &row : m_spending.amounts)
            stacked += std::max(0.0, row[m]);
        highest = std::max(highest, stacked);
    }
    m_spendingAxis = moneyAxis(0, highest);

    m_flows = moneyFlowReport(data, m_months);
    double low = 0;
    double high = 0;
    for (const MonthFlow &flow : m_flows) {
        // The difference is included because it can fall below zero, and then the axis needs a
        // negative part: income 100, spending 150 and savings 20 give -70.
        for (const double value : {flow.income, flow.spent, flow.saved, flow.difference()}) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    m_flowAxis = moneyAxis(low, high);

    // The picker's list is alphabetical, while m_spending.categories keeps its order by total;
    // series numbers refer to the latter. It must be filled before rebuildTrend(), which looks the
    // choice up in it.
    m_categories = m_spending.categories;
    m_categories.sort(Qt::CaseInsensitive);
    rebuildTrend();

    // The row function captures this sum by value, so it does not depend on a local variable once
    // recompute() has returned.
    const double total = std::accumulate(m_spending.totals.begin(), m_spending.totals.end(), 0.0);
    m_totals.reset(int(m_spending.categories.size()), [this, total](int i) {
        return categorySpendRow(m_spending.categories[i], m_spending.totals[i], total);
    });

    // A total row is added only when there is more than one month to add up. For three months,
    // rows 0 to 2 are months and row 3 is the total; for one month, row 0 stands alone.
    m_spendingTable.reset(m_months.count + (m_months.count > 1 ? 1 : 0), [this](int row) {
        ReportTableRow table;
        const bool totalRow = row == m_months.count;
        // -1 marks a row that belongs to no single month.
        table.month = totalRow ? -1 : row;
        table.title = totalRow ? QStringLiteral("Total") : m_monthNames[row];
        QStringList spoken;
        double sum = 0;
        for (int c = 0; c < m_spending.categories.size(); ++c) {
            const double amount = totalRow ? m_spending.totals[c] : m_spending.amounts[c][row];
            sum += amount;
            table.cells.append(money(amount));
            // Zero amounts keep their cell, so the columns line up, but are left out of the spoken
            // text to keep it short.
            if (amount != 0)
                spoken.append(m_spending.categories[c] + QLatin1Char(' ') + money(amount));
        }
        table.cells.append(money(sum));
        table.spoken = table.title + QStringLiteral(": ")
                       + (spoken.isEmpty() ? QStringLiteral("nothing spent") : spoken.join(QStringLiteral(", ")))
                       + QStringLiteral(". Total ") + money(sum);
        return table;
    });

    m_flowTable.reset(int(m_flows.size()), [this](int row) {
        const MonthFlow &flow = m_flows[row];
        ReportTableRow table;
        table.month = row;
        table.title = m_monthNames[row];
        table.cells = {money(flow.income), money(flow.spent), money(flow.saved), money(flow.difference())};
        table.spoken = table.title + QStringLiteral(": income ") + table.cells[0] + QStringLiteral(", spending ")
                       + table.cells[1] + QStringLiteral(", savings ") + table.cells[2]
                       + QStringLiteral(", difference ") + table.cells[3];
        return table;
    });

    // This comes last because openCell() checks the stored position against the rebuilt lists. On
    // success it refills the cell and announces it itself; on refusal the cell is closed here,
    // with -1 meaning that none is open.
    if (m_cellChart >= 0 && !openCell(m_cellChart, m_cellSeries, m_cellMonth)) {
        m_cellChart = -1;
        m_cellList.clear();
        m_cell.reset(0, {});
        emit cellChanged();
    }
    emit changed();
}

// m_chosen is left alone when the period lacks that category, so the choice returns with a period
// that has it. Reads m_spending, m_categories and m_monthNames, which must be up to date.
void ReportsPageModel::rebuildTrend()
{
    // The category asked for, else the largest of the period.
    QString category = m_chosen;
    if (category.isEmpty() || !m_categories.contains(category))
        category = m_spending.categories.value(0, m_chosen);
    m_trend = categoryTrend(m_spending, category);
    double highest = m_trend.average;
    for (const double amount : m_trend.amounts)
        highest = std::max(highest, amount);
    m_trendAxis = moneyAxis(0, highest);
    // The average takes one row after the months, even when the span is a single month.
    m_trendTable.reset(m_months.count + 1, [this](int row) {
        ReportTableRow table;
        const bool average = row == m_months.count;
        table.month = average ? -1 : row;
        table.title = average ? QStringLiteral("Average") : m_monthNames[row];
        table.cells = {money(average ? m_trend.average : m_trend.amounts[row])};
        table.spoken = table.title + QStringLiteral(": ") + table.cells[0];
        return table;
    });
}

// Each series has a value for every month, zeros included, so a value's index is its month.
QVariantList ReportsPageModel::spendingSeries() const
{
    QVariantList series;
    for (int c = 0; c < m_spending.categories.size(); ++c)
        series.append(QVariantMap{{QStringLiteral("label"), m_spending.categories[c]},
                                  {QStringLiteral("values"), numbers(m_spending.amounts[c])}});
    return series;
}

QString ReportsPageModel::spendingTotal() const
{
    return money(std::accumulate(m_spending.totals.begin(), m_spending.totals.end(), 0.0));
}

// The difference is left out because differences() supplies it separately.
QVariantList ReportsPageModel::flowSeries() const
{
    QList<double> income, spent, saved;
    for (const MonthFlow &flow : m_flows) {
        income.append(flow.income);
        spent.append(flow.spent);
        saved.append(flow.saved);
    }
    QVariantList series;
    // Naming std::pair on the first element fixes the list's type, and the bare braces after it
    // convert to that.
    for (const auto &[label, values] : {std::pair{flowNames[0], income}, {flowNames[1], spent}, {flowNames[2], saved}})
        series.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("values"), numbers(values)}});
    return series;
}

QVariantList ReportsPageModel::differences() const
{
    QList<double> values;
    for (const MonthFlow &flow : m_flows)
        values.append(flow.difference());
    return numbers(values);
}

QVariantList ReportsPageModel::trendValues() const
{
    return numbers(m_trend.amounts);
}

// The name is empty when nothing was spent and no category was chosen. With a choice but no
// spending, the sentence names the category with zero amounts.
QString ReportsPageModel::trendSummary() const
{
    if (m_trend.category.isEmpty())
        return QStringLiteral("Nothing was spent in this period.");
    return m_trend.category + QStringLiteral(": ") + money(m_trend.total) + QStringLiteral(" in all, ")
           + money(m_trend.average) + QStringLiteral(" a month on average");
}

// The same headings serve the screen table and the CSV, so their order must match the cells:
// month, categories by total, then the sum.
QStringList ReportsPageModel::spendingColumns() const
{
    return QStringList{QStringLiteral("Month")} + m_spending.categories + QStringList{QStringLiteral("Total")};
}

QStringList ReportsPageModel::flowColumns() const
{
    return QStringList{QStringLiteral("Month")} + flowNames + QStringList{QStringLiteral("Difference")};
}

QStringList ReportsPageModel::trendColumns() const
{
    return {QStringLiteral("Month"), m_trend.category.isEmpty() ? QStringLiteral("Spending") : m_trend.category};
}

// An empty result means that the position does not exist, and openCell() relies on that as its
// bounds check. The trend has a single series, so its series number is ignored.
QString ReportsPageModel::describe(int chart, int series, int month) const
{
    if (month < 0 || month >= m_months.count)
        return {};
    const QString when = m_monthNames[month];
    switch (chart) {
    case Spending:
        if (series < 0 || series >= m_spending.categories.size())
            return {};
        return m_spending.categories[series] + QStringLiteral(", ") + when + QStringLiteral(": ")
               + money(m_spending.amounts[series][month]);
    case Flow: {
        // Series 3 is accepted here, one past flowNames, for the difference.
        if (series < 0 || series > 3)
            return {};
        const MonthFlow &flow = m_flows[month];
        const double values[] = {flow.income, flow.spent, flow.saved, flow.difference()};
        const QString name = series == 3 ? QStringLiteral("Difference") : flowNames[series];
        return name + QStringLiteral(", ") + when + QStringLiteral(": ") + money(values[series]);
    }
    case Trend:
        if (m_trend.category.isEmpty())
            return {};
        return m_trend.category + QStringLiteral(", ") + when + QStringLiteral(": ") + money(m_trend.amounts[month])
               + QStringLiteral("; average ") + money(m_trend.average);
    default:
        return {};
    }
}

// A refused position returns false before anything is changed, so a cell already open stays. The
// difference is refused because it is calculated from three figures and has no records of its own
// kind.
bool ReportsPageModel::openCell(int chart, int series, int month)
{
    if (!store() || describe(chart, series, month).isEmpty() || (chart == Flow && series == 3))
        return false;
    const QDate when = m_months.month(month);
    switch (chart) {
    case Spending:
        m_cellList = recordsBehind(store()->data(), when, MovementFigure::Spending, m_spending.categories[series]);
        break;
    case Flow: {
        const MovementFigure figures[] = {MovementFigure::Income, MovementFigure::Spending, MovementFigure::Saving};
        m_cellList = recordsBehind(store()->data(), when, figures[series]);
        break;
    }
    case Trend:
        // describe() has already ruled out an empty category, which recordsBehind() would take to
        // mean every category.
        m_cellList = recordsBehind(store()->data(), when, MovementFigure::Spending, m_trend.category);
        break;
    }
    m_cellChart = chart;
    m_cellSeries = series;
    m_cellMonth = month;
    m_cellTitle = describe(chart, series, month);
    // The trend's title is rebuilt without the average that describe() adds, as the records listed
    // add up to the month's amount alone.
    if (chart == Trend)
        m_cellTitle = m_trend.category + QStringLiteral(", ") + m_monthNames[month] + QStringLiteral(": ")
                      + money(m_trend.amounts[month]);
    const QString name = chart == Flow ? flowNames[series] : chart == Spending ? m_spending.categories[series] : m_trend.category;
    m_cellHeading = name + QStringLiteral(" in ") + m_monthNames[month];
    m_cellSummary = m_cellList.isEmpty() ? QStringLiteral("No records in this month.") : recordCount(m_cellList.size());
    // Rows are made from m_cellList by index, so the list has to be filled before the reset.
    m_cell.reset(int(m_cellList.size()), [this](int i) { return activityRow(m_cellList[i]); });
    emit cellChanged();
    return true;
}

QByteArray ReportsPageModel::tableCsv(int chart) const
{
    QStringList lines;
    // Texts go first and through csvTextCell(); amounts follow as plain numbers with a point and
    // two decimals, so 1234.5 becomes 1234.50.
    const auto line = [&lines](const QStringList &texts, const QList<double> &amounts) {
        QStringList cells;
        for (const QString &text : texts)
            cells.append(csvTextCell(text));
        for (const double amount : amounts)
            cells.append(csvAmount(amount));
        lines.append(cells.join(u','));
    };
    // Year before month, in digits, sorts correctly as text and does not depend on a language.
    const auto monthKey = [this](int m) { return m_months.month(m).toString(u"yyyy-MM"); };
    switch (chart) {
    case Spending: {
        line(spendingColumns(), {});
        // Unlike the table on screen, the CSV has its total row even for a single month.
        for (int m = 0; m < m_months.count; ++m) {
            QList<double> row;
            double sum = 0;
            for (const QList<double> &amounts : m_spending.amounts) {
                row.append(amounts[m]);
                sum += amounts[m];
            }
            row.append(sum);
            line({monthKey(m)}, row);
        }
        QList<double> totals = m_spending.totals;
        // The sum is taken before the append, so it covers the categories alone: 500 and 60 become
        // 500, 60, 560.
        totals.append(std::accumulate(totals.begin(), totals.end(), 0.0));
        line({QStringLiteral("Total")}, totals);
        break;
    }
    case Flow:
        line(flowColumns(), {});
        for (int m = 0; m < m_flows.size(); ++m)
            line({monthKey(m)}, {m_flows[m].income, m_flows[m].spent, m_flows[m].saved, m_flows[m].difference()});
        break;
    case Trend:
        line(trendColumns(), {});
        for (int m = 0; m < m_trend.amounts.size(); ++m)
            line({monthKey(m)}, {m_trend.amounts[m]});
        line({QStringLiteral("Average")}, {m_trend.average});
        break;
    default:
        return {};
    }
    // Every line ends in CRLF, the last one included.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// The chart's number picks the name, so the array must follow the order of the chart values.
// January to March 2024 of the flow chart ends in money_in_and_out_2024-01_to_2024-03.csv; a
// single month has no "_to_" part.
QString ReportsPageModel::tableFileName(int chart) const
{
    static const char *const names[] = {"spending_by_category", "money_in_and_out", "category"};
    if (chart < 0 || chart > 2 || m_months.count <= 0)
        return QStringLiteral("Orbitra_report.csv");
    QString name = QStringLiteral("Orbitra_") + QLatin1String(names[chart]);
    name += QLatin1Char('_') + m_months.first.toString(u"yyyy-MM");
    if (m_months.count > 1)
        name += QStringLiteral("_to_") + m_months.last().toString(u"yyyy-MM");
    return name + QStringLiteral(".csv");
}

ReportExport::ReportExport(QObject *parent) : FileExport(parent) {}

void ReportExport::exportTable(ReportsPageModel *model, int chart, QQuickItem *sourcePage)
{
    if (!model)
        return;
    // The table as it is now: a later change of period does not change what is saved.
    const QByteArray bytes = model->tableCsv(chart);
    const QString name = model->tableFileName(chart);
    // A QPointer becomes null if the page is destroyed before the export runs, where a raw pointer
    // would dangle.
    const QPointer<QQuickItem> page(sourcePage);
    // The function owns copies of the bytes and name, so it needs neither the model nor this
    // call's locals when it runs.
    start(page, [bytes, name, page](std::function<void(const QString &)> show) {
        const ExportTexts texts{QStringLiteral("Export Orbitra report"), QStringLiteral("Report exported."),
                                QStringLiteral("Could not export the report: ")};
        return saveExport(page, texts, name, bytes, std::move(show));
    });
}

}  // namespace orbitra
