/*
 * Turns the events of a read calendar file into rows for the calendar and adds the ticked ones to
 * the store. planCalendarImport takes each event through calendarImportRow, which builds the item
 * and notes what it loses, then marks the row as new or already there by UID and by a key of title
 * and start. The ids and keys already held are gathered into sets first, and each row adds its own
 * key, so later events are also checked against earlier ones. importCalendarRows runs last,
 * passing addImportedItems to the store as a single change.
 */
#include "calendar/calendarimportplan.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/repeatrule.h"
#include "core/store.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orbitra {

namespace {

// Converts to the zone before splitting into fields, so 07:00 UTC becomes 09:00 in a zone two
// hours ahead. Anything below a second is dropped.
DateTime wallClock(const QDateTime &instant, const QTimeZone &zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    const QTime time = local.time();
    return DateTime(local.date(), time.hour(), time.minute(), time.second());
}

// Monday is bit 0 and Sunday bit 6, so 1 gives 1 and 7 gives 64. The clamp keeps the shift within
// the byte for a day outside 1 to 7.
quint8 weekdayBit(int day)
{
    return quint8(1u << unsigned(std::clamp(day, 1, 7) - 1));
}

// The nearest rule the calendar holds; `exact` turns false where it differs from the file's.
RepeatRule ruleOf(const CalendarFileRepeat &repeat, const QTimeZone &zone, bool allDay, int startMonth, bool &exact)
{
    RepeatRule rule;
    exact = !repeat.simplified;
    rule.interval = std::clamp(repeat.interval, 1, RepeatRule::maxInterval);
    // An interval the clamp had to move, such as 0 raised to 1, makes the rule inexact.
    exact = exact && rule.interval == repeat.interval;
    switch (repeat.unit) {
    case CalendarFileRepeat::Unit::Day: rule.unit = RepeatRule::Unit::Day; break;
    case CalendarFileRepeat::Unit::Week: rule.unit = RepeatRule::Unit::Week; break;
    case CalendarFileRepeat::Unit::Month: rule.unit = RepeatRule::Unit::Month; break;
    case CalendarFileRepeat::Unit::Year: rule.unit = RepeatRule::Unit::Year; break;
    }
    // True if even one BYDAY entry has a position, as in "second Tuesday"; a weekday mask has no
    // room for positions.
    const bool positioned = std::ranges::any_of(repeat.weekdays, [](const auto &w) { return w.position != 0; });
    if (!repeat.weekdays.isEmpty()) {
        if ((rule.unit == RepeatRule::Unit::Week || (rule.unit == RepeatRule::Unit::Day && rule.interval == 1))
            && !positioned) {
            // Daily on chosen weekdays is weekly on them.
            rule.unit = RepeatRule::Unit::Week;
            for (const auto &weekday : repeat.weekdays)
                rule.weekdays |= weekdayBit(weekday.day);
        } else if (rule.unit == RepeatRule::Unit::Month && repeat.weekdays.size() == 1 && positioned
                   && (repeat.weekdays.first().position == -1
                       || (repeat.weekdays.first().position >= 1 && repeat.weekdays.first().position <= 4))) {
            // Only one positioned weekday in a monthly rule fits here: the first to fourth, or -1
            // for the last. A fifth Friday, or two such days, falls to the branch below and is
            // reported as simplified.
            rule.ordinal = repeat.weekdays.first().position;
            rule.weekday = std::clamp(repeat.weekdays.first().day, 1, 7);
        } else {
            exact = false;
        }
    }
    // A month day is taken only when no weekday position has already fixed the day of the month;
    // otherwise it is left out and the rule is inexact.
    if (!repeat.monthDays.isEmpty()) {
        if ((rule.unit == RepeatRule::Unit::Month || rule.unit == RepeatRule::Unit::Year) && rule.ordinal == 0) {
            // 31 is the last day in every shorter month.
            const int day = repeat.monthDays.first();
            rule.monthDay = day == -1 ? 31 : std::clamp(day, 1, 31);
            // Only the first month day is kept, so a list of 1 and 15 repeats on the 1st and
            // counts as inexact.
            exact = exact && repeat.monthDays.size() == 1 && (day == -1 || (day >= 1 && day <= 31));
        } else {
            exact = false;
        }
    }
    // A yearly rule keeps the start's month; any other month list it cannot follow.
    if (!repeat.months.isEmpty() && (rule.unit != RepeatRule::Unit::Year || repeat.months != QList<int>{startMonth}))
        exact = false;
    if (repeat.count > 0) {
        rule.count = std::min(repeat.count, RepeatRule::maxCount);
        exact = exact && repeat.count <= RepeatRule::maxCount;
    }
    // The rule stores a date, so a timed limit must first move to the user's zone: 02:00 UTC on 1
    // May is still 30 April five hours behind UTC. An all-day limit is already a plain day and is
    // used as it stands.
    if (repeat.until)
        rule.until = allDay ? repeat.until->date() : repeat.until->toTimeZone(zone).date();
    return rule;
}

// Title and start to the second; an all-day item by its day alone, whatever time it holds.
QString matchKey(const QString &title, const DateTime &when, bool allDay)
{
    // The 0x1f character separates title from start, so the end of a title cannot run into the
    // date text.
    const QString folded = title.trimmed().toCaseFolded() + QChar(0x1f);
    if (allDay)
        return folded + when.date().toString(Qt::ISODate);
    // Dividing and multiplying back drops the fraction of a second. Rows from a file have whole
    // seconds, so a stored item at 9:00:00.4 can still match one at 9:00:00.
    return folded
           + DateTime::fromWallClock(when.date(), when.usecOfDay() / DateTime::usecPerSecond * DateTime::usecPerSecond)
                     .toIsoText();
}

// The record id inside one of this household's own export UIDs, with the list it names.
struct OwnUid {
    // One of the prefixes listed in ownUid with its dash, such as "bill-", so comparisons must
    // include the dash.
    QLatin1StringView kind;
    QString id;
};

// Strips a known prefix and the suffix, so "bill-42@orbitra" gives the kind "bill-" and the id
// "42". A UID without the suffix or with another prefix gives nothing, and the event is then
// judged by the other checks alone.
std::optional<OwnUid> ownUid(const QString &uid)
{
    static constexpr QLatin1StringView suffix("@orbitra");
    if (!uid.endsWith(suffix))
        return std::nullopt;
    static const QLatin1StringView kinds[] = {QLatin1StringView("reminder-"), QLatin1StringView("bill-"),
                                              QLatin1StringView("income-"), QLatin1StringView("vehicle-"),
                                              QLatin1StringView("document-")};
    for (const QLatin1StringView kind : kinds) {
        if (!uid.startsWith(kind))
            continue;
        QString id = uid.mid(kind.size(), uid.size() - kind.size() - suffix.size());
        if (kind == QLatin1StringView("vehicle-")) {
            // A vehicle UID has one more part after the id: "vehicle-7-x@orbitra" gives "7".
            // Cutting at the last dash keeps dashes inside the id itself.
            const qsizetype dash = id.lastIndexOf(QLatin1Char('-'));
            if (dash < 0)
                return std::nullopt;
            id.truncate(dash);
        }
        return OwnUid{kind, id};
    }
    return std::nullopt;
}

template <typename Record>
QSet<QString> idsOf(const QList<Record> &records)
{
    QSet<QString> ids;
    ids.reserve(records.size());
    for (const Record &record : records)
        ids.insert(record.id);
    return ids;
}

}  // namespace

