/*
 * Gathers five kinds of dated records into one time-ordered calendar and words each entry for
 * display. CalendarTimeline shares one CalendarLists snapshot with the entries it makes; collect()
 * turns the records into small sorted keys that point into that snapshot, and entry() builds a
 * CalendarEntry from a key when asked. The entry then picks its title, subtitle, icon and id by
 * its source kind, with the reminder text functions serving its subtitle. The numeric order of
 * CalendarEntry::Source ties it together: it indexes the group names, numbers the runs in
 * collect() and settles ties between kinds.
 */
#include "calendar/calendarentries.h"

#include "core/format.h"
#include "core/repeatrule.h"
#include "core/store.h"

#include <QFuture>
#include <QHash>
#include <QStringList>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace orbitra {

namespace {

const QString separator = QStringLiteral(" • ");

// Compared exactly: a category typed "health" is not the Health category.
const QString &reminderIcon(const QString &category)
{
    // Statics, because the function returns a reference that must stay valid after the call.
    static const QString health = QStringLiteral("health_and_safety"), work = QStringLiteral("work"),
                         flight = QStringLiteral("flight"), task = QStringLiteral("task_alt"),
                         event = QStringLiteral("event");
    if (category == QLatin1String("Health"))
        return health;
    if (category == QLatin1String("Work"))
        return work;
    if (category == QLatin1String("Travel"))
        return flight;
    if (category == QLatin1String("Task"))
        return task;
    return event;
}

// Time and category are always written; a location of blanks only and a one-off's empty repeat
// text are left out with their separators. A weekly item at nine gives "09:00 • Work • Office •
// Weekly".
QString reminderSubtitle(const OrbitraReminder &reminder)
{
    const QString time = reminderTimeText(reminder);
    const QString location = reminder.location.trimmed();
    const QString repeats = reminderRepeatText(reminder);
    QString text;
    // The 9 is room for three separators of three characters each, the most this text can hold.
    text.reserve(time.size() + reminder.category.size() + location.size() + repeats.size() + 9);
    text += time;
    text += separator;
    text += reminder.category;
    if (!location.isEmpty()) {
        text += separator;
        text += location;
    }
    if (!repeats.isEmpty()) {
        text += separator;
        text += repeats;
    }
    return text;
}

}  // namespace

// The length comes from the record but is counted from the entry's own time, so an entry placed on
// another date keeps its span: an item of 12 to 14 March seen through an entry on 19 March ends on
// 21 March. Timed items, and ends on or before the first day, give the entry's own day.
QDate calendarEntryLastDay(const CalendarEntry &entry)
{
    const OrbitraReminder *item = entry.reminder();
    if (!item || !item->allDay || !item->end || !(item->when.date() < item->end->date()))
        return entry.when.date();
    return entry.when.date().addDays(item->when.date().daysTo(item->end->date()));
}

// Builds the five characters directly, without a locale, so the result is 24-hour with plain
// digits everywhere: 9 and 5 give "09:05".
QString clockText(const DateTime &when)
{
    const int hour = when.hour();
    const int minute = when.minute();
    const QChar text[] = {QChar(u'0' + hour / 10), QChar(u'0' + hour % 10), QChar(u':'), QChar(u'0' + minute / 10),
                          QChar(u'0' + minute % 10)};
    return QString(text, 5);
}

// An end that is not later than the start is ignored, by day for all-day items and by exact time
// for the others.
QString reminderTimeText(const OrbitraReminder &reminder)
{
    static const QString dash = QStringLiteral("–");
    if (reminder.allDay) {
        if (!reminder.end || !(reminder.when.date() < reminder.end->date()))
            return QStringLiteral("All day");
        const QDate first = reminder.when.date();
        const QDate last = reminder.end->date();
        const QLocale &locale = appLocale();
        // Both years are written when they differ, as in "30 Dec 2026–2 Jan 2027"; within one year
        // none is shown.
        if (first.year() != last.year())
            return locale.toString(first, QStringLiteral("d MMM yyyy")) + dash
                   + locale.toString(last, QStringLiteral("d MMM yyyy"));
        if (first.month() != last.month())
            return locale.toString(first, QStringLiteral("d MMM")) + dash + locale.toString(last, QStringLiteral("d MMM"));
        // Same month and year: the first day stands as a bare number, since the last one names the
        // month for both.
        return QString::number(first.day()) + dash + locale.toString(last, QStringLiteral("d MMM"));
    }
    const QString start = clockText(reminder.when);
    if (!reminder.end || !(reminder.when < *reminder.end))
        return start;
    if (reminder.end->date() == reminder.when.date())
        return start + dash + clockText(*reminder.end);
    // The blank at the end of the format parts the date from the clock time that follows it.
    return start + dash + appLocale().toString(reminder.end->date(), QStringLiteral("d MMM ")) + clockText(*reminder.end);
}

