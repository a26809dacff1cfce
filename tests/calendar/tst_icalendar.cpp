// The calendar's iCalendar export, read back with libical (the parser Evolution and many other
// calendar programs use): what each kind of entry becomes, the time zone description against
// Qt's own zone data, and text that must not break the file.

#include "calendar/icalendar.h"
#include "fakes/testsupport.h"

#include <QTest>

#include <libical/ical.h>

#include <memory>

using namespace orbitra;

namespace {

// Builds entries from records made in each test, writes them with calendarIcs and parses the bytes
// back with libical, so the checks are on what another calendar program would read and not on the
// file's raw text. Parsed owns the parsed tree; the component pointers its lookups return belong
// to that tree and die with it, so it has to stay in scope while they are used. The free functions
// turn libical values into Qt ones that QCOMPARE can compare and print. The stamp is a fixed
// argument instead of the current time, so the same entries can be exported twice and compared
// byte for byte.
const QDateTime stamp(QDate(2026, 3, 1), QTime(8, 30), QTimeZone::utc());

struct Parsed {
    // A unique_ptr whose deleter is a function pointer cannot be default constructed, so the
    // deleter is named here and again in the constructor, whose initialiser takes this one's
    // place.
    std::unique_ptr<icalcomponent, void (*)(icalcomponent *)> calendar{nullptr, icalcomponent_free};

    // libical reads a C string and stops at the first NUL. The pointer is null when nothing could
    // be parsed, which is why tests check it before walking the tree.
    explicit Parsed(const QByteArray &ics) : calendar(icalparser_parse_string(ics.constData()), icalcomponent_free) {}

    QList<icalcomponent *> events() const
    {
        // libical keeps the position of a first/next walk inside the parent component, so two
        // walks over the same calendar would disturb each other. Collecting the events first lets
        // callers loop and look up freely.
        QList<icalcomponent *> found;
        for (icalcomponent *c = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT))
            found.append(c);
        return found;
    }

    icalcomponent *event(const QString &uid) const
    {
        // Makes a fresh walk for each lookup and returns the first match, so a duplicated uid
        // would show up in the event count, not here.
        for (icalcomponent *c : events()) {
            if (QString::fromUtf8(icalcomponent_get_uid(c)) == uid)
                return c;
        }
        // A missing uid gives null, so a test that goes on to read the event should verify the
        // pointer first.
        return nullptr;
    }
};

QString text(const char *value)
{
    // libical gives a null pointer for a property that is absent. That becomes a null QString,
    // which compares equal to an empty one.
    return QString::fromUtf8(value);
}

// The alarm offsets of an event, in seconds from its start.
QList<int> triggers(icalcomponent *event)
{
    // Kept in file order, so the comparisons also fix the order in which the alarms are written.
    QList<int> found;
    for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        // Read without a null check: each alarm is expected to carry a trigger.
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        // Takes the duration, the part that holds a trigger relative to the start. It is signed:
        // an alarm one day before reads as -86400.
        found.append(icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration));
    }
    return found;
}

// The first `count` starts of an event's rule, as local dates and times.
QList<QDateTime> occurrences(icalcomponent *event, int count)
{
    QList<QDateTime> found;
    // The start seeds the rule: parts the rule leaves out, such as the time of day, are taken from
    // it, and it is the first occurrence when it fits the rule.
    const icaltimetype start = icalcomponent_get_dtstart(event);
    // An event without a rule gives an empty list, not a list holding its single start.
    icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rule)
        return found;
    icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
    // A null time marks the end of a limited rule, so asking for more than it has returns just
    // what exists; an endless rule is stopped by the count. The zone is dropped here, so results
    // are compared as wall times, and a whole-day event comes out at midnight.
    for (icaltimetype next = icalrecur_iterator_next(it); !icaltime_is_null_time(next) && found.size() < count;
         next = icalrecur_iterator_next(it))
        found.append(QDateTime(QDate(next.year, next.month, next.day), QTime(next.hour, next.minute, next.second)));
    // The iterator belongs to the caller and is not freed with the calendar.
    icalrecur_iterator_free(it);
    return found;
}

