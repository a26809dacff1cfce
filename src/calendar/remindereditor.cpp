/*
 * Holds the draft of one calendar item while a form edits it, and turns it back into an
 * OrbitraReminder for the store. Loading fills the whole draft, from a record or with a new item's
 * defaults; the setters then change it and emit changed. Times exist twice, as typed text and as
 * the last hour and minute that parsed: errors are judged from the text, while the saved record is
 * built from the numbers. The repeat is held in parts that are put together against the item's
 * current day, but until one of them is touched the texts as read stand for it. Saving and
 * removing hand the result to store operations that run in the background.
 */
#include "calendar/remindereditor.h"

#include "calendar/reminderoperations.h"
#include "core/background.h"
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/format.h"
#include "core/store.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace orbitra {

namespace {

// A value as code and records use it, with the label shown for it. Both point at string literals,
// so nothing owns or frees them.
struct Choice {
    const char *value;
    const char *label;
};

// The hour a new item starts at, and the one an all-day item's start and end are saved with.
constexpr int defaultHour = 9;

QString clockOf(int hour, int minute)
{
    return QTime(hour, minute).toString(QStringLiteral("HH:mm"));
}

// The order matters: index 0 is no repeat and the rest follow RepeatRule::Unit, so a unit sits at
// its number plus one, as Week (1) at index 2. repeatUnit and setRepeatUnit both count on this
// shift.
constexpr Choice unitTable[] = {
    {"none", "Does not repeat"}, {"day", "Daily"}, {"week", "Weekly"}, {"month", "Monthly"}, {"year", "Yearly"},
};

// Bit 0 is Monday and bit 6 Sunday, so a Wednesday gives 1 << 2 = 4. The day must be valid: an
// invalid one has weekday 0, which would make the shift negative.
quint8 weekdayBit(QDate day)
{
    return quint8(1u << (day.dayOfWeek() - 1));
}

QVariantMap choice(const QVariant &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

const WarningOptionTable &calendarWarnings()
{
    return *warningOptionTable(u"calendar");
}

}  // namespace

QVariant reminderValue(const OrbitraReminder &reminder)
{
    return QVariant::fromValue(reminder);
}

// The type must match exactly, as no conversion is tried. An empty QVariant therefore gives
// nullopt, which setExisting takes as a new item.
std::optional<OrbitraReminder> reminderFrom(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<OrbitraReminder>())
        return std::nullopt;
    return value.value<OrbitraReminder>();
}

const QStringList &reminderCategories()
{
    // Built on first use and handed out by reference. "Other" has to stay in the list, since
    // shownCategory falls back to it.
    static const QStringList categories{
        QStringLiteral("Personal"), QStringLiteral("Appointment"), QStringLiteral("Health"),
        QStringLiteral("Work"),     QStringLiteral("Task"),        QStringLiteral("Travel"),
        QStringLiteral("Finance"),  QStringLiteral("Other"),
    };
    return categories;
}

ReminderEditor::ReminderEditor(QObject *parent) : RecordEditor(parent)
{
    setExisting(std::nullopt);
}

QVariant ReminderEditor::existing() const
{
    return m_existing ? reminderValue(*m_existing) : QVariant();
}

void ReminderEditor::setExisting(const QVariant &value)
{
    setExisting(reminderFrom(value));
}