CalendarImportRow calendarImportRow(const CalendarFileEvent &event, const QTimeZone &userZone)
{
    CalendarImportRow row;
    OrbitraReminder &item = row.item;
    item.title = event.summary;
    item.allDay = event.allDay;
    item.when = event.allDay ? DateTime(event.start.toTimeZone(userZone).date()) : wallClock(event.start, userZone);
    if (event.end) {
        if (event.allDay) {
            // The file's end is exclusive while the item's is the last day itself: 3 May to
            // midnight on 6 May ends on 5 May. A one-day event gives back its own start day, and
            // the item then gets no end.
            const QDate last = event.end->toTimeZone(userZone).date().addDays(-1);
            if (last > item.when.date())
                item.end = DateTime(last);
        } else if (*event.end > event.start) {
            // An end equal to or before the start is dropped. The test compares instants, so a
            // clock change between the two does not upset it.
            item.end = wallClock(*event.end, userZone);
        }
    }
    item.notes = event.description;
    item.location = event.location;
    item.warningMinutes = event.alarmMinutes;
    // Sorting has to come first, because std::unique removes only neighbouring duplicates: 30, 0,
    // 30 becomes 0, 30, 30 and then 0, 30.
    std::ranges::sort(item.warningMinutes);
    item.warningMinutes.erase(std::unique(item.warningMinutes.begin(), item.warningMinutes.end()),
                              item.warningMinutes.end());
    item.category = event.task ? QStringLiteral("Task") : QStringLiteral("Personal");
    item.done = event.done;
    if (event.repeat) {
        bool exact = true;
        const RepeatRule rule = ruleOf(*event.repeat, userZone, event.allDay, item.when.date().month(), exact);
        // The text and the recurrence both come from the same rule, so what is shown and what
        // repeats agree.
        item.repeat = repeatText(rule);
        item.recurrence = recurrenceOfRule(rule);
        if (!exact)
            row.notes.append(QStringLiteral("Repeat simplified: ") + event.repeat->text);
        if (!event.exceptions.isEmpty()) {
            const qsizetype n = event.exceptions.size();
            row.notes.append(n == 1 ? QStringLiteral("1 skipped date is not kept")
                                    : QStringLiteral("%1 skipped dates are not kept").arg(n));
        }
    }
    return row;
}

