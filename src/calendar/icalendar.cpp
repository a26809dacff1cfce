#include "calendar/icalendar.h"

#include <QMap>

#include <algorithm>
#include <set>

namespace orbitra {

namespace {

constexpr int maxLineOctets = 75;
constexpr qint64 secondsPerDay = 86400;

// Appends one content line, folded so that no line passes 75 octets and no UTF-8 character
// is split between lines.
void appendLine(QByteArray &out, const QByteArray &line)
{
    qsizetype start = 0;
    int room = maxLineOctets;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        while (cut > start && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        out.append(line.constData() + start, cut - start);
        out.append("\r\n ");
        start = cut;
        room = maxLineOctets - 1;  // the leading space counts
    }
    out.append(line.constData() + start, line.size() - start);
    out.append("\r\n");
}

// A TEXT value: backslash, semicolon, comma and line breaks escaped; other control
// characters, which no TEXT may hold, dropped.
void appendText(QByteArray &line, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        switch (c) {
        case '\\': line.append("\\\\"); break;
        case ';': line.append("\\;"); break;
        case ',': line.append("\\,"); break;
        case '\n': line.append("\\n"); break;
        case '\r':
            if (i + 1 < utf8.size() && utf8.at(i + 1) == '\n')
                break;  // the \n that follows writes the break
            line.append("\\n");
            break;
        case '\t': line.append(c); break;
        default:
            if (uchar(c) >= 0x20 && uchar(c) != 0x7F)
                line.append(c);
        }
    }
}

void appendTextLine(QByteArray &out, const char *name, const QString &text)
{
    QByteArray line(name);
    line.append(':');
    appendText(line, text);
    appendLine(out, line);
}

void appendDigits(QByteArray &out, qint64 value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0)
        out.append(digits[--n]);
}

void appendDate(QByteArray &out, QDate date)
{
    appendDigits(out, date.year(), 4);
    appendDigits(out, date.month(), 2);
    appendDigits(out, date.day(), 2);
}

void appendDateTime(QByteArray &out, QDate date, int secondsOfDay)
{
    appendDate(out, date);
    out.append('T');
    appendDigits(out, secondsOfDay / 3600, 2);
    appendDigits(out, secondsOfDay / 60 % 60, 2);
    appendDigits(out, secondsOfDay % 60, 2);
}

void appendUtc(QByteArray &out, const QDateTime &instant)
{
    const QDateTime utc = instant.toUTC();
    appendDateTime(out, utc.date(), utc.time().msecsSinceStartOfDay() / 1000);
    out.append('Z');
}

// A signed duration such as "-P2DT15H" or "PT0S", days and then hours, minutes, seconds.
QByteArray duration(qint64 seconds)
{
    QByteArray text;
    if (seconds < 0)
        text.append('-');
    qint64 rest = seconds < 0 ? -seconds : seconds;
    text.append('P');
    const qint64 days = rest / secondsPerDay;
    rest %= secondsPerDay;
    if (days > 0)
        text.append(QByteArray::number(days)).append('D');
    if (rest > 0 || days == 0) {
        text.append('T');
        const qint64 hours = rest / 3600, minutes = rest / 60 % 60, secs = rest % 60;
        // The grammar lets hours go on to minutes and minutes to seconds, never skipping one.
        if (hours > 0)
            text.append(QByteArray::number(hours)).append('H');
        if (minutes > 0 || (hours > 0 && secs > 0))
            text.append(QByteArray::number(minutes)).append('M');
        if (secs > 0 || rest == 0)
            text.append(QByteArray::number(secs)).append('S');
    }
    return text;
}

QByteArray utcOffset(int seconds)
{
    QByteArray text(seconds < 0 ? "-" : "+");
    const int rest = std::abs(seconds);
    appendDigits(text, rest / 3600, 2);
    appendDigits(text, rest / 60 % 60, 2);
    if (rest % 60 != 0)
        appendDigits(text, rest % 60, 2);
    return text;
}

int secondsOfDay(const DateTime &when)
{
    return int(when.usecOfDay() / DateTime::usecPerSecond);
}