// Sets every part of the draft in both branches, so that nothing of the item shown before stays
// behind.
void ReminderEditor::setExisting(const std::optional<OrbitraReminder> &reminder)
{
    m_existing = reminder;
    if (reminder) {
        m_title = reminder->title;
        m_category = reminder->category;
        m_location = reminder->location;
        m_notes = reminder->notes;
        m_allDay = reminder->allDay;
        m_day = reminder->when.date();
        m_hour = reminder->when.hour();
        m_minute = reminder->when.minute();
        m_warnings = reminder->warningMinutes;
        const DateTime &when = reminder->when;
        // An end that is not after the start counts as none. An all-day item needs a later date, a
        // timed one a later moment, so an all-day item from the 12th to the 12th loads without an
        // end.
        m_hasEnd = reminder->end && (reminder->allDay ? when.date() < reminder->end->date() : when < *reminder->end);
        // Without an end the fields are still prepared, an hour on but within the day: a start at
        // 14:20 gives 15:20, one at 23:10 gives 23:10, which setHasEnd moves on to 23:59 when an
        // end is switched on.
        const DateTime end = m_hasEnd ? *reminder->end : DateTime(when.date(), std::min(when.hour() + 1, 23), when.minute());
        m_endHour = end.hour();
        m_endMinute = end.minute();
        // Left empty without an end, so that endDay follows the start's day until a last day is
        // picked.
        m_endDay = m_hasEnd ? std::optional<QDate>(end.date()) : std::nullopt;
        // A timed item may end after midnight, or later still: its end keeps that many days.
        m_endDaysAfter = m_hasEnd && !reminder->allDay ? int(when.date().daysTo(end.date())) : 0;
        loadRepeat(reminderRule(*reminder));
        // recurrence() and rule() answer from these two texts, not from the parts just loaded,
        // until the repeat is touched.
        m_readRecurrence = reminder->recurrence;
        m_readRepeat = reminder->repeat;
    } else {
        m_title.clear();
        m_category = QStringLiteral("Personal");
        m_location.clear();
        m_notes.clear();
        m_allDay = false;
        m_day.reset();
        m_hour = defaultHour;
        m_minute = 0;
        m_warnings = {60};
        m_hasEnd = false;
        m_endHour = defaultHour + 1;
        m_endMinute = 0;
        m_endDay.reset();
        m_endDaysAfter = 0;
        loadRepeat(std::nullopt);
        m_readRecurrence = QStringLiteral("none");
        m_readRepeat.clear();
    }
    // The texts are rebuilt from the numbers after either branch, because timeError and endError
    // parse the texts and would otherwise report on the previous item.
    m_timeInput = timeText();
    m_endInput = clockOf(m_endHour, m_endMinute);
    // Cleared before the signals go out, so that whoever reads the repeat in answer to them gets
    // the loaded one.
    m_repeatTouched = false;
    setAttempted(false);
    emit loaded();
    emit changed();
}

QString ReminderEditor::title() const
{
    return editing() ? QStringLiteral("Edit calendar item") : QStringLiteral("Add calendar item");
}

QString ReminderEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Add item");
}

void ReminderEditor::setItemTitle(const QString &value)
{
    if (value == m_title)
        return;
    m_title = value;
    emit changed();
}

void ReminderEditor::setCategory(const QString &value)
{
    if (value == m_category)
        return;
    m_category = value;
    emit changed();
}

// For display only: m_category is left alone, so a category outside the list shows as "Other" but
// is saved as it was read unless another is chosen.
QString ReminderEditor::shownCategory() const
{
    return reminderCategories().contains(m_category) ? m_category : QStringLiteral("Other");
}

QVariantList ReminderEditor::categoryChoices() const
{
    QVariantList choices;
    for (const QString &category : reminderCategories())
        choices.append(choice(category, category));
    return choices;
}

void ReminderEditor::setLocation(const QString &value)
{
    if (value == m_location)
        return;
    m_location = value;
    emit changed();
}

void ReminderEditor::setNotes(const QString &value)
{
    if (value == m_notes)
        return;
    m_notes = value;
    emit changed();
}

// Only the flag changes. The chosen times stay in their fields and are back when the item is
// switched to timed again.
void ReminderEditor::setAllDay(bool value)
{
    if (value == m_allDay)
        return;
    m_allDay = value;
    emit changed();
}

// The day the end, the repeat and the saved record are worked out from. While none is picked it is
// computed on each call, so it follows the clock and m_day stays empty.
QDate ReminderEditor::day() const
{
    // Now plus 24 hours of elapsed time, as a new item's starting point.
    return m_day ? *m_day : now().addElapsedUsecs(DateTime::usecPerDay).date();
}

QString ReminderEditor::dateText() const
{
    return longDate(DateTime(day()));
}