// A repeat rule that parses wins over the plain recurrence word; the word is used when the rule is
// empty or cannot be parsed.
QString reminderRepeatText(const OrbitraReminder &reminder)
{
    if (!reminder.repeat.isEmpty()) {
        // A household has a handful of distinct rules among thousands of items: each one's
        // summary is worked out once per thread (the export builds entries on a worker).
        thread_local QHash<QString, QString> summaries;
        // Keyed by the rule's text, so an edited rule is simply another key and nothing has to be
        // invalidated.
        if (const auto found = summaries.constFind(reminder.repeat); found != summaries.cend())
            return *found;
        // Keeps the cache bounded: a miss that finds 513 summaries drops them all. This comes
        // before the insert below, so the summary being returned is not lost.
        if (summaries.size() > 512)
            summaries.clear();
        const std::optional<RepeatRule> rule = parseRepeatText(reminder.repeat);
        // A rule that does not parse is not stored; the recurrence word below decides instead.
        if (rule)
            return summaries.insert(reminder.repeat, repeatSummary(*rule)).value();
    }
    if (reminder.recurrence == QLatin1String("none"))
        return {};
    // The three usual labels are looked up once and then shared; other words go to recurrenceLabel
    // on each call.
    static const QString daily = recurrenceLabel(QStringLiteral("daily")), weekly = recurrenceLabel(QStringLiteral("weekly")),
                         monthly = recurrenceLabel(QStringLiteral("monthly"));
    if (reminder.recurrence == QLatin1String("daily"))
        return daily;
    if (reminder.recurrence == QLatin1String("weekly"))
        return weekly;
    if (reminder.recurrence == QLatin1String("monthly"))
        return monthly;
    return recurrenceLabel(reminder.recurrence);
}

namespace {

// One lasting empty string for the accessors that return a reference and have nothing to give.
const QString &noText()
{
    static const QString empty;
    return empty;
}

}  // namespace

// The names stand in the order of the Source enum, whose value is the index: Bill is 1 and gives
// "Bills". A new or moved kind needs its name at the same place here.
const QString &CalendarEntry::groupOf(Source source)
{
    static const QString groups[] = {QStringLiteral("Events"), QStringLiteral("Bills"), QStringLiteral("Paydays"),
                                     QStringLiteral("Vehicles"), QStringLiteral("Documents")};
    return groups[int(source)];
}

// A default-made entry has no record and gets an empty title. Past that check, the accessor called
// in each case matches m_source, so it cannot return null.
QString CalendarEntry::title() const
{
    if (!m_record)
        return {};
    switch (m_source) {
    case Source::Reminder:
        return reminder()->title;
    case Source::Bill:
        return bill()->name;
    case Source::Income:
        return income()->name;
    case Source::Vehicle:
        return vehicle()->displayName() + separator + Vehicle::deadlineLabel(m_deadline);
    case Source::Document:
        return document()->name;
    }
    return {};
}

// Formatted anew on each call, so a caller that needs the text repeatedly should hold on to it.
QString CalendarEntry::subtitle() const
{
    if (!m_record)
        return {};
    switch (m_source) {
    case Source::Reminder:
        return reminderSubtitle(*reminder());
    case Source::Bill:
        return money(bill()->amount) + QStringLiteral(" due • ") + bill()->category;
    case Source::Income:
        return money(income()->amount) + QStringLiteral(" expected • ") + income()->category;
    case Source::Vehicle:
        return vehicle()->registration.toUpper();
    case Source::Document:
        return document()->category + QStringLiteral(" • document expiry");
    }
    return {};
}

const QString &CalendarEntry::icon() const
{
    static const QString bills = QStringLiteral("receipt_long"), paydays = QStringLiteral("payments"),
                         documents = QStringLiteral("file_copy");
    if (!m_record)
        return noText();
    switch (m_source) {
    case Source::Reminder:
        return reminderIcon(reminder()->category);
    case Source::Bill:
        return bills;
    case Source::Income:
        return paydays;
    case Source::Vehicle:
        return Vehicle::deadlineIcon(m_deadline);
    case Source::Document:
        return documents;
    }
    return noText();
}