// The app steps a monthly date to the same day of the next month, or that month's last day
// when it is shorter; the rule says the same by taking the last of the days up to it.
QByteArray recurrenceRule(const QString &recurrence, QDate start)
{
    if (recurrence == QLatin1String("daily"))
        return "FREQ=DAILY";
    if (recurrence == QLatin1String("weekly"))
        return "FREQ=WEEKLY";
    if (recurrence == QLatin1String("fortnightly"))
        return "FREQ=WEEKLY;INTERVAL=2";
    if (recurrence == QLatin1String("monthly")) {
        if (start.day() <= 28)
            return "FREQ=MONTHLY";
        QByteArray rule("FREQ=MONTHLY;BYMONTHDAY=28");
        for (int day = 29; day <= start.day(); ++day)
            rule.append(',').append(QByteArray::number(day));
        return rule.append(";BYSETPOS=-1");
    }
    if (recurrence == QLatin1String("yearly")) {
        if (start.month() == 2 && start.day() == 29)
            return "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1";
        return "FREQ=YEARLY";
    }
    return {};
}

// The zone's id as a parameter value: an IANA id passes as it is; anything else (a POSIX
// rule in TZ, say) has its separators replaced, as the id only ties events to the VTIMEZONE.
QByteArray zoneParameter(const QTimeZone &zone)
{
    QByteArray id = zone.id();
    for (char &c : id) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
                           || c == '_' || c == '+' || c == '-' || c == '.';
        if (!plain)
            c = '_';
    }
    return id.isEmpty() ? QByteArray("Local") : id;
}

// One change of offset, with the local wall time it happens at (in the offset before it).
struct Onset {
    QDateTime atUtc;
    int from = 0;
    int to = 0;
    bool daylight = false;
    QString name;
    QDate localDate;
    int localSeconds = 0;

    // The BYDAY positions this date fits: its week of the month, and -1 in the last week.
    std::set<int> positions() const
    {
        std::set<int> fits{(localDate.day() - 1) / 7 + 1};
        if (localDate.day() + 7 > localDate.daysInMonth())
            fits.insert(-1);
        return fits;
    }
};

Onset onset(const QTimeZone &zone, const QTimeZone::OffsetData &data)
{
    Onset o;
    o.atUtc = data.atUtc;
    o.from = zone.offsetFromUtc(data.atUtc.addSecs(-1));
    o.to = data.offsetFromUtc;
    o.daylight = data.daylightTimeOffset != 0;
    o.name = data.abbreviation;
    const QDateTime local = data.atUtc.toUTC().addSecs(o.from);
    o.localDate = local.date();
    o.localSeconds = local.time().msecsSinceStartOfDay() / 1000;
    return o;
}

const char *const weekdays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// The date a yearly BYDAY rule picks in `year`: the position-th weekday of the month, or the
// last one for -1.
QDate ruleDate(int year, int month, int weekday, int position)
{
    if (position < 0) {
        const QDate last(year, month, QDate(year, month, 1).daysInMonth());
        return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
    }
    const QDate first(year, month, 1);
    return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (position - 1));
}

// Whether the zone goes on changing by the run's rule every year after `last` up to `until`.
// Qt lists transitions only as far as the zone file spells them out (to 2037), while its
// conversions follow the zone's rule beyond, so the rule is checked against conversions.
bool ruleContinues(const QTimeZone &zone, const Onset &last, int position, const QDateTime &until)
{
    const int month = last.localDate.month(), weekday = last.localDate.dayOfWeek();
    for (int year = last.localDate.year() + 1; year <= until.date().year(); ++year) {
        const QDate date = ruleDate(year, month, weekday, position);
        const QDateTime at = QDateTime(date, QTime(0, 0), QTimeZone::utc()).addSecs(last.localSeconds - last.from);
        if (zone.offsetFromUtc(at.addSecs(-1)) != last.from || zone.offsetFromUtc(at) != last.to)
            return false;
    }
    return true;
}

