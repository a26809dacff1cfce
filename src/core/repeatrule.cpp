/*
 * Turns repeat rules into dates: reads and writes their text, maps them to and from the older
 * one-word recurrence, and words them for display. nextStep() makes a single step and ignores
 * where the rule ends; walk() adds the count and the last day, and advanceTo() first jumps over
 * distant whole periods. advanceRule() and occurrencesBetween() build on these. A count includes
 * the occurrence one stands on. Weekdays run from 1 for Monday to 7 for Sunday, held as bit
 * weekday - 1 in `weekdays`.
 */
#include "core/repeatrule.h"

#include "core/format.h"
#include "core/records.h"

#include <QStringList>

#include <bit>

namespace orbitra {

namespace {

// The index is the weekday less one and also its bit in the mask, so parsing and writing both
// depend on this order.
constexpr const char *dayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Walking a rule stops after this many steps: far more than any real item makes (a daily
// item over 250 years), few enough to stay instant on a nonsense date.
constexpr int stepBound = 100000;

// Answers 0 for an unknown code, which callers test as false. The match is case-sensitive.
int weekdayOfCode(QStringView code)
{
    for (int i = 0; i < 7; ++i) {
        if (code == QLatin1String(dayCodes[i]))
            return i + 1;
    }
    return 0;
}

// Both bounds are included; text that is not wholly a number is refused like one out of range.
std::optional<int> wholeIn(QStringView text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// The date of the ordinal weekday of the month that starts on `first`.
QDate nthWeekday(QDate first, int weekday, int ordinal)
{
    // In a month starting on a Wednesday (3), the second Tuesday (2) is (2 - 3 + 7) % 7 + 7 = 13
    // days on, the 14th.
    if (ordinal > 0)
        return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (ordinal - 1));
    // Counts back from the month's last day. If that is Thursday the 30th, the last Friday is (4 -
    // 5 + 7) % 7 = 6 days earlier, the 24th.
    const QDate last = first.addDays(first.daysInMonth() - 1);
    return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
}

// Day 31 gives 30 April but 31 May.
QDate clampedDay(QDate first, int day)
{
    return QDate(first.year(), first.month(), std::min(day, first.daysInMonth()));
}

// The last day itself still belongs to the rule, whatever the time of day.
bool pastEnd(const RepeatRule &rule, const DateTime &when)
{
    return rule.until && *rule.until < when.date();
}

// Steps from `from` while keepGoing(candidate) holds, at least once, using up the count;
// none when the rule ends first.
template <typename Keep>
std::optional<RepeatAdvance> walk(const RepeatRule &rule, const DateTime &from, Keep keepGoing)
{
    std::optional<int> count = rule.count;
    DateTime candidate = from;
    for (int steps = 0; steps < stepBound; ++steps) {
        // Not asked on the first pass, so the result is never `from` itself, even when that
        // already meets the condition.
        if (steps > 0 && !keepGoing(candidate))
            return RepeatAdvance{candidate, count};
        if (count) {
            // A count of 1 means the candidate is the last occurrence, so there is nothing to step
            // to.
            if (*count <= 1)
                return std::nullopt;
            --*count;
        }
        candidate = nextStep(rule, candidate);
        if (pastEnd(rule, candidate))
            return std::nullopt;
    }
    return RepeatAdvance{candidate, count};
}

// The first occurrence at or after (or, strict, after) `moment`, at least one step on.
std::optional<RepeatAdvance> advanceTo(const RepeatRule &rule, const DateTime &from, const DateTime &moment,
                                       bool strict)
{
    DateTime start = from;
    // Months and years differ in length, so they get 0 and are walked step by step.
    const int period = rule.unit == RepeatRule::Unit::Day ? rule.interval
                       : rule.unit == RepeatRule::Unit::Week ? 7 * rule.interval
                                                              : 0;
    // Whole periods of days or weeks far behind the moment are skipped at once; they keep the
    // weekday pattern. A count is walked, as each period may hold several occurrences.
    if (period > 0 && !rule.count) {
        // One period is held back because walk() always steps at least once. From 10:00 on day 0
        // with a period of 14, a moment at 09:00 on day 14 gives 14 / 14 - 1 = 0; jumping the full
        // period would land on day 14 and step past it.
        const qint64 periods = from.date().daysTo(moment.date()) / period - 1;
        if (periods > 0) {
            start = DateTime::fromWallClock(from.date().addDays(periods * period), from.usecOfDay());
            // The start still lies before the moment, so once it is past the last day nothing
            // later can qualify.
            if (pastEnd(rule, start))
                return std::nullopt;
        }
    }
    return walk(rule, start, [&](const DateTime &candidate) { return strict ? candidate <= moment : candidate < moment; });
}

}  // namespace

// Reads strictly: one unknown key or value out of range makes the whole text unreadable, never
// half a rule. Keys may come in any order, and a repeated key keeps its last value.
std::optional<RepeatRule> parseRepeatText(QStringView text)
{
    RepeatRule rule;
    bool haveUnit = false;
    // Kept aside until the loop ends, since its form depends on FREQ, which may come later: a list
    // such as MO,WE for weeks, an ordinal and a day such as 2TU for months.
    QStringView byDay;
    for (QStringView part : text.split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Also refuses the empty part that a trailing semicolon leaves.
        if (equals <= 0)
            return std::nullopt;
        const QStringView key = part.left(equals);
        const QStringView value = part.mid(equals + 1);
        if (key == QLatin1String("FREQ")) {
            haveUnit = true;
            if (value == QLatin1String("DAILY"))
                rule.unit = RepeatRule::Unit::Day;
            else if (value == QLatin1String("WEEKLY"))
                rule.unit = RepeatRule::Unit::Week;
            else if (value == QLatin1String("MONTHLY"))
                rule.unit = RepeatRule::Unit::Month;
            else if (value == QLatin1String("YEARLY"))
                rule.unit = RepeatRule::Unit::Year;
            else
                return std::nullopt;
        } else if (key == QLatin1String("INTERVAL")) {
            const std::optional<int> interval = wholeIn(value, 1, RepeatRule::maxInterval);
            if (!interval)
                return std::nullopt;
            rule.interval = *interval;
        } else if (key == QLatin1String("BYDAY")) {
            byDay = value;
        } else if (key == QLatin1String("BYMONTHDAY")) {
            const std::optional<int> day = wholeIn(value, 1, 31);
            if (!day)
                return std::nullopt;
            rule.monthDay = *day;
        } else if (key == QLatin1String("UNTIL")) {
            const QDate until = QDate::fromString(value.toString(), QStringLiteral("yyyyMMdd"));
            if (value.size() != 8 || !until.isValid())
                return std::nullopt;
            rule.until = until;
        } else if (key == QLatin1String("COUNT")) {
            rule.count = wholeIn(value, 1, RepeatRule::maxCount);
            if (!rule.count)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A rule ends by a day or by a count, not by both.
    if (!haveUnit || (rule.until && rule.count))
        return std::nullopt;
    if (!byDay.isEmpty()) {
        if (rule.unit == RepeatRule::Unit::Week) {
            for (QStringView code : byDay.split(QLatin1Char(','))) {
                const int weekday = weekdayOfCode(code);
                if (!weekday)
                    return std::nullopt;
                // MO,WE sets bits 0 and 2, a mask of 5; a code given twice changes nothing.
                rule.weekdays |= quint8(1u << (weekday - 1));
            }
        } else if (rule.unit == RepeatRule::Unit::Month && rule.monthDay == 0 && byDay.size() >= 3) {
            // The last two characters are the day and the rest its ordinal: -1FR gives weekday 5
            // and ordinal -1, the last Friday. An ordinal of 0 is refused, as it marks a rule
            // without one.
            rule.weekday = weekdayOfCode(byDay.right(2));
            const std::optional<int> ordinal = wholeIn(byDay.chopped(2), -1, 4);
            if (!rule.weekday || !ordinal || *ordinal == 0)
                return std::nullopt;
            rule.ordinal = *ordinal;
        } else {
            return std::nullopt;
        }
    }
    // Waits for the loop to end for the same reason as BYDAY.
    if (rule.monthDay && rule.unit != RepeatRule::Unit::Month && rule.unit != RepeatRule::Unit::Year)
        return std::nullopt;
    return rule;
}

// Writes the parts in a fixed order and leaves out an interval of 1. Every second week on Monday
// and Wednesday gives FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE. The unit's number indexes the table, so
// the enum's order matters.
QString repeatText(const RepeatRule &rule)
{
    static const char *const units[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    QString text = QStringLiteral("FREQ=") + QLatin1String(units[int(rule.unit)]);
    if (rule.interval > 1)
        text += QStringLiteral(";INTERVAL=") + QString::number(rule.interval);
    if (rule.unit == RepeatRule::Unit::Week && rule.weekdays) {
        QStringList days;
        for (int i = 0; i < 7; ++i) {
            if (rule.weekdays & (1u << i))
                days.append(QLatin1String(dayCodes[i]));
        }
        text += QStringLiteral(";BYDAY=") + days.join(QLatin1Char(','));
    }
    // The ordinal goes first because parseRepeatText() refuses a text holding both an ordinal
    // weekday and a day of the month.
    if (rule.unit == RepeatRule::Unit::Month && rule.ordinal)
        text += QStringLiteral(";BYDAY=") + QString::number(rule.ordinal) + QLatin1String(dayCodes[rule.weekday - 1]);
    else if (rule.monthDay && (rule.unit == RepeatRule::Unit::Month || rule.unit == RepeatRule::Unit::Year))
        text += QStringLiteral(";BYMONTHDAY=") + QString::number(rule.monthDay);
    if (rule.until)
        text += QStringLiteral(";UNTIL=") + rule.until->toString(QStringLiteral("yyyyMMdd"));
    else if (rule.count)
        text += QStringLiteral(";COUNT=") + QString::number(*rule.count);
    return text;
}

std::optional<RepeatRule> ruleOfRecurrence(const QString &recurrence)
{
    // The fortnightly case sets only the interval and so relies on the unit a new rule starts
    // with.
    RepeatRule rule;
    if (recurrence == QLatin1String("daily"))
        rule.unit = RepeatRule::Unit::Day;
    else if (recurrence == QLatin1String("weekly"))
        rule.unit = RepeatRule::Unit::Week;
    else if (recurrence == QLatin1String("fortnightly"))
        rule.interval = 2;
    else if (recurrence == QLatin1String("monthly"))
        rule.unit = RepeatRule::Unit::Month;
    else if (recurrence == QLatin1String("yearly"))
        rule.unit = RepeatRule::Unit::Year;
    else
        return std::nullopt;
    return rule;
}

// The end, the count and the day of the month do not affect the answer. Chosen weekdays do: a
// weekly rule with even one of them is "custom", which ruleOfRecurrence() cannot turn back into a
// rule.
QString recurrenceOfRule(const RepeatRule &rule)
{
    // A day of the month kept past a short month steps nearly the same in an older version,
    // which clamps that day for good.
    const bool plain = rule.weekdays == 0 && rule.ordinal == 0;
    if (plain && rule.interval == 1) {
        switch (rule.unit) {
        case RepeatRule::Unit::Day:
            return QStringLiteral("daily");
        case RepeatRule::Unit::Week:
            return QStringLiteral("weekly");
        case RepeatRule::Unit::Month:
            return QStringLiteral("monthly");
        case RepeatRule::Unit::Year:
            return QStringLiteral("yearly");
        }
    }
    if (plain && rule.interval == 2 && rule.unit == RepeatRule::Unit::Week)
        return QStringLiteral("fortnightly");
    return QStringLiteral("custom");
}

// The structured text wins; if it cannot be read, the older word is used instead.
std::optional<RepeatRule> reminderRule(const OrbitraReminder &reminder)
{
    if (!reminder.repeat.isEmpty()) {
        if (std::optional<RepeatRule> rule = parseRepeatText(reminder.repeat))
            return rule;
    }
    return ruleOfRecurrence(reminder.recurrence);
}

// Tells whether another occurrence follows the present one, not merely whether a rule is set.
bool reminderRepeats(const OrbitraReminder &reminder)
{
    if (reminder.repeat.isEmpty() && reminder.recurrence == QLatin1String("none"))
        return false;
    const std::optional<RepeatRule> rule = reminderRule(reminder);
    // "custom" without a readable rule still counts as repeating, though no next date can be
    // worked out.
    if (!rule)
        return reminder.recurrence != QLatin1String("none");
    if (rule->count && *rule->count <= 1)
        return false;
    // A weekly item on 5 June with a last day of 10 June would step to 12 June, so it no longer
    // repeats.
    return !pastEnd(*rule, nextStep(*rule, reminder.when));
}

// Keeps the span in calendar days and the end's own time of day: an item from 22:00 to 01:00 the
// next day, moved to the 10th, ends at 01:00 on the 11th.
std::optional<DateTime> endMovedTo(const OrbitraReminder &reminder, const DateTime &when)
{
    if (!reminder.end)
        return std::nullopt;
    const qint64 days = reminder.when.date().daysTo(reminder.end->date());
    return DateTime::fromWallClock(when.date().addDays(days), reminder.end->usecOfDay());
}

DateTime nextStep(const RepeatRule &rule, const DateTime &from)
{
    const QDate date = from.date();
    const qint64 time = from.usecOfDay();
    switch (rule.unit) {
    case RepeatRule::Unit::Day:
        return DateTime::fromWallClock(date.addDays(rule.interval), time);
    case RepeatRule::Unit::Week: {
        // Also keeps an empty mask away from countr_zero below, which would not give a weekday for
        // it.
        if (!rule.weekdays)
            return DateTime::fromWallClock(date.addDays(7 * rule.interval), time);
        const int today = date.dayOfWeek();
        // Later chosen days of the same week come first; the interval applies only when passing
        // into another week.
        for (int day = today + 1; day <= 7; ++day) {
            if (rule.weekdays & (1u << (day - 1)))
                return DateTime::fromWallClock(date.addDays(day - today), time);
        }
        // From a Friday (5) with an interval of 2 this is 1 - 5 + 14 = 10 days on, the Monday
        // after next. The lowest set bit then gives the days from Monday to the first chosen one.
        const QDate monday = date.addDays(1 - today + 7 * rule.interval);
        return DateTime::fromWallClock(monday.addDays(std::countr_zero(unsigned(rule.weekdays))), time);
    }
    case RepeatRule::Unit::Month: {
        // Steps from the first of the month, so a short month cannot alter the day: with day 31,
        // 31 January leads to 28 or 29 February and then to 31 March.
        const QDate first = QDate(date.year(), date.month(), 1).addMonths(rule.interval);
        if (rule.ordinal)
            return DateTime::fromWallClock(nthWeekday(first, rule.weekday, rule.ordinal), time);
        if (rule.monthDay)
            return DateTime::fromWallClock(clampedDay(first, rule.monthDay), time);
        // Only `from` is known here, so a day already cut short by an earlier month is not
        // restored.
        return addMonthsClamped(from, rule.interval);
    }
    case RepeatRule::Unit::Year:
        // With day 29, 29 February 2024 goes to 28 February 2025, and the 29th returns in 2028.
        if (rule.monthDay)
            return DateTime::fromWallClock(clampedDay(QDate(date.year() + rule.interval, date.month(), 1), rule.monthDay),
                                           time);
        return addMonthsClamped(from, 12 * rule.interval);
    }
    return from;
}

// Gives the first occurrence strictly after the moment, with the count left from there on. Five
// daily times from 1 June, advanced past 3 June at the same time, give 4 June with 2 left.
std::optional<RepeatAdvance> advanceRule(const RepeatRule &rule, const DateTime &from, const DateTime &after)
{
    return advanceTo(rule, from, after, true);
}

// Includes `from` and excludes `to`. `first` must be an occurrence, as it is taken unchecked and
// the rule's count starts with it.
QList<DateTime> occurrencesBetween(const RepeatRule &rule, const DateTime &first, const DateTime &from,
                                   const DateTime &to, int limit)
{
    QList<DateTime> result;
    if (limit <= 0 || !(from < to))
        return result;
    DateTime at = first;
    std::optional<int> count = rule.count;
    if (at < from) {
        // Not strict, so an occurrence exactly at `from` is kept. The count comes back reduced by
        // the steps made, so the loop below ends where the whole series would.
        const std::optional<RepeatAdvance> reached = advanceTo(rule, first, from, false);
        if (!reached)
            return result;
        at = reached->when;
        count = reached->count;
    }
    while (at < to && result.size() < limit) {
        result.append(at);
        if (count) {
            if (*count <= 1)
                break;
            --*count;
        }
        at = nextStep(rule, at);
        if (pastEnd(rule, at))
            break;
    }
    return result;
}

QString weekdayShortName(int weekday)
{
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return weekday >= 1 && weekday <= 7 ? QLatin1String(names[weekday - 1]) : QString();
}

// Takes the ordinals a rule may hold, 1 to 4 and -1; others give an empty text.
QString ordinalWord(int ordinal)
{
    static const char *const words[] = {"first", "second", "third", "fourth"};
    if (ordinal == -1)
        return QStringLiteral("last");
    return ordinal >= 1 && ordinal <= 4 ? QLatin1String(words[ordinal - 1]) : QString();
}

// Days 1 to 7 are the first, 8 to 14 the second, and so on. A fifth one becomes -1, as rules hold
// no 5. The 24th of a 30-day month is both fourth and last (24 + 7 > 30), so preferLast decides.
int weekdayOrdinalOf(QDate date, bool preferLast)
{
    const int ordinal = (date.day() - 1) / 7 + 1;
    const bool last = date.day() + 7 > date.daysInMonth();
    return ordinal == 5 || (last && preferLast) ? -1 : ordinal;
}

// An interval of 2 with Monday and Wednesday and a count of 3 reads "Every 2 weeks on Mon, Wed · 3
// times left". As elsewhere, the unit's number indexes the tables.
QString repeatSummary(const RepeatRule &rule)
{
    static const char *const singular[] = {"day", "week", "month", "year"};
    static const char *const every[] = {"Daily", "Weekly", "Monthly", "Yearly"};
    const int unit = int(rule.unit);
    QString text;
    if (rule.interval == 1)
        text = QLatin1String(every[unit]);
    else
        text = QStringLiteral("Every %1 %2s").arg(rule.interval).arg(QLatin1String(singular[unit]));
    if (rule.unit == RepeatRule::Unit::Week && rule.weekdays) {
        QStringList days;
        for (int day = 1; day <= 7; ++day) {
            if (rule.weekdays & (1u << (day - 1)))
                days.append(weekdayShortName(day));
        }
        text += QStringLiteral(" on ") + days.join(QStringLiteral(", "));
    } else if (rule.unit == RepeatRule::Unit::Month && rule.ordinal) {
        text += QStringLiteral(" on the ") + ordinalWord(rule.ordinal) + QLatin1Char(' ')
                + appLocale().dayName(rule.weekday, QLocale::LongFormat);
    } else if (rule.unit == RepeatRule::Unit::Month && rule.monthDay) {
        text += QStringLiteral(" on day ") + QString::number(rule.monthDay);
    }
    if (rule.until)
        text += QStringLiteral(" · until ") + appLocale().toString(*rule.until, QStringLiteral("d MMM yyyy"));
    else if (rule.count)
        text += QStringLiteral(" · %1 %2 left").arg(*rule.count).arg(*rule.count == 1 ? QStringLiteral("time")
                                                                                     : QStringLiteral("times"));
    return text;
}

}  // namespace orbitra
