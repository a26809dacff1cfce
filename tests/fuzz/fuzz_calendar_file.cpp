// libFuzzer target over the calendar file reader: the input is an .ics file as the import
// reads it, through libical.
//
// What counts as a finding:
// - a sanitizer report, a crash inside libical on what the reader hands it, or a hang;
// - a refused file that still gives events, or an empty refusal text;
// - an event without a valid start, with an end not after its start, with a negative or
//   duplicated alarm, or with a repeat whose interval or count is out of range;
// - a second reading of the same bytes that answers differently.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_calendar_file <file>

#include "fuzzsupport.h"

#include "calendar/calendarimport.h"

#include <QSet>

namespace {

constexpr char target[] = "fuzz_calendar_file";
const QTimeZone london("Europe/London");

QString summary(const orbitra::CalendarFileRead &read)
{
    QString out = read.error + QLatin1Char('|') + read.skipped.join(QLatin1Char(';'));
    for (const orbitra::CalendarFileEvent &event : read.events) {
        out += QLatin1Char('|') + event.uid + QLatin1Char(',') + event.summary + QLatin1Char(',')
               + event.start.toString(Qt::ISODateWithMs) + QLatin1Char(',') + QString::number(event.alarmMinutes.size())
               + QLatin1Char(',') + QString::number(event.exceptions.size());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const orbitra::CalendarFileRead read = orbitra::readCalendarFile(bytes, london);
    if (!read.error.isEmpty() && !read.events.isEmpty())
        fuzz::fail(target, "a refused file gave events", fuzz::clipped(summary(read)));
    for (const orbitra::CalendarFileEvent &event : read.events) {
        if (!event.start.isValid())
            fuzz::fail(target, "an event without a valid start", fuzz::clipped(summary(read)));
        if (event.end && *event.end <= event.start)
            fuzz::fail(target, "an end not after its start", fuzz::clipped(summary(read)));
        QSet<int> alarms;
        for (int minutes : event.alarmMinutes) {
            if (minutes < 0 || alarms.contains(minutes))
                fuzz::fail(target, "a negative or repeated alarm", fuzz::clipped(summary(read)));
            alarms.insert(minutes);
        }
        if (event.repeat && (event.repeat->interval < 1 || event.repeat->interval > 1000 || event.repeat->count < 0))
            fuzz::fail(target, "a repeat out of range", fuzz::clipped(summary(read)));
    }
    const orbitra::CalendarFileRead again = orbitra::readCalendarFile(bytes, london);
    if (summary(again) != summary(read))
        fuzz::fail(target, "the same bytes read differently", fuzz::clipped(summary(read)) + "\n---\n" + fuzz::clipped(summary(again)));
    return 0;
}