QDateTime ReminderEditor::pickerFirstDay() const
{
    return datePickerFirstDay(storeClock()).toQDateTime();
}

QDateTime ReminderEditor::pickerLastDay() const
{
    return datePickerLastDay(storeClock()).toQDateTime();
}

QDateTime ReminderEditor::pickerPreset() const
{
    // An item stored outside the picker's range opens it at the nearest end (the picker
    // clamps); the item keeps its day unless one is picked.
    return DateTime(day()).toQDateTime();
}

QDateTime ReminderEditor::today() const
{
    return DateTime(now().date()).toQDateTime();
}

void ReminderEditor::pickDate(const QVariant &day)
{
    const DateTime picked = FieldLogic::toDateTime(day);
    if (!picked.isNull())
        pickDate(picked.date());
}

void ReminderEditor::pickDate(const QDate &picked)
{
    const QDate today = now().date();
    // A day out of reach is dropped, not moved to the nearest end; the two end days themselves are
    // accepted.
    if (!picked.isValid() || picked < today.addDays(-datePickerReachDays) || picked > today.addDays(datePickerReachDays))
        return;
    // Compared with m_day and not with day(), so that picking the very day offered to a new item
    // still fixes it.
    if (m_day == picked)
        return;
    m_day = picked;
    emit changed();
}

QString ReminderEditor::timeText() const
{
    // The desktop's short form, without the seconds some locales put in it (C gives
    // HH:mm:ss): an item is only ever set to the minute.
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes with the seconds: "HH:mm:ss" becomes "HH:mm", and "h.mm.ss AP" becomes
    // "h.mm AP".
    format.remove(QRegularExpression(QStringLiteral("[.:]ss?")));
    return locale.toString(QTime(m_hour, m_minute), format);
}

void ReminderEditor::pickTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    if (hour == m_hour && minute == m_minute)
        return;
    m_hour = hour;
    m_minute = minute;
    // The typed text follows the pick, since timeError and the start's part of endError parse that
    // text.
    m_timeInput = timeText();
    clearError(QStringLiteral("time"));
    emit changed();
}

void ReminderEditor::setTimeInput(const QString &text)
{
    if (text == m_timeInput)
        return;
    m_timeInput = text;
    // The numbers move only when the text parses. A half-typed time keeps the last good hour and
    // minute, and timeError reports on the text meanwhile.
    if (const std::optional<QTime> time = parseTypedTime(text).time) {
        m_hour = time->hour();
        m_minute = time->minute();
    }
    clearError(QStringLiteral("time"));
    emit changed();
}

QString ReminderEditor::timeError() const
{
    return m_allDay ? QString() : parseTypedTime(m_timeInput).error;
}

void ReminderEditor::setHasEnd(bool value)
{
    if (value == m_hasEnd)
        return;
    m_hasEnd = value;
    // Offered an hour after the start, or the start's day, when that is no end.
    if (value && !(QTime(m_hour, m_minute) < QTime(m_endHour, m_endMinute))) {
        // A start at 14:20 is offered 15:20. In the day's last hour there is no next hour, so
        // 23:10 is offered 23:59.
        m_endHour = std::min(m_hour + 1, 23);
        m_endMinute = m_hour == 23 ? 59 : m_minute;
        m_endInput = clockOf(m_endHour, m_endMinute);
    }
    clearError(QStringLiteral("end"));
    emit changed();
}

void ReminderEditor::setEndTimeInput(const QString &text)
{
    if (text == m_endInput)
        return;
    m_endInput = text;
    if (const std::optional<QTime> time = parseTypedTime(text).time) {
        m_endHour = time->hour();
        m_endMinute = time->minute();
    }
    clearError(QStringLiteral("end"));
    emit changed();
}

