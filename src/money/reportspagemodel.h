#pragma once

#include "core/datetime.h"
#include "core/fileexport.h"
#include "core/rowsmodel.h"
#include "core/storefollower.h"
#include "money/moneyreports.h"
#include "money/moneyrowsmodel.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// One row of a chart's table: a month (or a total) and its figures, formatted, with the
// sentence a screen reader says for the whole row.
struct ReportTableRow {
    Q_GADGET
    Q_CLASSINFO("searched", "title spoken")
    Q_PROPERTY(QString title MEMBER title)    // "February 2028", or "Average"
    Q_PROPERTY(QStringList cells MEMBER cells)  // one per column after the first
    Q_PROPERTY(QString spoken MEMBER spoken)  // "February 2028: Housing £800.00, …"
    Q_PROPERTY(int month MEMBER month)        // the month's position in the period; -1 for a total row

public:
    QString title;
    QStringList cells;
    QString spoken;
    int month = -1;
};
using ReportTableModel = RowList<ReportTableRow>;

// The Reports page: the period's spending by category and month, money in and out, one
// category over time, each with the table behind it, and the records behind any bar. Every
// figure comes from moneyreports.h, recomputed on each announcement of the store.
class ReportsPageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT

public:
    // The charts, as openCell(), describe() and tableCsv() name them.
    enum Chart { Spending = 0, Flow = 1, Trend = 2 };
    Q_ENUM(Chart)

private:
    Q_PROPERTY(QStringList periods READ periods CONSTANT)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY changed)
    Q_PROPERTY(bool customPeriod READ customPeriod NOTIFY changed)
    Q_PROPERTY(QDateTime customFrom READ customFrom WRITE setCustomFrom NOTIFY changed)
    Q_PROPERTY(QDateTime customTo READ customTo WRITE setCustomTo NOTIFY changed)
    Q_PROPERTY(QString periodText READ periodText NOTIFY changed)
    Q_PROPERTY(QStringList monthLabels READ monthLabels NOTIFY changed)
    Q_PROPERTY(QStringList monthNames READ monthNames NOTIFY changed)
    Q_PROPERTY(bool hasSpending READ hasSpending NOTIFY changed)

    Q_PROPERTY(QVariantList spendingSeries READ spendingSeries NOTIFY changed)
    Q_PROPERTY(QVariantMap spendingAxis READ spendingAxis NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *categoryTotals READ categoryTotals CONSTANT)
    Q_PROPERTY(QString spendingTotal READ spendingTotal NOTIFY changed)

    Q_PROPERTY(QVariantList flowSeries READ flowSeries NOTIFY changed)
    Q_PROPERTY(QVariantList differences READ differences NOTIFY changed)
    Q_PROPERTY(QVariantMap flowAxis READ flowAxis NOTIFY changed)

    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QVariantList trendValues READ trendValues NOTIFY changed)
    Q_PROPERTY(double trendAverage READ trendAverage NOTIFY changed)
    Q_PROPERTY(QVariantMap trendAxis READ trendAxis NOTIFY changed)
    Q_PROPERTY(QString trendSummary READ trendSummary NOTIFY changed)

    Q_PROPERTY(QStringList spendingColumns READ spendingColumns NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *spendingTable READ spendingTable CONSTANT)
    Q_PROPERTY(QStringList flowColumns READ flowColumns CONSTANT)
    Q_PROPERTY(orbitra::RowValuesModel *flowTable READ flowTable CONSTANT)
    Q_PROPERTY(QStringList trendColumns READ trendColumns NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *trendTable READ trendTable CONSTANT)

    Q_PROPERTY(QString cellTitle READ cellTitle NOTIFY cellChanged)
    Q_PROPERTY(QString cellSummary READ cellSummary NOTIFY cellChanged)
    Q_PROPERTY(QString cellHeading READ cellHeading NOTIFY cellChanged)
    Q_PROPERTY(orbitra::RowValuesModel *cellRecords READ cellRecords CONSTANT)