// The instant of a wall time in the zone (never in a gap or an overlap here). Qt 6.4's own
// wall-time conversion is an hour out on the day of the first clock change past the zone
// file's table (2038), while offsetFromUtc is right, so the offset is found with that.
qint64 instantOf(QDate day, QTime time, const QTimeZone &zone)
{
    // The wall time read as if it were UTC. It differs from the real instant by exactly the zone's
    // offset, which is what the loop looks for.
    const QDateTime naive(day, time, QTimeZone::utc());
    // Near a clock change the offsets a day before and a day after differ, so trying both sides
    // and the moment itself finds the one that applies.
    for (qint64 probe : {-86400, 0, 86400}) {
        const int offset = zone.offsetFromUtc(naive.addSecs(probe));
        // An offset is accepted when the instant it leads to has that same offset. London, 29
        // March 2026 at 12:00: the day before gives 0, but at 12:00 UTC the offset is 3600, so 0
        // is refused; the next probe gives 3600, 11:00 UTC agrees, and that is the answer.
        if (zone.offsetFromUtc(naive.addSecs(-offset)) == offset)
            return naive.toSecsSinceEpoch() - offset;
    }
    // Reached when no probe agrees with itself, as for a wall time inside a gap. The time is then
    // taken as UTC.
    return naive.toSecsSinceEpoch();
}

OrbitraReminder timedReminder(const QString &id, const DateTime &when)
{
    // The warnings are in minutes before the start, so 1440 and 60 should read back as triggers of
    // -86400 and -3600 seconds.
    return {.id = id, .title = QStringLiteral("Dentist"), .when = when, .warningMinutes = {1440, 60}};
}

}  // namespace

// Each slot builds its own records, export and parsed tree, so any one of them can be run alone.
class TestICalendar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void everyKindOfEntryReadsBack();
    // Qt Test pairs a slot with its table by the _data suffix, so both have to be renamed
    // together.
    void zoneMatchesQtsZoneData_data();
    void zoneMatchesQtsZoneData();
    void textCannotBreakTheFile_data();
    void textCannotBreakTheFile();
    void uidsStayTheSameAcrossExports();
    void endsAndRulesReadBack();
    void aLargeCalendarIsEachEventInOrder();
};