CalendarImportPlan planCalendarImport(const CalendarFileRead &read, const StoreData &data,
                                      const QTimeZone &userZone)
{
    CalendarImportPlan plan;
    plan.skipped = read.skipped;
    // Id sets are built once, so each event needs a lookup rather than a walk through the records.
    const QSet<QString> reminderIds = idsOf(data.reminders);
    const QSet<QString> billIds = idsOf(data.bills);
    const QSet<QString> incomeIds = idsOf(data.incomeSources);
    const QSet<QString> vehicleIds = idsOf(data.vehicles);
    const QSet<QString> documentIds = idsOf(data.documents);
    QSet<QString> seen;  // title and start of every item, and of every row so far
    seen.reserve(data.reminders.size() + read.events.size());
    for (const OrbitraReminder &reminder : data.reminders)
        seen.insert(matchKey(reminder.title, reminder.when, reminder.allDay));
    QSet<QString> seenUids;
    plan.rows.reserve(read.events.size());
    for (const CalendarFileEvent &event : read.events) {
        CalendarImportRow row = calendarImportRow(event, userZone);
        bool there = false;
        if (const std::optional<OwnUid> own = ownUid(event.uid)) {
            // The last branch can stand for documents without a test, since ownUid returns only
            // the five kinds it lists.
            const QSet<QString> *ids = own->kind == QLatin1StringView("reminder-")  ? &reminderIds
                                       : own->kind == QLatin1StringView("bill-")    ? &billIds
                                       : own->kind == QLatin1StringView("income-")  ? &incomeIds
                                       : own->kind == QLatin1StringView("vehicle-") ? &vehicleIds
                                                                                    : &documentIds;
            there = ids->contains(own->id);
        }
        // Events without a UID skip this check, or the second of them would count as a repeat of
        // the first.
        if (!event.uid.isEmpty()) {
            there = seenUids.contains(event.uid) || there;
            seenUids.insert(event.uid);
        }
        const QString key = matchKey(row.item.title, row.item.when, row.item.allDay);
        // The lookup must come before the insert below, or every row would find its own key and be
        // marked as already there.
        there = seen.contains(key) || there;
        seen.insert(key);
        row.fate = there ? CalendarImportFate::AlreadyThere : CalendarImportFate::New;
        row.included = !there;
        ++(there ? plan.alreadyCount : plan.newCount);
        const QDate day = row.item.when.date();
        // The range covers all rows, including those already there. Both days are set by the first
        // row, so they are either both present or both empty.
        if (!plan.firstDay || day < *plan.firstDay)
            plan.firstDay = day;
        if (!plan.lastDay || day > *plan.lastDay)
            plan.lastDay = day;
        plan.rows.append(std::move(row));
    }
    return plan;
}

// Relies on the ticks alone: a row marked as already there is added too if it is ticked.
int addImportedItems(StoreData &data, const QList<CalendarImportRow> &rows, const Clock &clock)
{
    int added = 0;
    for (const CalendarImportRow &row : rows) {
        if (!row.included)
            continue;
        // A copy, because the rows are const and the id belongs only to the stored record.
        OrbitraReminder item = row.item;
        item.id = newId(clock);
        data.reminders.append(std::move(item));
        ++added;
    }
    return added;
}

QString importedItemsText(int count)
{
    return count == 1 ? QStringLiteral("Added 1 calendar item") : QStringLiteral("Added %1 calendar items").arg(count);
}

QCoro::Task<int> importCalendarRows(OrbitraStore &store, QList<CalendarImportRow> rows)
{
    // Counted before the change runs, because the undo step's name needs the number when the
    // change is handed over.
    const int expected = int(std::ranges::count_if(rows, [](const CalendarImportRow &row) { return row.included; }));
    int added = 0;
    // With nothing ticked the store is not touched, so no empty undo step arises.
    if (expected == 0)
        co_return 0;
    const Clock &clock = store.clock();
    // The lambda refers to locals and parameters of this coroutine. They live in its frame, which
    // the co_await below keeps until the change is done, and the returned count is written through
    // them.
    QCoro::Task<> change = store.changeData(
            [&added, &rows, &clock](StoreData &data) { added = addImportedItems(data, rows, clock); }, Replan::Yes,
            importedItemsText(expected));
    co_await change;
    co_return added;
}

}  // namespace orbitra
