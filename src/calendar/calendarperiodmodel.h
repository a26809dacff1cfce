#pragma once

#include "calendar/calendarentries.h"
#include "core/storefollower.h"

#include <QDate>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// Where a timed entry sits in its day column: minutes from the day's midnight, and its place
// among the entries it overlaps (side by side, `columns` wide).
struct TimedPlacement {
    int startMinute = 0;
    int endMinute = 0;
    int column = 0;
    int columns = 1;
    friend bool operator==(const TimedPlacement &, const TimedPlacement &) = default;
};

// The places of one day's timed entries, given as (start, end) minutes in start order: each
// run of entries that overlap one another shares the width, each in the first column free.
// An entry shorter than minimumMinutes is drawn that long, so that it can be read and hit.
QList<TimedPlacement> placeTimedEntries(const QList<std::pair<int, int>> &minutes, int minimumMinutes = 30);

// When a timed entry ends: its item's end when it has one, else an hour after its start.
DateTime calendarEntryEnd(const CalendarEntry &entry);
// Whether the entry fills whole days (bills, paydays, deadlines, expiries, all-day items).
bool calendarEntryIsAllDay(const CalendarEntry &entry);

// The Calendar screen's week and day views: the days of the period around `anchor` (a week
// from Monday, or the day itself), each with its all-day entries on top and its timed entries
// placed by start and end. Filtered as the screen's chips and search filter.
class CalendarPeriodModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QDate anchor READ anchor WRITE setAnchor NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(int firstMinute READ firstMinute NOTIFY changed)

public:
    explicit CalendarPeriodModel(QObject *parent = nullptr);

    // "week" or "day".
    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    QDate anchor() const { return m_anchor; }
    void setAnchor(QDate anchor);
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    // "9–15 Mar 2027", "30 Mar – 5 Apr 2027", or "Thursday 12 March 2027".
    QString title() const { return m_title; }
    // Each day: {date, label ("Mon 12"), longLabel, today, selected, allDay: [card],
    // timed: [card + {startMinute, endMinute, column, columns, timeText}]}; cards as on the
    // agenda (calendarCard).
    QVariantList days() const { return m_days; }
    // The earliest start in the period (minutes), or 8:00: where the hours open scrolled to.
    int firstMinute() const { return m_firstMinute; }

    // The anchor moved by this many periods (a week or a day).
    Q_INVOKABLE QDate stepped(int periods) const;

    void recompute() override;

private:
    QString m_mode = QStringLiteral("week");
    QDate m_anchor;
    QString m_filter = QStringLiteral("All");
    QString m_query;
    QString m_title;
    QVariantList m_days;
    int m_firstMinute = 8 * 60;
};

}  // namespace orbitra