void TestICalendar::everyKindOfEntryReadsBack()
{
    const QTimeZone london("Europe/London");
    // A Monday six days before London's clock change, so the first weekly repeat falls on the
    // other side of it.
    OrbitraReminder weekly = timedReminder(QStringLiteral("r1"), DateTime(QDate(2026, 3, 23), 10, 0));
    weekly.recurrence = QStringLiteral("weekly");
    // Comma, semicolon and line break have a meaning of their own in iCalendar text, so these
    // values come back whole only if they were escaped.
    weekly.location = QStringLiteral("High St, Leeds; upstairs");
    weekly.notes = QStringLiteral("Bring card\nand letter");
    weekly.category = QStringLiteral("Health");
    OrbitraReminder allDay{.id = QStringLiteral("r2"), .title = QStringLiteral("Sam's birthday"),
                           .when = DateTime(QDate(2026, 3, 3), 9, 0), .warningMinutes = {1440, 0}, .allDay = true,
                           .recurrence = QStringLiteral("yearly")};
    Bill rent{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .amount = 950,
              .dueDate = DateTime(QDate(2026, 1, 31), 0, 0), .recurrence = QStringLiteral("monthly"),
              .warningDays = {3, 0}, .category = QStringLiteral("Housing")};
    // No warnings are given here or for the second bill, so the triggers expected for them below
    // come from the defaults.
    IncomeSource pay{.id = QStringLiteral("i1"), .name = QStringLiteral("Salary"), .amount = 2150,
                     .nextDate = DateTime(QDate(2026, 3, 6)), .recurrence = QStringLiteral("fortnightly")};
    // One vehicle makes an event for each due date that is set, here two.
    Vehicle car{.id = QStringLiteral("v1"), .name = QStringLiteral("Family car"), .registration = QStringLiteral("ab12 cde"),
                .motDue = DateTime(QDate(2026, 5, 1)), .taxDue = DateTime(QDate(2026, 6, 1))};
    OrbitraDocument passport{.id = QStringLiteral("d1"), .name = QStringLiteral("Passport"),
                             .category = QStringLiteral("Identity"), .expiryDate = DateTime(QDate(2027, 2, 1)),
                             .warningDays = {30}};
    Bill unknown{.id = QStringLiteral("b2"), .name = QStringLiteral("Odd"), .dueDate = DateTime(QDate(2026, 4, 2)),
                 .recurrence = QStringLiteral("every blue moon")};

    const QList<CalendarEntry> entries = calendarEntries({weekly, allDay}, {rent, unknown}, {pay}, {car}, {passport});
    const QByteArray ics = calendarIcs(entries, london, stamp);
    // iCalendar lines end in CR LF, and nothing may stand before or after the calendar object.
    QVERIFY(ics.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(ics.endsWith("END:VCALENDAR\r\n"));
    Parsed parsed(ics);
    QVERIFY(parsed.calendar);
    // libical does not give up on a line it cannot read; it leaves an error property in the tree.
    // A non-null calendar is therefore not enough, and the errors have to be counted.
    QCOMPARE(icalcomponent_count_errors(parsed.calendar.get()), 0);
    // Two reminders, two bills, one income, two vehicle dates and one document.
    QCOMPARE(parsed.events().size(), 8);

    // A timed item: its wall time in the zone, alarms before it, each week at the same time
    // even across the clock change on 29 March.
    icalcomponent *dentist = parsed.event(QStringLiteral("reminder-r1@orbitra"));
    QVERIFY(dentist);
    const icaltimetype start = icalcomponent_get_dtstart(dentist);
    // libical's getter takes a non-const pointer although it is used only to read the name, hence
    // the cast.
    QCOMPARE(text(icaltimezone_get_tzid(const_cast<icaltimezone *>(start.zone))), QStringLiteral("Europe/London"));
    // Compared as an instant, so the offset described in the file is tested along with the wall
    // time.
    QCOMPARE(icaltime_as_timet_with_zone(start, start.zone), QDateTime(QDate(2026, 3, 23), QTime(10, 0), london).toSecsSinceEpoch());
    QCOMPARE(text(icalcomponent_get_location(dentist)), weekly.location);
    QCOMPARE(text(icalcomponent_get_description(dentist)), weekly.notes);
    QCOMPARE(triggers(dentist), (QList<int>{-86400, -3600}));
    const QList<QDateTime> weeks = occurrences(dentist, 2);
    // value() gives an invalid date when there are too few occurrences, so the comparison fails
    // instead of the index asserting.
    QCOMPARE(weeks.value(1), QDateTime(QDate(2026, 3, 30), QTime(10, 0)));
    // occurrences() drops the zone, so it cannot show the offset after the change. Moving the
    // start by seven days and converting it does: 10:00 on 30 March is 09:00 UTC, while 10:00 on
    // 23 March was 10:00 UTC.
    icaltimetype afterChange = start;
    icaltime_adjust(&afterChange, 7, 0, 0, 0);
    QCOMPARE(icaltime_as_timet_with_zone(afterChange, start.zone),
             QDateTime(QDate(2026, 3, 30), QTime(10, 0), london).toSecsSinceEpoch());

    // Whole days: a date, one day long, with alarms at the app's own 09:00 warning times.
    struct DayCase {
        QString uid;
        QDate date;
        // Seconds from midnight, where a whole-day event starts. 09:00 on the day is 32400, and
        // 09:00 the day before is 32400 - 86400 = -54000.
        QList<int> triggers;
        QList<QDate> repeats;
    };
    // The uids join the kind of entry, the record's id and, for a vehicle, which date it is. These
    // seven and the dentist make up the eight events.
    const QList<DayCase> days = {
        {QStringLiteral("reminder-r2@orbitra"), QDate(2026, 3, 3), {9 * 3600 - 86400, 9 * 3600},
         {QDate(2026, 3, 3), QDate(2027, 3, 3)}},
        // Clamped to short months, back to the 31st when the month has one.
        {QStringLiteral("bill-b1@orbitra"), QDate(2026, 1, 31), {9 * 3600 - 3 * 86400, 9 * 3600},
         {QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}},
        {QStringLiteral("bill-b2@orbitra"), QDate(2026, 4, 2), {9 * 3600 - 3 * 86400, 9 * 3600}, {}},
        {QStringLiteral("income-i1@orbitra"), QDate(2026, 3, 6), {9 * 3600 - 86400, 9 * 3600},
         {QDate(2026, 3, 6), QDate(2026, 3, 20), QDate(2026, 4, 3)}},
        {QStringLiteral("vehicle-v1-mot@orbitra"), QDate(2026, 5, 1), {9 * 3600 - 30 * 86400, 9 * 3600 - 7 * 86400, 9 * 3600}, {}},
        {QStringLiteral("vehicle-v1-tax@orbitra"), QDate(2026, 6, 1), {9 * 3600 - 30 * 86400, 9 * 3600 - 7 * 86400, 9 * 3600}, {}},
        {QStringLiteral("document-d1@orbitra"), QDate(2027, 2, 1), {9 * 3600 - 30 * 86400}, {}},
    };
    for (const DayCase &day : days) {
        icalcomponent *event = parsed.event(day.uid);
        // The uid goes into the message, as a failure inside the loop would not say otherwise
        // which case it was.
        QVERIFY2(event, qPrintable(day.uid));
        const icaltimetype begins = icalcomponent_get_dtstart(event);
        // A plain date has no zone, so the event stays on its day wherever the file is opened.
        QVERIFY2(begins.is_date, qPrintable(day.uid));
        QCOMPARE(QDate(begins.year, begins.month, begins.day), day.date);
        // The end of a whole-day event is exclusive: one day on 3 March ends on 4 March.
        const icaltimetype ends = icalcomponent_get_dtend(event);
        QCOMPARE(QDate(ends.year, ends.month, ends.day), day.date.addDays(1));
        QCOMPARE(triggers(event), day.triggers);
        QList<QDate> repeats;
        // Asks for as many occurrences as the case lists, which cuts an endless rule to that
        // length; an empty list asks for none.
        for (const QDateTime &at : occurrences(event, int(day.repeats.size())))
            repeats.append(at.date());
        QCOMPARE(repeats, day.repeats);
    }
    QCOMPARE(text(icalcomponent_get_summary(parsed.event(QStringLiteral("vehicle-v1-mot@orbitra")))),
             QStringLiteral("Family car • MOT"));
    // The description is expected to be the entry's own subtitle, so it is read from the entry
    // instead of being spelled out. bill() is tested first because entries of other kinds have
    // none.
    const auto rentEntry = std::find_if(entries.begin(), entries.end(), [](const CalendarEntry &e) { return e.bill() && e.bill()->id == u"b1"; });
    QCOMPARE(text(icalcomponent_get_description(parsed.event(QStringLiteral("bill-b1@orbitra")))), rentEntry->subtitle());
}

void TestICalendar::zoneMatchesQtsZoneData_data()
{
    // Names and types here must match the QFETCH lines of the test.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("firstYear");
    QTest::newRow("London") << QByteArray("Europe/London") << 2024;
    QTest::newRow("New York, across the 2007 rule change") << QByteArray("America/New_York") << 2005;
    // Summer time runs over the new year here, so a year begins and ends in it and the order of
    // the two changes is reversed.
    QTest::newRow("Sydney, summer at the year's end") << QByteArray("Australia/Sydney") << 2024;
    QTest::newRow("Kolkata, no clock changes") << QByteArray("Asia/Kolkata") << 2024;
    QTest::newRow("UTC") << QByteArray("UTC") << 2024;
    // Starts early enough to include years with changes; after the last one a single offset must
    // hold, with no yearly rule running on.
    QTest::newRow("Sao Paulo, clock changes ended in 2019") << QByteArray("America/Sao_Paulo") << 2016;
    // Ramadan moves by about eleven days a year, so these changes do not fit one yearly rule.
    QTest::newRow("Casablanca, moved by Ramadan") << QByteArray("Africa/Casablanca") << 2020;
}

// Every day's 03:30 and 12:00 for 25 years from the first timed item, converted through the
// file's own VTIMEZONE, is the instant Qt's zone data gives for that wall time.
void TestICalendar::zoneMatchesQtsZoneData()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, firstYear);
    const QTimeZone tz(zone);
    // Fails here when the machine's zone data does not know the id, before that can look like an
    // export error.
    QVERIFY(tz.isValid());
    // A single timed item on 10 January; the comparison below starts from that same day.
    const QByteArray ics = calendarIcs(
        calendarEntries({timedReminder(QStringLiteral("r1"), DateTime(QDate(firstYear, 1, 10), 10, 0))}, {}, {}, {}, {}),
        tz, stamp);
    Parsed parsed(ics);
    QCOMPARE(icalcomponent_count_errors(parsed.calendar.get()), 0);
    // Found by its TZID, so the file must name the zone by the same id Qt uses. The result belongs
    // to the calendar and is not freed here.
    icaltimezone *described = icalcomponent_get_timezone(parsed.calendar.get(), zone.constData());
    QVERIFY(described);

    // Counted instead of compared one by one, so a failing run still covers the whole span and
    // reports how widely it is wrong.
    int mismatches = 0;
    for (QDate day(firstYear, 1, 10); day < QDate(firstYear + 25, 1, 1); day = day.addDays(1)) {
        // A change described some hours late on the right day can agree again by noon, while 03:30
        // shows it.
        for (const QTime &time : {QTime(3, 30), QTime(12, 0)}) {
            // Clears every field, including seconds and the date-only flag, before the wall time
            // is filled in.
            icaltimetype wall = icaltime_null_time();
            wall.year = day.year();
            wall.month = day.month();
            wall.day = day.day();
            wall.hour = time.hour();
            wall.minute = time.minute();
            const qint64 expected = instantOf(day, time, tz);
            const qint64 actual = icaltime_as_timet_with_zone(wall, described);
            // The counter moves only on a mismatch, and just the first five are printed. A value
            // of 3600 means the file puts the time an hour too late.
            if (actual != expected && mismatches++ < 5)
                qWarning() << day << time << "file says" << actual - expected << "seconds off Qt";
        }
    }
    QCOMPARE(mismatches, 0);
}