// A VTIMEZONE for the zone over [from, to]: the observance in force at `from`, then each
// change. Changes that repeat every year on the same weekday rule collapse into one RRULE,
// open-ended when they go on to the end of the span.
void appendTimeZone(QByteArray &out, const QTimeZone &zone, const QByteArray &tzid, const QDateTime &from,
                    const QDateTime &to)
{
    QList<Onset> onsets;
    const QTimeZone::OffsetData before = zone.previousTransition(from);
    if (before.atUtc.isValid())
        onsets.append(onset(zone, before));
    for (const QTimeZone::OffsetData &data : zone.transitions(from, to))
        onsets.append(onset(zone, data));

    appendLine(out, "BEGIN:VTIMEZONE");
    appendLine(out, "TZID:" + tzid);
    if (onsets.isEmpty()) {
        // A zone that has never changed its offset: one observance from the epoch on.
        const int offset = zone.offsetFromUtc(from);
        appendLine(out, "BEGIN:STANDARD");
        appendLine(out, "DTSTART:19700101T000000");
        appendLine(out, "TZOFFSETFROM:" + utcOffset(offset));
        appendLine(out, "TZOFFSETTO:" + utcOffset(offset));
        const QString name = zone.abbreviation(from);
        if (!name.isEmpty())
            appendTextLine(out, "TZNAME", name);
        appendLine(out, "END:STANDARD");
        appendLine(out, "END:VTIMEZONE");
        return;
    }

    // Runs of yearly changes of one kind, each a single observance.
    QList<bool> used(onsets.size(), false);
    for (qsizetype first = 0; first < onsets.size(); ++first) {
        if (used[first])
            continue;
        const Onset &head = onsets[first];
        used[first] = true;
        QList<qsizetype> run{first};
        std::set<int> positions = head.positions();
        for (qsizetype next = first + 1; next < onsets.size(); ++next) {
            const Onset &last = onsets[run.last()];
            const Onset &candidate = onsets[next];
            if (used[next] || candidate.from != head.from || candidate.to != head.to
                || candidate.daylight != head.daylight || candidate.name != head.name)
                continue;
            if (candidate.localDate.year() > last.localDate.year() + 1)
                break;
            if (candidate.localDate.year() != last.localDate.year() + 1
                || candidate.localDate.month() != head.localDate.month()
                || candidate.localDate.dayOfWeek() != head.localDate.dayOfWeek()
                || candidate.localSeconds != head.localSeconds)
                break;
            std::set<int> shared;
            const std::set<int> fits = candidate.positions();
            std::set_intersection(positions.begin(), positions.end(), fits.begin(), fits.end(),
                                  std::inserter(shared, shared.begin()));
            if (shared.empty())
                break;
            positions = std::move(shared);
            used[next] = true;
            run.append(next);
        }

        const char *kind = head.daylight ? "DAYLIGHT" : "STANDARD";
        appendLine(out, QByteArray("BEGIN:") + kind);
        QByteArray start("DTSTART:");
        appendDateTime(start, head.localDate, head.localSeconds);
        appendLine(out, start);
        appendLine(out, "TZOFFSETFROM:" + utcOffset(head.from));
        appendLine(out, "TZOFFSETTO:" + utcOffset(head.to));
        if (!head.name.isEmpty())
            appendTextLine(out, "TZNAME", head.name);
        if (run.size() > 1) {
            const int position = positions.count(-1) ? -1 : *positions.begin();
            QByteArray rule("RRULE:FREQ=YEARLY;BYMONTH=");
            rule.append(QByteArray::number(head.localDate.month()));
            rule.append(";BYDAY=").append(QByteArray::number(position));
            rule.append(weekdays[head.localDate.dayOfWeek() - 1]);
            const Onset &tail = onsets[run.last()];
            if (!ruleContinues(zone, tail, position, to)) {
                rule.append(";UNTIL=");
                appendUtc(rule, tail.atUtc);
            }
            appendLine(out, rule);
        }
        appendLine(out, QByteArray("END:") + kind);
    }
    appendLine(out, "END:VTIMEZONE");
}