// An all-day item is judged by its dates alone, and the same first and last day passes. A timed
// one is judged by its typed end first, then by the order of the two times.
QString ReminderEditor::endError() const
{
    if (!m_hasEnd)
        return {};
    if (m_allDay)
        return endDay() < day() ? QStringLiteral("The last day is before the first") : QString();
    const TypedTime typed = parseTypedTime(m_endInput);
    if (!typed.time)
        return typed.error;
    // The times are compared only when the end is on the start's own day: 22:00 to 01:00 is in
    // order when m_endDaysAfter is 1. While the start's text does not parse, timeError speaks for
    // it and its older numbers are not compared.
    if (m_endDaysAfter == 0 && parseTypedTime(m_timeInput).time && !(QTime(m_hour, m_minute) < *typed.time))
        return QStringLiteral("Ends before it starts: give a later time");
    return {};
}

QDate ReminderEditor::endDay() const
{
    return m_endDay ? *m_endDay : day();
}

QString ReminderEditor::endDateText() const
{
    return longDate(DateTime(endDay()));
}

QDateTime ReminderEditor::endPickerPreset() const
{
    return DateTime(endDay()).toQDateTime();
}

// A day before the start is taken as picked; for an all-day item endError then reports it.
void ReminderEditor::pickEndDate(const QVariant &value)
{
    const DateTime picked = FieldLogic::toDateTime(value);
    if (picked.isNull() || m_endDay == picked.date())
        return;
    m_endDay = picked.date();
    clearError(QStringLiteral("end"));
    emit changed();
}

// Splits a rule into the parts the form shows, or sets their defaults without one. An ordinal of 2
// loads as "weekday" and -1 as "last"; the number is not kept, as rule() counts it again from the
// item's day.
void ReminderEditor::loadRepeat(const std::optional<RepeatRule> &rule)
{
    m_unit = rule ? std::optional(rule->unit) : std::nullopt;
    m_interval = rule ? rule->interval : 1;
    m_weekdays = rule ? rule->weekdays : 0;
    m_monthlyBy = !rule || !rule->ordinal ? QStringLiteral("day")
                  : rule->ordinal == -1   ? QStringLiteral("last")
                                          : QStringLiteral("weekday");
    // An end day wins over a count if a rule has both.
    m_ends = rule && rule->until ? QStringLiteral("on") : rule && rule->count ? QStringLiteral("after") : QStringLiteral("never");
    m_until = rule ? rule->until : std::nullopt;
    // The 10 is only what is offered when there is no count; m_ends decides whether it is used.
    m_count = rule && rule->count ? *rule->count : 10;
}

// The common end of the repeat setters. From here until the next load, recurrence() and rule() go
// by the parts, and build writes them over the texts as read.
void ReminderEditor::touchRepeat()
{
    m_repeatTouched = true;
    clearError(QStringLiteral("repeatUntil"));
    emit changed();
}

QString ReminderEditor::recurrence() const
{
    if (!m_repeatTouched)
        return m_readRecurrence;
    const std::optional<RepeatRule> current = rule();
    return current ? recurrenceOfRule(*current) : QStringLiteral("none");
}

// Replaces all the parts at once, so an interval, weekdays or an end chosen earlier stay only if
// the new value's own rule has them.
void ReminderEditor::setRecurrence(const QString &value)
{
    if (value == recurrence())
        return;
    loadRepeat(ruleOfRecurrence(value));
    touchRepeat();
}

QString ReminderEditor::repeatUnit() const
{
    return m_unit ? QLatin1String(unitTable[int(*m_unit) + 1].value) : QStringLiteral("none");
}

void ReminderEditor::setRepeatUnit(const QString &value)
{
    if (value == repeatUnit())
        return;
    // Cleared first, so that "none", or a value the table does not have, leaves the item without a
    // repeat. The loop starts at 1 to pass over "none".
    m_unit.reset();
    for (int i = 1; i < int(std::size(unitTable)); ++i) {
        if (value == QLatin1String(unitTable[i].value))
            m_unit = RepeatRule::Unit(i - 1);
    }
    touchRepeat();
}

QVariantList ReminderEditor::repeatUnitChoices() const
{
    QVariantList choices;
    for (const Choice &c : unitTable)
        choices.append(choice(QString::fromLatin1(c.value), QString::fromLatin1(c.label)));
    return choices;
}