// The source has to be checked, not just m_deadline: entries of other kinds carry 0 there, which
// is also the number of the first vehicle deadline kind.
const QString &CalendarEntry::deadline() const
{
    return m_record && m_source == Source::Vehicle ? Vehicle::deadlineLabel(m_deadline) : noText();
}

const QString &CalendarEntry::sourceId() const
{
    if (!m_record)
        return noText();
    switch (m_source) {
    case Source::Reminder:
        return reminder()->id;
    case Source::Bill:
        return bill()->id;
    case Source::Income:
        return income()->id;
    case Source::Vehicle:
        return vehicle()->id;
    case Source::Document:
        return document()->id;
    }
    return noText();
}

// Compares the cheap fields first and whole records last. Entries from two snapshots point at
// different addresses, so a record that did not change between them still compares equal by value.
bool operator==(const CalendarEntry &a, const CalendarEntry &b)
{
    // The last test here is true when just one of the two has a record; after it, both have one or
    // neither does.
    if (a.m_source != b.m_source || a.m_deadline != b.m_deadline || !(a.when == b.when)
        || !a.m_record != !b.m_record)
        return false;
    if (!a.m_record || a.m_record == b.m_record)
        return true;
    switch (a.m_source) {
    case CalendarEntry::Source::Reminder:
        return *a.reminder() == *b.reminder();
    case CalendarEntry::Source::Bill:
        return *a.bill() == *b.bill();
    case CalendarEntry::Source::Income:
        return *a.income() == *b.income();
    case CalendarEntry::Source::Vehicle:
        return *a.vehicle() == *b.vehicle();
    case CalendarEntry::Source::Document:
        return *a.document() == *b.document();
    }
    return false;
}

CalendarLists CalendarLists::of(const OrbitraStore &store)
{
    CalendarLists lists;
    lists.reminders = store.reminders();
    lists.bills = store.bills();
    lists.incomeSources = store.incomeSources();
    lists.vehicles = store.vehicles();
    lists.documents = store.documents();
    return lists;
}

// The lists go into a shared block of their own before collect() runs, because the keys point at
// the records held there and not at the caller's copy.
CalendarTimeline::CalendarTimeline(const CalendarLists &lists, const DateTime &from, const DateTime &until)
    : m_lists(new CalendarLists(lists))
{
    collect(from, until);
}

CalendarTimeline::CalendarTimeline(const OrbitraStore &store, const DateTime &from, const DateTime &until)
    : CalendarTimeline(CalendarLists::of(store), from, until)
{
}

// The empty braces stand for the QSharedData base; the lists then follow in the order
// CalendarLists declares them. No bounds are passed, so every dated record is wanted.
CalendarTimeline::CalendarTimeline(const QList<OrbitraReminder> &reminders, const QList<Bill> &bills,
                                   const QList<IncomeSource> &incomeSources, const QList<Vehicle> &vehicles,
                                   const QList<OrbitraDocument> &documents)
    : CalendarTimeline(CalendarLists{{}, reminders, bills, incomeSources, vehicles, documents})
{
}

