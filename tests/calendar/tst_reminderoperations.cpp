// The calendar item operations of the store: the notification keys cancelled and when,
// completing one-off and repeating items, and operations interleaving at their cancels.

#include "calendar/reminderoperations.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

const QString dataKey = QString::fromLatin1(prefkeys::data);

// Builds a record from its arguments alone, so two calls with the same arguments compare equal and
// a test can check an untouched item against a fresh one. It holds a single warning of 15 minutes
// while keysFor lists seven, so a cancel that went only by the held warnings would fail the
// comparisons.
OrbitraReminder item(const QString &id, const DateTime &when = DateTime(QDate(2025, 3, 10), 10),
                     const QString &recurrence = QStringLiteral("none"))
{
    OrbitraReminder r;
    r.id = id;
    r.title = QStringLiteral("Item ") + id;
    r.when = when;
    r.warningMinutes = {15};
    r.category = QStringLiteral("Health");
    r.location = QStringLiteral("Clinic");
    r.recurrence = recurrence;
    return r;
}

QStringList idsOf(const QList<OrbitraReminder> &reminders)
{
    QStringList ids;
    for (const OrbitraReminder &r : reminders)
        ids << r.id;
    return ids;
}

// Every preset the dialog offers, then the key of the item itself.
QStringList keysFor(const QString &id)
{
    QStringList keys;
    // The order counts, because whole lists are compared: for id 7 the result runs from
    // reminder:7:10080 down to reminder:7:0 and ends with reminder:7, eight keys in all. The seven
    // values are those of the calendar row in tests/core/tst_fieldlogic.cpp.
    for (int m : {10080, 1440, 120, 60, 30, 15, 0})
        keys << QStringLiteral("reminder:%1:%2").arg(id).arg(m);
    keys << QStringLiteral("reminder:") + id;
    return keys;
}

// Both tasks are already under way when they arrive here, since a QCoro task runs from its call up
// to its first real wait. Waiting on the first turns the event loop, which lets the second move on
// too, so these two lines do not keep the operations apart.
void runTogether(QCoro::Task<> first, QCoro::Task<> second)
{
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
}

}  // namespace