void TestICalendar::textCannotBreakTheFile_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("readBack");
    const QString emoji = QString(QStringLiteral("🚗")).repeated(500);  // 1,000 UTF-16 units, 2,000 octets
    // Each emoji is four octets, so a fold placed by octet count alone would cut some of them in
    // two.
    QTest::newRow("a thousand characters of emoji") << emoji << emoji;
    // The line breaks must come back as text, each CR LF as a single LF, and the lines between
    // them must not be taken as structure.
    QTest::newRow("a forged end of the file")
        << QStringLiteral("Tea\r\nEND:VEVENT\r\nEND:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:evil")
        << QStringLiteral("Tea\nEND:VEVENT\nEND:VCALENDAR\nBEGIN:VEVENT\nUID:evil");
    QTest::newRow("separators and backslashes") << QStringLiteral("a;b,c\\d:e\"f") << QStringLiteral("a;b,c\\d:e\"f");
    // The bell, the NUL and the delete character vanish, while the lone CR at the end counts as a
    // line break.
    QTest::newRow("control characters dropped")
        << QStringLiteral("bell\a null") + QChar(0) + QStringLiteral("\x7f end\r") << QStringLiteral("bell null end\n");
    QTest::newRow("long accented text") << QStringLiteral("é").repeated(200) << QStringLiteral("é").repeated(200);
}

