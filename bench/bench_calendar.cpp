// Times the calendar over a generated household at two sizes: a few hundred records, and
// 10,000 records of each kind, calendar items with ends and repeat rules among them. Figures:
// the calendar entries and the Calendar screen's full recompute for one month, each beside a bare pass over the same records in the same run,
// and the iCalendar export (entries, file text and its atomic write) beside the atomic write
// of the same bytes. Goals: each recompute within one 60 Hz frame (16.7 ms) at household
// size and within 3x of its bare pass at 10,000; the export within 3x of the write.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "calendar/calendarentries.h"
#include "calendar/calendarexport.h"
#include "calendar/calendarpagemodel.h"
#include "calendar/calendarperiodmodel.h"
#include "calendar/icalendar.h"
#include "core/appinit.h"
#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "notifications/notificationservice.h"
#include "platform/atomicfile.h"
#include "security/securityservice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orbitra;
using namespace bench;

namespace {

// The generated household's calendar items with what people set beyond the old texts: every
// third item ends an hour after it starts, and every fourth repeating one follows a rule of its
// own (weekdays, a weekday of the month, an end day, a count).
StoreData withRulesAndEnds(StoreData data)
{
    static const char *const rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE,FR", "FREQ=MONTHLY;BYDAY=2TU;COUNT=12",
                                        "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;UNTIL=20251231",
                                        "FREQ=MONTHLY;BYMONTHDAY=31", "FREQ=DAILY;INTERVAL=3;COUNT=40"};
    int repeating = 0;
    for (qsizetype i = 0; i < data.reminders.size(); ++i) {
        OrbitraReminder &r = data.reminders[i];
        if (i % 3 == 0 && !r.allDay)
            r.end = DateTime(r.when.date(), std::min(r.when.hour() + 1, 23), r.when.minute());
        if (r.recurrence != QLatin1String("none") && repeating++ % 4 == 0) {
            r.recurrence = QStringLiteral("custom");
            r.repeat = QString::fromLatin1(rules[(repeating / 4) % std::size(rules)]);
        }
    }
    return data;
}

void run(int recordsPerList, int runs, bool household, const QString &folder)
{
    const DateTime today(QDate(2025, 3, 5), 12);
    LoadedStore loaded(today, encodePayload(withRulesAndEnds(generateHousehold(recordsPerList, 3, 2025, today))));
    OrbitraStore &store = loaded.store;

    const qsizetype records = store.reminders().size() + store.bills().size() + store.incomeSources().size()
                              + store.vehicles().size() + store.documents().size();
    std::printf("\n%lld records (%d of each kind), %lld calendar entries, median of %d runs\n", qint64(records),
                recordsPerList, qint64(calendarEntries(store).size()), runs);

    const double bare = medianMs(runs, [&] { sink = calendarBarePass(store); });
    const double entries = medianMs(runs, [&] { sink = calendarEntries(store).size(); });
    report("calendarEntries", entries, "bare sort of dates and titles", bare, household ? 0 : 3);
    // Where that goes: placing the entries in time order, before any is made.
    const double placed = medianMs(runs, [&] { sink = CalendarTimeline(store).size(); });
    std::printf("(the entries placed in time order, none made yet: %.3f ms)\n", placed);

    CalendarPageModel model;
    model.setStore(&store);
    const double page = medianMs(runs, [&] { model.recompute(); });
    report("CalendarPageModel::recompute", page, "bare sort of dates and titles", bare, household ? 0 : 3);

    CalendarPeriodModel week;
    week.setAnchor(store.clock().now().date());
    week.setStore(&store);
    const double weekView = medianMs(runs, [&] { week.recompute(); });
    report("week view recompute", weekView, "bare sort of dates and titles", bare, household ? 0 : 3);

    const QString path = folder + QStringLiteral("/calendar.ics");
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime stamp = QDateTime::currentDateTimeUtc();
    const QByteArray bytes = calendarIcs(calendarEntries(store), zone, stamp);
    const double write = medianMs(runs, [&] { sink = writeFileAtomically(path, {bytes}).size(); });
    // As the export does it: the entries here, the text on a worker, then the write.
    const double exported = medianMs(runs, [&] {
        sink = writeFileAtomically(path, {buildCalendarIcs(store, stamp).result()}).size();
    });
    // Where the export's time goes: the entries (above), the text (here) and the write.
    const QList<CalendarEntry> held = calendarEntries(store);
    const double text = medianMs(runs, [&] { sink = calendarIcs(held, zone, stamp).size(); });
    std::printf("(the .ics is %.1f MB; its text alone from entries already made %.3f ms)\n",
                double(bytes.size()) / (1 << 20), text);
    report("iCalendar export", exported, "atomic write of the same bytes", write, 3);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initLibrary();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::printf("bench_calendar: zone %s\n", QTimeZone::systemTimeZoneId().constData());
    run(60, 31, true, folder.path());
    run(10000, 7, false, folder.path());
    return 0;
}