void ReminderEditor::setRepeatInterval(int value)
{
    // Clamped before the comparison, so that a 0 given while the interval is 1 counts as no
    // change.
    value = std::clamp(value, 1, RepeatRule::maxInterval);
    if (value == m_interval)
        return;
    m_interval = value;
    touchRepeat();
}

QString ReminderEditor::intervalUnitText() const
{
    static const char *const units[] = {"day", "week", "month", "year"};
    // Week stands in while there is no unit, which keeps the index valid.
    const QString unit = QLatin1String(units[int(m_unit.value_or(RepeatRule::Unit::Week))]);
    return m_interval == 1 ? unit : unit + QLatin1Char('s');
}

QVariantList ReminderEditor::weekdayChoices() const
{
    // An empty mask stands for the item's own weekday, so that day is the one shown checked, and
    // it moves when the item's day does.
    const quint8 mask = m_weekdays ? m_weekdays : weekdayBit(day());
    QVariantList choices;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        choices.append(QVariantMap{{QStringLiteral("value"), weekday},
                                   {QStringLiteral("label"), weekdayShortName(weekday)},
                                   {QStringLiteral("name"), appLocale().dayName(weekday, QLocale::LongFormat)},
                                   {QStringLiteral("checked"), bool(mask & (1u << (weekday - 1)))}});
    }
    return choices;
}

void ReminderEditor::setWeekday(int weekday, bool on)
{
    if (weekday < 1 || weekday > 7)
        return;
    // Starts from the days as shown, not as stored. With an empty mask on a Wednesday, switching
    // Friday on gives 4 | 16 = 20, both days; starting from 0 would lose the Wednesday.
    quint8 mask = m_weekdays ? m_weekdays : weekdayBit(day());
    const quint8 bit = quint8(1u << (weekday - 1));
    mask = on ? quint8(mask | bit) : quint8(mask & ~bit);
    // With none left the item repeats on its own weekday, shown checked again.
    m_weekdays = mask;
    touchRepeat();
}

void ReminderEditor::setMonthlyBy(const QString &value)
{
    if (value == m_monthlyBy)
        return;
    m_monthlyBy = value;
    touchRepeat();
}

QVariantList ReminderEditor::monthlyChoices() const
{
    const QDate d = day();
    const QString weekday = appLocale().dayName(d.dayOfWeek(), QLocale::LongFormat);
    // Days 1 to 7 are the first of their weekday, 8 to 14 the second: the 12th gives 11 / 7 + 1 =
    // 2. The 29th gives 5, which is not offered because many months have no fifth; such a day is
    // offered as the last.
    const int ordinal = (d.day() - 1) / 7 + 1;
    QVariantList choices{choice(QStringLiteral("day"), QStringLiteral("On day ") + QString::number(d.day()))};
    if (ordinal <= 4)
        choices.append(choice(QStringLiteral("weekday"),
                              QStringLiteral("On the ") + ordinalWord(ordinal) + QLatin1Char(' ') + weekday));
    // True when the same weekday a week later falls in the next month. The 26th of a 30-day month
    // gets both choices, the fourth and, as 33 > 30, the last.
    if (d.day() + 7 > d.daysInMonth())
        choices.append(choice(QStringLiteral("last"), QStringLiteral("On the last ") + weekday));
    return choices;
}

void ReminderEditor::setRepeatEnds(const QString &value)
{
    if (value == m_ends)
        return;
    m_ends = value;
    touchRepeat();
}

// rule() uses this day too, so an offer nobody picked still becomes the saved end when the repeat
// ends "on" a day, and until then it moves with the item's day.
QDate ReminderEditor::untilDay() const
{
    // Offered three months on until one is picked.
    return m_until ? *m_until : day().addMonths(3);
}

QString ReminderEditor::untilText() const
{
    return longDate(DateTime(untilDay()));
}

QDateTime ReminderEditor::untilPickerPreset() const
{
    return DateTime(untilDay()).toQDateTime();
}

void ReminderEditor::pickUntil(const QVariant &value)
{
    const DateTime picked = FieldLogic::toDateTime(value);
    if (picked.isNull())
        return;
    m_until = picked.date();
    touchRepeat();
}

