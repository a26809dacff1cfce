/*
 * Reads the bytes of an iCalendar file into plain event values, with libical doing the parsing.
 * readCalendarFile() first refuses unsuitable input by cheap checks on the bytes, then walks the
 * events and tasks of each calendar and converts times, repeats and alarms through the helpers
 * above it. A problem with the whole file ends the read with an error text, while a single
 * unusable event is only noted in the skipped list. Changed occurrences are matched to their
 * series in a last pass, once every event has been seen.
 */
#include "calendar/calendarimport.h"

#include <libical/ical.h>

#include <QHash>
#include <QMutex>
#include <QStringDecoder>

#include <memory>

namespace orbitra {

namespace {

// Freeing a component frees its children too, so only the root is owned; the other component
// pointers are borrowed from it.
struct ComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// libical keeps its error state in globals.
QMutex libicalLock;

// libical gives null for a property that is absent; that becomes an empty string, the same as a
// blank one.
QString text(const char *value)
{
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

// The first byte that is not text: a NUL, or UTF-8 that does not decode. -1: none.
qsizetype firstBinaryByte(QByteArrayView bytes)
{
    qsizetype first = bytes.indexOf('\0');
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        // Where the first replacement came from: the text before it, encoded again.
        const qsizetype replacement = decoded.indexOf(QChar::ReplacementCharacter);
        // Counted in bytes, not characters: for "é" followed by a bad byte the replacement is
        // character 1, but the text before it takes two bytes, so the answer is 2.
        const qsizetype at = replacement < 0 ? 0 : decoded.left(replacement).toUtf8().size();
        first = first < 0 ? at : std::min(first, at);
    }
    return first;
}

// Only a match at the very start or just after a line feed counts, so the same words inside a
// property's value do not pass. What follows the match is not looked at.
bool containsLine(QByteArrayView bytes, QByteArrayView line)
{
    for (qsizetype at = bytes.indexOf(line); at >= 0; at = bytes.indexOf(line, at + 1)) {
        const bool startsLine = at == 0 || bytes[at - 1] == '\n';
        if (startsLine)
            return true;
    }
    return false;
}

// A time of the file as an instant: a zone from the file's VTIMEZONE (libical attaches it),
// UTC, a TZID that names a zone the system knows, or else the user's own zone (floating).
QDateTime instant(const icaltimetype &time, icalproperty *property, const QTimeZone &userZone)
{
    // A null or impossible time gives an invalid QDateTime, which callers test for before use.
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return {};
    const QDate date(time.year, time.month, time.day);
    if (!date.isValid())
        return {};
    // A date without a time belongs to no zone, so it is settled before the zones are looked at:
    // it becomes midnight where the user is.
    if (time.is_date)
        return QDateTime(date, QTime(0, 0), userZone);
    // A leap second, written as 60, is not a valid QTime, so it is taken as 59.
    const QTime clock(time.hour, time.minute, std::min(time.second, 59));
    if (!clock.isValid())
        return {};
    if (icaltime_is_utc(time))
        return QDateTime(date, clock, QTimeZone::utc());
    // libical applies the file's own zone rules here; the result is the same instant expressed in
    // UTC.
    if (time.zone)
        return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(time, time.zone)), QTimeZone::utc());
    if (property) {
        if (icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
            // No VTIMEZONE for it: the system's zone of that name, when there is one.
            const QTimeZone named(QByteArray(icalparameter_get_tzid(tzid)));
            if (named.isValid())
                return QDateTime(date, clock, named);
        }
    }
    return QDateTime(date, clock, userZone);
}

int qtWeekday(icalrecurrencetype_weekday day)
{
    // libical: Sunday 1 … Saturday 7; Qt: Monday 1 … Sunday 7.
    return day == ICAL_SUNDAY_WEEKDAY ? 7 : int(day) - 1;
}