void TestICalendar::textCannotBreakTheFile()
{
    QFETCH(QString, title);
    QFETCH(QString, readBack);
    OrbitraReminder item = timedReminder(QStringLiteral("r1"), DateTime(QDate(2026, 5, 4), 9, 30));
    item.title = title;
    item.notes = title;
    // The same text goes through three properties, so each must be escaped and folded on its own.
    item.location = title;
    Bill bill{.id = QStringLiteral("b1"), .name = title, .dueDate = DateTime(QDate(2026, 5, 5)),
              .category = title};
    const QByteArray ics = calendarIcs(calendarEntries({item}, {bill}, {}, {}, {}), QTimeZone("Europe/London"), stamp);

    // Splitting at LF leaves the CR on each line, and an empty piece after the last one.
    for (const QByteArray &line : ics.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData());  // 75 octets and the \r
        // Decoding replaces a broken sequence with another character, so a line that cuts a letter
        // in two does not encode back to the same bytes.
        QCOMPARE(QString::fromUtf8(line).toUtf8(), line);  // no character split across lines
    }
    Parsed parsed(ics);
    QCOMPARE(icalcomponent_count_errors(parsed.calendar.get()), 0);
    // Text taken for structure would end an event early or begin a new one, which changes this
    // count or leaves errors.
    QCOMPARE(parsed.events().size(), 2);
    icalcomponent *event = parsed.event(QStringLiteral("reminder-r1@orbitra"));
    QVERIFY(event);
    QCOMPARE(text(icalcomponent_get_summary(event)), readBack);
    QCOMPARE(text(icalcomponent_get_description(event)), readBack);
    QCOMPARE(text(icalcomponent_get_location(event)), readBack);
    QVERIFY(parsed.event(QStringLiteral("bill-b1@orbitra")));
}

