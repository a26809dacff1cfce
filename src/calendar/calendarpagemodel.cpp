/*
 * Turns the store's calendar entries into the values the Calendar screen shows: a month grid with
 * badges, cards for the selected day, coming-up cards, counts and the completed list. The setters
 * and month steps change the held values and then call recompute(), which rebuilds everything
 * derived from them and ends with one changed(). Within that pass the timeline is read before the
 * cells are built, because the cells take their badges from it. The free functions hold the rules
 * for filtering, month layout and card content without touching model state, and the day and week
 * view uses two of them as well.
 */
#include "calendar/calendarpagemodel.h"

#include "calendar/remindereditor.h"
#include "calendar/reminderoperations.h"
#include "core/background.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/repeatrule.h"
#include "core/store.h"


#include <algorithm>
#include <array>

namespace orbitra {

namespace {

// The chip that stands for no group filter. The header gives m_filter the same literal as its
// default, so the two must change together.
const QString allChip = QStringLiteral("All");

QString kindOf(CalendarEntry::Source source)
{
    switch (source) {
    case CalendarEntry::Source::Reminder:
        return QStringLiteral("reminder");
    case CalendarEntry::Source::Bill:
        return QStringLiteral("bill");
    case CalendarEntry::Source::Income:
        return QStringLiteral("income");
    case CalendarEntry::Source::Vehicle:
        return QStringLiteral("vehicle");
    case CalendarEntry::Source::Document:
        return QStringLiteral("document");
    }
    return {};
}

// Asks the entry for each record type in turn and wraps the first one it has; an entry with none
// yields an invalid QVariant.
QVariant recordOf(const CalendarEntry &entry)
{
    if (const OrbitraReminder *reminder = entry.reminder())
        return reminderValue(*reminder);
    if (const Bill *bill = entry.bill())
        return QVariant::fromValue(*bill);
    if (const IncomeSource *income = entry.income())
        return QVariant::fromValue(*income);
    if (const Vehicle *vehicle = entry.vehicle())
        return QVariant::fromValue(*vehicle);
    if (const OrbitraDocument *document = entry.document())
        return QVariant::fromValue(*document);
    return {};
}

}  // namespace

bool calendarEntryPasses(const CalendarEntry &entry, const QString &filter, const QString &query)
{
    if (filter != allChip && entry.group() != filter)
        return false;
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // The three texts are searched as one string, so a query can run across a boundary: title
    // "Rent" with subtitle "Flat" matches "rent flat".
    return (entry.title() + QLatin1Char(' ') + entry.subtitle() + QLatin1Char(' ') + entry.group()).toLower().contains(needle);
}

MonthLayout monthLayout(QDate firstOfMonth)
{
    MonthLayout layout;
    layout.leading = firstOfMonth.dayOfWeek() - 1;  // Monday is 1
    layout.days = firstOfMonth.addMonths(1).addDays(-1).day();
    // Rounds up to whole weeks: May 2027 starts on a Saturday, so 5 blanks and 31 days make 36,
    // and (36 + 6) / 7 * 7 gives 42 cells.
    layout.cells = (layout.leading + layout.days + 6) / 7 * 7;
    return layout;
}

QString comingUpWhen(const CalendarEntry &entry, const DateTime &now)
{
    const QLocale &locale = appLocale();
    const auto dayText = [&](QDate day) {
        const qint64 ahead = now.date().daysTo(day);
        if (ahead == 0)
            return QStringLiteral("Today");
        if (ahead == 1)
            return QStringLiteral("Tomorrow");
        return locale.toString(day, day.year() == now.date().year() ? QStringLiteral("ddd d MMM")
                                                                     : QStringLiteral("d MMM yyyy"));
    };
    QString text = dayText(entry.when.date());
    if (!entry.reminder())
        return text;
    const OrbitraReminder &reminder = *entry.reminder();
    static const QString dot = QStringLiteral(" · ");
    // "until" is for an all-day item that ends on a later date; single-day and timed items fall
    // through to their time text.
    if (reminder.allDay && reminder.end && reminder.when.date() < reminder.end->date())
        return text + dot + QStringLiteral("until ") + dayText(reminder.end->date());
    return text + dot + reminderTimeText(reminder);
}

QVariantMap calendarCard(const CalendarEntry &entry, const DateTime &now)
{
    const OrbitraReminder *reminder = entry.reminder();
    // Only a reminder not yet done can be completed. Other cards still carry a label and icon for
    // it, so a view has to go by canComplete.
    const bool openReminder = reminder && !reminder->done;
    const bool overdue = (reminder && reminderOverdue(*reminder, now)) || (entry.bill() && billOverdue(*entry.bill(), now));
    const bool repeats = reminder && reminderRepeats(*reminder);
    const QString completeLabel = repeats ? QStringLiteral("Complete & advance") : QStringLiteral("Mark complete");
    const QString title = entry.title();
    const QString subtitle = entry.subtitle();
    QStringList spoken{title, subtitle};
    if (overdue)
        spoken.append(QStringLiteral("Overdue"));
    return {{QStringLiteral("group"), entry.group()},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("icon"), entry.icon()},
            {QStringLiteral("overdue"), overdue},
            {QStringLiteral("canComplete"), openReminder},
            {QStringLiteral("completeLabel"), completeLabel},
            {QStringLiteral("completeIcon"), repeats ? QStringLiteral("update") : QStringLiteral("check_circle")},
            {QStringLiteral("kind"), kindOf(entry.source())},
            {QStringLiteral("sourceId"), entry.sourceId()},
            {QStringLiteral("record"), recordOf(entry)},
            {QStringLiteral("accessibleName"), spoken.join(QStringLiteral(", "))}};
}