// Nothing is returned for an event without a rule or with a frequency not handled here, and the
// event then counts as a one-off. Parts of a rule that cannot be kept set the simplified flag
// instead of dropping the whole repeat.
std::optional<CalendarFileRepeat> repeatOf(icalcomponent *event, const QTimeZone &userZone, bool allDay)
{
    icalproperty *property = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!property)
        return std::nullopt;
    icalrecurrencetype rule = icalproperty_get_rrule(property);
    CalendarFileRepeat repeat;
    // The _r form hands over a buffer that the caller has to free.
    if (char *written = icalrecurrencetype_as_string_r(&rule)) {
        repeat.text = QString::fromUtf8(written);
        icalmemory_free_buffer(written);
    }
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE: repeat.unit = CalendarFileRepeat::Unit::Day; break;
    case ICAL_WEEKLY_RECURRENCE: repeat.unit = CalendarFileRepeat::Unit::Week; break;
    case ICAL_MONTHLY_RECURRENCE: repeat.unit = CalendarFileRepeat::Unit::Month; break;
    case ICAL_YEARLY_RECURRENCE: repeat.unit = CalendarFileRepeat::Unit::Year; break;
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
        // More often than daily: kept as a daily repeat, and said so.
        repeat.unit = CalendarFileRepeat::Unit::Day;
        repeat.simplified = true;
        break;
    default:
        return std::nullopt;
    }
    // An interval outside 1 to 1000 is read as 1.
    repeat.interval = rule.interval > 0 && rule.interval <= 1000 ? rule.interval : 1;
    repeat.count = rule.count > 0 ? rule.count : 0;
    if (!icaltime_is_null_time(rule.until)) {
        QDateTime until = instant(rule.until, nullptr, userZone);
        // A last day given as a date includes that whole day: UNTIL=20270630 becomes 23:59:59 on
        // 30 June, so an occurrence at nine that morning still falls within it.
        if (until.isValid() && (rule.until.is_date || allDay))
            until = QDateTime(until.date(), QTime(23, 59, 59), userZone);
        if (until.isValid())
            repeat.until = until;
    }
    // The array ends at its marker value or, when completely filled, at its size, so both have to
    // be tested.
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const icalrecurrencetype_weekday day = icalrecurrencetype_day_day_of_week(rule.by_day[i]);
        if (day == ICAL_NO_WEEKDAY)
            continue;
        // One number holds both the day and its position: 2MO gives Monday (1) with position 2,
        // -1FR gives Friday (5) with -1, and a plain WE gives Wednesday (3) with 0.
        repeat.weekdays.append({qtWeekday(day), icalrecurrencetype_day_position(rule.by_day[i])});
    }
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // Days 1 to 31 are kept, and -1 for the month's last day. Other counts from the end, such
        // as -2, are left out and the repeat is marked simplified.
        const int day = rule.by_month_day[i];
        if (day >= 1 && day <= 31)
            repeat.monthDays.append(day);
        else if (day == -1)
            repeat.monthDays.append(-1);
        else
            repeat.simplified = true;
    }
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (rule.by_month[i] >= 1 && rule.by_month[i] <= 12)
            repeat.months.append(rule.by_month[i]);
    }
    // The first slot shows whether a part was given at all. These parts are not carried over, so a
    // rule such as BYDAY=MO,TU;BYSETPOS=-1 keeps its weekdays but is marked simplified.
    const bool unfollowed = rule.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX || rule.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX
                            || rule.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX || rule.by_year_day[0] != ICAL_RECURRENCE_ARRAY_MAX
                            || rule.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX || rule.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX;
    if (unfollowed)
        repeat.simplified = true;
    return repeat;
}

// Minutes before the start at which each display or audio alarm rings.
QList<int> alarmsOf(icalcomponent *event, const QDateTime &start, const std::optional<QDateTime> &end,
                    const QTimeZone &userZone)
{
    QList<int> minutes;
    for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        // An alarm without a trigger has no time to ring and is passed over.
        if (!trigger)
            continue;
        const icaltriggertype when = icalproperty_get_trigger(trigger);
        qint64 before = 0;
        // A trigger is either a fixed time or an offset; a null time means the offset is the one
        // to read. For a fixed time of 08:45 and a start at 09:00, 900 seconds give 15 minutes.
        if (!icaltime_is_null_time(when.time)) {
            const QDateTime at = instant(when.time, trigger, userZone);
            if (!at.isValid())
                continue;
            before = at.secsTo(start) / 60;
        } else {
            qint64 offset = icaldurationtype_as_int(when.duration);  // seconds, negative before
            icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            // An offset from the end is moved to count from the start. For a one-hour event, 90
            // minutes before the end is -5400 + 3600 = -1800 seconds, which gives 30 minutes
            // before the start. Without a known end, the offset is taken from the start.
            if (related && icalparameter_get_related(related) == ICAL_RELATED_END && end)
                offset += start.secsTo(*end);
            before = -offset / 60;
        }
        // Alarms after the start, or over a year before it, are not warnings.
        if (before >= 0 && before <= 366 * 24 * 60 && !minutes.contains(int(before)))
            minutes.append(int(before));
    }
    // Ascending, so the alarm closest to the start comes first; repeated times were already left
    // out above.
    std::sort(minutes.begin(), minutes.end());
    return minutes;
}

