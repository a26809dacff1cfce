#include "calendar/icalendar.h"

#include "core/repeatrule.h"
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <climits>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitra {

namespace {

constexpr size_t maxLineOctets = 75;
constexpr qint64 secondsPerDay = 86400;

// The file is built in std::strings: their growth is amortised, and each content line is
// written in place and folded where it stands at the end.
using Out = std::string;

// Ends the content line that began at `start`: folded so that no line passes 75 octets and no
// UTF-8 character is split between lines, then the line break.
void endLine(Out &out, size_t start)
{
    size_t begin = start;
    while (out.size() - begin > maxLineOctets) {
        size_t cut = begin + maxLineOctets;
        while (cut > begin && (uchar(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.insert(cut, "\r\n ");
        begin = cut + 2;  // the new line starts at its space, which counts
    }
    out.append("\r\n");
}

void appendLine(Out &out, std::string_view line)
{
    const size_t start = out.size();
    out.append(line);
    endLine(out, start);
}

void appendLine(Out &out, std::string_view name, std::string_view value)
{
    const size_t start = out.size();
    out.append(name).append(value);
    endLine(out, start);
}

char *putUtf8(char *to, char32_t c)
{
    if (c < 0x80) {
        *to++ = char(c);
    } else if (c < 0x800) {
        *to++ = char(0xC0 | (c >> 6));
        *to++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *to++ = char(0xE0 | (c >> 12));
        *to++ = char(0x80 | ((c >> 6) & 0x3F));
        *to++ = char(0x80 | (c & 0x3F));
    } else {
        *to++ = char(0xF0 | (c >> 18));
        *to++ = char(0x80 | ((c >> 12) & 0x3F));
        *to++ = char(0x80 | ((c >> 6) & 0x3F));
        *to++ = char(0x80 | (c & 0x3F));
    }
    return to;
}

// A TEXT value in UTF-8: backslash, semicolon, comma and line breaks escaped; other control
// characters, which no TEXT may hold, dropped; a lone surrogate becomes U+FFFD.
void appendText(Out &out, QStringView text)
{
    const qsizetype size = text.size();
    // No UTF-16 unit takes more than three octets here, escaped or encoded.
    const size_t start = out.size();
    out.resize(start + size_t(size) * 3);
    char *to = out.data() + start;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\': *to++ = '\\'; *to++ = '\\'; continue;
        case u';': *to++ = '\\'; *to++ = ';'; continue;
        case u',': *to++ = '\\'; *to++ = ','; continue;
        case u'\n': *to++ = '\\'; *to++ = 'n'; continue;
        case u'\r':
            if (i + 1 >= size || text[i + 1] != u'\n') {
                *to++ = '\\';  // a \r\n writes its break at the \n
                *to++ = 'n';
            }
            continue;
        case u'\t': *to++ = '\t'; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            to = putUtf8(to, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            to = putUtf8(to, QChar::isSurrogate(c) ? char32_t(0xFFFD) : char32_t(c));
        }
    }
    out.resize(size_t(to - out.data()));
}

void appendTextLine(Out &out, std::string_view name, QStringView text)
{
    const size_t start = out.size();
    out.append(name).push_back(':');
    appendText(out, text);
    endLine(out, start);
}

void appendDigits(std::string &out, qint64 value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0)
        out.push_back(digits[--n]);
}

void appendDate(std::string &out, QDate date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);  // one conversion from the day number, not three
    appendDigits(out, year, 4);
    appendDigits(out, month, 2);
    appendDigits(out, day, 2);
}

void appendDateTime(std::string &out, QDate date, int secondsOfDay)
{
    appendDate(out, date);
    out.append(1, 'T');
    appendDigits(out, secondsOfDay / 3600, 2);
    appendDigits(out, secondsOfDay / 60 % 60, 2);
    appendDigits(out, secondsOfDay % 60, 2);
}

void appendUtc(std::string &out, const QDateTime &instant)
{
    const QDateTime utc = instant.toUTC();
    appendDateTime(out, utc.date(), utc.time().msecsSinceStartOfDay() / 1000);
    out.append(1, 'Z');
}

// A signed duration such as "-P2DT15H" or "PT0S", days and then hours, minutes, seconds.
std::string duration(qint64 seconds)
{
    std::string text;
    if (seconds < 0)
        text.append(1, '-');
    qint64 rest = seconds < 0 ? -seconds : seconds;
    text.append(1, 'P');
    const qint64 days = rest / secondsPerDay;
    rest %= secondsPerDay;
    if (days > 0)
        text.append(std::to_string(days)).append(1, 'D');
    if (rest > 0 || days == 0) {
        text.append(1, 'T');
        const qint64 hours = rest / 3600, minutes = rest / 60 % 60, secs = rest % 60;
        // The grammar lets hours go on to minutes and minutes to seconds, never skipping one.
        if (hours > 0)
            text.append(std::to_string(hours)).append(1, 'H');
        if (minutes > 0 || (hours > 0 && secs > 0))
            text.append(std::to_string(minutes)).append(1, 'M');
        if (secs > 0 || rest == 0)
            text.append(std::to_string(secs)).append(1, 'S');
    }
    return text;
}

std::string utcOffset(int seconds)
{
    std::string text(seconds < 0 ? "-" : "+");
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
std::string recurrenceRule(QStringView recurrence, QDate start)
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
        std::string rule("FREQ=MONTHLY;BYMONTHDAY=28");
        for (int day = 29; day <= start.day(); ++day)
            rule.append(1, ',').append(std::to_string(day));
        return rule.append(";BYSETPOS=-1");
    }
    if (recurrence == QLatin1String("yearly")) {
        if (start.month() == 2 && start.day() == 29)
            return "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1";
        return "FREQ=YEARLY";
    }
    return {};
}

// A calendar item's rule. Its count is what is left from the item's current date, which is
// the event's DTSTART; an end day is the end of that day, in UTC for a timed item.
std::string reminderRecurrenceRule(const OrbitraReminder &reminder, QDate start, bool timed, const QTimeZone &zone)
{
    const std::optional<RepeatRule> found = reminderRule(reminder);
    if (!found)
        return {};
    if (reminder.repeat.isEmpty() || ruleOfRecurrence(reminder.recurrence) == found)
        return recurrenceRule(reminder.recurrence, start);
    const RepeatRule &rule = *found;
    static const char *const units[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    static const char *const days[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    std::string text = std::string("FREQ=") + units[int(rule.unit)];
    if (rule.interval > 1)
        text.append(";INTERVAL=").append(std::to_string(rule.interval));
    const auto lastOfDays = [&text](int upTo) {
        // The day itself, or the month's last when the month is shorter.
        if (upTo <= 28) {
            text.append(";BYMONTHDAY=").append(std::to_string(upTo));
            return;
        }
        text.append(";BYMONTHDAY=28");
        for (int day = 29; day <= upTo; ++day)
            text.append(1, ',').append(std::to_string(day));
        text.append(";BYSETPOS=-1");
    };
    switch (rule.unit) {
    case RepeatRule::Unit::Day:
        break;
    case RepeatRule::Unit::Week:
        if (rule.weekdays) {
            text.append(";BYDAY=");
            bool first = true;
            for (int i = 0; i < 7; ++i) {
                if (!(rule.weekdays & (1u << i)))
                    continue;
                if (!first)
                    text.push_back(',');
                text.append(days[i]);
                first = false;
            }
        }
        break;
    case RepeatRule::Unit::Month:
        if (rule.ordinal)
            text.append(";BYDAY=").append(std::to_string(rule.ordinal)).append(days[rule.weekday - 1]);
        else
            lastOfDays(rule.monthDay ? rule.monthDay : start.day());
        break;
    case RepeatRule::Unit::Year:
        text.append(";BYMONTH=").append(std::to_string(start.month()));
        lastOfDays(rule.monthDay ? rule.monthDay : start.day());
        break;
    }
    if (rule.until) {
        text.append(";UNTIL=");
        if (timed)
            appendUtc(text, QDateTime(*rule.until, QTime(23, 59, 59), zone));
        else
            appendDate(text, *rule.until);
    } else if (rule.count) {
        text.append(";COUNT=").append(std::to_string(*rule.count));
    }
    return text;
}

// The zone's id as a parameter value: an IANA id passes as it is; anything else (a POSIX
// rule in TZ, say) has its separators replaced, as the id only ties events to the VTIMEZONE.
std::string zoneParameter(const QTimeZone &zone)
{
    std::string id = zone.id().toStdString();
    for (char &c : id) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
                           || c == '_' || c == '+' || c == '-' || c == '.';
        if (!plain)
            c = '_';
    }
    return id.empty() ? std::string("Local") : id;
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
void appendTimeZone(Out &out, const QTimeZone &zone, std::string_view tzid, const QDateTime &from,
                    const QDateTime &to)
{
    QList<Onset> onsets;
    const QTimeZone::OffsetData before = zone.previousTransition(from);
    if (before.atUtc.isValid())
        onsets.append(onset(zone, before));
    for (const QTimeZone::OffsetData &data : zone.transitions(from, to))
        onsets.append(onset(zone, data));

    appendLine(out, "BEGIN:VTIMEZONE");
    appendLine(out, "TZID:", tzid);
    if (onsets.isEmpty()) {
        // A zone that has never changed its offset: one observance from the epoch on.
        const int offset = zone.offsetFromUtc(from);
        appendLine(out, "BEGIN:STANDARD");
        appendLine(out, "DTSTART:19700101T000000");
        appendLine(out, "TZOFFSETFROM:", utcOffset(offset));
        appendLine(out, "TZOFFSETTO:", utcOffset(offset));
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
        appendLine(out, "BEGIN:", kind);
        std::string start("DTSTART:");
        appendDateTime(start, head.localDate, head.localSeconds);
        appendLine(out, start);
        appendLine(out, "TZOFFSETFROM:", utcOffset(head.from));
        appendLine(out, "TZOFFSETTO:", utcOffset(head.to));
        if (!head.name.isEmpty())
            appendTextLine(out, "TZNAME", head.name);
        if (run.size() > 1) {
            const int position = positions.count(-1) ? -1 : *positions.begin();
            std::string rule("RRULE:FREQ=YEARLY;BYMONTH=");
            rule.append(std::to_string(head.localDate.month()));
            rule.append(";BYDAY=").append(std::to_string(position));
            rule.append(weekdays[head.localDate.dayOfWeek() - 1]);
            const Onset &tail = onsets[run.last()];
            if (!ruleContinues(zone, tail, position, to)) {
                rule.append(";UNTIL=");
                appendUtc(rule, tail.atUtc);
            }
            appendLine(out, rule);
        }
        appendLine(out, "END:", kind);
    }
    appendLine(out, "END:VTIMEZONE");
}

bool representable(QDate date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

// "bill-<id>@orbitra", and for a vehicle one per deadline: "vehicle-<id>-mot@orbitra".
void appendUid(Out &out, const CalendarEntry &entry)
{
    const size_t start = out.size();
    out.append("UID:");
    switch (entry.source()) {
    case CalendarEntry::Source::Reminder: out.append("reminder-"); break;
    case CalendarEntry::Source::Bill: out.append("bill-"); break;
    case CalendarEntry::Source::Income: out.append("income-"); break;
    case CalendarEntry::Source::Vehicle: out.append("vehicle-"); break;
    case CalendarEntry::Source::Document: out.append("document-"); break;
    }
    // By reference: the events are written on several threads at once, and a copy of a text
    // shared between records would make every thread count on the same counter.
    appendText(out, entry.sourceId());
    if (entry.vehicle()) {
        out.push_back('-');
        appendText(out, entry.deadline().toLower());
    }
    out.append("@orbitra");
    endLine(out, start);
}

const QString &titleOf(const CalendarEntry &entry, QString &composed)
{
    if (const OrbitraReminder *reminder = entry.reminder())
        return reminder->title;
    if (const Bill *bill = entry.bill())
        return bill->name;
    if (const IncomeSource *income = entry.income())
        return income->name;
    if (const OrbitraDocument *document = entry.document())
        return document->name;
    composed = entry.title();
    return composed;
}

void appendAlarm(Out &out, const QString &title, qint64 triggerSeconds)
{
    out.append("BEGIN:VALARM\r\nACTION:DISPLAY\r\n");
    appendTextLine(out, "DESCRIPTION", title);
    appendLine(out, "TRIGGER:", duration(triggerSeconds));
    out.append("END:VALARM\r\n");
}

void appendEvent(Out &out, const CalendarEntry &entry, std::string_view tzid, std::string_view stamp,
                 const QTimeZone &zone)
{
    const OrbitraReminder *reminder = entry.reminder();
    const bool timed = reminder && !reminder->allDay;
    const QDate day = entry.when.date();

    out.append("BEGIN:VEVENT\r\n");
    appendUid(out, entry);
    out.append(stamp).append("\r\n");
    size_t start = out.size();
    if (timed) {
        out.append("DTSTART;TZID=").append(tzid).push_back(':');
        appendDateTime(out, day, secondsOfDay(entry.when));
        endLine(out, start);
        if (reminder->end && entry.when < *reminder->end && representable(reminder->end->date())) {
            start = out.size();
            out.append("DTEND;TZID=").append(tzid).push_back(':');
            appendDateTime(out, reminder->end->date(), secondsOfDay(*reminder->end));
            endLine(out, start);
        }
    } else {
        out.append("DTSTART;VALUE=DATE:");
        appendDate(out, day);
        out.append("\r\n");
        // The day after the last: an all-day item may span several.
        QDate last = day;
        if (reminder && reminder->end && day < reminder->end->date())
            last = reminder->end->date();
        if (representable(last.addDays(1))) {
            out.append("DTEND;VALUE=DATE:");
            appendDate(out, last.addDays(1));
            out.append("\r\n");
        }
        out.append("TRANSP:TRANSPARENT\r\n");
    }
    // The record's own text where the title is just that (see appendUid).
    QString composed;
    const QString &title = titleOf(entry, composed);
    appendTextLine(out, "SUMMARY", title);

    // Views and pointers, not copies (see appendUid).
    QStringView recurrence;
    std::vector<qint64> warnings;  // seconds before `when`
    QStringView category;
    if (reminder) {
        if (!reminder->notes.isEmpty())
            appendTextLine(out, "DESCRIPTION", reminder->notes);
        if (!reminder->location.isEmpty())
            appendTextLine(out, "LOCATION", reminder->location);
        category = reminder->category;
        recurrence = reminder->recurrence;
        for (int minutes : reminder->warningMinutes)
            warnings.push_back(qint64(minutes) * 60);
    } else {
        if (const QString description = entry.subtitle(); !description.isEmpty())
            appendTextLine(out, "DESCRIPTION", description);
        const QList<int> *days = nullptr;
        if (const Bill *bill = entry.bill()) {
            recurrence = bill->recurrence;
            days = &bill->warningDays;
        } else if (const IncomeSource *income = entry.income()) {
            recurrence = income->recurrence;
            days = &income->warningDays;
        } else if (const Vehicle *vehicle = entry.vehicle()) {
            days = &vehicle->warningDays;
        } else if (const OrbitraDocument *document = entry.document()) {
            days = &document->warningDays;
        }
        if (days) {
            for (int value : *days)
                warnings.push_back(value * secondsPerDay);
        }
    }
    start = out.size();
    out.append("CATEGORIES:");
    appendText(out, entry.group());
    if (!category.isEmpty()) {
        out.push_back(',');
        appendText(out, category);
    }
    endLine(out, start);
    const std::string rule =
        reminder ? reminderRecurrenceRule(*reminder, day, timed, zone) : recurrenceRule(recurrence, day);
    if (!rule.empty())
        appendLine(out, "RRULE:", rule);

    // A whole-day event starts at midnight, and the app warns from `when` (09:00 for most).
    const qint64 startOffset = timed ? 0 : secondsOfDay(entry.when);
    std::sort(warnings.begin(), warnings.end(), std::greater<>());
    warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
    for (qint64 before : warnings)
        appendAlarm(out, title, startOffset - before);
    out.append("END:VEVENT\r\n");
}

}  // namespace

QByteArray calendarIcs(const QList<CalendarEntry> &entries, const QTimeZone &zone, const QDateTime &stampUtc)
{
    Out head;
    head.reserve(16384);
    appendLine(head, "BEGIN:VCALENDAR");
    appendLine(head, "VERSION:2.0");
    appendLine(head, "PRODID:-//Orbitra//Orbitra Calendar//EN");
    appendLine(head, "CALSCALE:GREGORIAN");
    appendLine(head, "X-WR-CALNAME:Orbitra");

    // Only timed items name the zone. Its description starts a day before the first of them
    // (or before now, so that the zone's current rule is seen) and runs twenty years past the
    // last, so repeats are covered too.
    const std::string tzid = zoneParameter(zone);
    std::optional<DateTime> first, last;
    for (const CalendarEntry &entry : entries) {
        if (!entry.reminder() || entry.reminder()->allDay || !representable(entry.when.date()))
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
        appendTimeZone(head, zone, tzid, from, to);
    }

    std::string stamp("DTSTAMP:");
    appendUtc(stamp, stampUtc);  // the same for every event
    // Each event depends on its entry alone, so runs of them are written side by side on the
    // worker threads and joined in order: a large calendar is text of tens of megabytes.
    constexpr qsizetype perPart = 2048;
    std::vector<std::pair<qsizetype, Out>> parts;
    for (qsizetype from = 0; from < entries.size(); from += perPart)
        parts.emplace_back(from, Out());
    const auto writePart = [&](std::pair<qsizetype, Out> &part) {
        const qsizetype end = std::min(entries.size(), part.first + perPart);
        part.second.reserve(size_t(end - part.first) * 512);
        for (qsizetype i = part.first; i < end; ++i) {
            if (representable(entries[i].when.date()))
                appendEvent(part.second, entries[i], tzid, stamp, zone);
        }
    };
    // The calling thread writes the first run and waits for the rest; a run not started by
    // then is written by the waiting thread itself.
    QList<QFuture<void>> writing;
    for (size_t i = 1; i < parts.size(); ++i)
        writing.append(QtConcurrent::run([&writePart, &part = parts[i]] { writePart(part); }));
    if (!parts.empty())
        writePart(parts.front());
    for (QFuture<void> &running : writing)
        running.waitForFinished();

    Out tail;
    appendLine(tail, "END:VCALENDAR");
    size_t size = head.size() + tail.size();
    for (const auto &part : parts)
        size += part.second.size();
    QByteArray out;
    out.reserve(qsizetype(size));
    out.append(head.data(), qsizetype(head.size()));
    for (const auto &part : parts)
        out.append(part.second.data(), qsizetype(part.second.size()));
    out.append(tail.data(), qsizetype(tail.size()));
    return out;
}

QString calendarIcsFileName()
{
    return QStringLiteral("Orbitra_calendar.ics");
}

}  // namespace orbitra