bool representable(QDate date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QString uidOf(const CalendarEntry &entry)
{
    static const QString suffix = QStringLiteral("@orbitra");
    switch (entry.source()) {
    case CalendarEntry::Source::Reminder:
        return QStringLiteral("reminder-") + entry.sourceId() + suffix;
    case CalendarEntry::Source::Bill:
        return QStringLiteral("bill-") + entry.sourceId() + suffix;
    case CalendarEntry::Source::Income:
        return QStringLiteral("income-") + entry.sourceId() + suffix;
    case CalendarEntry::Source::Vehicle:
        return QStringLiteral("vehicle-") + entry.sourceId() + u'-' + entry.deadline.toLower() + suffix;
    case CalendarEntry::Source::Document:
        return QStringLiteral("document-") + entry.sourceId() + suffix;
    }
    return entry.sourceId() + suffix;
}

void appendAlarm(QByteArray &out, const QString &title, qint64 triggerSeconds)
{
    appendLine(out, "BEGIN:VALARM");
    appendLine(out, "ACTION:DISPLAY");
    appendTextLine(out, "DESCRIPTION", title);
    appendLine(out, "TRIGGER:" + duration(triggerSeconds));
    appendLine(out, "END:VALARM");
}

void appendEvent(QByteArray &out, const CalendarEntry &entry, const QByteArray &tzid, const QByteArray &stamp)
{
    const OrbitraReminder *reminder = entry.reminder ? &*entry.reminder : nullptr;
    const bool timed = reminder && !reminder->allDay;
    const QDate day = entry.when.date();

    appendLine(out, "BEGIN:VEVENT");
    appendTextLine(out, "UID", uidOf(entry));
    appendLine(out, stamp);
    QByteArray start("DTSTART");
    if (timed) {
        start.append(";TZID=").append(tzid).append(':');
        appendDateTime(start, day, secondsOfDay(entry.when));
        appendLine(out, start);
    } else {
        start.append(";VALUE=DATE:");
        appendDate(start, day);
        appendLine(out, start);
        if (representable(day.addDays(1))) {
            QByteArray end("DTEND;VALUE=DATE:");
            appendDate(end, day.addDays(1));
            appendLine(out, end);
        }
        appendLine(out, "TRANSP:TRANSPARENT");
    }
    appendTextLine(out, "SUMMARY", entry.title);

    QString recurrence;
    QList<qint64> warnings;  // seconds before `when`
    QStringList categories{entry.group};
    if (reminder) {
        if (!reminder->notes.isEmpty())
            appendTextLine(out, "DESCRIPTION", reminder->notes);
        if (!reminder->location.isEmpty())
            appendTextLine(out, "LOCATION", reminder->location);
        if (!reminder->category.isEmpty())
            categories.append(reminder->category);
        recurrence = reminder->recurrence;
        for (int minutes : reminder->warningMinutes)
            warnings.append(qint64(minutes) * 60);
    } else {
        if (!entry.subtitle.isEmpty())
            appendTextLine(out, "DESCRIPTION", entry.subtitle);
        QList<int> days;
        if (entry.bill) {
            recurrence = entry.bill->recurrence;
            days = entry.bill->warningDays;
        } else if (entry.income) {
            recurrence = entry.income->recurrence;
            days = entry.income->warningDays;
        } else if (entry.vehicle) {
            days = entry.vehicle->warningDays;
        } else if (entry.document) {
            days = entry.document->warningDays;
        }
        for (int value : days)
            warnings.append(value * secondsPerDay);
    }
    QByteArray categoryLine("CATEGORIES:");
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (i > 0)
            categoryLine.append(',');
        appendText(categoryLine, categories.at(i));
    }
    appendLine(out, categoryLine);
    const QByteArray rule = recurrenceRule(recurrence, day);
    if (!rule.isEmpty())
        appendLine(out, "RRULE:" + rule);

    // A whole-day event starts at midnight, and the app warns from `when` (09:00 for most).
    const qint64 startOffset = timed ? 0 : secondsOfDay(entry.when);
    std::sort(warnings.begin(), warnings.end(), std::greater<>());
    warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
    for (qint64 before : warnings)
        appendAlarm(out, entry.title, startOffset - before);
    appendLine(out, "END:VEVENT");
}

}  // namespace

QByteArray calendarIcs(const QList<CalendarEntry> &entries, const QTimeZone &zone, const QDateTime &stampUtc)
{
    QByteArray out;
    out.reserve(entries.size() * 400 + 4096);
    appendLine(out, "BEGIN:VCALENDAR");
    appendLine(out, "VERSION:2.0");
    appendLine(out, "PRODID:-//Orbitra//Orbitra Calendar//EN");
    appendLine(out, "CALSCALE:GREGORIAN");
    appendLine(out, "X-WR-CALNAME:Orbitra");

    // Only timed items name the zone. Its description starts a day before the first of them
    // (or before now, so that the zone's current rule is seen) and runs twenty years past the
    // last, so repeats are covered too.
    const QByteArray tzid = zoneParameter(zone);
    std::optional<DateTime> first, last;
    for (const CalendarEntry &entry : entries) {
        if (!entry.reminder || entry.reminder->allDay || !representable(entry.when.date()))
            continue;
        if (!first || entry.when < *first)
            first = entry.when;
        if (!last || *last < entry.when)
            last = entry.when;
    }
    if (first) {
        const QDateTime from =
            std::min(QDateTime(first->date(), QTime(0, 0), zone).toUTC(), stampUtc.toUTC()).addDays(-1);
        QDateTime to = QDateTime(last->date(), QTime(0, 0), zone).toUTC();
        to = std::max(to, stampUtc.toUTC()).addYears(20);
        appendTimeZone(out, zone, tzid, from, to);
    }

    QByteArray stamp("DTSTAMP:");
    appendUtc(stamp, stampUtc);
    for (const CalendarEntry &entry : entries) {
        if (representable(entry.when.date()))
            appendEvent(out, entry, tzid, stamp);
    }
    appendLine(out, "END:VCALENDAR");
    return out;
}

QString calendarIcsFileName()
{
    return QStringLiteral("Orbitra_calendar.ics");
}

}  // namespace orbitra