void CalendarTimeline::collect(const DateTime &from, const DateTime &until)
{
    // Only positions and times are collected and sorted: an entry is made when it is read.
    // The lists are read through the held copies, whose records the entries point into.
    // Each list gives one run, sorted on its own (on a worker of its own in a large
    // household); the runs are then merged. A key's order is its place in the collection
    // (the lists in kind order, each in its own order), so ties keep that.
    const CalendarLists &lists = *m_lists;
    // The period is half open: an entry exactly at from is kept, one exactly at until is not. A
    // null bound leaves its side open.
    const auto keep = [&](const DateTime &when) {
        return (from.isNull() || !(when < from)) && (until.isNull() || when < until);
    };
    // The order number is unique to each key, so no two keys compare equal. That lets std::sort,
    // which does not keep ties by itself, give the same result every time.
    const auto earlier = [](const Key &a, const Key &b) {
        const qint64 dayA = a.when.date().toJulianDay(), dayB = b.when.date().toJulianDay();
        if (dayA != dayB)
            return dayA < dayB;
        if (a.when.usecOfDay() != b.when.usecOfDay())
            return a.when.usecOfDay() < b.when.usecOfDay();
        return a.order < b.order;
    };
    // A stretch of time holds a part of each list: room for all only when all are wanted.
    const bool whole = from.isNull() && until.isNull();
    constexpr int runCount = 5;
    std::vector<Key> runs[runCount];
    // Every record uses up an order number, also one that is left out, so a key's place depends on
    // its position in the list and not on the filter. The list is taken as const: iterating does
    // not detach it, and the addresses stored in the keys stay those of the held snapshot.
    const auto collectList = [&](int run, const auto &list, quint32 firstOrder, auto dated) {
        std::vector<Key> &keys = runs[run];
        if (whole)
            keys.reserve(size_t(list.size()));
        quint32 order = firstOrder;
        for (const auto &record : list) {
            const std::optional<DateTime> when = dated(record);
            const quint32 at = order++;
            if (when && keep(*when))
                keys.push_back({*when, &record, at, CalendarEntry::Source(run), 0});
        }
        std::sort(keys.begin(), keys.end(), earlier);
    };
    // Each list gets its own range of order numbers, in the order of the kinds. With 3 reminders,
    // 2 bills, 1 income and 2 vehicles of four possible deadlines each, bills start at 3, income
    // at 5, vehicles at 6 and documents at 14.
    const quint32 billsFrom = quint32(lists.reminders.size());
    const quint32 incomeFrom = billsFrom + quint32(lists.bills.size());
    const quint32 vehiclesFrom = incomeFrom + quint32(lists.incomeSources.size());
    const quint32 documentsFrom = vehiclesFrom + quint32(Vehicle::deadlineKindCount * lists.vehicles.size());
    // The run number is the Source value. Four kinds give at most one key a record and return from
    // the switch; a vehicle may give several, so it breaks out to the code below.
    const auto collectRun = [&](int run) {
        switch (CalendarEntry::Source(run)) {
        case CalendarEntry::Source::Reminder:
            // Completed items are listed on their own by the Calendar screen.
            return collectList(run, lists.reminders, 0, [](const OrbitraReminder &r) {
                return r.done ? std::nullopt : std::optional<DateTime>(r.when);
            });
        case CalendarEntry::Source::Bill:
            return collectList(run, lists.bills, billsFrom, [](const Bill &b) {
                return b.paid ? std::nullopt : std::optional<DateTime>(atTime(b.dueDate));
            });
        case CalendarEntry::Source::Income:
            return collectList(run, lists.incomeSources, incomeFrom, [](const IncomeSource &i) {
                return i.active ? std::optional<DateTime>(atTime(i.nextDate)) : std::nullopt;
            });
        case CalendarEntry::Source::Document:
            return collectList(run, lists.documents, documentsFrom, [](const OrbitraDocument &d) {
                return d.expiryDate ? std::optional<DateTime>(atTime(*d.expiryDate)) : std::nullopt;
            });
        case CalendarEntry::Source::Vehicle:
            break;
        }
        std::vector<Key> &keys = runs[run];
        // Two deadlines a vehicle is only a guess at the room needed; the vector grows when there
        // are more.
        if (whole)
            keys.reserve(size_t(2 * lists.vehicles.size()));
        quint32 order = vehiclesFrom;
        for (const Vehicle &vehicle : lists.vehicles) {
            // In the order of Vehicle::deadlines(): by the stored date, then by kind. Two on
            // one day but at different stored times fall together at nine and keep that order.
            // Sorted in place by insertion, which keeps ties: four at most, and no buffer to
            // allocate as std::stable_sort would for each vehicle.
            std::pair<const DateTime *, int> dated[Vehicle::deadlineKindCount];
            int count = 0;
            // Example: kind 0 on 5 May, kind 1 on 3 May and kind 2 at the same time as kind 0 come
            // out as 1, 0, 2. The strict comparison leaves kind 2 behind kind 0. The stored
            // pointers outlive each step, so deadlineDate() has to return a reference into the
            // vehicle and not a temporary.
            for (int kind = 0; kind < Vehicle::deadlineKindCount; ++kind) {
                if (const std::optional<DateTime> &date = vehicle.deadlineDate(kind)) {
                    int at = count++;
                    for (; at > 0 && *date < *dated[at - 1].first; --at)
                        dated[at] = dated[at - 1];
                    dated[at] = {&*date, kind};
                }
            }
            for (int i = 0; i < count; ++i) {
                const DateTime when = atTime(*dated[i].first);
                if (keep(when))
                    keys.push_back(
                        {when, &vehicle, order + quint32(i), CalendarEntry::Source::Vehicle, quint8(dated[i].second)});
            }
            // Moves on by the full number of kinds, however many dates were set, so the ranges of
            // two vehicles never overlap. Gaps in the numbers do no harm.
            order += Vehicle::deadlineKindCount;
        }
        std::sort(keys.begin(), keys.end(), earlier);
    };

    // Below this many records the workers cost more than they save.
    constexpr qsizetype parallelFrom = 4096;
    const qsizetype records = lists.reminders.size() + lists.bills.size() + lists.incomeSources.size()
                              + lists.vehicles.size() + lists.documents.size();
    // Either way the runs come out the same, since each call writes only its own run and reads
    // lists that do not change.
    if (records < parallelFrom) {
        for (int run = 0; run < runCount; ++run)
            collectRun(run);
    } else {
        // A run no worker has started yet is taken over by the waiting thread itself.
        QList<QFuture<void>> collecting;
        for (int run = 1; run < runCount; ++run)
            collecting.append(QtConcurrent::run([&collectRun, run] { collectRun(run); }));
        // The calling thread does the reminders itself while the workers do the other four.
        collectRun(0);
        // Waiting is required before the runs are read, and also because the workers use
        // collectRun and the local variables by reference.
        for (QFuture<void> &running : collecting)
            running.waitForFinished();
    }

    size_t total = 0;
    for (const std::vector<Key> &run : runs)
        total += run.size();
    m_keys = std::move(runs[0]);
    // Room for all the keys at once, so adding the later runs does not move the earlier ones to
    // new memory.
    m_keys.reserve(total);
    for (int run = 1; run < runCount; ++run) {
        // The seam between what is already merged and the run just added. Both sides are sorted by
        // the same comparison, as inplace_merge requires; a reminder and a bill at the same time
        // end up with the reminder first, by its lower order number.
        const size_t merged = m_keys.size();
        m_keys.insert(m_keys.end(), runs[run].begin(), runs[run].end());
        std::inplace_merge(m_keys.begin(), m_keys.begin() + qsizetype(merged), m_keys.end(), earlier);
    }
}