public:
    explicit ReportsPageModel(QObject *parent = nullptr);

    QStringList periods() const;
    int period() const { return int(m_period); }
    void setPeriod(int period);
    bool customPeriod() const { return m_period == ReportPeriod::Custom; }
    QDateTime customFrom() const { return m_from.startOfDay(); }
    void setCustomFrom(const QDateTime &from);
    QDateTime customTo() const { return m_to.startOfDay(); }
    void setCustomTo(const QDateTime &to);
    QString periodText() const;
    const MonthSpan &months() const { return m_months; }
    QStringList monthLabels() const { return m_monthLabels; }  // under the bars: "Feb"
    QStringList monthNames() const { return m_monthNames; }    // in full: "February 2028"
    bool hasSpending() const { return !m_spending.categories.isEmpty(); }

    const CategorySpending &spending() const { return m_spending; }
    // One entry per category, largest first: {label, values (one per month)}.
    QVariantList spendingSeries() const;
    // A chart's money axis: {min, max, ticks}, on round figures that take in every bar.
    QVariantMap spendingAxis() const { return m_spendingAxis; }
    MoneyRowsModel *categoryTotals() { return &m_totals; }
    QString spendingTotal() const;

    const QList<MonthFlow> &flows() const { return m_flows; }
    // Income, spending and savings: {label, values}.
    QVariantList flowSeries() const;
    QVariantList differences() const;
    QVariantMap flowAxis() const { return m_flowAxis; }

    QStringList categories() const { return m_categories; }
    QString category() const { return m_trend.category; }
    void setCategory(const QString &category);
    const CategoryTrend &trend() const { return m_trend; }
    QVariantList trendValues() const;
    double trendAverage() const { return m_trend.average; }
    QVariantMap trendAxis() const { return m_trendAxis; }
    QString trendSummary() const;

    QStringList spendingColumns() const;
    ReportTableModel *spendingTable() { return &m_spendingTable; }
    QStringList flowColumns() const;
    ReportTableModel *flowTable() { return &m_flowTable; }
    QStringList trendColumns() const;
    ReportTableModel *trendTable() { return &m_trendTable; }

    // What a bar stands for, as a screen reader says it: "Housing, February 2028: £800.00".
    // `series` is the category's position (spending), income, spending or savings (flow), or 0
    // (trend).
    Q_INVOKABLE QString describe(int chart, int series, int month) const;
    // Lists the records behind a bar in cellRecords; false when the bar does not exist.
    Q_INVOKABLE bool openCell(int chart, int series, int month);
    QString cellTitle() const { return m_cellTitle; }
    QString cellSummary() const { return m_cellSummary; }
    QString cellHeading() const { return m_cellHeading; }  // the list's title: "Housing in February 2028"
    MoneyRowsModel *cellRecords() { return &m_cell; }

    // The chart's table as CSV (UTF-8, no byte-order mark), and the name it is offered under.
    QByteArray tableCsv(int chart) const;
    QString tableFileName(int chart) const;

    void recompute() override;

signals:
    void cellChanged();

private:
    void rebuildTrend();

    ReportPeriod m_period = ReportPeriod::Last12Months;
    QDate m_from;
    QDate m_to;
    DateTime m_now;
    MonthSpan m_months;
    QStringList m_monthLabels;
    QStringList m_monthNames;
    CategorySpending m_spending;
    QVariantMap m_spendingAxis;
    QList<MonthFlow> m_flows;
    QVariantMap m_flowAxis;
    QStringList m_categories;
    QString m_chosen;  // the category asked for; kept while a period has none of it
    CategoryTrend m_trend;
    QVariantMap m_trendAxis;

    MoneyRowsModel m_totals;
    ReportTableModel m_spendingTable;
    ReportTableModel m_flowTable;
    ReportTableModel m_trendTable;

    // The open cell, so that a store change lists its records again.
    int m_cellChart = -1;
    int m_cellSeries = -1;
    int m_cellMonth = -1;
    QList<MoneyActivity> m_cellList;
    QString m_cellTitle;
    QString m_cellSummary;
    QString m_cellHeading;
    MoneyRowsModel m_cell;
};

// The export of one chart's table, as the Reports page starts it (busy, message() and
// finished() as for every export).
class ReportExport : public FileExport {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ReportExport(QObject *parent = nullptr);

    Q_INVOKABLE void exportTable(orbitra::ReportsPageModel *model, int chart, QQuickItem *sourcePage);
};

}  // namespace orbitra