// Qt Test runs initTestCase first, and a slot with a _data partner once for each row. Each test
// builds its own fixture, so no items, clock or cancelled keys carry over.
class TestReminderOperations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void addAppendsAFreshOpenItem()
    {
        StoreFixture f;
        StoreData data;
        data.reminders = {item("a")};
        f.load(data);
        // Made after load, so that the count covers only the operation under test.
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        const DateTime when(QDate(2025, 3, 6), 9);
        QCoro::waitFor(addReminder(f.store, "Dentist", when, {1440, 15}, true, "Health", "Clinic", "Bring card", "weekly"));

        QCOMPARE(f.store.reminders().size(), 2);
        const OrbitraReminder added = f.store.reminders()[1];
        QVERIFY(!added.id.isEmpty());
        QVERIFY(added.id != QStringLiteral("a"));
        QCOMPARE(added.title, QStringLiteral("Dentist"));
        QCOMPARE(added.when, when);
        QCOMPARE(added.warningMinutes, (QList<int>{1440, 15}));
        QVERIFY(!added.done);
        QVERIFY(added.allDay);
        QCOMPARE(added.notes, QStringLiteral("Bring card"));
        QCOMPARE(added.recurrence, QStringLiteral("weekly"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(f.savedPayload()["reminders"].size(), size_t(2));
    }

    // The old version's keys go, every preset whatever it held, before it is replaced at
    // its own place; a new id is appended with nothing to cancel.
    void upsertCancelsTheOldVersionThenReplacesInPlace()
    {
        StoreFixture f;
        StoreData data;
        data.reminders = {item("0"), item("7"), item("9")};
        f.load(data);

        OrbitraReminder edited = item("7", DateTime(QDate(2025, 4, 1), 8));
        edited.title = QStringLiteral("Moved");
        QCoro::waitFor(upsertReminder(f.store, edited));
        QCOMPARE(f.notifications.cancelled, keysFor("7"));
        QCOMPARE(idsOf(f.store.reminders()), (QStringList{"0", "7", "9"}));
        QCOMPARE(f.store.reminders()[1], edited);

        f.notifications.cancelled.clear();
        QCoro::waitFor(upsertReminder(f.store, item("new")));
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(idsOf(f.store.reminders()), (QStringList{"0", "7", "9", "new"}));
        QCOMPARE(f.savedPayload()["reminders"][1]["title"].get<std::string>(), std::string("Moved"));
    }

    // Cancelling starts while the item is still in the list; then every copy goes.
    void deleteCancelsBeforeRemovingEveryCopy()
    {
        StoreFixture f;
        OrbitraReminder second = item("d");
        second.title = QStringLiteral("Copy");
        StoreData data;
        data.reminders = {item("d"), item("k"), second};
        f.load(data);
        // Makes the fake pause inside a cancel, which opens a window for looking at the list
        // halfway through the delete.
        f.notifications.yieldOnCancel = true;
        QSignalSpy changed(&f.store, &OrbitraStore::changed);

        // Kept without waiting: the call itself runs the operation as far as the first cancel, so
        // one key is recorded and the list still holds three items.
        QCoro::Task<> deleting = deleteReminder(f.store, "d");
        QCOMPARE(f.notifications.cancelled.size(), 1);  // waiting on the first cancel
        QCOMPARE(idsOf(f.store.reminders()), (QStringList{"d", "k", "d"}));
        QCoro::waitFor(std::move(deleting));

        // Eight keys, not sixteen: the two copies share one id and so one set of keys.
        QCOMPARE(f.notifications.cancelled, keysFor("d"));
        QCOMPARE(idsOf(f.store.reminders()), QStringList{"k"});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.savedPayload()["reminders"].size(), size_t(1));
    }

    // Unlike completeReminder, which leaves the store silent for an unknown id, a delete goes
    // through to the announcement and the save even when nothing matches. Only the cancels are
    // left out.
    void deleteOfAMissingIdStillAnnouncesAndSaves()
    {
        StoreFixture f;
        StoreData data;
        data.reminders = {item("a")};
        f.load(data);
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        const qsizetype writesBefore = f.prefs.writes.size();

        QCoro::waitFor(deleteReminder(f.store, "nope"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.prefs.writes.size(), writesBefore + 1);
        QCOMPARE(f.prefs.writes.last(), dataKey);
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(idsOf(f.store.reminders()), QStringList{"a"});
    }

    // Rows for items that repeat by name. A repeating item moves at least one step, then on until
    // it lies strictly after now; only the one-off ends up done.
    void completeOneOffOrAdvance_data()
    {
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<DateTime>("when");
        QTest::addColumn<int>("completions");
        QTest::addColumn<DateTime>("expectedWhen");
        QTest::addColumn<bool>("expectedDone");

        const DateTime now(QDate(2025, 3, 5), 12);
        QTest::addRow("one-off in the past is done, date kept")
                << now << "none" << DateTime(QDate(2025, 2, 1), 10) << 1 << DateTime(QDate(2025, 2, 1), 10) << true;
        // The steps pass 19 and 26 February and 5 March; the last is at 10:00, two hours before
        // now, so the result is 12 March.
        QTest::addRow("weekly three weeks back: first occurrence after now")
                << now << "weekly" << DateTime(QDate(2025, 2, 12), 10) << 1 << DateTime(QDate(2025, 3, 12), 10) << false;
        // 12 March is already ahead of now, yet completing the item deals with that occurrence, so
        // it moves on to 19 March.
        QTest::addRow("weekly due next week still moves one step")
                << now << "weekly" << DateTime(QDate(2025, 3, 12), 10) << 1 << DateTime(QDate(2025, 3, 19), 10) << false;
        // One step gives 5 March at 12:00, equal to now and so not after it; a second gives 6
        // March.
        QTest::addRow("daily landing exactly on now goes one further")
                << now << "daily" << DateTime(QDate(2025, 3, 4), 12) << 1 << DateTime(QDate(2025, 3, 6), 12) << false;
        QTest::addRow("monthly on the 31st clamps to February")
                << DateTime(QDate(2025, 1, 20), 8) << "monthly" << DateTime(QDate(2025, 1, 31), 9) << 1
                << DateTime(QDate(2025, 2, 28), 9) << false;
        QTest::addRow("monthly clamps to 29 February in a leap year")
                << DateTime(QDate(2024, 1, 20), 8) << "monthly" << DateTime(QDate(2024, 1, 31), 9) << 1
                << DateTime(QDate(2024, 2, 29), 9) << false;
        // 31 January goes to 28 February and then to 28 March, not 31 March: the second step
        // starts from the stored date, and the original day of the month is not kept.
        QTest::addRow("monthly completed again moves on from the clamped day")
                << DateTime(QDate(2025, 1, 20), 8) << "monthly" << DateTime(QDate(2025, 1, 31), 9) << 2
                << DateTime(QDate(2025, 3, 28), 9) << false;
        // Summer time starts 30 Mar 2025 and ends 26 Oct 2025: the clock time stays.
        QTest::addRow("weekly keeps 09:00 into summer time")
                << DateTime(QDate(2025, 3, 24), 8) << "weekly" << DateTime(QDate(2025, 3, 23), 9) << 1
                << DateTime(QDate(2025, 3, 30), 9) << false;
        QTest::addRow("weekly at midnight stays on its day into winter time")
                << DateTime(QDate(2025, 10, 20), 8) << "weekly" << DateTime(QDate(2025, 10, 19), 0) << 1
                << DateTime(QDate(2025, 10, 26), 0) << false;
        // Adding 24 hours of elapsed time would give 22:30 on the 26th, because that night is an
        // hour longer.
        QTest::addRow("daily keeps 23:30 across the autumn change")
                << DateTime(QDate(2025, 10, 25), 23, 45) << "daily" << DateTime(QDate(2025, 10, 25), 23, 30) << 1
                << DateTime(QDate(2025, 10, 26), 23, 30) << false;
        // No step is known for this name, so the date stays; it is not treated as a one-off
        // either, which would mark it done. The cancels and the announcement still happen.
        QTest::addRow("unknown recurrence stays open and does not move")
                << now << "hourly" << DateTime(QDate(2025, 2, 1), 10) << 1 << DateTime(QDate(2025, 2, 1), 10) << false;
    }
    void completeOneOffOrAdvance()
    {
        QFETCH(DateTime, now);
        QFETCH(QString, recurrence);
        QFETCH(DateTime, when);
        QFETCH(int, completions);
        QFETCH(DateTime, expectedWhen);
        QFETCH(bool, expectedDone);

        StoreFixture f;
        f.clock.set(now);
        const OrbitraReminder target = item("c", when, recurrence);
        StoreData data;
        data.reminders = {item("x"), target};
        f.load(data);
        QSignalSpy changed(&f.store, &OrbitraStore::changed);

        // Waited for one at a time, so a second completion starts from the date the first one
        // stored.
        for (int i = 0; i < completions; ++i)
            QCoro::waitFor(completeReminder(f.store, "c"));

        const OrbitraReminder after = f.store.reminders()[1];
        QCOMPARE(after.when, expectedWhen);
        QCOMPARE(after.done, expectedDone);
        // Nothing else of the record changes, and the other item is untouched.
        QCOMPARE(after.copyWith({.when = when, .done = false}), target);
        QCOMPARE(f.store.reminders()[0], item("x"));
        // Eight is the length of keysFor: seven presets and the item's own key. The rest is not
        // compared, as a row with two completions may record more.
        QCOMPARE(f.notifications.cancelled.mid(0, 8), keysFor("c"));
        QCOMPARE(changed.count(), completions);
        QCOMPARE(f.savedPayload()["reminders"][1]["done"].get<bool>(), expectedDone);
    }

    // A stored rule moves the item, its end and its count; once the rule ends the item is done.
    void completeFollowsTheRule_data()
    {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<DateTime>("when");
        QTest::addColumn<DateTime>("expectedWhen");
        QTest::addColumn<bool>("expectedDone");
        QTest::addColumn<QString>("expectedRepeat");

        // Now is Wednesday 5 March 2025 at 12:00.
        QTest::addRow("weekdays") << "FREQ=WEEKLY;BYDAY=MO,FR" << DateTime(QDate(2025, 3, 3), 18)
                                  << DateTime(QDate(2025, 3, 7), 18) << false << "FREQ=WEEKLY;BYDAY=MO,FR";
        // Completing uses up one occurrence, so the count of five becomes four for the item as it
        // now stands on 6 March.
        QTest::addRow("count goes down") << "FREQ=DAILY;COUNT=5" << DateTime(QDate(2025, 3, 5), 18)
                                         << DateTime(QDate(2025, 3, 6), 18) << false << "FREQ=DAILY;COUNT=4";
        // No occurrence is left to move to, so the item is marked done where it stands and the
        // rule text stays as it was, not COUNT=0.
        QTest::addRow("last of a count is done") << "FREQ=DAILY;COUNT=1" << DateTime(QDate(2025, 3, 5), 18)
                                                 << DateTime(QDate(2025, 3, 5), 18) << true << "FREQ=DAILY;COUNT=1";
        // The next weekly date would be 8 March, past the end day of 4 March, so the item is done
        // and keeps its date.
        QTest::addRow("past its end day is done") << "FREQ=WEEKLY;UNTIL=20250304" << DateTime(QDate(2025, 3, 1), 10)
                                                  << DateTime(QDate(2025, 3, 1), 10) << true
                                                  << "FREQ=WEEKLY;UNTIL=20250304";
        // The end day counts in full: 8 March at 10:00 is still allowed although UNTIL names only
        // the day.
        QTest::addRow("the end day itself") << "FREQ=WEEKLY;UNTIL=20250308" << DateTime(QDate(2025, 3, 1), 10)
                                            << DateTime(QDate(2025, 3, 8), 10) << false << "FREQ=WEEKLY;UNTIL=20250308";
    }
    void completeFollowsTheRule()
    {
        QFETCH(QString, repeat);
        QFETCH(DateTime, when);
        QFETCH(DateTime, expectedWhen);
        QFETCH(bool, expectedDone);
        QFETCH(QString, expectedRepeat);

        StoreFixture f;
        f.clock.set(DateTime(QDate(2025, 3, 5), 12));
        OrbitraReminder target = item("c", when, QStringLiteral("custom"));
        target.repeat = repeat;
        target.end = DateTime(when.date().addDays(1), 9, 30);  // overnight
        StoreData data;
        data.reminders = {target};
        f.load(data);

        QCoro::waitFor(completeReminder(f.store, "c"));

        const OrbitraReminder after = f.store.reminders()[0];
        QCOMPARE(after.when, expectedWhen);
        QCOMPARE(after.done, expectedDone);
        QCOMPARE(after.repeat, expectedRepeat);
        // The end keeps its clock time and its distance from the start in days: in the weekdays
        // row the start goes from 3 to 7 March and the end from 4 to 8 March at 09:30. A row that
        // ends as done keeps both.
        QCOMPARE(after.end, DateTime(expectedWhen.date().addDays(1), 9, 30));
    }

    void completeOfAMissingIdDoesNothing()
    {
        StoreFixture f;
        StoreData data;
        data.reminders = {item("a")};
        f.load(data);
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        const qsizetype writesBefore = f.prefs.writes.size();
        QCoro::waitFor(completeReminder(f.store, "nope"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.prefs.writes.size(), writesBefore);
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(f.store.reminders(), data.reminders);
    }

    // An edit and a delete of one item overlapping at their cancels, in either order: the
    // deleted item never comes back and the other item is untouched.
    void editAndDeleteInterleavedLeaveItDeleted_data()
    {
        QTest::addColumn<bool>("editFirst");
        QTest::addRow("edit started first") << true;
        QTest::addRow("delete started first") << false;
    }
    void editAndDeleteInterleavedLeaveItDeleted()
    {
        QFETCH(bool, editFirst);
        StoreFixture f;
        StoreData data;
        data.reminders = {item("a"), item("z")};
        f.load(data);
        f.notifications.yieldOnCancel = true;

        OrbitraReminder edited = item("a");
        edited.title = QStringLiteral("Edited");
        if (editFirst) {
            // Both calls are made before either is waited for, so with the pausing cancel they are
            // in flight together; waiting for the first here would turn the test into two separate
            // operations.
            QCoro::Task<> editing = upsertReminder(f.store, edited);
            QCoro::Task<> deleting = deleteReminder(f.store, "a");
            runTogether(std::move(editing), std::move(deleting));
        } else {
            QCoro::Task<> deleting = deleteReminder(f.store, "a");
            QCoro::Task<> editing = upsertReminder(f.store, edited);
            runTogether(std::move(deleting), std::move(editing));
        }
        // Upserting an unknown id appends it, so an edit that finishes after the delete has to
        // drop its record instead; otherwise the edited item would follow z.
        QCOMPARE(f.store.reminders(), QList<OrbitraReminder>{item("z")});
        QCOMPARE(f.savedPayload()["reminders"].size(), size_t(1));
    }

    // Operations on a later item while an earlier one is deleted: each lands on its own
    // item at its new position, not on whatever took its old place.
    void operationsFindTheirItemAgainAfterTheWait()
    {
        StoreFixture f;
        OrbitraReminder b = item("b");
        OrbitraReminder c = item("c");
        StoreData data;
        data.reminders = {item("a"), b, c};
        f.load(data);
        f.notifications.yieldOnCancel = true;

        OrbitraReminder editedB = b;
        editedB.title = QStringLiteral("Edited");
        // The three start while a, b and c sit at 0, 1 and 2. Once a is gone, b is at 0 and c at
        // 1, so an index taken before the wait would make the edit overwrite c and the completion
        // reach past the end.
        QCoro::Task<> deleting = deleteReminder(f.store, "a");
        QCoro::Task<> editing = upsertReminder(f.store, editedB);
        QCoro::Task<> completing = completeReminder(f.store, "c");
        QCoro::waitFor(std::move(deleting));
        QCoro::waitFor(std::move(editing));
        QCoro::waitFor(std::move(completing));

        QCOMPARE(idsOf(f.store.reminders()), (QStringList{"b", "c"}));
        QCOMPARE(f.store.reminders()[0], editedB);
        QCOMPARE(f.store.reminders()[1], c.copyWith({.done = true}));
        const Json saved = f.savedPayload();
        QCOMPARE(saved["reminders"][0]["title"].get<std::string>(), std::string("Edited"));
        QCOMPARE(saved["reminders"][1]["done"].get<bool>(), true);
    }
};

// Supplies a main with a QCoreApplication, whose event loop the waits need, and no GUI.
QTEST_GUILESS_MAIN(TestReminderOperations)
#include "tst_reminderoperations.moc"
