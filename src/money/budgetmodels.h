#pragma once

#include "core/rowsmodel.h"
#include "core/storefollower.h"

#include <QVariantList>

#include <memory>

namespace orbitra {

// The limited categories as the Money screen shows them this month: each with its spent,
// what is left (or how far over) and a bar, and Home's line naming those over their limit.
class CategoryBudgetsModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    // Each row: category, icon, spentText ("£82.40 of £100.00"), leftText ("£17.60 left" or
    // "£10.50 over"), share (0..1 of the limit, for the bar), over, and accessibleText (all
    // of it as one sentence).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // "Over budget: Food & Dining, Shopping", or empty.
    Q_PROPERTY(QString overLine READ overLine NOTIFY changed)

public:
    explicit CategoryBudgetsModel(QObject *parent = nullptr);

    QVariantList rows() const { return m_rows; }
    bool empty() const { return m_rows.isEmpty(); }
    QString overLine() const { return m_overLine; }
    void recompute() override;

private:
    QVariantList m_rows;
    QString m_overLine;
};

struct CashFlowForecast;

// One bill or payday of the forecast as its list shows it.
struct ForecastEventRow {
    Q_GADGET
    Q_PROPERTY(QString dateText MEMBER dateText)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString amountText MEMBER amountText)      // "+£400.00", "-£500.00"
    Q_PROPERTY(bool payday MEMBER payday)
    Q_PROPERTY(bool behindLowest MEMBER behindLowest)     // on or before the lowest day
    Q_PROPERTY(QString balanceText MEMBER balanceText)    // the day's balance after it
public:
    QString dateText;
    QString name;
    QString amountText;
    bool payday = false;
    bool behindLowest = false;
    QString balanceText;
};

// The cash-flow forecast over the next `days` (30, 60 or 90) as a screen draws it: the
// balances for the line, the lowest point, the bills and paydays, and all of it as text.
class CashFlowForecastModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int days READ days WRITE setDays NOTIFY daysChanged)
    // Only the figures, without the balances and events (a card that shows the lowest point).
    Q_PROPERTY(bool summaryOnly READ summaryOnly WRITE setSummaryOnly NOTIFY daysChanged)
    Q_PROPERTY(QString lowestText READ lowestText NOTIFY changed)  // "Lowest: £212.40 on 27 Mar"
    Q_PROPERTY(bool lowestBelowZero READ lowestBelowZero NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)  // "£800.00 left this month today"
    Q_PROPERTY(QString dailyText READ dailyText NOTIFY changed)  // "£10.00 a day of spending, the last 3 months' average"
    Q_PROPERTY(QString endText READ endText NOTIFY changed)      // "£400.00 on 21 Mar"
    Q_PROPERTY(QString endDateText READ endDateText NOTIFY changed)  // "21 Mar"
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY changed)
    Q_PROPERTY(QVariantList balances READ balances NOTIFY changed)
    Q_PROPERTY(int lowestDay READ lowestDay NOTIFY changed)
    Q_PROPERTY(double lowest READ lowest NOTIFY changed)
    Q_PROPERTY(double highest READ highest NOTIFY changed)
    // The bills and paydays, a row each (ForecastEventRow), made as they are shown: a large
    // household has tens of thousands in 90 days.
    Q_PROPERTY(orbitra::RowsModel *events READ eventsModel CONSTANT)
    Q_PROPERTY(QString eventsSummary READ eventsSummary NOTIFY changed)  // "3 bills and 1 payday"

public:
    explicit CashFlowForecastModel(QObject *parent = nullptr);

    int days() const { return m_days; }
    void setDays(int days);
    bool summaryOnly() const { return m_summaryOnly; }
    void setSummaryOnly(bool summaryOnly);
    QString lowestText() const { return m_lowestText; }
    bool lowestBelowZero() const { return m_lowest < 0; }
    QString startText() const { return m_startText; }
    QString dailyText() const { return m_dailyText; }
    QString endText() const { return m_endText; }
    QString endDateText() const { return m_endDateText; }
    QString accessibleText() const { return m_accessibleText; }
    QVariantList balances() const { return m_balances; }
    int lowestDay() const { return m_lowestDay; }
    double lowest() const { return m_lowest; }
    double highest() const { return m_highest; }
    RowsModel *eventsModel() { return &m_events; }
    const RowList<ForecastEventRow> &events() const { return m_events; }
    QString eventsSummary() const { return m_eventsSummary; }
    void recompute() override;

signals:
    void daysChanged();

private:
    int m_days = 30;
    bool m_summaryOnly = false;
    QString m_lowestText;
    QString m_startText;
    QString m_dailyText;
    QString m_endText;
    QString m_endDateText;
    QString m_accessibleText;
    QString m_eventsSummary;
    QVariantList m_balances;
    RowList<ForecastEventRow> m_events;
    int m_lowestDay = 0;
    double m_lowest = 0;
    double m_highest = 0;
};

}  // namespace orbitra