// A binary search, which relies on the keys being sorted by time. For entries at 9, 9 and 10
// o'clock, firstFrom(9) is 0 and firstAfter(9) is 2, so their difference counts the entries at
// exactly nine.
qsizetype CalendarTimeline::firstFrom(const DateTime &at) const
{
    return std::partition_point(m_keys.begin(), m_keys.end(), [&at](const Key &key) { return key.when < at; })
           - m_keys.begin();
}

qsizetype CalendarTimeline::firstAfter(const DateTime &at) const
{
    return std::partition_point(m_keys.begin(), m_keys.end(), [&at](const Key &key) { return !(at < key.when); })
           - m_keys.begin();
}

// The index must lie in 0 to size() - 1; it is not checked. The entry takes its own share of the
// lists, so it stays usable after the timeline is gone.
CalendarEntry CalendarTimeline::entry(qsizetype index) const
{
    const Key &key = m_keys[size_t(index)];
    CalendarEntry made;
    made.when = key.when;
    made.m_lists = m_lists;
    made.m_record = key.record;
    made.m_source = key.source;
    made.m_deadline = key.deadline;
    return made;
}

QList<CalendarEntry> CalendarTimeline::entries(qsizetype from, qsizetype to) const
{
    QList<CalendarEntry> made;
    // A range that ends before it begins gives an empty list; the maximum keeps its negative
    // length away from reserve.
    made.reserve(std::max<qsizetype>(0, to - from));
    for (qsizetype i = from; i < to; ++i)
        made.append(entry(i));
    return made;
}

// The timeline is a temporary that ends with this statement; the returned entries keep the lists
// alive by themselves.
QList<CalendarEntry> calendarEntries(const QList<OrbitraReminder> &reminders, const QList<Bill> &bills,
                                     const QList<IncomeSource> &incomeSources, const QList<Vehicle> &vehicles,
                                     const QList<OrbitraDocument> &documents)
{
    return CalendarTimeline(reminders, bills, incomeSources, vehicles, documents).entries();
}

QList<CalendarEntry> calendarEntries(const OrbitraStore &store)
{
    return CalendarTimeline(store).entries();
}

}  // namespace orbitra