// Names an event in the skipped list, as in: event 3 ("Dentist"). The summary is filled in last,
// so a percent sign and number inside it are not taken for a placeholder, and it is cut to 60
// characters.
QString described(const CalendarFileEvent &event)
{
    const QString kind = event.task ? QStringLiteral("task") : QStringLiteral("event");
    return event.summary.isEmpty() ? QStringLiteral("%1 %2").arg(kind).arg(event.ordinal)
                                   : QStringLiteral("%1 %2 (\"%3\")").arg(kind).arg(event.ordinal).arg(event.summary.left(60));
}

}  // namespace

// The checks run from cheap to costly, and all those on the raw bytes come before libical is
// called. A result with an error text holds no events.
CalendarFileRead readCalendarFile(QByteArrayView bytes, const QTimeZone &userZone)
{
    CalendarFileRead read;
    if (bytes.size() > calendarFileByteLimit) {
        read.error = QStringLiteral("the file is larger than %1 MB").arg(calendarFileByteLimit / (1024 * 1024));
        return read;
    }
    if (const qsizetype binary = firstBinaryByte(bytes); binary >= 0) {
        // Reported counting from 1, while the search counts from 0.
        read.error = QStringLiteral("it is not a text calendar (binary data at byte %1)").arg(binary + 1);
        return read;
    }
    // A UTF-8 byte order mark would stand before BEGIN:VCALENDAR and keep it from being found at
    // the start of a line.
    QByteArrayView body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    if (!containsLine(body, "BEGIN:VCALENDAR")) {
        read.error = QStringLiteral("it is not an iCalendar file (it has no BEGIN:VCALENDAR)");
        return read;
    }
    if (!containsLine(body, "END:VCALENDAR")) {
        read.error = QStringLiteral("the file is cut short (it has no END:VCALENDAR)");
        return read;
    }
    // Counted before parsing, so that a file of a million tiny events is refused at once.
    qsizetype components = 0;
    for (const QByteArrayView begin : {QByteArrayView("BEGIN:VEVENT"), QByteArrayView("BEGIN:VTODO")}) {
        for (qsizetype at = body.indexOf(begin); at >= 0; at = body.indexOf(begin, at + begin.size()))
            ++components;
    }
    if (components > calendarFileEventLimit) {
        read.error = QStringLiteral("it holds more than %1 events").arg(calendarFileEventLimit);
        return read;
    }

    // Held until the function returns, as the libical calls go on through the whole walk. The lock
    // is declared before root and so is released after it, which means the components are freed
    // under the lock as well.
    QMutexLocker locked(&libicalLock);
    // Otherwise libical may abort the whole program on a malformed file.
    icalerror_set_errors_are_fatal(0);
    // The parser needs a terminating NUL, which a view does not promise. The text holds no NUL of
    // its own, since that was refused above, so the parser does not stop early.
    const QByteArray terminated = body.toByteArray();
    Component root(icalparser_parse_string(terminated.constData()));
    icalerror_clear_errno();
    if (!root) {
        read.error = QStringLiteral("it is not an iCalendar file libical can read");
        return read;
    }
    QList<icalcomponent *> calendars;
    // A file with one calendar has it as its root; with several, libical wraps them in a root
    // component of its own.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root.get());
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.append(c);
    }
    if (calendars.isEmpty()) {
        read.error = QStringLiteral("it is not an iCalendar file (it holds no calendar)");
        return read;
    }

    // Changed occurrences (RECURRENCE-ID) become items of their own; their original starts
    // are exceptions of the repeating item with the same UID.
    QHash<QString, QList<QDateTime>> replacedStarts;
    int ordinal = 0;
    for (icalcomponent *calendar : calendars) {
        for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            // Other components, such as VTIMEZONE, are passed over and do not use up an ordinal.
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
                continue;
            CalendarFileEvent event;
            // Counted before anything can be skipped, so the number is the item's place among the
            // events and tasks in the file.
            event.ordinal = ++ordinal;
            event.task = kind == ICAL_VTODO_COMPONENT;
            event.uid = text(icalcomponent_get_uid(c));
            event.summary = text(icalcomponent_get_summary(c));
            event.description = text(icalcomponent_get_description(c));
            event.location = text(icalcomponent_get_location(c));
            const icalproperty_status status = icalcomponent_get_status(c);
            if (status == ICAL_STATUS_CANCELLED) {
                read.skipped.append(described(event) + QStringLiteral(": it is cancelled"));
                continue;
            }
            icalproperty *startProperty = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
            icaltimetype startTime = startProperty ? icalcomponent_get_dtstart(c) : icaltime_null_time();
            icalproperty *endProperty = nullptr;
            icaltimetype endTime = icaltime_null_time();
            if (event.task) {
                endProperty = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY);
                if (endProperty)
                    endTime = icalcomponent_get_due(c);
                // A task with a due date only is due then.
                if (!startProperty && endProperty) {
                    startProperty = endProperty;
                    startTime = endTime;
                    endProperty = nullptr;
                    endTime = icaltime_null_time();
                }
                event.done = status == ICAL_STATUS_COMPLETED
                             || icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY) != nullptr;
            } else {
                endProperty = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY);
                // An event may give a DURATION in place of DTEND; libical then works out the end
                // from the start.
                if (endProperty || icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY))
                    endTime = icalcomponent_get_dtend(c);
            }
            if (!startProperty) {
                read.skipped.append(described(event) + QStringLiteral(": it has no date"));
                continue;
            }
            event.allDay = startTime.is_date == 1;
            event.start = instant(startTime, startProperty, userZone);
            if (!event.start.isValid()) {
                read.skipped.append(described(event) + QStringLiteral(": its start is not a date that exists"));
                continue;
            }
            if (!icaltime_is_null_time(endTime)) {
                const QDateTime end = instant(endTime, endProperty, userZone);
                // An end before the start (or a date's end on its start day) says nothing.
                if (end.isValid() && end > event.start)
                    event.end = end;
            }
            // Filled in only after the last use of described(), which tells an unnamed event by
            // its empty summary.
            if (event.summary.isEmpty())
                event.summary = event.task ? QStringLiteral("Task") : QStringLiteral("Event");
            event.repeat = repeatOf(c, userZone, event.allDay);
            for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
                // The property goes along so that its own TZID can be used. An exception that
                // cannot be read as a time is left out, and the event stays.
                const QDateTime skippedStart = instant(icalproperty_get_datetime_with_component(p, c), p, userZone);
                if (skippedStart.isValid())
                    event.exceptions.append(skippedStart);
            }
            if (icalproperty *replaces = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
                const QDateTime original = instant(icalproperty_get_datetime_with_component(replaces, c), replaces, userZone);
                // Stored under the plain UID, before the suffix is added below, because that is
                // the UID the series carries.
                if (original.isValid() && !event.uid.isEmpty())
                    replacedStarts[event.uid].append(original);
                // Its own item: the UID names the series, so it gets the date beside it.
                event.repeat.reset();
                // Written in UTC, so one original start gives the same text whatever zone the file
                // used: "abc" becomes "abc/2026-03-09T09:00:00Z".
                event.uid += QStringLiteral("/") + original.toUTC().toString(Qt::ISODate);
            }
            event.alarmMinutes = alarmsOf(c, event.start, event.end, userZone);
            read.events.append(std::move(event));
        }
    }
    // A separate pass, because a changed occurrence may stand before its series in the file. Only
    // repeating items take exceptions; changed occurrences lost their repeat above and are left
    // alone.
    for (CalendarFileEvent &event : read.events) {
        if (event.repeat) {
            if (const auto replaced = replacedStarts.constFind(event.uid); replaced != replacedStarts.cend())
                event.exceptions += *replaced;
        }
    }
    return read;
}

}  // namespace orbitra
