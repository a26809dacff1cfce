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

// Drives a ReminderEditor against the store of a StoreFixture, whose clock, preferences and
// notifications the tests can set or inspect. The usual path is to load the fixture, give its
// store to the editor, call setExisting when a record is to be edited, apply the setters a user's
// choices would reach, and then look at the outcome. build() shows the record the editor would
// make without storing it, while save() passes it to the store. The record made here fills its
// fields with values that differ from the editor's starting ones, so a field that was lost or
// wrongly replaced shows up.
OrbitraReminder stored(const QString &id, bool done)
{
    OrbitraReminder r;
    r.id = id;
    r.title = QStringLiteral("Old title");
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

class TestReminderEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // A new item on the fixture's day, 5 March 2025 at 12:00. Unset columns leave the
    // editor's starting values alone: an invalid day, a negative hour, an empty warning list.
    void addingStores_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QList<int>>("warningsPicked");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<DateTime>("expectedWhen");
        QTest::addColumn<QList<int>>("expectedWarnings");

        // The fixture's day is 5 March, so the default is 6 March at 09:00, and the 60-minute
        // warning is there without being picked.
        QTest::addRow("only a title: tomorrow at 09:00, one hour's warning")
                << "Dentist" << QDate() << -1 << 0 << false << QList<int>{} << "Dentist"
                << DateTime(QDate(2025, 3, 6), 9) << QList<int>{60};
        QTest::addRow("title trimmed")
                << "  Dentist \t" << QDate() << -1 << 0 << false << QList<int>{} << "Dentist"
                << DateTime(QDate(2025, 3, 6), 9) << QList<int>{60};
        // 3 March is two days before the fixture's day, so this also shows that a past day can be
        // picked.
        QTest::addRow("picked day and time")
                << "Meeting" << QDate(2025, 3, 3) << 16 << 45 << false << QList<int>{} << "Meeting"
                << DateTime(QDate(2025, 3, 3), 16, 45) << QList<int>{60};
        QTest::addRow("all day stores 09:00 whatever time was picked")
                << "Holiday" << QDate(2025, 3, 3) << 16 << 45 << true << QList<int>{} << "Holiday"
                << DateTime(QDate(2025, 3, 3), 9) << QList<int>{60};
        // Picked as 15, 1440, 0 and expected as 1440, 15, 0, so the stored order depends on size
        // and not on the order of the clicks.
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

        // A fresh fixture for each row, so the store starts empty and the size check below can
        // expect exactly one item.
        StoreFixture f;
        f.load();
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setItemTitle(title);
        if (day.isValid())
            editor.pickDate(day);
        if (hour >= 0)
            editor.pickTime(hour, minute);
        editor.setAllDay(allDay);
        // The starting 60 has to be switched off first; otherwise the last row would end up as
        // 1440, 60, 15, 0.
        if (!warningsPicked.isEmpty()) {
            editor.setWarningMinute(60, false);
            for (int m : warningsPicked)  // chip by chip, in this order
                editor.setWarningMinute(m, true);
        }
        // Both texts are trimmed on saving: the location keeps only its word, and notes holding
        // nothing but a line break become empty.
        editor.setLocation(QStringLiteral("  Clinic  "));
        editor.setNotes(QStringLiteral("\n"));

        // An added item is in the store as soon as save() returns, so it can be read without
        // running the event loop; the editing test below has to wait.
        QVERIFY(editor.save());
        QCOMPARE(f.store.reminders().size(), 1);
        const OrbitraReminder saved = f.store.reminders()[0];
        QCOMPARE(saved.title, expectedTitle);
        QCOMPARE(saved.when, expectedWhen);
        QCOMPARE(saved.warningMinutes, expectedWarnings);
        QCOMPARE(saved.allDay, allDay);
        // The category and the recurrence were never touched, so these are the editor's own
        // starting values.
        QCOMPARE(saved.category, QStringLiteral("Personal"));
        QCOMPARE(saved.recurrence, QStringLiteral("none"));
        QCOMPARE(saved.location, QStringLiteral("Clinic"));
        QCOMPARE(saved.notes, QString());
        QVERIFY(!saved.done);
        QVERIFY(!saved.id.isEmpty());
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
        // The picked 16:45 is replaced in the record that is built, not in the editor's state,
        // which is why the next step can get it back.
        QCOMPARE(editor.build()->when.hour(), 9);
        editor.setAllDay(false);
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
        // Counted after loading, so any writes made by the load itself do not blur the comparison.
        const qsizetype writesBefore = f.prefs.writes.size();
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setItemTitle(title);
        // A title of only spaces counts as blank. save() has to refuse by itself, since nothing
        // here stands between it and an invalid editor.
        QVERIFY(!editor.valid());
        QVERIFY(!editor.save());
        QVERIFY(f.store.reminders().isEmpty());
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
        // The two records differ only in their ids and, in one row, the done flag, so a save aimed
        // at the wrong one would show in the second.
        const OrbitraReminder old = stored("r1", done);
        StoreData data;
        data.reminders = {old, stored("r2", false)};
        f.load(data);

        ReminderEditor editor;
        editor.setStore(&f.store);
        // From here on the editor is editing: its title and button text change, and saving
        // replaces the record with this id instead of adding one.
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
        // Given smallest first, and expected back as 10080, 0: setting the whole list is put in
        // the same order as picking one at a time.
        editor.setWarningMinutes({0, 10080});
        // A true result means the save was accepted, not that the record has changed yet. Reading
        // the store straight away could still find the old title.
        QVERIFY(editor.save());
        // The store operation runs on without the dialog; the record changes after its cancels.
        QTRY_COMPARE(f.store.reminders()[0].title, QStringLiteral("New title"));
        QCOMPARE(f.store.reminders().size(), 2);
        const OrbitraReminder saved = f.store.reminders()[0];
        QCOMPARE(saved.id, QStringLiteral("r1"));
        QCOMPARE(saved.done, done);
        QCOMPARE(saved.title, QStringLiteral("New title"));
        // The day, time, location and notes were not touched in the editor, so they must come
        // through the save as they were.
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
        // This name is not among the editor's choices, so the editor has nothing of its own to
        // show for it.
        old.category = QStringLiteral("Garden");
        StoreData data;
        data.reminders = {old};
        f.load(data);
        ReminderEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(reminderValue(old));
        QCOMPARE(editor.shownCategory(), QStringLiteral("Other"));
        QCOMPARE(editor.build()->category, QStringLiteral("Garden"));
        // What is shown was already "Other", yet picking it is a real change: from then on the
        // built record loses "Garden".
        editor.setCategory(QStringLiteral("Other"));
        QCOMPARE(editor.build()->category, QStringLiteral("Other"));
    }

    void addingTextsAndChoices()
    {
        // No store is set, so the texts and choice lists must not depend on one.
        ReminderEditor editor;
        QCOMPARE(editor.title(), QStringLiteral("Add calendar item"));
        QCOMPARE(editor.saveText(), QStringLiteral("Add item"));
        QStringList categories, repeats, warnings;
        for (const QVariant &c : editor.categoryChoices())
            categories << c.toMap().value("label").toString();
        for (const QVariant &c : editor.recurrenceChoices())
            repeats << c.toMap().value("value").toString() + "=" + c.toMap().value("label").toString();
        // The values are minutes, so a week is 7 * 1440 = 10080, and 0 stands for the start
        // itself. The labels are joined to them to check the pairing and the order together.
        for (const QVariant &c : editor.warningChoices())
            warnings << c.toMap().value("value").toString() + "=" + c.toMap().value("label").toString();
        QCOMPARE(categories, (QStringList{"Personal", "Appointment", "Health", "Work", "Task", "Travel", "Finance", "Other"}));
        QCOMPARE(repeats, (QStringList{"none=Does not repeat", "daily=Daily", "weekly=Weekly",
                                       "fortnightly=Every 2 weeks", "monthly=Monthly", "yearly=Yearly"}));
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
        // Set before loading and late in the evening: at 23:30 on 1 July the default day is still
        // 2 July.
        f.clock.set(DateTime(QDate(2031, 7, 1), 23, 30));
        f.load();
        ReminderEditor editor;
        editor.setStore(&f.store);
        QCOMPARE(editor.pickerFirstDay(), DateTime(QDate(2031, 7, 1).addDays(-3650)).toQDateTime());
        QCOMPARE(editor.pickerLastDay(), DateTime(QDate(2031, 7, 1).addDays(3650)).toQDateTime());
        QCOMPARE(editor.day(), QDate(2031, 7, 2));
        QCOMPARE(editor.dateText(), QStringLiteral("2 July 2031"));

        // The spy starts after the store is set, so only signals caused by the picks below are
        // counted.
        QSignalSpy changed(&editor, &ReminderEditor::changed);
        // One day past either end of the range: a refused pick must leave the day alone and send
        // no change signal.
        editor.pickDate(QDate(2031, 7, 1).addDays(3651));
        editor.pickDate(QDate(2031, 7, 1).addDays(-3651));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(editor.day(), QDate(2031, 7, 2));
        // Three leap days fall in these ten years, so 3650 days after 1 July 2031 is 28 June 2041.
        // This is the last day allowed and must be accepted. It is passed as a date with a time,
        // where the earlier picks passed a plain date.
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
        // Connected before the removal starts, because the signal is sent while waitFor is still
        // running.
        QSignalSpy removed(&editor, &ReminderEditor::removed);
        // Runs an event loop until the coroutine has finished, so the checks below see the
        // completed removal.
        QCoro::waitFor(editor.removeAndWait());
        QCOMPARE(removed.count(), 1);
        QCOMPARE(f.store.reminders(), QList<OrbitraReminder>{stored("r2", false)});
        // The record warns only at 1440 minutes, yet the first alert cancelled is the one for
        // 10080, so cancelling is not limited to the warning times the record holds.
        QCOMPARE(f.notifications.cancelled.first(), QStringLiteral("reminder:r1:10080"));
    }
};

// Starts a core application without a GUI, which still supplies the event loop that QTRY_COMPARE
// and waitFor depend on.
QTEST_GUILESS_MAIN(TestReminderEditor)
#include "tst_remindereditor.moc"
