// Reading .ics files as the calendars people use write them: zones from the file's VTIMEZONE
// or the system's, all-day spans, repeats with their ends and exceptions, changed occurrences,
// alarms and tasks; and files refused as a whole with the first fault named.

#include "calendar/calendarimport.h"
#include "calendar/icalendar.h"
#include "fakes/testsupport.h"

#include <QTest>

using namespace orbitra;

namespace {

// Feeds calendar text to readCalendarFile and checks the events, skip reasons and error that come
// back. The sample files are built once as constants through ics(), which adds the calendar
// wrapper and line endings; tests then pick events by title with find() and state expected times
// with at(). A good file must leave the error empty before its events are looked at, while a
// refused one must name its fault and give no events. The last test goes the way round: entries
// are written by calendarIcs and read again.
const QTimeZone london("Europe/London");

QByteArray ics(const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tests//EN\r\n" + body + "END:VCALENDAR\r\n";
    // Raw string bodies end their lines in a bare LF while the wrapper uses CRLF. Bringing all to
    // LF first keeps the second replace from turning an existing CRLF into CR CR LF.
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

// As Thunderbird writes a weekly meeting: its own VTIMEZONE, an exception, a moved
// occurrence and an alarm 15 minutes before.
const QByteArray thunderbird = ics(R"(BEGIN:VTIMEZONE
TZID:Europe/London
BEGIN:DAYLIGHT
TZOFFSETFROM:+0000
TZOFFSETTO:+0100
TZNAME:BST
DTSTART:19700329T010000
RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3
END:DAYLIGHT
BEGIN:STANDARD
TZOFFSETFROM:+0100
TZOFFSETTO:+0000
TZNAME:GMT
DTSTART:19701025T020000
RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10
END:STANDARD
END:VTIMEZONE
BEGIN:VEVENT
UID:team-7f3a@thunderbird
SUMMARY:Team meeting
LOCATION:Room 4
DESCRIPTION:Weekly catch-up
DTSTART;TZID=Europe/London:20270310T093000
DTEND;TZID=Europe/London:20270310T103000
RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270630T083000Z
EXDATE;TZID=Europe/London:20270324T093000
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER;VALUE=DURATION:-PT15M
DESCRIPTION:Reminder
END:VALARM
END:VEVENT
BEGIN:VEVENT
UID:team-7f3a@thunderbird
RECURRENCE-ID;TZID=Europe/London:20270407T093000
SUMMARY:Team meeting (moved)
DTSTART;TZID=Europe/London:20270408T140000
DTEND;TZID=Europe/London:20270408T150000
END:VEVENT
)");

// As Google exports: UTC times, an all-day span over three days, a yearly birthday.
const QByteArray google = ics(R"(BEGIN:VEVENT
DTSTART:20270702T170000Z
DTEND:20270702T183000Z
UID:abc123@google.com
SUMMARY:Dentist
END:VEVENT
BEGIN:VEVENT
DTSTART;VALUE=DATE:20270812
DTEND;VALUE=DATE:20270815
UID:holiday@google.com
SUMMARY:Cornwall
END:VEVENT
BEGIN:VEVENT
DTSTART;VALUE=DATE:20280229
UID:bday@google.com
SUMMARY:Leap birthday
RRULE:FREQ=YEARLY;COUNT=5
END:VEVENT
)");

// As GNOME (Evolution) writes tasks, KOrganizer a monthly "second Tuesday", and Outlook a
// zone by its Windows name with no zone the system knows.
const QByteArray others = ics(R"(BEGIN:VTODO
UID:task-1@gnome
SUMMARY:Renew passport
DUE;VALUE=DATE:20270915
STATUS:NEEDS-ACTION
END:VTODO
BEGIN:VTODO
UID:task-2@gnome
SUMMARY:Book MOT
DTSTART:20270101T090000
COMPLETED:20270102T100000Z
END:VTODO
BEGIN:VEVENT
UID:club@korganizer
SUMMARY:Book club
DTSTART;TZID=Europe/London:20270112T193000
DURATION:PT2H
RRULE:FREQ=MONTHLY;BYDAY=2TU;COUNT=10
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER;RELATED=END:-PT2H30M
END:VALARM
BEGIN:VALARM
ACTION:AUDIO
TRIGGER;VALUE=DATE-TIME:20270111T193000Z
END:VALARM
END:VEVENT
BEGIN:VEVENT
UID:outlook-1
SUMMARY:Review
DTSTART;TZID=Europe/Paris:20270601T100000
DTEND;TZID=Europe/Paris:20270601T110000
END:VEVENT
BEGIN:VEVENT
UID:cancelled-1
SUMMARY:Gone
STATUS:CANCELLED
DTSTART:20270601T100000Z
END:VEVENT
BEGIN:VEVENT
UID:nodate-1
SUMMARY:No date
END:VEVENT
BEGIN:VEVENT
UID:rent@bank
SUMMARY:Rent
DTSTART;VALUE=DATE:20270131
RRULE:FREQ=MONTHLY;BYMONTHDAY=-1;BYSETPOS=1
END:VEVENT
)");

// Matches the whole title, so "Team meeting" does not find "Team meeting (moved)", and returns the
// first hit. The pointer leads into read.events and is good only as long as read lives; it is null
// when nothing matches, so callers check it before use.
const CalendarFileEvent *find(const CalendarFileRead &read, const QString &summary)
{
    for (const CalendarFileEvent &event : read.events) {
        if (event.summary == summary)
            return &event;
    }
    return nullptr;
}

QDateTime at(int y, int m, int d, int h, int min, const QTimeZone &zone = london)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
}

}  // namespace

class TestCalendarImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void thunderbirdSeriesWithExceptionsAndAMovedOccurrence()
    {
        const CalendarFileRead read = readCalendarFile(thunderbird, london);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.events.size(), 2);
        const CalendarFileEvent *series = find(read, "Team meeting");
        QVERIFY(series);
        QCOMPARE(series->uid, QStringLiteral("team-7f3a@thunderbird"));
        QCOMPARE(series->start, at(2027, 3, 10, 9, 30));  // GMT: before the clocks change
        QCOMPARE(series->end, std::optional(at(2027, 3, 10, 10, 30)));
        QCOMPARE(series->location, QStringLiteral("Room 4"));
        QCOMPARE(series->description, QStringLiteral("Weekly catch-up"));
        QCOMPARE(series->alarmMinutes, QList<int>{15});
        QVERIFY(series->repeat);
        QCOMPARE(series->repeat->unit, CalendarFileRepeat::Unit::Week);
        QCOMPARE(series->repeat->interval, 2);
        // A weekday is a pair of day and position: 1 is Monday, 3 Wednesday, and position 0 means
        // the rule gave none. The book club's 2TU reads as {2, 2}.
        QCOMPARE(series->repeat->weekdays, (QList<CalendarFileRepeat::Weekday>{{1, 0}, {3, 0}}));
        // UNTIL ends in Z and stays UTC: 08:30 UTC on 30 June is 09:30 in London's summer, the
        // time the meeting starts.
        QCOMPARE(series->repeat->until, std::optional(QDateTime(QDate(2027, 6, 30), QTime(8, 30), QTimeZone::utc())));
        QVERIFY(!series->repeat->simplified);
        // The EXDATE, and the start the moved occurrence replaces (in summer time).
        QCOMPARE(series->exceptions, (QList<QDateTime>{at(2027, 3, 24, 9, 30), at(2027, 4, 7, 9, 30)}));
        const CalendarFileEvent *moved = find(read, "Team meeting (moved)");
        QVERIFY(moved);
        QVERIFY(!moved->repeat);
        QCOMPARE(moved->start, at(2027, 4, 8, 14, 0));
        // 14:00 on 8 April is summer time, one hour ahead of UTC; the winter offset of the series'
        // start would give 14:00 here.
        QCOMPARE(moved->start.toUTC().time(), QTime(13, 0));
        // The moved occurrence shares its UID with the series in the file. What follows the slash
        // keeps the two apart.
        QVERIFY(moved->uid.startsWith("team-7f3a@thunderbird/"));
    }

    void googleUtcAllDayAndYearly()
    {
        const CalendarFileRead read = readCalendarFile(google, london);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        const CalendarFileEvent *dentist = find(read, "Dentist");
        QVERIFY(dentist && !dentist->allDay);
        // 17:00 UTC in July is 18:00 in London, and the 18:30 end is 19:30.
        QCOMPARE(dentist->start.toTimeZone(london), at(2027, 7, 2, 18, 0));
        QCOMPARE(dentist->end->toTimeZone(london), at(2027, 7, 2, 19, 30));
        const CalendarFileEvent *holiday = find(read, "Cornwall");
        QVERIFY(holiday && holiday->allDay);
        QCOMPARE(holiday->start, at(2027, 8, 12, 0, 0));
        // DTEND of an all-day event names the day after the last one, and the reader keeps it that
        // way.
        QCOMPARE(holiday->end, std::optional(at(2027, 8, 15, 0, 0)));  // the 12th to the 14th
        const CalendarFileEvent *birthday = find(read, "Leap birthday");
        QVERIFY(birthday && birthday->repeat);
        QCOMPARE(birthday->start.date(), QDate(2028, 2, 29));
        QCOMPARE(birthday->repeat->unit, CalendarFileRepeat::Unit::Year);
        QCOMPARE(birthday->repeat->count, 5);
    }

    void tasksMonthlyWeekdaysAlarmsAndZones()
    {
        const CalendarFileRead read = readCalendarFile(others, london);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        const CalendarFileEvent *passport = find(read, "Renew passport");
        // The task has no DTSTART, so its due day becomes the start.
        QVERIFY(passport && passport->task && passport->allDay && !passport->done);
        QCOMPARE(passport->start.date(), QDate(2027, 9, 15));
        const CalendarFileEvent *mot = find(read, "Book MOT");
        // Done follows from the COMPLETED time alone, as the task has no STATUS line.
        QVERIFY(mot && mot->task && mot->done);
        QCOMPARE(mot->start, at(2027, 1, 1, 9, 0));  // floating: the user's zone

        const CalendarFileEvent *club = find(read, "Book club");
        QVERIFY(club && club->repeat);
        QCOMPARE(club->end, std::optional(at(2027, 1, 12, 21, 30)));  // from DURATION
        QCOMPARE(club->repeat->unit, CalendarFileRepeat::Unit::Month);
        QCOMPARE(club->repeat->weekdays, (QList<CalendarFileRepeat::Weekday>{{2, 2}}));
        QCOMPARE(club->repeat->count, 10);
        // 30 minutes before (2 h 30 before the end), and a day before at an absolute time.
        QCOMPARE(club->alarmMinutes, (QList<int>{30, 1440}));

        const CalendarFileEvent *review = find(read, "Review");
        QVERIFY(review);
        // The file defines no VTIMEZONE for Europe/Paris, so the system's zone applies: 10:00 at
        // UTC+2 in June is 08:00 UTC.
        QCOMPARE(review->start.toUTC(), QDateTime(QDate(2027, 6, 1), QTime(8, 0), QTimeZone::utc()));

        const CalendarFileEvent *rent = find(read, "Rent");
        QVERIFY(rent && rent->repeat);
        QCOMPARE(rent->repeat->monthDays, QList<int>{-1});
        QVERIFY(rent->repeat->simplified);  // BYSETPOS

        QVERIFY(!find(read, "Gone"));
        QVERIFY(!find(read, "No date"));
        // An event that is passed over costs only itself: the rest of the file is still read, and
        // the reasons are listed in file order.
        QCOMPARE(read.skipped.size(), 2);
        QVERIFY(read.skipped[0].contains("(\"Gone\"): it is cancelled"));
        QVERIFY(read.skipped[1].contains("(\"No date\"): it has no date"));
    }

    void refusedAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // Cutting the text in half loses the closing END:VCALENDAR line, and the part that is left
        // must not be taken for the whole.
        QTest::addRow("truncated") << thunderbird.left(thunderbird.size() / 2) << "the file is cut short";
        // The length is given because the data holds a zero byte, where a plain C string would
        // end: 17 bytes of first line, 8 of binary and 15 of last line make 40. The byte 0x89
        // comes right after the first 17, so the message counts from one.
        QTest::addRow("binary") << QByteArray("BEGIN:VCALENDAR\r\n\x89PNG\x00\x01\r\nEND:VCALENDAR\r\n", 40)
                                << "binary data at byte 18";
        // 0xE9 is an accented e in Latin-1, but in UTF-8 it opens a sequence that the line end
        // does not continue.
        QTest::addRow("not UTF-8") << ics("BEGIN:VEVENT\r\nSUMMARY:Caf\xe9\r\nEND:VEVENT\r\n") << "binary data at byte";
        QTest::addRow("not a calendar") << QByteArray("Date,Description,Amount\r\n") << "not an iCalendar file";
        QTest::addRow("huge") << QByteArray(calendarFileByteLimit + 1, 'A') << "larger than 32 MB";
        QByteArray many;
        // The loop includes the limit itself and so writes one event too many.
        for (qsizetype i = 0; i <= calendarFileEventLimit; ++i)
            many += "BEGIN:VEVENT\r\nEND:VEVENT\r\n";
        QTest::addRow("too many events") << ics(many) << "more than 100000 events";
    }
    void refusedAsAWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const CalendarFileRead read = readCalendarFile(bytes, london);
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        QVERIFY(read.events.isEmpty());
    }

    // What the export writes reads back as the same items.
    void theExportReadsBack()
    {
        // The title holds a semicolon and a comma, which iCalendar escapes, besides quotes. 29
        // March 2027 is the day after London's clocks go forward and 31 October the day they go
        // back, so a wrong offset would show as a shifted time.
        const OrbitraReminder timed{.id = "r1", .title = "Dentist; check-up, \"upper\"", .when = DateTime(QDate(2027, 3, 29), 9)};
        const OrbitraReminder allDay{.id = "r2", .title = "Holiday", .when = DateTime(QDate(2027, 10, 31)), .allDay = true};
        const QList<CalendarEntry> entries = calendarEntries({timed, allDay}, {}, {}, {}, {});
        const QByteArray file = calendarIcs(entries, london, QDateTime(QDate(2027, 1, 1), QTime(8, 0), QTimeZone::utc()));
        const CalendarFileRead read = readCalendarFile(file, london);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.events.size(), 2);
        QCOMPARE(read.events[0].summary, timed.title);
        QCOMPARE(read.events[0].start, at(2027, 3, 29, 9, 0));
        QVERIFY(read.events[1].allDay);
        QCOMPARE(read.events[1].start.date(), QDate(2027, 10, 31));
        QVERIFY(read.events[0].uid != read.events[1].uid);
    }
};

QTEST_MAIN(TestCalendarImport)
#include "tst_calendarimport.moc"