void ReminderEditor::setRepeatCount(int value)
{
    value = std::clamp(value, 1, RepeatRule::maxCount);
    if (value == m_count)
        return;
    m_count = value;
    touchRepeat();
}

// Checked here and not in pickUntil, because the item's day can move past the end after it was
// picked. An end on the item's own day passes.
QString ReminderEditor::untilError() const
{
    if (m_unit && m_ends == QLatin1String("on") && untilDay() < day())
        return QStringLiteral("The repeat ends before the item starts");
    return {};
}

// Puts the rule together from the parts and the item's current day, so a changed day changes the
// rule: with "weekday" chosen, the 12th gives the second of its weekday and the 19th the third.
std::optional<RepeatRule> ReminderEditor::rule() const
{
    // An untouched repeat is read from its texts again, carried in an otherwise blank record, and
    // not from the parts. A new item has nothing to read, so it goes by the parts even when
    // untouched.
    if (!m_repeatTouched && editing()) {
        OrbitraReminder read;
        read.recurrence = m_readRecurrence;
        read.repeat = m_readRepeat;
        return reminderRule(read);
    }
    if (!m_unit)
        return std::nullopt;
    const QDate d = day();
    RepeatRule r;
    r.unit = *m_unit;
    r.interval = m_interval;
    switch (r.unit) {
    case RepeatRule::Unit::Day:
        break;
    case RepeatRule::Unit::Week:
        // The item's own weekday alone is the plain weekly step.
        r.weekdays = m_weekdays == weekdayBit(d) ? 0 : m_weekdays;
        break;
    case RepeatRule::Unit::Month: {
        const int ordinal = (d.day() - 1) / 7 + 1;
        // A fifth weekday is saved as the last. If "weekday" was chosen on the 22nd, the fourth,
        // and the item then moves to the 29th, the ordinal would be 5, so -1 takes its place.
        const bool last = m_monthlyBy == QLatin1String("last") || (m_monthlyBy == QLatin1String("weekday") && ordinal > 4);
        if (last || m_monthlyBy == QLatin1String("weekday")) {
            r.ordinal = last ? -1 : ordinal;
            r.weekday = d.dayOfWeek();
        } else if (d.day() > 28) {
            r.monthDay = d.day();  // kept after shorter months, where it is their last day
        }
        break;
    }
    case RepeatRule::Unit::Year:
        // Kept as for months; it matters for 29 February, a day that most years lack.
        if (d.day() > 28)
            r.monthDay = d.day();
        break;
    }
    // At most one of the two ends is set; "never" leaves both empty.
    if (m_ends == QLatin1String("on"))
        r.until = untilDay();
    else if (m_ends == QLatin1String("after"))
        r.count = m_count;
    return r;
}

QString ReminderEditor::repeatSummaryText() const
{
    const std::optional<RepeatRule> current = rule();
    if (current)
        return repeatSummary(*current);
    // No rule can mean two things: no repeat, or a text as read that no rule came from. The second
    // is shown by its label, so that it does not pass for no repeat.
    return recurrence() == QLatin1String("none") ? QStringLiteral("Does not repeat") : recurrenceLabel(recurrence());
}

QVariantList ReminderEditor::warningMinutes() const
{
    QVariantList values;
    for (int minutes : m_warnings)
        values.append(minutes);
    return values;
}

void ReminderEditor::setWarningMinutes(const QVariantList &value)
{
    QList<int> minutes;
    for (const QVariant &m : value) {
        // A repeated value keeps its first place, and one that is not a number reads as 0. The
        // list is compared in order below, so the same minutes in another order count as a change;
        // sorting waits until build.
        if (!minutes.contains(m.toInt()))
            minutes.append(m.toInt());
    }
    if (minutes == m_warnings)
        return;
    m_warnings = minutes;
    emit changed();
}

void ReminderEditor::setWarningMinute(int minutes, bool on)
{
    if (m_warnings.contains(minutes) == on)
        return;
    m_warnings = toggledValues(m_warnings, minutes, on);
    emit changed();
}

