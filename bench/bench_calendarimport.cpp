// Reading an .ics file of 10,000 events (the export of a generated household with 10,000
// items of each kind, so with repeats, alarms and a VTIMEZONE) beside libical parsing the same
// bytes alone, same run; and reading and planning it against that household (every row then
// found there already). Goal: each within 3x of libical's parse.
//   bench_calendarimport [--runs N]

#include "benchsupport.h"
#include "householdgenerator.h"

#include "calendar/calendarentries.h"
#include "calendar/calendarimport.h"
#include "calendar/calendarimportplan.h"
#include "calendar/icalendar.h"
#include "core/payload.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <libical/ical.h>

using namespace orbitra;
using namespace bench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments.at(at + 1).toInt());

    const DateTime today(QDate(2025, 3, 5), 12);
    LoadedStore loaded(today, encodePayload(generateHousehold(10'000, 3, 2025, today)));
    const QTimeZone zone("Europe/London");
    const QList<CalendarEntry> entries = calendarEntries(loaded.store).first(10'000);
    const QByteArray file = calendarIcs(entries, zone, QDateTime(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc()));

    icalerror_set_errors_are_fatal(0);
    const double bare = medianMs(runs, [&] {
        icalcomponent *root = icalparser_parse_string(file.constData());
        sink = icalcomponent_count_components(root, ICAL_VEVENT_COMPONENT);
        icalcomponent_free(root);
    });
    qsizetype events = 0;
    const double read = medianMs(runs, [&] {
        const CalendarFileRead result = readCalendarFile(file, zone);
        events = result.events.size();
        sink = events;
    });
    const StoreData data = loaded.store.data();
    int already = 0;
    const double planned = medianMs(runs, [&] {
        const CalendarImportPlan plan = planCalendarImport(readCalendarFile(file, zone), data, zone);
        already = plan.alreadyCount;
        sink = plan.rows.size();
    });
    std::printf("%lld events, %.1f MB, median of %d runs; %d already there\n", qint64(events), file.size() / 1e6,
                runs, already);
    report("readCalendarFile", read, "libical's parse alone", bare, 3);
    report("read and plan against the household", planned, "libical's parse alone", bare, 3);
    return 0;
}
