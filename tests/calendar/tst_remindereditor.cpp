// The calendar item editor: its starting values, what a save stores for adding and editing,
// and the date picker's range from the store's clock.

#include "calendar/remindereditor.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// Drives ReminderEditor through the setters its dialog uses, saves, and looks at what reached the
// store of a StoreFixture, whose clock is fixed so that "tomorrow" is a known day. The usual order
// is to load the fixture, hand its store to the editor, open an existing record if there is one,
// change fields and save. A new item is in the store as soon as save() returns, but an edit lands
// later, so the tests that edit wait with QTRY_COMPARE. The record built here is where the edits
// start, and it is built again to show that a neighbouring record did not change.
OrbitraReminder stored(const QString &id, bool done)
{
    OrbitraReminder r;
    r.id = id;
    r.title = QStringLiteral("Old title");
    // Differs from the editor's starting 09:00, so a time that was not read from the record would
    // show.
    r.when = DateTime(QDate(2025, 2, 10), 14, 30);
    r.warningMinutes = {1440};
    r.done = done;
    r.category = QStringLiteral("Work");
    r.location = QStringLiteral("Office");
    r.notes = QStringLiteral("Old notes");
    r.recurrence = QStringLiteral("monthly");
    return r;
}

}  // namespace

// Every slot makes its own editor, and its own fixture where it needs a store, so nothing carries
// over between slots or table rows.
class TestReminderEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // A new item on the fixture's day, 5 March 2025 at 12:00. Unset columns leave the
    // editor's starting values alone: an invalid day, a negative hour, an empty warning list.
    void addingStores_data()
    {
        // QFETCH finds these columns by name and type, so a change here has to be made in the test
        // as well.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QList<int>>("warningsPicked");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<DateTime>("expectedWhen");
        QTest::addColumn<QList<int>>("expectedWarnings");

        // Tomorrow is counted from the fixture's day, 5 March.
        QTest::addRow("only a title: tomorrow at 09:00, one hour's warning")
                << "Dentist" << QDate() << -1 << 0 << false << QList<int>{} << "Dentist"
                << DateTime(QDate(2025, 3, 6), 9) << QList<int>{60};
        QTest::addRow("title trimmed")
                << "  Dentist \t" << QDate() << -1 << 0 << false << QList<int>{} << "Dentist"
                << DateTime(QDate(2025, 3, 6), 9) << QList<int>{60};
        // 3 March is before the fixture's day, so a day already past can be picked.
        QTest::addRow("picked day and time")
                << "Meeting" << QDate(2025, 3, 3) << 16 << 45 << false << QList<int>{} << "Meeting"
                << DateTime(QDate(2025, 3, 3), 16, 45) << QList<int>{60};
        QTest::addRow("all day stores 09:00 whatever time was picked")
                << "Holiday" << QDate(2025, 3, 3) << 16 << 45 << true << QList<int>{} << "Holiday"
                << DateTime(QDate(2025, 3, 3), 9) << QList<int>{60};
        // Picked as 15, 1440, 0 and stored as 1440, 15, 0: the order of the clicks does not reach
        // the record.
        QTest::addRow("warnings stored largest first")
                << "Call" << QDate() << -1 << 0 << false << QList<int>{15, 1440, 0} << "Call"
                << DateTime(QDate(2025, 3, 6), 9) << QList<int>{1440, 15, 0};
    }
    void addingStores()
    {
        QFETCH(QString, title);
        QFETCH(QDate, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, allDay);
        QFETCH(QList<int>, warningsPicked);
        QFETCH(QString, expectedTitle);
        QFETCH(DateTime, expectedWhen);
        QFETCH(QList<int>, expectedWarnings);

        // The editor is given a pointer to this store, so the fixture is declared first and
        // outlives it.
        StoreFixture f;
        f.load();
        ReminderEditor editor;
        // Comes before the fields because the starting day is worked out from the store's clock.
        editor.setStore(&f.store);
        editor.setItemTitle(title);
        if (day.isValid())
            editor.pickDate(day);
        if (hour >= 0)
            editor.pickTime(hour, minute);
        // Set after the time, so the all-day row shows that a time already picked gives way to
        // 09:00.
        editor.setAllDay(allDay);
        if (!warningsPicked.isEmpty()) {
            // A new item starts with the one-hour warning, which would otherwise be stored along
            // with the picked ones.
            editor.setWarningMinute(60, false);
            for (int m : warningsPicked)  // chip by chip, in this order
                editor.setWarningMinute(m, true);
        }
        editor.setLocation(QStringLiteral("  Clinic  "));
        // Nothing but white space, which must be stored as an empty text.
        editor.setNotes(QStringLiteral("\n"));

        QVERIFY(editor.save());
        // No waiting here: adding has reached the store by the time save() returns.
        QCOMPARE(f.store.reminders().size(), 1);
        const OrbitraReminder saved = f.store.reminders()[0];
        QCOMPARE(saved.title, expectedTitle);
        QCOMPARE(saved.when, expectedWhen);
        QCOMPARE(saved.warningMinutes, expectedWarnings);
        QCOMPARE(saved.allDay, allDay);
        // Category and repeat are not set above, so these are the editor's starting values.
        QCOMPARE(saved.category, QStringLiteral("Personal"));
        QCOMPARE(saved.recurrence, QStringLiteral("none"));
        QCOMPARE(saved.location, QStringLiteral("Clinic"));
        QCOMPARE(saved.notes, QString());
        QVERIFY(!saved.done);
        // The id is made for the new record; its value is not fixed, just that there is one.
        QVERIFY(!saved.id.isEmpty());
    }

    // The repeat editor's settings, as stored: the old text where it says the rule, the rule
    // beside it where it does not. The day is Tuesday 11 March 2025 unless given.
    void repeatSettingsStore_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("weekdaysOn");
        QTest::addColumn<QList<int>>("weekdaysOff");
        QTest::addColumn<QString>("monthlyBy");
        QTest::addColumn<QString>("ends");
        QTest::addColumn<QDate>("until");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("summary");

        const QDate tuesday(2025, 3, 11);
        // An empty weekday list, used both for "turn none on" and "turn none off".
        const QList<int> none;
        QTest::addRow("does not repeat") << tuesday << "none" << 1 << none << none << "day" << "never" << QDate() << 0
                                         << "none" << "" << "Does not repeat";
        // Weekdays count from Monday as 1, so 2 is the Tuesday the item falls on. Naming that day
        // adds nothing to plain weekly, so no rule is stored.
        QTest::addRow("weekly on its own day is the old weekly")
                << tuesday << "week" << 1 << QList<int>{2} << none << "day" << "never" << QDate() << 0 << "weekly" << ""
                << "Weekly";
        QTest::addRow("every 2 weeks is the old fortnightly")
                << tuesday << "week" << 2 << none << none << "day" << "never" << QDate() << 0 << "fortnightly" << ""
                << "Every 2 weeks";
        // The item's own Tuesday starts switched on and has to be switched off to leave Monday and
        // Wednesday.
        QTest::addRow("on chosen weekdays, until a day")
                << tuesday << "week" << 2 << QList<int>{1, 3} << QList<int>{2} << "day" << "on" << QDate(2027, 6, 30)
                << 0 << "custom" << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270630"
                << "Every 2 weeks on Mon, Wed · until 30 Jun 2027";
        // Switching off the last weekday cannot leave a weekly repeat without a day, so it falls
        // back to the item's own.
        QTest::addRow("every weekday unchecked: its own day again")
                << tuesday << "week" << 1 << none << QList<int>{2} << "day" << "never" << QDate() << 0 << "weekly" << ""
                << "Weekly";
        QTest::addRow("monthly on the day is the old monthly")
                << tuesday << "month" << 1 << none << none << "day" << "never" << QDate() << 0 << "monthly" << ""
                << "Monthly";
        // 11 March 2025 follows Tuesday 4 March, so it is the second one and the rule says 2TU.
        QTest::addRow("monthly on the second Tuesday")
                << tuesday << "month" << 1 << none << none << "weekday" << "never" << QDate() << 0 << "custom"
                << "FREQ=MONTHLY;BYDAY=2TU" << "Monthly on the second Tuesday";
        // The word "monthly" cannot say which day is meant once a short month has moved the date,
        // so the rule carries the 31 beside it.
        QTest::addRow("monthly on the 31st keeps its day")
                << QDate(2025, 3, 31) << "month" << 1 << none << none << "day" << "never" << QDate() << 0 << "monthly"
                << "FREQ=MONTHLY;BYMONTHDAY=31" << "Monthly on day 31";
        // 31 March 2025 is a Monday and the last of its month; counted from the end it is -1MO.
        QTest::addRow("monthly on the last Monday")
                << QDate(2025, 3, 31) << "month" << 3 << none << none << "last" << "never" << QDate() << 0 << "custom"
                << "FREQ=MONTHLY;INTERVAL=3;BYDAY=-1MO" << "Every 3 months on the last Monday";
        // The old text still names the pace, but it has no room for a count, so the rule is stored
        // too.
        QTest::addRow("daily, five times") << tuesday << "day" << 1 << none << none << "day" << "after" << QDate() << 5
                                           << "daily" << "FREQ=DAILY;COUNT=5" << "Daily · 5 times left";
        // Most years have no 29 February, so the rule keeps the day number that the plain text
        // would lose.
        QTest::addRow("yearly from 29 February") << QDate(2028, 2, 29) << "year" << 1 << none << none << "day" << "never"
                                                 << QDate() << 0 << "yearly" << "FREQ=YEARLY;BYMONTHDAY=29" << "Yearly";
    }
    void repeatSettingsStore()
    {
        QFETCH(QDate, day);
        QFETCH(QString, unit);
        QFETCH(int, interval);
        QFETCH(QList<int>, weekdaysOn);
        QFETCH(QList<int>, weekdaysOff);
        QFETCH(QString, monthlyBy);
        QFETCH(QString, ends);
        QFETCH(QDate, until);
        QFETCH(int, count);
        QFETCH(QString, recurrence);
        QFETCH(QString, repeat);
        QFETCH(QString, summary);

        StoreFixture f;
        f.load();
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setItemTitle(QStringLiteral("Class"));
        // The day goes in before the repeat, as the starting weekday and the monthly choices
        // depend on it.
        editor.pickDate(day);
        editor.setRepeatUnit(unit);
        editor.setRepeatInterval(interval);
        // On before off: if Tuesday were switched off first, no weekday would be left for a moment
        // and the fallback to the item's own day would step in.
        for (int weekday : weekdaysOn)
            editor.setWeekday(weekday, true);
        for (int weekday : weekdaysOff)
            editor.setWeekday(weekday, false);
        editor.setMonthlyBy(monthlyBy);
        editor.setRepeatEnds(ends);
        if (until.isValid())
            editor.pickUntil(QVariant(until));
        // Zero in the table means that no count is set, so the editor's own value stays.
        if (count)
            editor.setRepeatCount(count);
        // Checked before saving, because the dialog shows this text while the repeat is being
        // edited.
        QCOMPARE(editor.repeatSummaryText(), summary);
        QCOMPARE(editor.recurrence(), recurrence);

        QVERIFY(editor.save());
        // value(0) gives an empty record if nothing was stored, so the comparisons fail instead of
        // the index asserting.
        const OrbitraReminder saved = f.store.reminders().value(0);
        QCOMPARE(saved.recurrence, recurrence);
        QCOMPARE(saved.repeat, repeat);

        // Opened again, the editor shows the same repeat.
        ReminderEditor again;
        again.setStore(&f.store);
        again.setExisting(saved);
        QCOMPARE(again.repeatUnit(), unit);
        // The summary names interval, weekdays, monthly choice and end, so comparing it covers the
        // settings that are not compared one by one.
        QCOMPARE(again.repeatSummaryText(), summary);
    }

    // An item's repeat left alone is saved as it was read, even an old text this version
    // does not know, and a rule's count as it stands.
    void untouchedRepeatIsKept_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QString>("repeat");
        QTest::addRow("unknown old text") << "hourly" << "";
        // Saving must not count the three down or write the rule anew.
        QTest::addRow("rule with a count") << "weekly" << "FREQ=WEEKLY;COUNT=3";
        // The editor cannot show this rule, so writing it back from its own settings would lose
        // it.
        QTest::addRow("rule this version cannot read") << "custom" << "FREQ=WEEKLY;BYSETPOS=2";
    }
    void untouchedRepeatIsKept()
    {
        QFETCH(QString, recurrence);
        QFETCH(QString, repeat);
        StoreFixture f;
        OrbitraReminder old = stored("r1", false);
        old.recurrence = recurrence;
        old.repeat = repeat;
        StoreData data;
        data.reminders = {old};
        f.load(data);
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(reminderValue(old));
        // Changes something other than the repeat, so there is an edit to save and to wait for.
        editor.setItemTitle(QStringLiteral("Renamed"));
        QVERIFY(editor.save());
        // The title shows when the edit has landed; the repeat is read after that, or the old
        // record would pass the checks by itself.
        QTRY_COMPARE(f.store.reminders()[0].title, QStringLiteral("Renamed"));
        QCOMPARE(f.store.reminders()[0].recurrence, recurrence);
        QCOMPARE(f.store.reminders()[0].repeat, repeat);
    }

    // Typed times set the time; a text that is no time, or an end not after the start, holds
    // the save with a line under its field.
    void typedTimesAndEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");  // empty: no end
        QTest::addColumn<QString>("errorField");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stored");  // when–end, HH:mm

        // Three digits are read as one for the hour and two for the minutes: 930 is 09:30.
        QTest::addRow("typed start") << "930" << "" << "" << "" << "09:30";
        QTest::addRow("typed start and end") << "9.30" << "10:45" << "" << "" << "09:30–10:45";
        QTest::addRow("evening in words") << "7pm" << "2115" << "" << "" << "19:00–21:15";
        // With an error nothing is stored, so the last column is empty.
        QTest::addRow("start not a time") << "25" << "" << "time" << "Hours go from 0 to 23" << "";
        QTest::addRow("end not a time") << "9" << "later" << "end" << "Not a time: type it like 9:30, 0930 or 9pm" << "";
        // 21:00 and 9pm are the same moment: an end equal to the start is refused as well as an
        // earlier one.
        QTest::addRow("end before the start") << "21:00" << "9pm" << "end" << "Ends before it starts: give a later time"
                                              << "";
    }
    void typedTimesAndEnd()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, errorField);
        QFETCH(QString, error);
        QFETCH(QString, stored);

        StoreFixture f;
        f.load();
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setItemTitle(QStringLiteral("Meeting"));
        editor.setTimeInput(start);
        if (!end.isEmpty()) {
            // The end is switched on before its text is typed; rows with an empty end leave it
            // off.
            editor.setHasEnd(true);
            editor.setEndTimeInput(end);
        }
        // The save must succeed exactly in the rows that name no error field.
        QCOMPARE(editor.save(), errorField.isEmpty());
        QCOMPARE(editor.errorField(), errorField);
        if (!errorField.isEmpty()) {
            // The message belongs to one field, the one the dialog shows it under.
            QCOMPARE(editor.errorFor(errorField), error);
            QVERIFY(f.store.reminders().isEmpty());
            return;
        }
        const OrbitraReminder saved = f.store.reminders().value(0);
        QString shown = saved.when.toQDateTime().toString(QStringLiteral("HH:mm"));
        // The end is optional, so a record without one shows its start alone.
        if (saved.end)
            shown += QStringLiteral("–") + saved.end->toQDateTime().toString(QStringLiteral("HH:mm"));
        QCOMPARE(shown, stored);
        // Typing a time must leave the starting day, tomorrow, as it was.
        QCOMPARE(saved.when.date(), QDate(2025, 3, 6));
    }

    // An item read with an end after midnight keeps it through an edit.
    void overnightEndIsKept()
    {
        StoreFixture f;
        OrbitraReminder late = stored("r1", false);
        late.when = DateTime(QDate(2025, 3, 7), 22);
        // Ends on the next day. By the clock alone 01:30 is before 22:00, so the editor has to
        // keep the day of the end as well as its time.
        late.end = DateTime(QDate(2025, 3, 8), 1, 30);
        StoreData data;
        data.reminders = {late};
        f.load(data);
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(reminderValue(late));
        QCOMPARE(editor.endTimeInput(), QStringLiteral("01:30"));
        // The same clock times typed for one day would be refused, so this shows that the day is
        // taken into account on opening.
        QCOMPARE(editor.endError(), QString());
        editor.setItemTitle(QStringLiteral("Night shift"));
        QVERIFY(editor.save());
        QTRY_COMPARE(f.store.reminders()[0].title, QStringLiteral("Night shift"));
        QCOMPARE(f.store.reminders()[0].end, late.end);
    }

    // An all-day item over several days keeps its last day; switching the end off drops it.
    void allDayOverSeveralDays()
    {
        StoreFixture f;
        f.load();
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setItemTitle(QStringLiteral("Trip"));
        editor.setAllDay(true);
        editor.pickDate(QDate(2025, 3, 12));
        editor.setHasEnd(true);
        // Two days before the first day, so the save is refused, but the editor keeps its fields
        // and can be put right and saved below.
        editor.pickEndDate(QVariant(QDate(2025, 3, 10)));
        QVERIFY(!editor.save());
        QCOMPARE(editor.errorFor(QStringLiteral("end")), QStringLiteral("The last day is before the first"));
        editor.pickEndDate(QVariant(QDate(2025, 3, 14)));
        QCOMPARE(editor.endDateText(), QStringLiteral("14 March 2025"));
        QVERIFY(editor.save());
        const OrbitraReminder saved = f.store.reminders().value(0);
        QCOMPARE(saved.when, DateTime(QDate(2025, 3, 12), 9));
        // The last day is stored as the day itself, at the same 09:00 as the start, and not as the
        // day after.
        QCOMPARE(saved.end, DateTime(QDate(2025, 3, 14), 9));
    }

    // Switching all day off again brings back the time it had.
    void allDayHidesTheTimeWithoutForgettingIt()
    {
        StoreFixture f;
        f.load();
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setItemTitle(QStringLiteral("x"));
        editor.pickTime(16, 45);
        editor.setAllDay(true);
        // build() gives the record as a save would make it without storing it, so the time can be
        // checked between the two switches.
        QCOMPARE(editor.build()->when.hour(), 9);
        editor.setAllDay(false);
        // 16:45 comes back although 09:00 was given for the record in between, so the all-day time
        // must not overwrite the picked one.
        QCOMPARE(editor.build()->when, DateTime(QDate(2025, 3, 6), 16, 45));
    }

    void blankTitleSavesNothing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addRow("empty") << QString();
        QTest::addRow("spaces") << QStringLiteral("   ");
    }
    void blankTitleSavesNothing()
    {
        QFETCH(QString, title);
        StoreFixture f;
        f.load();
        // Counted after loading, so that writes made by the load itself do not matter.
        const qsizetype writesBefore = f.prefs.writes.size();
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setItemTitle(title);
        QVERIFY(!editor.valid());
        QVERIFY(!editor.save());
        QVERIFY(f.store.reminders().isEmpty());
        // An empty list alone would not show a write of unchanged data; the count does.
        QCOMPARE(f.prefs.writes.size(), writesBefore);
    }

    // Editing starts from the record and replaces only what the dialog shows: a completed
    // item stays completed, under its own id, at its own place.
    void editingKeepsIdAndDone_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addRow("open item") << false;
        QTest::addRow("completed item") << true;
    }
    void editingKeepsIdAndDone()
    {
        QFETCH(bool, done);
        StoreFixture f;
        const OrbitraReminder old = stored("r1", done);
        StoreData data;
        // The second record shows that the edit stays at its place and touches no neighbour.
        data.reminders = {old, stored("r2", false)};
        f.load(data);

        ReminderEditor editor;
        editor.setStore(&f.store);
        // The record goes in as a value made by reminderValue(), the form setExisting() takes
        // here.
        editor.setExisting(reminderValue(old));
        QCOMPARE(editor.title(), QStringLiteral("Edit calendar item"));
        QCOMPARE(editor.saveText(), QStringLiteral("Save changes"));
        QCOMPARE(editor.itemTitle(), old.title);
        QCOMPARE(editor.hour(), 14);
        QCOMPARE(editor.minute(), 30);
        QCOMPARE(editor.timeText(), QStringLiteral("14:30"));  // to the minute, in the C locale's form
        QCOMPARE(editor.dateText(), QStringLiteral("10 February 2025"));
        QCOMPARE(editor.category(), QStringLiteral("Work"));
        QCOMPARE(editor.recurrence(), QStringLiteral("monthly"));

        editor.setItemTitle(QStringLiteral(" New title "));
        editor.setCategory(QStringLiteral("Travel"));
        editor.setRecurrence(QStringLiteral("none"));
        // Given smallest first, to show that an edit sorts the warnings just as adding does.
        editor.setWarningMinutes({0, 10080});
        QVERIFY(editor.save());
        // The store operation runs on without the dialog; the record changes after its cancels.
        QTRY_COMPARE(f.store.reminders()[0].title, QStringLiteral("New title"));
        QCOMPARE(f.store.reminders().size(), 2);
        const OrbitraReminder saved = f.store.reminders()[0];
        QCOMPARE(saved.id, QStringLiteral("r1"));
        QCOMPARE(saved.done, done);
        QCOMPARE(saved.title, QStringLiteral("New title"));
        // The day, the time, the location and the notes were not touched above, so they must equal
        // the old record's.
        QCOMPARE(saved.when, old.when);
        QCOMPARE(saved.category, QStringLiteral("Travel"));
        QCOMPARE(saved.recurrence, QStringLiteral("none"));
        QCOMPARE(saved.warningMinutes, (QList<int>{10080, 0}));
        QCOMPARE(saved.location, old.location);
        QCOMPARE(saved.notes, old.notes);
        QCOMPARE(f.store.reminders()[1], stored("r2", false));
    }

    // A category from elsewhere shows as "Other" and stays as it was until one is picked.
    void unlistedCategoryIsKept()
    {
        StoreFixture f;
        OrbitraReminder old = stored("r1", false);
        // Not among the editor's choices, so it has to be shown as something that is.
        old.category = QStringLiteral("Garden");
        StoreData data;
        data.reminders = {old};
        f.load(data);
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(reminderValue(old));
        QCOMPARE(editor.shownCategory(), QStringLiteral("Other"));
        // What is shown and what would be saved differ here: "Other" stands on the screen while
        // the record keeps "Garden".
        QCOMPARE(editor.build()->category, QStringLiteral("Garden"));
        // Picks the very category already shown. It must still count as a choice and replace the
        // old one, so comparing with the shown text would not be enough.
        editor.setCategory(QStringLiteral("Other"));
        QCOMPARE(editor.build()->category, QStringLiteral("Other"));
    }

    void addingTextsAndChoices()
    {
        // No store is set: these texts and choices do not need one.
        ReminderEditor editor;
        QCOMPARE(editor.title(), QStringLiteral("Add calendar item"));
        QCOMPARE(editor.saveText(), QStringLiteral("Add item"));
        QStringList categories, repeats, warnings;
        for (const QVariant &c : editor.categoryChoices())
            categories << c.toMap().value("label").toString();
        for (const QVariant &c : editor.repeatUnitChoices())
            repeats << c.toMap().value("value").toString() + "=" + c.toMap().value("label").toString();
        for (const QVariant &c : editor.warningChoices())
            warnings << c.toMap().value("value").toString() + "=" + c.toMap().value("label").toString();
        QCOMPARE(categories, (QStringList{"Personal", "Appointment", "Health", "Work", "Task", "Travel", "Finance", "Other"}));
        // Every 2 weeks is Weekly with an interval of 2.
        QCOMPARE(repeats, (QStringList{"none=Does not repeat", "day=Daily", "week=Weekly", "month=Monthly", "year=Yearly"}));
        // The values are minutes, largest first as they are stored: 10080 is 7 times 1440.
        QCOMPARE(warnings, (QStringList{"10080=1 week", "1440=1 day", "120=2 hours", "60=1 hour", "30=30 min",
                                        "15=15 min", "0=At time"}));
        QCOMPARE(editor.warningTitle(), QStringLiteral("Alert me"));
        QCOMPARE(editor.warningSubtitle(), QStringLiteral("Choose one or more warning times for this calendar item."));
    }

    // The range and the default day come from the store's clock, not the machine's; a day
    // outside the range is refused.
    void pickerFollowsTheStoreClock()
    {
        StoreFixture f;
        // Set before the store is loaded and handed over. Half an hour before midnight, tomorrow
        // is still 2 July: days are counted by the calendar.
        f.clock.set(DateTime(QDate(2031, 7, 1), 23, 30));
        f.load();
        ReminderEditor editor;
        editor.setStore(&f.store);
        // The range reaches 3,650 days to either side of the clock's day, not ten calendar years.
        QCOMPARE(editor.pickerFirstDay(), DateTime(QDate(2031, 7, 1).addDays(-3650)).toQDateTime());
        QCOMPARE(editor.pickerLastDay(), DateTime(QDate(2031, 7, 1).addDays(3650)).toQDateTime());
        QCOMPARE(editor.day(), QDate(2031, 7, 2));
        QCOMPARE(editor.dateText(), QStringLiteral("2 July 2031"));

        // Created after the store is set, so signals from that step are not counted.
        QSignalSpy changed(&editor, &ReminderEditor::changed);
        // One day past each end of the range: refused without a change of day and without a
        // signal.
        editor.pickDate(QDate(2031, 7, 1).addDays(3651));
        editor.pickDate(QDate(2031, 7, 1).addDays(-3651));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(editor.day(), QDate(2031, 7, 2));
        // 3,650 days after 1 July 2031, as three leap days make ten years 3,653 days long. It is
        // the last day allowed, so the range includes its end, and it is given as a date and time
        // to show that both forms are taken.
        editor.pickDate(QVariant(DateTime(QDate(2041, 6, 28)).toQDateTime()));
        QCOMPARE(editor.day(), QDate(2041, 6, 28));
    }

    void deleteRemovesTheItemThenSaysSo()
    {
        StoreFixture f;
        StoreData data;
        data.reminders = {stored("r1", false), stored("r2", false)};
        f.load(data);
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(reminderValue(data.reminders[0]));
        QSignalSpy removed(&editor, &ReminderEditor::removed);
        // Runs the event loop until the removal has finished, so the signal and the store can be
        // checked straight after.
        QCoro::waitFor(editor.removeAndWait());
        QCOMPARE(removed.count(), 1);
        // The other record must remain exactly as it was loaded.
        QCOMPARE(f.store.reminders(), QList<OrbitraReminder>{stored("r2", false)});
        // The notification id joins the kind, the record's id and the minutes. The record's own
        // warning is 1440, so the cancelling also covers times that are not set on it.
        QCOMPARE(f.notifications.cancelled.first(), QStringLiteral("reminder:r1:10080"));
    }
};

// Runs on a core application without a GUI; the moc output that follows needs the whole class
// above it.
QTEST_GUILESS_MAIN(TestReminderEditor)
#include "tst_remindereditor.moc"