// Importing a later export must update the same events: ids, not positions or times, name them.
void TestICalendar::uidsStayTheSameAcrossExports()
{
    const QTimeZone london("Europe/London");
    const auto uids = [&](const QList<OrbitraReminder> &reminders, const QDateTime &at) {
        // Both dates fall on the same day, so only the kind of date in the uid keeps the two
        // events apart.
        Vehicle car{.id = QStringLiteral("v1"), .motDue = DateTime(QDate(2026, 5, 1)),
                    .insuranceDue = DateTime(QDate(2026, 5, 1))};
        QStringList found;
        const Parsed parsed(calendarIcs(calendarEntries(reminders, {}, {}, {car}, {}), london, at));
        for (icalcomponent *event : parsed.events())
            found.append(text(icalcomponent_get_uid(event)));
        // Sorted, since the order of events in the file is not what is being compared.
        found.sort();
        return found;
    };
    OrbitraReminder a = timedReminder(QStringLiteral("a"), DateTime(QDate(2026, 5, 4), 9, 30));
    OrbitraReminder b = timedReminder(QStringLiteral("b"), DateTime(QDate(2026, 5, 2), 9, 30));
    const QStringList before = uids({a, b}, stamp);
    // The second export changes everything but the ids: this item moves from after the other to
    // before it, the input order is swapped and the stamp is three days later.
    a.when = DateTime(QDate(2026, 4, 1), 8, 0);
    QCOMPARE(uids({b, a}, stamp.addDays(3)), before);
    // The exact form is fixed as well: with other uids, a calendar that already holds an earlier
    // export would take the events for new ones and keep both.
    QCOMPARE(before, (QStringList{QStringLiteral("reminder-a@orbitra"), QStringLiteral("reminder-b@orbitra"),
                                  QStringLiteral("vehicle-v1-insurance@orbitra"), QStringLiteral("vehicle-v1-mot@orbitra")}));
}

