#pragma once

#include "core/datetime.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace orbitra {

struct OrbitraReminder;

// How a calendar item repeats, as people set it: every N days, weeks, months or years;
// weekly on chosen weekdays; monthly on a day or on a weekday ("second Tuesday", "last
// Friday"); ending never, after a day, or after a number of times. Every step keeps the
// item's wall-clock time, so a weekly 09:00 item stays at 09:00 across a clock change.
//
// Stored as a short RFC 5545 RRULE text ("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270630"),
// which is also what the .ics export writes for it.
struct RepeatRule {
    enum class Unit : quint8 { Day, Week, Month, Year };

    Unit unit = Unit::Week;
    int interval = 1;  // 1 to maxInterval
    // Weekly: bit 0 Monday … bit 6 Sunday; none steps whole weeks from the item's own day.
    quint8 weekdays = 0;
    // Monthly or yearly on this day of the month, the last day in shorter months. 0 steps from
    // the current date with its day clamped, as the old "monthly" and "yearly" did (31 Jan,
    // 28 Feb, 28 Mar).
    int monthDay = 0;
    // Monthly on a weekday: the 1st to 4th, or -1 for the last, `weekday` of the month.
    int ordinal = 0;
    int weekday = 0;  // 1 Monday … 7 Sunday, with ordinal
    // The last day an occurrence may fall on.
    std::optional<QDate> until;
    // Occurrences left, the item's current one included (it counts down as the item moves on).
    std::optional<int> count;

    static constexpr int maxInterval = 999;
    static constexpr int maxCount = 9999;

    friend bool operator==(const RepeatRule &, const RepeatRule &) = default;
};

// The rule of a stored repeat text; none for a text it does not read in full.
std::optional<RepeatRule> parseRepeatText(QStringView text);
QString repeatText(const RepeatRule &rule);

// The old recurrence texts as rules: "daily", "weekly", "fortnightly", "monthly", "yearly";
// none for "none" and any other text.
std::optional<RepeatRule> ruleOfRecurrence(const QString &recurrence);
// The old text that an older version steps the same way (its end aside; a kept day of the
// month it clamps for good after a short month), else "custom", which older versions neither
// advance nor retire.
QString recurrenceOfRule(const RepeatRule &rule);
// The reminder's rule: its repeat text when that reads, else its recurrence text.
std::optional<RepeatRule> reminderRule(const OrbitraReminder &reminder);

// Whether completing the reminder moves it on rather than retiring it: it has a rule with an
// occurrence after its current one, or an old recurrence text this version does not know
// (which stays where it is, as it always did).
bool reminderRepeats(const OrbitraReminder &reminder);
// The reminder's end moved with its start to `when`: the same number of days after it, at the
// same wall-clock time.
std::optional<DateTime> endMovedTo(const OrbitraReminder &reminder, const DateTime &when);

// The next occurrence after `from` by the interval and pattern, at the same wall-clock time,
// the end not applied.
DateTime nextStep(const RepeatRule &rule, const DateTime &from);

struct RepeatAdvance {
    DateTime when;
    std::optional<int> count;  // the rule's count left at `when`
};
// The first occurrence strictly after `after`, at least one step on from the current
// occurrence `from`; none when the rule ends first. Skipped occurrences use up the count.
std::optional<RepeatAdvance> advanceRule(const RepeatRule &rule, const DateTime &from, const DateTime &after);

// The occurrences from `first` (the current one, included) that fall in [from, to), at most
// `limit` of them, in order; the rule's end applies.
QList<DateTime> occurrencesBetween(const RepeatRule &rule, const DateTime &first, const DateTime &from,
                                   const DateTime &to, int limit);

// "Daily", "Every 2 weeks on Mon, Wed · until 30 Jun 2027", "Monthly on the last Friday",
// "Every 3 days · 4 times left". The old texts' rules read as their old labels.
QString repeatSummary(const RepeatRule &rule);
// "Mon", …, "Sun" for 1 … 7; "first" … "fourth", "last" for 1 … 4, -1.
QString weekdayShortName(int weekday);
QString ordinalWord(int ordinal);
// Which weekday of its month a date is: 1 to 4 by its day, or -1 when it is the last and the fifth.
int weekdayOrdinalOf(QDate date, bool preferLast);

}  // namespace orbitra
