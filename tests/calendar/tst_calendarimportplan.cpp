// What an .ics file's events become as calendar items, which of them the household has
// already, and adding the ticked ones as one undoable change.

#include "calendar/calendarentries.h"
#include "calendar/calendarimportplan.h"
#include "calendar/icalendar.h"
#include "core/repeatrule.h"
#include "core/undohistory.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

// Checks the step from a read .ics file to stored calendar items. Text built with vevent() and
// ics() goes through readCalendarFile; calendarImportRow turns a single event into an item with
// notes, and planCalendarImport makes rows for a whole file and gives them a fate by comparing
// them with the household's records. importCalendarRows then stores the rows whose included flag
// is set. The tests follow that path: first the mapping of single events and repeats, then the
// fates, then imports into the fixture's store with undo and redo.
Q_DECLARE_METATYPE(orbitra::CalendarImportFate)

namespace {

const QTimeZone london("Europe/London");
const QDateTime stamp(QDate(2027, 1, 1), QTime(12, 0), QTimeZone::utc());

QByteArray ics(const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tests//EN\r\n" + body + "END:VCALENDAR\r\n";
    // Bodies arrive with bare LF line ends and the wrapper with CRLF. Everything becomes LF first,
    // or the second replace would make CR CR LF of an existing CRLF.
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

// lines holds the rest of the event and must end in a line break, because END:VEVENT follows it
// directly. uid and summary go in as they are, so a comma in a summary has to be escaped by the
// caller.
QByteArray vevent(const QByteArray &uid, const QByteArray &summary, const QByteArray &lines)
{
    return "BEGIN:VEVENT\nUID:" + uid + "\nSUMMARY:" + summary + "\n" + lines + "END:VEVENT\n";
}

CalendarFileRead readOf(const QByteArray &body)
{
    return readCalendarFile(ics(body), london);
}

CalendarImportRow onlyRow(const QByteArray &body)
{
    const CalendarFileRead read = readOf(body);
    // QCOMPARE leaves a function with a bare return and cannot be used where a value is returned.
    // qFatal stops the run instead, with the reader's error and skip reasons to explain why the
    // event was lost.
    if (read.events.size() != 1)
        qFatal("expected one event: %s", qPrintable(read.error + read.skipped.join(u'|')));
    return calendarImportRow(read.events.first(), london);
}

QList<CalendarImportFate> fatesOf(const CalendarImportPlan &plan)
{
    QList<CalendarImportFate> fates;
    for (const CalendarImportRow &row : plan.rows)
        fates.append(row.fate);
    return fates;
}

// A household with one record of each kind the calendar shows.
StoreData household()
{
    StoreData data;
    // The three reminders differ where the matching looks: r1 is timed and done, r2 repeats by a
    // custom rule, and r3 is all-day although its when carries 09:00. r3 ends on 9 August, its
    // last day, not the day after.
    data.reminders = {
        OrbitraReminder{.id = QStringLiteral("r1"), .title = QStringLiteral("Dentist"),
                        .when = DateTime(QDate(2027, 3, 10), 9, 30), .done = true},
        OrbitraReminder{.id = QStringLiteral("r2"), .title = QStringLiteral("Book club"),
                        .when = DateTime(QDate(2027, 3, 12), 19, 0), .recurrence = QStringLiteral("custom"),
                        .repeat = QStringLiteral("FREQ=MONTHLY;BYDAY=2FR")},
        OrbitraReminder{.id = QStringLiteral("r3"), .title = QStringLiteral("Holiday"),
                        .when = DateTime(QDate(2027, 8, 2), 9, 0), .allDay = true, .end = DateTime(QDate(2027, 8, 9))},
    };
    data.bills = {Bill{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .amount = 950,
                       .dueDate = DateTime(QDate(2027, 3, 31)), .recurrence = QStringLiteral("monthly")}};
    data.incomeSources = {IncomeSource{.id = QStringLiteral("i1"), .name = QStringLiteral("Salary"), .amount = 2150,
                                       .nextDate = DateTime(QDate(2027, 3, 26)),
                                       .recurrence = QStringLiteral("monthly")}};
    data.vehicles = {Vehicle{.id = QStringLiteral("v1"), .name = QStringLiteral("Family car"),
                             .motDue = DateTime(QDate(2027, 5, 1)), .taxDue = DateTime(QDate(2027, 6, 1))}};
    data.documents = {OrbitraDocument{.id = QStringLiteral("d1"), .name = QStringLiteral("Passport"),
                                      .addedAt = DateTime(QDate(2026, 1, 5)),
                                      .expiryDate = DateTime(QDate(2028, 2, 1))}};
    return data;
}

}  // namespace

class TestCalendarImportPlan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // Each part of an event lands where the item keeps it.
    void eventBecomesItem_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<DateTime>("when");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<DateTime>("end");  // null: none
        QTest::addColumn<QList<int>>("warnings");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("done");