CalendarPageModel::CalendarPageModel(QObject *parent) : StoreFollower(parent)
{
    recompute();
}

QDate CalendarPageModel::today() const
{
    return store() ? store()->clock().now().date() : QDate::currentDate();
}

void CalendarPageModel::setSelectedDay(QDate day)
{
    if (!day.isValid() || day == m_selectedDay)
        return;
    // The visible month stays where it is, so the selected day may lie outside it; recompute()
    // allows for that.
    m_selectedDay = day;
    recompute();
}

void CalendarPageModel::setFilter(const QString &filter)
{
    // Choosing the chip already chosen keeps it chosen.
    m_filter = filter.isEmpty() ? allChip : filter;
    // There is no early return for an unchanged chip, unlike in setQuery: changed() must go out
    // even then, so that whatever shows the chips reads the filter again.
    recompute();
}

void CalendarPageModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    recompute();
}

QStringList CalendarPageModel::chips() const
{
    // Apart from "All", each text is compared exactly with an entry's group, so a chip spelled
    // differently from its group would match nothing.
    return {allChip, QStringLiteral("Events"), QStringLiteral("Bills"), QStringLiteral("Paydays"),
            QStringLiteral("Vehicles"), QStringLiteral("Documents")};
}

QString CalendarPageModel::monthTitle() const
{
    return appLocale().toString(m_visibleMonth, QStringLiteral("MMMM yyyy"));
}

QString CalendarPageModel::dayTitle() const
{
    return m_selectedDay == today() ? QStringLiteral("Today")
                                    : appLocale().toString(m_selectedDay, QStringLiteral("dddd, d MMMM"));
}

