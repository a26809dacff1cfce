/*
 * Builds the columns of the Calendar's day or week view from the store's entries, each with
 * all-day cards and timed cards laid side by side where they overlap. A setter stores its value
 * and calls recompute(), which finds the period around the anchor, sorts matching entries into
 * per-day buckets and then passes each day's minutes to placeTimedEntries(). Cards and filtering
 * come from the functions shared with the month screen, so both treat the same chip and search
 * alike. changed() follows once all the days are ready.
 */
#include "calendar/calendarperiodmodel.h"

#include "calendar/calendarpagemodel.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"

#include <algorithm>
#include <numeric>

namespace orbitra {

namespace {

constexpr int minutesInDay = 24 * 60;

QString hourMinute(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Expects entries in start order and returns placements in that same order. Each takes the first
// column free at its start, and a run of overlapping entries shares one column count. For 540–600,
// 570–630 and 600–660 with a minimum of 30, the columns are 0, 1 and 0, since the first has ended
// when the third starts, and all three get columns = 2.
QList<TimedPlacement> placeTimedEntries(const QList<std::pair<int, int>> &minutes, int minimumMinutes)
{
    QList<TimedPlacement> placed;
    placed.reserve(minutes.size());
    qsizetype runStart = 0;
    int runEnd = -1;
    QList<int> columnEnds;  // the drawn end of the last entry in each column of this run
    // The column count is known only when a run ends, so it is written back over the 1 each
    // placement was given at first.
    const auto closeRun = [&](qsizetype upTo) {
        for (qsizetype i = runStart; i < upTo; ++i)
            placed[i].columns = int(columnEnds.size());
        columnEnds.clear();
        runStart = upTo;
    };
    for (qsizetype i = 0; i < minutes.size(); ++i) {
        const int start = std::clamp(minutes[i].first, 0, minutesInDay);
        // A short entry is stretched to the minimum but not past midnight: a start of 1430 with a
        // minimum of 30 ends at 1440. Overlap is judged by these drawn ends, so blocks do not
        // cover each other.
        const int end = std::clamp(std::max(minutes[i].second, start + minimumMinutes), start, minutesInDay);
        if (start >= runEnd && i > runStart)
            closeRun(i);
        int column = 0;
        while (column < columnEnds.size() && columnEnds[column] > start)
            ++column;
        if (column == columnEnds.size())
            columnEnds.append(end);
        else
            columnEnds[column] = end;
        placed.append({start, end, column, 1});
        // The furthest end is kept, so a long entry holds the run open past shorter ones that
        // start later and end sooner.
        runEnd = i == runStart ? end : std::max(runEnd, end);
    }
    closeRun(placed.size());
    return placed;
}

bool calendarEntryIsAllDay(const CalendarEntry &entry)
{
    return !entry.reminder() || entry.reminder()->allDay;
}

DateTime calendarEntryEnd(const CalendarEntry &entry)
{
    const OrbitraReminder *item = entry.reminder();
    if (!item || !item->end || !(item->when < *item->end))
        return entry.when.addElapsedUsecs(60 * 60 * DateTime::usecPerSecond);
    // The item's length on the wall clock, from wherever this entry starts.
    const qint64 length = item->when.date().daysTo(item->end->date()) * DateTime::usecPerDay
                          + item->end->usecOfDay() - item->when.usecOfDay();
    // A repeat may start on another date than the item, so the item's length is added to this
    // entry's own start. For 22:00 to 01:00 the length is 3 hours; 22 + 3 gives 25, which splits
    // into one day and 01:00.
    const qint64 usec = entry.when.usecOfDay() + length;
    return DateTime::fromWallClock(entry.when.date().addDays(usec / DateTime::usecPerDay), usec % DateTime::usecPerDay);
}

CalendarPeriodModel::CalendarPeriodModel(QObject *parent) : StoreFollower(parent)
{
    recompute();
}

void CalendarPeriodModel::setMode(const QString &mode)
{
    // Anything but "day" becomes "week", so m_mode holds one of these two values.
    const QString chosen = mode == QLatin1String("day") ? QStringLiteral("day") : QStringLiteral("week");
    if (chosen == m_mode)
        return;
    m_mode = chosen;
    recompute();
}

void CalendarPeriodModel::setAnchor(QDate anchor)
{
    if (!anchor.isValid() || anchor == m_anchor)
        return;
    m_anchor = anchor;
    recompute();
}

void CalendarPeriodModel::setFilter(const QString &filter)
{
    const QString chosen = filter.isEmpty() ? QStringLiteral("All") : filter;
    if (chosen == m_filter)
        return;
    m_filter = chosen;
    recompute();
}

void CalendarPeriodModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    recompute();
}

QDate CalendarPeriodModel::stepped(int periods) const
{
    // Only works out the date; the period moves when the result is given to setAnchor. A step of 7
    // keeps the weekday.
    return m_anchor.addDays(qint64(periods) * (m_mode == QLatin1String("day") ? 1 : 7));
}

void CalendarPeriodModel::recompute()
{
    m_days.clear();
    const DateTime now = store() ? store()->clock().now() : DateTime::fromQDateTime(QDateTime::currentDateTime());
    // An anchor already set is kept, so a change in the store does not move the period.
    if (!m_anchor.isValid())
        m_anchor = now.date();
    const bool week = m_mode != QLatin1String("day");
    const QDate first = week ? m_anchor.addDays(1 - m_anchor.dayOfWeek()) : m_anchor;
    const int count = week ? 7 : 1;
    const QDate last = first.addDays(count - 1);
    const QLocale locale = appLocale();
    // The title drops what both ends share: "1–7 Mar 2027", "29 Mar – 4 Apr 2027", "28 Dec 2026 –
    // 3 Jan 2027".
    if (!week)
        m_title = locale.toString(first, QStringLiteral("dddd d MMMM yyyy"));
    else if (first.month() == last.month())
        m_title = QStringLiteral("%1–%2").arg(first.day()).arg(locale.toString(last, QStringLiteral("d MMM yyyy")));
    else if (first.year() == last.year())
        m_title = locale.toString(first, QStringLiteral("d MMM")) + QStringLiteral(" – ") + locale.toString(last, QStringLiteral("d MMM yyyy"));
    else
        m_title = locale.toString(first, QStringLiteral("d MMM yyyy")) + QStringLiteral(" – ") + locale.toString(last, QStringLiteral("d MMM yyyy"));

    // minutes and timed run in parallel: the same index in both means the same entry, so they must
    // be appended to together.
    struct Day {
        QVariantList allDay;
        QList<std::pair<int, int>> minutes;
        QList<QVariantMap> timed;
    };
    QList<Day> days(count);
    m_firstMinute = minutesInDay;
    if (store()) {
        // Only entries starting shortly before the period can reach it; no other is made.
        const CalendarTimeline timeline(*store(), DateTime(first.addDays(-calendarLongestSpanDays)), DateTime(last.addDays(1)));
        for (qsizetype i = 0; i < timeline.size(); ++i) {
            const CalendarEntry entry = timeline.entry(i);
            if (!calendarEntryPasses(entry, m_filter, m_query))
                continue;
            if (calendarEntryIsAllDay(entry)) {
                // A stay of several days is on each of its days.
                const QDate lastDay = std::min(last, calendarEntryLastDay(entry));
                for (QDate day = std::max(first, entry.when.date()); day <= lastDay; day = day.addDays(1))
                    days[first.daysTo(day)].allDay.append(calendarCard(entry, now));
                continue;
            }
            const DateTime end = std::max(calendarEntryEnd(entry), entry.when);
            QString timeText;  // made once the entry is seen to reach the period
            // On the wall clock, day by day: an entry past midnight goes on in the next column.
            for (QDate day = std::max(first, entry.when.date()); day <= std::min(last, end.date()); day = day.addDays(1)) {
                // An entry from 22:00 to 01:00 gives 1320–1440 on its first day and 0–60 on the
                // next.
                const int startMinute = day == entry.when.date() ? int(entry.when.usecOfDay() / 60'000'000) : 0;
                const int endMinute = day == end.date() ? int(end.usecOfDay() / 60'000'000) : minutesInDay;
                // An entry ending exactly at midnight has the next day as its end date, with
                // nothing to draw there. The start day is exempt, so an entry starting at 00:00 is
                // kept.
                if (day != entry.when.date() && endMinute == 0)
                    continue;
                if (timeText.isEmpty())
                    timeText = hourMinute(entry.when.hour() * 60 + entry.when.minute()) + QStringLiteral("–")
                               + hourMinute(end.hour() * 60 + end.minute());
                QVariantMap card = calendarCard(entry, now);
                card.insert(QStringLiteral("timeText"), timeText);
                card.insert(QStringLiteral("accessibleName"),
                            card.value(QStringLiteral("accessibleName")).toString() + QStringLiteral(", ") + timeText);
                Day &into = days[first.daysTo(day)];
                into.minutes.append({startMinute, endMinute});
                into.timed.append(card);
                m_firstMinute = std::min(m_firstMinute, startMinute);
            }
        }
    }
    // The starting value is still there when no timed entry was found; the view then begins at
    // 08:00.
    if (m_firstMinute == minutesInDay)
        m_firstMinute = 8 * 60;
    const QDate today = now.date();
    for (int i = 0; i < count; ++i) {
        const QDate date = first.addDays(i);
        Day &day = days[i];
        // Placed in start order; the cards follow the same order.
        QList<qsizetype> order(day.minutes.size());
        std::iota(order.begin(), order.end(), 0);
        // Indexes are sorted, not the entries, so one order serves both parallel lists; equal
        // starts keep their timeline order.
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return day.minutes[a].first < day.minutes[b].first; });
        QList<std::pair<int, int>> sorted;
        for (qsizetype index : order)
            sorted.append(day.minutes[index]);
        const QList<TimedPlacement> places = placeTimedEntries(sorted);
        QVariantList timed;
        for (qsizetype k = 0; k < order.size(); ++k) {
            QVariantMap card = std::move(day.timed[order[k]]);  // not shared, so no copy on insert
            // These are the drawn minutes, possibly stretched to the minimum, while timeText keeps
            // the entry's real times.
            card.insert(QStringLiteral("startMinute"), places[k].startMinute);
            card.insert(QStringLiteral("endMinute"), places[k].endMinute);
            card.insert(QStringLiteral("column"), places[k].column);
            card.insert(QStringLiteral("columns"), places[k].columns);
            timed.append(card);
        }
        m_days.append(QVariantMap{{QStringLiteral("date"), date},
                                  {QStringLiteral("label"), locale.toString(date, QStringLiteral("ddd d"))},
                                  {QStringLiteral("longLabel"), locale.toString(date, QStringLiteral("dddd d MMMM"))},
                                  {QStringLiteral("today"), date == today},
                                  {QStringLiteral("selected"), date == m_anchor},
                                  {QStringLiteral("allDay"), day.allDay},
                                  {QStringLiteral("timed"), timed}});
    }
    emit changed();
}

}  // namespace orbitra