        // An alarm becomes minutes before the start: -PT15M gives 15 and -P1D gives 24 * 60 =
        // 1440.
        QTest::addRow("timed with an alarm")
                << vevent("a", "Dentist",
                         "DTSTART;TZID=Europe/London:20270310T093000\nDTEND;TZID=Europe/London:20270310T103000\n"
                         "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nDESCRIPTION:x\nEND:VALARM\n"
                         "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-P1D\nDESCRIPTION:x\nEND:VALARM\n")
                << DateTime(QDate(2027, 3, 10), 9, 30) << false << DateTime(QDate(2027, 3, 10), 10, 30)
                << QList<int>{15, 1440} << QStringLiteral("Personal") << false;
        QTest::addRow("UTC in summer is the wall clock, no alarm no warning")
                << vevent("b", "Call", "DTSTART:20270610T080000Z\n") << DateTime(QDate(2027, 6, 10), 9, 0) << false
                << DateTime() << QList<int>{} << QStringLiteral("Personal") << false;
        // DTEND is the day after the last, 2 April, so the last day is 1 April. That equals the
        // start, and the item gets no end.
        QTest::addRow("one whole day has no end")
                << vevent("c", "Fair", "DTSTART;VALUE=DATE:20270401\nDTEND;VALUE=DATE:20270402\n")
                << DateTime(QDate(2027, 4, 1)) << true << DateTime() << QList<int>{} << QStringLiteral("Personal")
                << false;
        // DTEND 4 April less one day gives 3 April as the last day.
        QTest::addRow("three whole days end on the last")
                << vevent("d", "Trip", "DTSTART;VALUE=DATE:20270401\nDTEND;VALUE=DATE:20270404\n")
                << DateTime(QDate(2027, 4, 1)) << true << DateTime(QDate(2027, 4, 3)) << QList<int>{}
                << QStringLiteral("Personal") << false;
        // A task with both takes its start from DTSTART and its end from DUE. It is filed under
        // Task, where the events above get Personal.
        QTest::addRow("a done task")
                << QByteArray("BEGIN:VTODO\nUID:e\nSUMMARY:Renew\nDTSTART:20270301T100000\nDUE:20270301T110000\n"
                              "STATUS:COMPLETED\nEND:VTODO\n")
                << DateTime(QDate(2027, 3, 1), 10, 0) << false << DateTime(QDate(2027, 3, 1), 11, 0) << QList<int>{}
                << QStringLiteral("Task") << true;
    }
    void eventBecomesItem()
    {
        QFETCH(QByteArray, body);
        QFETCH(DateTime, when);
        QFETCH(bool, allDay);
        QFETCH(DateTime, end);
        QFETCH(QList<int>, warnings);
        QFETCH(QString, category);
        QFETCH(bool, done);
        const CalendarImportRow row = onlyRow(body);
        QCOMPARE(row.item.when, when);
        QCOMPARE(row.item.allDay, allDay);
        QCOMPARE(row.item.end, end.isNull() ? std::nullopt : std::optional(end));
        QCOMPARE(row.item.warningMinutes, warnings);
        QCOMPARE(row.item.category, category);
        QCOMPARE(row.item.done, done);
        // A row is still a proposal: the item has no id until it is imported.
        QVERIFY(row.item.id.isEmpty());
        QVERIFY(row.notes.isEmpty());
        QVERIFY(row.item.repeat.isEmpty());
    }

    void textsAreKept()
    {
        // The doubled backslashes put the iCalendar escapes \, and \n into the file; the item must
        // hold a plain comma and a real line break.
        const CalendarImportRow row = onlyRow(vevent("a", "Parents\\, evening",
                                                    "DESCRIPTION:Bring the form\\nand pen\nLOCATION:School hall\n"
                                                    "DTSTART:20270310T180000\n"));
        QCOMPARE(row.item.title, QStringLiteral("Parents, evening"));
        QCOMPARE(row.item.notes, QStringLiteral("Bring the form\nand pen"));
        QCOMPARE(row.item.location, QStringLiteral("School hall"));
    }

    // Repeats the rule holds become that rule; the rest the nearest, with a note quoting the file.
    void repeatMapping_data()
    {
        QTest::addColumn<QByteArray>("rrule");
        QTest::addColumn<QByteArray>("extra");  // more lines of the event
        QTest::addColumn<QString>("rule");      // as the item stores it
        QTest::addColumn<QStringList>("notes");

        const QStringList none;
        const auto simplified = [](const char *text) { return QStringList{QStringLiteral("Repeat simplified: ") + QLatin1String(text)}; };
        QTest::addRow("every 2 days") << QByteArray("FREQ=DAILY;INTERVAL=2") << QByteArray() << "FREQ=DAILY;INTERVAL=2" << none;
        QTest::addRow("weekdays of a week")
                << QByteArray("FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20270630T083000Z") << QByteArray()
                << "FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20270630" << none;
        // Daily repeats limited to Monday to Friday give the same dates as weekly ones on those
        // five days, so nothing is lost and no note is due.
        QTest::addRow("daily on weekdays is weekly")
                << QByteArray("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << QByteArray() << "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"
                << none;
        QTest::addRow("second Tuesday") << QByteArray("FREQ=MONTHLY;BYDAY=2TU") << QByteArray()
                                        << "FREQ=MONTHLY;BYDAY=2TU" << none;
        QTest::addRow("last Friday, 6 times") << QByteArray("FREQ=MONTHLY;BYDAY=-1FR;COUNT=6") << QByteArray()
                                              << "FREQ=MONTHLY;BYDAY=-1FR;COUNT=6" << none;
        // The stored rule writes the last day as 31, and this counts as an exact match, since no
        // note is expected.
        QTest::addRow("a month's last day") << QByteArray("FREQ=MONTHLY;BYMONTHDAY=-1") << QByteArray()
                                            << "FREQ=MONTHLY;BYMONTHDAY=31" << none;
        QTest::addRow("the 15th") << QByteArray("FREQ=MONTHLY;BYMONTHDAY=15") << QByteArray()
                                  << "FREQ=MONTHLY;BYMONTHDAY=15" << none;
        // The event starts on 10 March, so BYMONTH=3 adds nothing to a yearly repeat. BYMONTH=6 in
        // the next row contradicts the start; it is dropped and the note says so.
        QTest::addRow("yearly in its month") << QByteArray("FREQ=YEARLY;BYMONTH=3") << QByteArray() << "FREQ=YEARLY"
                                             << none;
        QTest::addRow("yearly in another month") << QByteArray("FREQ=YEARLY;BYMONTH=6") << QByteArray() << "FREQ=YEARLY"
                                                 << simplified("FREQ=YEARLY;BYMONTH=6");
        QTest::addRow("several month days") << QByteArray("FREQ=MONTHLY;BYMONTHDAY=1,15") << QByteArray()
                                            << "FREQ=MONTHLY;BYMONTHDAY=1"
                                            << simplified("FREQ=MONTHLY;BYMONTHDAY=1,15");
        // With two positions neither is kept and the repeat falls back to plain monthly, unlike
        // the month days above, where 1 stays of 1 and 15.
        QTest::addRow("several positions") << QByteArray("FREQ=MONTHLY;BYDAY=1MO,3MO") << QByteArray() << "FREQ=MONTHLY"
                                           << simplified("FREQ=MONTHLY;BYDAY=1MO,3MO");
        QTest::addRow("months of a monthly rule") << QByteArray("FREQ=MONTHLY;BYMONTH=1,7") << QByteArray()
                                                  << "FREQ=MONTHLY" << simplified("FREQ=MONTHLY;BYMONTH=1,7");
        // The stored rule loses BYHOUR, but the note still quotes it, so the file's own rule text
        // must survive the reading.
        QTest::addRow("hours the reader left out") << QByteArray("FREQ=DAILY;BYHOUR=9,17") << QByteArray()
                                                   << "FREQ=DAILY" << simplified("FREQ=DAILY;BYHOUR=9,17");
        QTest::addRow("skipped dates")
                << QByteArray("FREQ=WEEKLY")
                << QByteArray("EXDATE:20270317T093000\nEXDATE:20270331T093000\n") << "FREQ=WEEKLY"
                << QStringList{QStringLiteral("2 skipped dates are not kept")};
    }
    void repeatMapping()
    {
        QFETCH(QByteArray, rrule);
        QFETCH(QByteArray, extra);
        const CalendarImportRow row
                = onlyRow(vevent("r", "Repeat", "DTSTART:20270310T093000\nRRULE:" + rrule + "\n" + extra));
        QFETCH(QString, rule);
        QFETCH(QStringList, notes);
        const std::optional<RepeatRule> expected = parseRepeatText(rule);
        // Without this check a mistyped rule in the table would parse to nothing, which equals the
        // empty result of a row whose repeat was lost.
        QVERIFY(expected);
        // Rules are compared after parsing, so another order or spelling of the same rule text
        // need not fail the test.
        QCOMPARE(parseRepeatText(row.item.repeat), expected);
        QCOMPARE(row.item.recurrence, recurrenceOfRule(*expected));
        QCOMPARE(row.notes, notes);
    }

    // A moved occurrence is a skipped date of the series, which the rule keeps not; the
    // occurrence itself is an item of its own.
    void recurringWithExceptions()
    {
        const CalendarImportPlan plan = planCalendarImport(
                readOf(vevent("team", "Team meeting",
                              "DTSTART;TZID=Europe/London:20270310T093000\nRRULE:FREQ=WEEKLY;BYDAY=WE\n"
                              "EXDATE;TZID=Europe/London:20270324T093000\n")
                       + vevent("team", "Team meeting (moved)",
                                "RECURRENCE-ID;TZID=Europe/London:20270407T093000\n"
                                "DTSTART;TZID=Europe/London:20270408T093000\n")),
                StoreData{}, london);
        QCOMPARE(plan.rows.size(), 2);
        // One skipped date is the EXDATE of 24 March, the other 7 April, named by the moved
        // event's RECURRENCE-ID.
        QCOMPARE(plan.rows[0].notes, QStringList{QStringLiteral("2 skipped dates are not kept")});
        QCOMPARE(parseRepeatText(plan.rows[0].item.repeat), parseRepeatText(u"FREQ=WEEKLY;BYDAY=WE"));
        QCOMPARE(plan.rows[1].item.when, DateTime(QDate(2027, 4, 8), 9, 30));
        QVERIFY(plan.rows[1].item.repeat.isEmpty());
        // Both events carry the UID team in the file, yet the second is not taken for a copy of
        // the first.
        QCOMPARE(fatesOf(plan), (QList{CalendarImportFate::New, CalendarImportFate::New}));
        // The series has no end, so the span is taken from the rows' starts: 10 March for the
        // series and 8 April for the moved meeting.
        QCOMPARE(plan.firstDay, QDate(2027, 3, 10));
        QCOMPARE(plan.lastDay, QDate(2027, 4, 8));
    }

    // Which records make a row already there.
    void fates_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<CalendarImportFate>("fate");
        const auto at = [](const char *when) { return QByteArray("DTSTART:") + when + "\n"; };
        const CalendarImportFate fresh = CalendarImportFate::New;
        const CalendarImportFate there = CalendarImportFate::AlreadyThere;
        // The UID alone decides here: title and date both differ from r1, and the row is still
        // already there.
        QTest::addRow("own item's UID, renamed") << vevent("reminder-r1@orbitra", "Dentist (moved)", at("20270401T090000")) << there;
        // A UID in the household's own form counts only while its record exists, so an item
        // removed since can be imported again.
        QTest::addRow("own UID of a removed item") << vevent("reminder-gone@orbitra", "Gone", at("20270401T090000")) << fresh;
        QTest::addRow("bill") << vevent("bill-b1@orbitra", "Rent", at("20270331")) << there;
        QTest::addRow("payday") << vevent("income-i1@orbitra", "Salary", at("20270326")) << there;
        QTest::addRow("vehicle deadline") << vevent("vehicle-v1-mot@orbitra", "MOT", at("20270501")) << there;
        QTest::addRow("document expiry") << vevent("document-d1@orbitra", "Passport", at("20280201")) << there;
        // b1 exists, but as a bill, so reminder-b1 matches no item. Name and date equal the bill's
        // too, which shows that a bill is not recognised by those.
        QTest::addRow("UID of a bill named as an item's")
                << vevent("reminder-b1@orbitra", "Rent", at("20270331")) << fresh;
        // An unknown UID falls back to title and start. Case and surrounding spaces do not count,
        // and r1 being done does not make the row new.
        QTest::addRow("done item: same title any case, same start")
                << vevent("x@elsewhere", "  dENTIST ", at("20270310T093000")) << there;
        QTest::addRow("same title, another start") << vevent("y@elsewhere", "Dentist", at("20270310T103000")) << fresh;
        // r3 is stored with 09:00, but an all-day item is compared by its date, so title and 2
        // August are enough.
        QTest::addRow("all-day item, by its day") << vevent("z@elsewhere", "holiday", "DTSTART;VALUE=DATE:20270802\n") << there;
        // The title and even the stored 09:00 agree, but a timed event does not match an all-day
        // item.
        QTest::addRow("timed at an all-day item's time")
                << vevent("t@elsewhere", "Holiday", at("20270802T090000")) << fresh;
        QTest::addRow("new") << vevent("n@elsewhere", "Swimming", at("20270310T093000")) << fresh;
    }
    void fates()
    {
        QFETCH(QByteArray, body);
        const CalendarImportPlan plan = planCalendarImport(readOf(body), household(), london);
        QCOMPARE(plan.rows.size(), 1);
        QFETCH(CalendarImportFate, fate);
        QCOMPARE(plan.rows[0].fate, fate);
        // New rows start ticked and known ones unticked, so a plan imported as it stands leaves
        // out what is already there.
        QCOMPARE(plan.rows[0].included, fate == CalendarImportFate::New);
        QCOMPARE(plan.newCount + plan.alreadyCount, 1);
    }

    // The household's own export read back adds nothing: every entry is there already.
    void exportReadBackAddsNothing()
    {
        const StoreData data = household();
        // The bill has to be found again by the UID written here, because its name and date do not
        // make a match, as the fates rows show.
        const QByteArray file = calendarIcs(calendarEntries(data.reminders, data.bills, data.incomeSources,
                                                            data.vehicles, data.documents),
                                            london, stamp);
        const CalendarFileRead read = readCalendarFile(file, london);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        const CalendarImportPlan plan = planCalendarImport(read, data, london);
        QCOMPARE(plan.rows.size(), 7);  // three items, bill, payday, MOT and tax, the passport
        QCOMPARE(plan.newCount, 0);
        QCOMPARE(fatesOf(plan), QList<CalendarImportFate>(7, CalendarImportFate::AlreadyThere));
    }

    // Two files sharing events, imported one after the other, add each event once; within a
    // file, an event written twice is one row to add.
    void overlappingFilesAddEachOnce()
    {
        StoreFixture f;
        f.load(StoreData{});
        const QByteArray swim = vevent("swim@a", "Swimming", "DTSTART:20270310T070000\n");
        const QByteArray yoga = vevent("yoga@a", "Yoga", "DTSTART:20270311T070000\n");
        const QByteArray quiz = vevent("quiz@b", "Quiz", "DTSTART:20270312T200000\n");
        // The copy has another UID and a small s, so only title and start can tie it to the first
        // file's swim.
        const QByteArray swimAgain = vevent("swim-copy@b", "swimming", "DTSTART:20270310T070000\n");

        // yoga stands twice in one file: its first row is New, and the second is measured against
        // that row, as the store is still empty.
        const CalendarImportPlan first = planCalendarImport(readOf(swim + yoga + yoga), f.store.data(), london);
        QCOMPARE(fatesOf(first), (QList{CalendarImportFate::New, CalendarImportFate::New,
                                        CalendarImportFate::AlreadyThere}));
        QCOMPARE(QCoro::waitFor(importCalendarRows(f.store, first.rows)), 2);

        // The plan must be made from the store as it is after the first import; with the empty
        // data from before, all three events would look new.
        const CalendarImportPlan second = planCalendarImport(readOf(swimAgain + yoga + quiz), f.store.data(), london);
        QCOMPARE(fatesOf(second), (QList{CalendarImportFate::AlreadyThere, CalendarImportFate::AlreadyThere,
                                         CalendarImportFate::New}));
        QCOMPARE(QCoro::waitFor(importCalendarRows(f.store, second.rows)), 1);
        QStringList titles;
        for (const OrbitraReminder &item : f.store.reminders())
            titles.append(item.title);
        QCOMPARE(titles, (QStringList{"Swimming", "Yoga", "Quiz"}));
    }

    // The ticks decide, whatever the fate: the user may add a row found there already and
    // leave out a new one. The whole import is one save and one undo step, and undoing gives
    // the household back exactly.
    void overruledImportIsOneUndoableChange()
    {
        StoreFixture f;
        f.load(household());
        const StoreData before = f.store.data();
        const qsizetype writes = f.prefs.writes.size();
        CalendarImportPlan plan = planCalendarImport(
                readOf(vevent("a@x", "Dentist", "DTSTART:20270310T093000\n")
                       + vevent("b@x", "Swimming", "DTSTART:20270311T070000\nBEGIN:VALARM\nACTION:DISPLAY\n"
                                                  "TRIGGER:-PT30M\nDESCRIPTION:x\nEND:VALARM\n")
                       + vevent("c@x", "Quiz", "DTSTART:20270312T200000\n")),
                before, london);
        QCOMPARE(fatesOf(plan), (QList{CalendarImportFate::AlreadyThere, CalendarImportFate::New,
                                       CalendarImportFate::New}));
        // Only the flags change, not the fates. Rows 0 and 1 are now ticked and row 2 is not, so 2
        // items are added.
        plan.rows[0].included = true;
        plan.rows[2].included = false;
        QCOMPARE(QCoro::waitFor(importCalendarRows(f.store, plan.rows)), 2);
        // Two added items make one write, so no state with half of the import is saved.
        QCOMPARE(f.prefs.writes.size() - writes, 1);
        UndoHistory &history = UndoHistory::of(f.store);
        QCOMPARE(history.depth(), 1);
        QCOMPARE(history.undoText(), QStringLiteral("Added 2 calendar items"));

        const QList<OrbitraReminder> &items = f.store.reminders();
        QCOMPARE(items.size(), before.reminders.size() + 2);
        QCOMPARE(items[3].title, QStringLiteral("Dentist"));
        QCOMPARE(items[4].title, QStringLiteral("Swimming"));
        QCOMPARE(items[4].warningMinutes, QList<int>{30});
        // Ids are empty in the plan, so the import must give each item its own.
        QVERIFY(!items[3].id.isEmpty() && items[3].id != items[4].id);
        // The new Dentist stands beside r1, which is done, and does not take over that state.
        QVERIFY(!items[3].done);

        // Kept before the undo: redo has to bring back the same items, ids included, and not
        // import them anew.
        const StoreData after = f.store.data();
        QCoro::waitFor(history.undoLast());
        QCOMPARE(f.store.data(), before);
        QCoro::waitFor(history.redoLast());
        QCOMPARE(f.store.data(), after);
    }
};

QTEST_GUILESS_MAIN(TestCalendarImportPlan)
#include "tst_calendarimportplan.moc"