QString CalendarPageModel::dayCountText() const
{
    return QString::number(m_day.size()) + (m_day.size() == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

void CalendarPageModel::goToday()
{
    const QDate now = today();
    m_selectedDay = now;
    m_visibleMonth = QDate(now.year(), now.month(), 1);
    recompute();
}

void CalendarPageModel::previousMonth()
{
    // The month is held as its first day, so stepping lands on another first day. The selected day
    // does not move.
    m_visibleMonth = m_visibleMonth.addMonths(-1);
    recompute();
}

void CalendarPageModel::nextMonth()
{
    m_visibleMonth = m_visibleMonth.addMonths(1);
    recompute();
}

void CalendarPageModel::complete(const QString &reminderId)
{
    if (store())
        runInBackground(completeReminder(*store(), reminderId), QStringLiteral("calendar item completion"));
}

void CalendarPageModel::recompute()
{
    // One reading of the clock serves the whole pass, so counts, cards and the today mark agree
    // even around midnight.
    const DateTime now = store() ? store()->clock().now() : DateTime::fromQDateTime(QDateTime::currentDateTime());
    const QDate todayDate = now.date();
    // The screen starts on today by the store's clock, once it has one.
    if (!m_selectedDay.isValid() || (store() && !m_startedOnStoreClock)) {
        // This runs again on the first pass with a store and replaces the day taken from the
        // system clock, along with any day chosen before then. The flag keeps later passes from
        // undoing the user's choice.
        m_selectedDay = todayDate;
        m_visibleMonth = QDate(todayDate.year(), todayDate.month(), 1);
        m_startedOnStoreClock = store() != nullptr;
    }

    const DateTime startOfToday(todayDate);
    // Seven times 24 hours, not seven calendar days: a clock change shifts the end by an hour.
    const DateTime weekEnd = startOfToday.addElapsedUsecs(qint64(7) * 24 * 3600 * 1'000'000);
    const QDate monthEnd = m_visibleMonth.addMonths(1);
    m_todayCount = 0;
    m_weekCount = 0;
    m_day.clear();
    m_comingUp.clear();
    std::array<int, 31> badges{};  // the visible month's days
    if (store()) {
        // The entries are in time order: each part of the screen reads only its own stretch
        // of them, and makes (and formats) only the entries it shows or has to filter.
        const CalendarTimeline timeline(*store());
        // Counts are differences between two positions in the ordered timeline, so no entry has to
        // be made: with today's first entry at 40 and tomorrow's at 43, today has 3. The chip and
        // the search do not affect them.
        const qsizetype fromToday = timeline.firstFrom(startOfToday);
        m_todayCount = int(timeline.firstFrom(DateTime(todayDate.addDays(1))) - fromToday);
        m_weekCount = int(timeline.firstFrom(weekEnd) - fromToday);

        const bool anyGroup = m_filter == allChip;
        const bool anyText = m_query.trimmed().isEmpty();
        // With a blank search (anyText) the group alone decides and the entry argument is not
        // read, which is why entryAt may then pass an empty one. A test added to that branch must
        // not look at the entry.
        const auto shown = [&](qsizetype index, const CalendarEntry &entry) {
            if (anyText)
                return anyGroup || timeline.group(index) == m_filter;
            return calendarEntryPasses(entry, m_filter, m_query);
        };
        const auto entryAt = [&](qsizetype index) { return anyText ? CalendarEntry() : timeline.entry(index); };

        // The range stops before the first of the next month, so each day number stays within 1 to
        // 31 and the badge index within the array.
        for (qsizetype i = timeline.firstFrom(DateTime(m_visibleMonth)), end = timeline.firstFrom(DateTime(monthEnd));
             i < end; ++i) {
            if (shown(i, entryAt(i)))
                ++badges[size_t(timeline.when(i).date().day() - 1)];
        }
        for (qsizetype i = timeline.firstFrom(DateTime(m_selectedDay)),
                       end = timeline.firstFrom(DateTime(m_selectedDay.addDays(1)));
             i < end; ++i) {
            const CalendarEntry entry = timeline.entry(i);
            if (shown(i, entry))
                m_day.append(calendarCard(entry, now));
        }
        // An all-day stay of several days counts, and is listed, on each of its days.
        QVariantList stays;
        // A stay reaching the month or the selected day may have begun up to
        // calendarLongestSpanDays earlier. Taking the smaller start here and the larger end below
        // covers a selected day outside the visible month.
        const QDate spansFrom = std::min(m_visibleMonth, m_selectedDay).addDays(-calendarLongestSpanDays);
        for (qsizetype i = timeline.firstFrom(DateTime(spansFrom)),
                       end = timeline.firstFrom(DateTime(std::max(monthEnd, m_selectedDay.addDays(1))));
             i < end; ++i) {
            if (timeline.source(i) != CalendarEntry::Source::Reminder)
                continue;
            const CalendarEntry entry = timeline.entry(i);
            const QDate first = entry.when.date();
            const QDate last = calendarEntryLastDay(entry);
            // Single-day entries were dealt with by the two loops above, and counting them again
            // here would double them.
            if (last == first || !shown(i, entry))
                continue;
            // The first day already has its badge, so counting starts on the next one, cut to the
            // visible month. A stay from 29 March to 2 April adds to 30 and 31 March, or to 1 and
            // 2 April when April is shown. The same reason makes the card test below require a
            // start before the selected day.
            for (QDate day = std::max(first.addDays(1), m_visibleMonth); day <= last && day < monthEnd; day = day.addDays(1))
                ++badges[size_t(day.day() - 1)];
            if (first < m_selectedDay && m_selectedDay <= last)
                stays.append(calendarCard(entry, now));
        }
        m_day = stays + m_day;
        // Starts strictly after the present moment and runs until enough cards are collected;
        // entries skipped by the day or filter tests do not use up a place.
        for (qsizetype i = timeline.firstAfter(now); i < timeline.size() && m_comingUp.size() < calendarComingUpShown;
             ++i) {
            if (timeline.when(i).date() == m_selectedDay)
                continue;  // listed as the selected day's
            const CalendarEntry entry = timeline.entry(i);
            if (!shown(i, entry))
                continue;
            QVariantMap card = calendarCard(entry, now);
            const QString when = comingUpWhen(entry, now);
            card.insert(QStringLiteral("when"), when);
            card.insert(QStringLiteral("accessibleName"), when + QStringLiteral(", ") + card.value(QStringLiteral("accessibleName")).toString());
            m_comingUp.append(card);
        }
    }

    // Open reminders past their time and unpaid bills past their due day: what Home lists
    // as overdue, so the two screens count the same.
    m_overdueCount = 0;
    // Pointers into the store's reminders, not copies. They are used up before changed() goes out,
    // when a listener could alter the store.
    QList<const OrbitraReminder *> done;
    if (store()) {
        for (const OrbitraReminder &reminder : store()->reminders()) {
            if (reminderOverdue(reminder, now))
                ++m_overdueCount;
            if (reminder.done)
                done.append(&reminder);
        }
        for (const Bill &bill : store()->bills()) {
            if (billOverdue(bill, now))
                ++m_overdueCount;
        }
    }

    const MonthLayout layout = monthLayout(m_visibleMonth);
    m_cells.clear();
    for (int i = 0; i < layout.cells; ++i) {
        // With 5 leading blanks, cell 0 gives -4 and is blank, cell 5 gives day 1 and cell 35
        // gives day 31. Blank cells carry only the day key, without a date or badge.
        const int day = i + 1 - layout.leading;
        if (day < 1 || day > layout.days) {
            m_cells.append(QVariantMap{{QStringLiteral("day"), 0}});
            continue;
        }
        const QDate date(m_visibleMonth.year(), m_visibleMonth.month(), day);
        const int badge = badges[size_t(day - 1)];
        QString spoken = appLocale().toString(date, QStringLiteral("dddd d MMMM"));
        if (badge > 0)
            spoken += QStringLiteral(", %1 %2").arg(badge).arg(badge == 1 ? QStringLiteral("item") : QStringLiteral("items"));
        m_cells.append(QVariantMap{{QStringLiteral("day"), day},
                                   {QStringLiteral("date"), date},
                                   {QStringLiteral("badge"), badge},
                                   {QStringLiteral("selected"), date == m_selectedDay},
                                   {QStringLiteral("today"), date == todayDate},
                                   {QStringLiteral("accessibleName"), spoken}});
    }

    // The operands are swapped to put the latest first, and the stable sort leaves reminders with
    // equal times in the store's order. The count below is taken before the list is cut, so it can
    // exceed the rows shown.
    std::stable_sort(done.begin(), done.end(),
                     [](const OrbitraReminder *a, const OrbitraReminder *b) { return b->when < a->when; });
    m_completedCount = int(done.size());
    m_completed.clear();
    for (qsizetype i = 0; i < done.size() && i < calendarCompletedShown; ++i) {
        const OrbitraReminder &reminder = *done[i];
        m_completed.append(QVariantMap{{QStringLiteral("id"), reminder.id},
                                       {QStringLiteral("record"), reminderValue(reminder)},
                                       {QStringLiteral("title"), reminder.title},
                                       {QStringLiteral("subtitle"), reminder.category + QStringLiteral(" • ") + longDate(reminder.when)}});
    }
    // Sent once, after every member is rebuilt, because the changing properties share this signal
    // and listeners may read several of them together.
    emit changed();
}

}  // namespace orbitra