QString ReminderEditor::warningTitle() const
{
    return calendarWarnings().title;
}

QString ReminderEditor::warningSubtitle() const
{
    return calendarWarnings().subtitle;
}

QVariantList ReminderEditor::warningChoices() const
{
    QVariantList choices;
    for (const WarningOption &option : calendarWarnings().options)
        choices.append(choice(option.value, option.label));
    return choices;
}

// The names given here are those the setters pass to clearError, so they have to stay the same in
// both places. An empty title is not among these errors: build answers it with nullopt.
FieldErrors ReminderEditor::checks() const
{
    FieldErrors errors;
    if (const QString error = timeError(); !error.isEmpty())
        errors.add(QStringLiteral("time"), error);
    if (const QString error = endError(); !error.isEmpty())
        errors.add(QStringLiteral("end"), error);
    if (const QString error = untilError(); !error.isEmpty())
        errors.add(QStringLiteral("repeatUntil"), error);
    return errors;
}

// Reads the hour and minute numbers, not the typed texts, so the record matches the form only when
// checks finds no error.
std::optional<OrbitraReminder> ReminderEditor::build() const
{
    const QString title = m_title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    // An all-day item keeps 09:00, whatever time was chosen before switching it on.
    const DateTime when = m_allDay ? DateTime(day(), defaultHour) : DateTime(day(), m_hour, m_minute);
    // From the record itself, so its id, done flag and what a newer version wrote stay.
    OrbitraReminder reminder = m_existing.value_or(OrbitraReminder{});
    reminder.title = title;
    reminder.when = when;
    reminder.warningMinutes = sortedLargestFirst(m_warnings);
    reminder.category = m_category;
    reminder.location = m_location.trimmed();
    reminder.notes = m_notes.trimmed();
    reminder.allDay = m_allDay;
    // Switched off, this removes an end the record had. A timed end is counted in days from the
    // start, so it moves along: 22:00 to 01:00 with one day after, moved to the 5th, ends on the
    // 6th.
    if (!m_hasEnd)
        reminder.end.reset();
    else if (m_allDay)
        reminder.end = DateTime(endDay(), defaultHour);
    else
        reminder.end = DateTime(day().addDays(m_endDaysAfter), m_endHour, m_endMinute);
    // Left alone, the repeat is saved as it was read, an old text this version does not know
    // included. Otherwise the old text goes with it, and the rule only where that text does
    // not say the same.
    if (m_repeatTouched || !editing()) {
        const std::optional<RepeatRule> current = rule();
        reminder.recurrence = current ? recurrenceOfRule(*current) : QStringLiteral("none");
        // Reading the short text back shows whether it says everything. If it gives the same rule,
        // repeat stays empty; if something such as an end day is lost that way, the full rule is
        // written out.
        reminder.repeat = current && ruleOfRecurrence(reminder.recurrence) != current ? repeatText(*current) : QString();
    }
    return reminder;
}

// True means that the save was started, not that it has finished; false means there was no title.
// m_store must be set by then.
bool ReminderEditor::commit()
{
    const std::optional<OrbitraReminder> reminder = build();
    if (!reminder)
        return false;
    if (editing()) {
        runInBackground(upsertReminder(*m_store, *reminder), QStringLiteral("calendar item save"));
    } else {
        runInBackground(addReminder(*m_store, *reminder), QStringLiteral("calendar item save"));
    }
    return true;
}

QCoro::Task<> ReminderEditor::removeAndWait()
{
    // Does nothing without a store, for an item not yet saved, or while busy() holds, so that a
    // second request does not start a second removal.
    if (!m_store || !m_existing || busy())
        co_return;
    QCoro::Task<> removal = orbitra::deleteReminder(*m_store, m_existing->id);
    co_await awaitRemoval(std::move(removal), QStringLiteral("calendar item delete"));
}

// Starts the removal without waiting for it; the conditions in removeAndWait hold here too.
void ReminderEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("calendar item delete"));
}

}  // namespace orbitra