// Ends become DTEND (the day after the last for all-day items) and rules their RRULE, which a
// real parser expands to the app's own occurrences.
void TestICalendar::endsAndRulesReadBack()
{
    const QTimeZone london("Europe/London");
    OrbitraReminder meeting = timedReminder(QStringLiteral("m"), DateTime(QDate(2026, 3, 23), 9, 0));
    meeting.end = DateTime(QDate(2026, 3, 23), 10, 30);
    meeting.recurrence = QStringLiteral("custom");
    meeting.repeat = QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20260408");
    OrbitraReminder trip{.id = QStringLiteral("t"), .title = QStringLiteral("Trip"), .when = DateTime(QDate(2026, 3, 12), 9),
                         .allDay = true, .end = DateTime(QDate(2026, 3, 14), 9)};
    OrbitraReminder club = timedReminder(QStringLiteral("c"), DateTime(QDate(2026, 3, 27), 19, 0));
    club.recurrence = QStringLiteral("custom");
    club.repeat = QStringLiteral("FREQ=MONTHLY;BYDAY=-1FR;COUNT=3");
    // In iCalendar, day 31 alone skips the shorter months, whereas the app moves to their last
    // day. The exported rule has to give the app's dates, as checked at the end.
    OrbitraReminder rent{.id = QStringLiteral("r"), .title = QStringLiteral("Rent day"),
                         .when = DateTime(QDate(2026, 1, 31), 9), .allDay = true, .recurrence = QStringLiteral("custom"),
                         .repeat = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=31")};

    const QByteArray ics = calendarIcs(calendarEntries({meeting, trip, club, rent}, {}, {}, {}, {}), london, stamp);
    Parsed parsed(ics);
    QVERIFY(parsed.calendar);
    QCOMPARE(icalcomponent_count_errors(parsed.calendar.get()), 0);

    icalcomponent *m = parsed.event(QStringLiteral("reminder-m@orbitra"));
    QVERIFY(m);
    const icaltimetype ends = icalcomponent_get_dtend(m);
    QCOMPARE(icaltime_as_timet_with_zone(ends, ends.zone), QDateTime(QDate(2026, 3, 23), QTime(10, 30), london).toSecsSinceEpoch());
    // Every second week from Monday 23 March gives 23 and 25 March, then 6 and 8 April. The limit
    // is a date and includes its day: read as midnight it would lose 8 April at 09:00. Ten are
    // asked for, so a rule that ran on would show.
    QCOMPARE(occurrences(m, 10),
             (QList<QDateTime>{QDateTime(QDate(2026, 3, 23), QTime(9, 0)), QDateTime(QDate(2026, 3, 25), QTime(9, 0)),
                               QDateTime(QDate(2026, 4, 6), QTime(9, 0)), QDateTime(QDate(2026, 4, 8), QTime(9, 0))}));

    icalcomponent *t = parsed.event(QStringLiteral("reminder-t@orbitra"));
    QVERIFY(t);
    const icaltimetype tripEnds = icalcomponent_get_dtend(t);
    QVERIFY(tripEnds.is_date);
    // The stored last day is 14 March, and the exclusive end is the day after.
    QCOMPARE(QDate(tripEnds.year, tripEnds.month, tripEnds.day), QDate(2026, 3, 15));

    QList<QDate> fridays;
    for (const QDateTime &at : occurrences(parsed.event(QStringLiteral("reminder-c@orbitra")), 10))
        fridays.append(at.date());
    // The start, 27 March, is itself the last Friday of its month and counts as the first of the
    // three.
    QCOMPARE(fridays, (QList<QDate>{QDate(2026, 3, 27), QDate(2026, 4, 24), QDate(2026, 5, 29)}));

    QList<QDate> rentDays;
    for (const QDateTime &at : occurrences(parsed.event(QStringLiteral("reminder-r@orbitra")), 4))
        rentDays.append(at.date());
    QCOMPARE(rentDays, (QList<QDate>{QDate(2026, 1, 31), QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}));
}

// A large calendar is written in runs side by side: joined, it must hold each event exactly
// as a calendar of that entry alone holds it, in the entries' order.
void TestICalendar::aLargeCalendarIsEachEventInOrder()
{
    const QTimeZone london("Europe/London");
    QList<OrbitraReminder> reminders;
    QList<Bill> bills;
    for (int i = 0; i < 6000; ++i) {
        // Long titles with letters of two and three octets, folded across lines.
        const QString title = QStringLiteral("Café appointment № %1 — ").arg(i).repeated(1 + i % 4);
        // One in 700 is timed, nine in all, so events with a zone are mixed in among the whole-day
        // ones.
        OrbitraReminder r{.id = QStringLiteral("r%1").arg(i), .title = title,
                          .when = DateTime(QDate(2026, 1, 1).addDays(i % 400), 8 + i % 10, 15),
                          .warningMinutes = {60}, .allDay = i % 700 != 0};
        reminders.append(r);
        if (i % 2 == 0)
            bills.append(Bill{.id = QStringLiteral("b%1").arg(i), .name = title, .amount = double(i),
                              .dueDate = DateTime(QDate(2026, 1, 1).addDays(i % 300)),
                              .recurrence = QStringLiteral("monthly"), .warningDays = {3}});
    }
    const QList<CalendarEntry> entries = calendarEntries(reminders, bills, {}, {}, {});
    // 6,000 reminders and 3,000 bills. The check keeps the test from passing on a calendar too
    // small to be split.
    QVERIFY(entries.size() > 8000);
    const QByteArray ics = calendarIcs(entries, london, stamp);
    // What stands before the first event belongs to the calendar as a whole, so it is left out on
    // both sides of the comparison.
    const qsizetype firstEvent = ics.indexOf("BEGIN:VEVENT\r\n");
    QVERIFY(firstEvent > 0);

    QByteArray expected;
    for (const CalendarEntry &entry : entries) {
        // The same stamp is needed here, or the events would differ in their time stamps alone.
        const QByteArray alone = calendarIcs({entry}, london, stamp);
        const qsizetype from = alone.indexOf("BEGIN:VEVENT\r\n");
        const qsizetype to = alone.lastIndexOf("END:VCALENDAR\r\n");
        QVERIFY(from > 0 && to > from);
        expected += alone.mid(from, to - from);
    }
    expected += "END:VCALENDAR\r\n";
    // Sizes first, as a difference in length then shows as two numbers; the contents are compared
    // with QVERIFY to keep a failure from printing the whole file.
    QCOMPARE(ics.mid(firstEvent).size(), expected.size());
    QVERIFY(ics.mid(firstEvent) == expected);
}

// Runs on a core application without a GUI. The moc output is included below because the Q_OBJECT
// class is defined in this source file and must already be complete there.
QTEST_GUILESS_MAIN(TestICalendar)
#include "tst_icalendar.moc"
