#pragma once

#include "calendar/calendarentries.h"
#include "core/storefollower.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

inline constexpr int calendarComingUpShown = 8;
inline constexpr int calendarCompletedShown = 8;

// What the Calendar screen filters by: a group chip ("All" or an entry group) and the search
// text, matched trimmed and lower-cased against title, subtitle and group.
bool calendarEntryPasses(const CalendarEntry &entry, const QString &filter, const QString &query);

// The month grid: blank leading cells (weeks start on Monday), then the month's days, padded
// to whole weeks. Cell i holds day i + 1 - leading, or 0 when outside the month.
struct MonthLayout {
    int leading = 0;
    int days = 0;
    int cells = 0;
};
MonthLayout monthLayout(QDate firstOfMonth);

// When a "Coming up" entry falls: "Today", "Tomorrow", "Thu 12 Mar" within this year,
// "12 Mar 2028" in another; for a calendar item with its time or end ("Tomorrow · 09:00–10:30",
// "Thu 12 Mar · All day", "Thu 12 Mar · until Sat 14 Mar").
QString comingUpWhen(const CalendarEntry &entry, const DateTime &now);

// One agenda card: {group, title, subtitle, icon, overdue, canComplete, completeLabel,
// completeIcon, kind ("reminder", "bill", "income", "vehicle", "document"), sourceId, record
// (the source as an opaque value), accessibleName}; "Coming up" cards also carry `when`.
QVariantMap calendarCard(const CalendarEntry &entry, const DateTime &now);

// What the Calendar screen shows. Its four values (selected day, visible month, chip and
// search) live as long as the screen; every change of them or of the store recomputes all.
class CalendarPageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate selectedDay READ selectedDay WRITE setSelectedDay NOTIFY changed)
    Q_PROPERTY(QDate visibleMonth READ visibleMonth NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips CONSTANT)
    Q_PROPERTY(int todayCount READ todayCount NOTIFY changed)
    Q_PROPERTY(int weekCount READ weekCount NOTIFY changed)
    Q_PROPERTY(int overdueCount READ overdueCount NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY changed)
    Q_PROPERTY(QString dayCountText READ dayCountText NOTIFY changed)
    Q_PROPERTY(QVariantList dayEntries READ dayEntries NOTIFY changed)
    Q_PROPERTY(QVariantList comingUp READ comingUp NOTIFY changed)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY changed)
    Q_PROPERTY(QVariantList completed READ completed NOTIFY changed)

public:
    explicit CalendarPageModel(QObject *parent = nullptr);

    QDate selectedDay() const { return m_selectedDay; }
    void setSelectedDay(QDate day);
    QDate visibleMonth() const { return m_visibleMonth; }
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QStringList chips() const;

    int todayCount() const { return m_todayCount; }
    int weekCount() const { return m_weekCount; }
    int overdueCount() const { return m_overdueCount; }
    QString monthTitle() const;
    // {day (0 for a blank cell), date, badge, selected, today, accessibleName}.
    QVariantList cells() const { return m_cells; }
    QString dayTitle() const;
    QString dayCountText() const;
    QVariantList dayEntries() const { return m_day; }
    QVariantList comingUp() const { return m_comingUp; }
    int completedCount() const { return m_completedCount; }
    // At most eight, latest first: {id, record, title, subtitle}.
    QVariantList completed() const { return m_completed; }

    Q_INVOKABLE void goToday();
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // Completes the reminder without waiting; the store's announcement refreshes the screen.
    Q_INVOKABLE void complete(const QString &reminderId);

    void recompute() override;

private:
    QDate today() const;

    QDate m_selectedDay;
    bool m_startedOnStoreClock = false;
    QDate m_visibleMonth;
    QString m_filter = QStringLiteral("All");
    QString m_query;
    int m_todayCount = 0;
    int m_weekCount = 0;
    int m_overdueCount = 0;
    QVariantList m_cells;
    QVariantList m_day;
    QVariantList m_comingUp;
    int m_completedCount = 0;
    QVariantList m_completed;
};

}  // namespace orbitra
