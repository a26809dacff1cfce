// The notification plan over a fake facility: which warnings are scheduled, with which texts
// and at which moment; that a run and a record's cancel each reach the facility as one change;
// and that a cancel removes what was really scheduled for the record.

#include "calendar/reminderoperations.h"
#include "core/clock.h"
#include "core/store.h"
#include "documents/documentvault.h"
#include "fakes/fakenotificationfacility.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "money/moneyoperations.h"
#include "notifications/notificationservice.h"
#include "platform/desktopnotifications.h"
#include "vehicles/vehicleoperations.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orbitra;
using orbitra::test::FakeNotificationFacility;
using orbitra::test::FakePreferenceStore;

namespace {

// A store whose notification service runs over the fake facility.
struct PlanFixture {
    // Members are built top to bottom and destroyed in reverse, and the order matters: the service
    // is given pointers to the facility and the clock, and the store is given pointers to the
    // service, the preferences and the clock. Each must be declared after what it points to, so
    // the store goes first on destruction.
    ManualClock clock;
    FakePreferenceStore prefs;
    FakeNotificationFacility facility;
    OrbitraNotificationService service{&facility, &clock};
    OrbitraStore store{&service, &prefs, &clock};

    // Leaves a loaded store with nothing scheduled yet: tests call syncNotifications themselves
    // and count the facility's changes from there, so a change made here would upset those counts.
    PlanFixture(const DateTime &now, const StoreData &data, bool enabled = true) : clock(now)
    {
        // The data goes in as the encoded payload the store reads from its preferences, so each
        // test also passes its records through encoding and loading. Every value has to be in
        // place before load() runs below.
        prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        prefs.values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
        prefs.values.insert(QString::fromLatin1(prefkeys::notificationsEnabled), enabled);
        // waitFor blocks until the coroutine ends, so the service is set up before the store loads
        // and both are finished when the constructor returns.
        QCoro::waitFor(service.initialize());
        QCoro::waitFor(store.load());
    }

    // Sorted by key, so a comparison doesn't depend on the order in which the facility lists its
    // entries.
    QStringList keys() const
    {
        QStringList list;
        for (const ScheduledNotification &entry : facility.entries())
            list << entry.key;
        list.sort();
        return list;
    }
};

// key | title | body | local moment, one line per notification, soonest first.
QStringList described(const QList<ScheduledNotification> &entries)
{
    // Lines keep the order of the entries passed in, so a comparison checks the order of the plan
    // as well as its content. The moment is turned from milliseconds to microseconds, and the
    // first 16 characters of the ISO text, such as 2025-03-02T09:00, drop the seconds.
    QStringList lines;
    for (const ScheduledNotification &entry : entries)
        lines << QStringLiteral("%1 | %2 | %3 | %4")
                         .arg(entry.key, entry.title, entry.body,
                              DateTime::fromUsecSinceEpoch(entry.atMs * 1000).toIsoText().left(16));
    return lines;
}

// Warnings are minutes before the start: 60 for a 10:00 item means 09:00. The recurrence fields
// keep their defaults, so a test that wants a repeating item sets them on the result.
OrbitraReminder reminder(const QString &id, const DateTime &when, QList<int> minutes, bool allDay = false)
{
    OrbitraReminder r;
    r.id = id;
    r.title = QStringLiteral("Dentist");
    r.when = when;
    r.warningMinutes = std::move(minutes);
    r.allDay = allDay;
    return r;
}

// Warnings are whole days before the due date, with 0 for the day itself. The amount is a plain 45
// so that the expected £45.00 shows the pence being filled in.
Bill bill(const QString &id, const DateTime &due, QList<int> days, bool paid = false)
{
    Bill b;
    b.id = id;
    b.name = QStringLiteral("Council tax");
    b.amount = 45;
    b.dueDate = due;
    b.warningDays = std::move(days);
    b.paid = paid;
    return b;
}

// One list of days serves both due dates, so {30, 7} gives four warnings: two for the MOT on 4
// March 2026 and two for the tax on 20 March 2026. Tests that need other dates overwrite them on
// the result.
Vehicle vehicle(const QString &id, QList<int> days)
{
    Vehicle v;
    v.id = id;
    v.name = QStringLiteral("Family car");
    v.motDue = DateTime(QDate(2026, 3, 4));
    v.taxDue = DateTime(QDate(2026, 3, 20));
    v.warningDays = std::move(days);
    return v;
}

// The category ends up in the warning's body ("Travel document expires…"). Without an expiry date
// no warning is planned, whatever the list of days holds.
OrbitraDocument document(const QString &id, std::optional<DateTime> expiry, QList<int> days)
{
    OrbitraDocument d;
    d.id = id;
    d.name = QStringLiteral("Passport");
    d.category = QStringLiteral("Travel");
    d.addedAt = DateTime(QDate(2024, 1, 1));
    d.expiryDate = expiry;
    d.warningDays = std::move(days);
    return d;
}

// The amount has thousands and a single decimal, so the expected £2,100.50 covers both the
// grouping and the second decimal.
IncomeSource income(const QString &id, const DateTime &next, QList<int> days, bool active = true)
{
    IncomeSource i;
    i.id = id;
    i.name = QStringLiteral("Salary");
    i.amount = 2100.5;
    i.nextDate = next;
    i.warningDays = std::move(days);
    i.active = active;
    return i;
}

}  // namespace

// Lets StoreData travel as a column of a test table through addColumn and QFETCH. The macro
// specialises a Qt template, so it stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(orbitra::StoreData)

class TestNotificationPlan : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the first test, so the shared set-up is in place before
    // any table or fixture is built.
    void initTestCase() { test::initTestSupport(); }

    // Each row gives the current moment, the stored records, the notifications switch and the full
    // expected plan in firing order. A row lists everything that may be scheduled, so an extra
    // entry fails it just as a missing one does.
    void plansEachWarning_data()
    {
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<StoreData>("data");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("expected");

        // 08:00 is an hour before the 09:00 at which date-only items warn, and also before the
        // 09:00 warning of the "c" item below, so a warning for this very day still counts as
        // ahead.
        const DateTime march1(QDate(2025, 3, 1), 8);
        {
            // Both records have warnings ahead of 1 March, so only the switch can account for the
            // empty plan.
            StoreData d;
            d.bills = {bill("b", DateTime(QDate(2025, 3, 10)), {7, 0})};
            d.reminders = {reminder("r", DateTime(QDate(2025, 3, 2), 10), {60})};
            QTest::addRow("notifications off") << march1 << d << false << QStringList();
        }
        {
            // At 11:00 on 1 March the 1440-minute warning, due at 10:00 that day, is an hour gone.
            // The item doesn't repeat, so that warning is dropped rather than moved on, and the
            // 60-minute one stays.
            StoreData d;
            d.reminders = {reminder("r", DateTime(QDate(2025, 3, 2), 10), {1440, 60})};
            QTest::addRow("past warning skipped")
                    << DateTime(QDate(2025, 3, 1), 11) << d << true
                    << QStringList{"reminder:r:60 | Dentist | Coming up 1h before • 10:00 | 2025-03-02T09:00"};
        }
        {
            // A repeating item whose warning has passed warns for its next occurrence, by its
            // rule and its end; each warning finds its own occurrence.
            const auto repeating = [](const QString &id, const DateTime &when, const QString &recurrence,
                                      const QString &repeat) {
                // Every item gets a day's and an hour's warning, because the two can fall on
                // different occurrences or only one of them may still have an occurrence left.
                OrbitraReminder r = reminder(id, when, {1440, 60});
                r.recurrence = recurrence;
                r.repeat = repeat;
                return r;
            };
            StoreData d;
            // "w" moves on to 3 March. "u" still gets 5 March at 10:00, so a date-only UNTIL
            // includes its whole day. "e" ends on its first day and "n" doesn't repeat, so neither
            // warns again.
            d.reminders = {repeating("w", DateTime(QDate(2025, 2, 24), 10), "weekly", ""),
                           repeating("u", DateTime(QDate(2025, 2, 26), 10), "custom", "FREQ=WEEKLY;UNTIL=20250305"),
                           repeating("e", DateTime(QDate(2025, 2, 27), 10), "custom", "FREQ=WEEKLY;UNTIL=20250227"),
                           repeating("c", DateTime(QDate(2025, 2, 28), 10), "custom", "FREQ=DAILY;COUNT=2"),
                           repeating("n", DateTime(QDate(2025, 2, 27), 10), "none", "")};
            // "c" has two occurrences, 28 February and 1 March. Its hour's warning for the second
            // is at 09:00, still ahead; its day's warning for the second was on 28 February, and a
            // third occurrence would exceed COUNT, so there is no reminder:c:1440.
            QTest::addRow("repeating items with an end")
                    << march1 << d << true
                    << QStringList{"reminder:c:60 | Dentist | Coming up 1h before • 10:00 | 2025-03-01T09:00",
                                   "reminder:w:1440 | Dentist | Coming up 1d before • 10:00 | 2025-03-02T10:00",
                                   "reminder:w:60 | Dentist | Coming up 1h before • 10:00 | 2025-03-03T09:00",
                                   "reminder:u:1440 | Dentist | Coming up 1d before • 10:00 | 2025-03-04T10:00",
                                   "reminder:u:60 | Dentist | Coming up 1h before • 10:00 | 2025-03-05T09:00"};
        }
        {
            // Summer time starts on 30 March: the next weekly 10:00 is still 10:00.
            OrbitraReminder r = reminder("s", DateTime(QDate(2025, 3, 23), 10), {60});
            r.recurrence = QStringLiteral("weekly");
            StoreData d;
            d.reminders = {r};
            // From 23 March 10:00, seven steps of 24 elapsed hours would reach 11:00 on 30 March
            // and warn at 10:00. The expected 09:00 holds only if the repeat keeps the local clock
            // time.
            QTest::addRow("next occurrence after the clock change")
                    << DateTime(QDate(2025, 3, 24), 8) << d << true
                    << QStringList{"reminder:s:60 | Dentist | Coming up 1h before • 10:00 | 2025-03-30T09:00"};
        }
        {
            StoreData d;
            // The offset is part of the key, so both 60s name the same reminder:r:60. The plan
            // must hold it once, not twice.
            d.reminders = {reminder("r", DateTime(QDate(2025, 3, 2), 14, 30), {60, 60})};
            QTest::addRow("repeated offset once")
                    << march1 << d << true
                    << QStringList{"reminder:r:60 | Dentist | Coming up 1h before • 14:30 | 2025-03-02T13:30"};
        }
        {
            StoreData d;
            // An all-day item counts from 09:00 rather than midnight, and at offset 0 the body is
            // a fixed sentence, since there is no lead time or clock time to give.
            d.reminders = {reminder("r", DateTime(QDate(2025, 3, 3)), {0}, true)};
            QTest::addRow("all-day at time")
                    << march1 << d << true
                    << QStringList{"reminder:r:0 | Dentist | Your Orbitra reminder is due now. | 2025-03-03T09:00"};
        }
        {
            StoreData d;
            // The offsets show each unit of the text: 10080 minutes is 1w, 1440 is 1d, 120 is 2h
            // and 30 stays 30m. The all-day item says "all day" in place of a time, and its 09:00
            // warning sorts five minutes before the timed item's on 19 March.
            d.reminders = {reminder("r", DateTime(QDate(2025, 3, 20), 9, 5), {10080, 1440, 120, 30}),
                           reminder("a", DateTime(QDate(2025, 3, 20)), {1440}, true)};
            QTest::addRow("offset texts")
                    << march1 << d << true
                    << QStringList{"reminder:r:10080 | Dentist | Coming up 1w before • 09:05 | 2025-03-13T09:05",
                                   "reminder:a:1440 | Dentist | Coming up 1d before • all day | 2025-03-19T09:00",
                                   "reminder:r:1440 | Dentist | Coming up 1d before • 09:05 | 2025-03-19T09:05",
                                   "reminder:r:120 | Dentist | Coming up 2h before • 09:05 | 2025-03-20T07:05",
                                   "reminder:r:30 | Dentist | Coming up 30m before • 09:05 | 2025-03-20T08:35"};
        }
        {
            // Five records, each kept out for a different reason. Where there is a date and an
            // offset, the warning would still be ahead, so it is the state of the record that
            // excludes it and not the clock.
            StoreData d;
            OrbitraReminder done = reminder("d", DateTime(QDate(2025, 3, 2), 10), {60});
            done.done = true;
            d.reminders = {done, reminder("n", DateTime(QDate(2025, 3, 2), 10), {})};
            d.bills = {bill("p", DateTime(QDate(2025, 3, 10)), {3}, true)};
            d.incomeSources = {income("i", DateTime(QDate(2025, 3, 10)), {1}, false)};
            d.documents = {document("x", std::nullopt, {30})};
            QTest::addRow("done, no warnings, paid, inactive, no expiry") << march1 << d << true << QStringList();
        }
        {
            StoreData d;
            // Warnings count back from 09:00 on the due date: 10 March less 7 days is 3 March at
            // 09:00. At 0 days both title and body change to "due today".
            d.bills = {bill("b", DateTime(QDate(2025, 3, 10)), {7, 0})};
            QTest::addRow("bill 7 and 0 days")
                    << march1 << d << true
                    << QStringList{"bill:b:7 | Council tax is due soon | £45.00 is due in 7 days. | 2025-03-03T09:00",
                                   "bill:b:0 | Council tax is due today | £45.00 is due today. | 2025-03-10T09:00"};
        }
        {
            StoreData d;
            // Days before a due date are steps of 24 elapsed hours, unlike the repeats above. 2
            // April 09:00 is in summer time, so 168 hours earlier the clock shows 08:00 on 26
            // March; in autumn the shift goes the other way, from 30 October 09:00 to 23 October
            // 10:00.
            d.bills = {bill("s", DateTime(QDate(2025, 4, 2)), {7}), bill("w", DateTime(QDate(2025, 10, 30)), {7})};
            QTest::addRow("summer time in 24-hour steps")
                    << march1 << d << true
                    << QStringList{"bill:s:7 | Council tax is due soon | £45.00 is due in 7 days. | 2025-03-26T08:00",
                                   "bill:w:7 | Council tax is due soon | £45.00 is due in 7 days. | 2025-10-23T10:00"};
        }
        {
            StoreData d;
            // An offset of 1 takes the singular "in 1 day", and on the day itself the title
            // becomes "Salary payday" instead of the bill's "is due today".
            d.incomeSources = {income("i", DateTime(QDate(2025, 3, 10)), {1, 0})};
            QTest::addRow("payday")
                    << march1 << d << true
                    << QStringList{"income:i:1 | Salary is due soon | £2,100.50 is due in 1 day. | 2025-03-09T09:00",
                                   "income:i:0 | Salary payday | £2,100.50 is due today. | 2025-03-10T09:00"};
        }
        {
            StoreData d;
            // The due item is part of the key, so the MOT and the tax can share an offset without
            // replacing each other. Entries of the two interleave, because the plan is ordered by
            // moment and not by due item.
            d.vehicles = {vehicle("v", {30, 7})};
            QTest::addRow("vehicle MOT and tax")
                    << DateTime(QDate(2026, 1, 1)) << d << true
                    << QStringList{"vehicle:v:MOT:30 | Family car • MOT | MOT is due in 30 days • 4 March 2026 | 2026-02-02T09:00",
                                   "vehicle:v:Tax:30 | Family car • Tax | Tax is due in 30 days • 20 March 2026 | 2026-02-18T09:00",
                                   "vehicle:v:MOT:7 | Family car • MOT | MOT is due in 7 days • 4 March 2026 | 2026-02-25T09:00",
                                   "vehicle:v:Tax:7 | Family car • Tax | Tax is due in 7 days • 20 March 2026 | 2026-03-13T09:00"};
        }
        {
            StoreData d;
            // The 30-day warning crosses the start of summer time, so it falls at 08:00 on 5
            // March, while the later two stay at 09:00.
            d.documents = {document("p", DateTime(QDate(2025, 4, 4)), {30, 1, 0})};
            QTest::addRow("document expiry")
                    << march1 << d << true
                    << QStringList{"document:p:30 | Passport expires soon | Travel document expires in 30 days • 4 April 2025 | 2025-03-05T08:00",
                                   "document:p:1 | Passport expires soon | Travel document expires in 1 day • 4 April 2025 | 2025-04-03T09:00",
                                   "document:p:0 | Passport expires today | Travel document expires today • 4 April 2025 | 2025-04-04T09:00"};
        }
    }

    void plansEachWarning()
    {
        QFETCH(DateTime, now);
        QFETCH(StoreData, data);
        QFETCH(bool, enabled);
        QFETCH(QStringList, expected);
        // The fixture is built afresh for each row, so no entry from an earlier row can show up in
        // this plan.
        PlanFixture f(now, data, enabled);
        QCoro::waitFor(f.store.syncNotifications());
        QCOMPARE(described(f.facility.entries()), expected);
    }

    // However many warnings, a run is one change of the schedule; a second run replaces the
    // same identifiers instead of adding to them.
    void runIsOneChangeAndRepeats()
    {
        // 20 bills with three warnings and 20 reminders with two make 100. The earliest is seven
        // days before 1 April, well after the clock's 1 March, so none is skipped as past and the
        // count is exact.
        StoreData data;
        for (int i = 0; i < 20; ++i) {
            data.bills.append(bill(QString::number(i), DateTime(QDate(2025, 4, 1 + i)), {7, 3, 0}));
            data.reminders.append(reminder(QStringLiteral("r%1").arg(i), DateTime(QDate(2025, 4, 1 + i), 10), {60, 0}));
        }
        PlanFixture f(DateTime(QDate(2025, 3, 1)), data);
        QCoro::waitFor(f.store.syncNotifications());
        QCOMPARE(f.facility.changes.size(), 1);
        QCOMPARE(f.facility.scheduled.size(), 100);
        const QList<ScheduledNotification> first = f.facility.entries();
        QCoro::waitFor(f.store.syncNotifications());
        QCOMPARE(f.facility.changes.size(), 2);
        // The first run starts from an empty schedule and the second from a full one, yet both
        // changes must have the same size and leave the same entries.
        QCOMPARE(f.facility.changes[0].size(), f.facility.changes[1].size());
        QCOMPARE(f.facility.entries(), first);
    }

    // The offset is part of the key, so a changed warning gets a new key and the old one would
    // stay scheduled unless it were cancelled. The test doesn't sync after the edit: upsertBill
    // has to bring the schedule up to date itself.
    void editingBillWarningCancelsOldKey()
    {
        StoreData data;
        data.bills = {bill("b", DateTime(QDate(2025, 3, 20)), {7})};
        PlanFixture f(DateTime(QDate(2025, 3, 1)), data);
        QCoro::waitFor(f.store.syncNotifications());
        QCOMPARE(f.keys(), QStringList{"bill:b:7"});

        // A copy is edited, so the store still holds the old warning when upsertBill runs. The id
        // is unchanged, which makes this an update and not a second bill.
        Bill edited = f.store.bills().first();
        edited.warningDays = {3};
        QCoro::waitFor(upsertBill(f.store, edited));
        QCOMPARE(f.keys(), QStringList{"bill:b:3"});
    }

    // Offsets outside the fixed cancel lists (older data, a kept 45-day warning) are scheduled
    // by the plan, so a record's cancel must remove them too, in one change, and leave the
    // other records' entries alone.
    void cancelRemovesEveryEntryOfTheRecord_data()
    {
        // Each row holds a record "x" to delete and a record "keep" of the same kind that must
        // survive. The kind serves twice: as the prefix of the keys and to pick the delete call.
        QTest::addColumn<StoreData>("data");
        QTest::addColumn<QString>("kind");

        // Far enough ahead for the longest offset: 90 days before 30 June is 1 April, still after
        // the clock's 1 March. With a nearer date a warning could be skipped as past and the row
        // would prove less.
        const DateTime later(QDate(2025, 6, 30), 10);
        StoreData d;
        d.bills = {bill("x", later, {45, 2}), bill("keep", later, {45})};
        QTest::addRow("bill") << d << "bill";
        // A row takes its own copy of the data, so the same variable can be emptied and filled
        // again for the next one.
        d = {};
        d.reminders = {reminder("x", later, {90, 45}), reminder("keep", later, {90})};
        QTest::addRow("calendar item") << d << "reminder";
        d = {};
        d.incomeSources = {income("x", later, {14, 2}), income("keep", later, {14})};
        QTest::addRow("payday") << d << "income";
        d = {};
        // With the tax date removed, "x" has only MOT keys such as vehicle:x:MOT:45. They have one
        // part more than a bill's key but still begin with vehicle:x:, which is what the test
        // looks for.
        Vehicle v = vehicle("x", {45, 3});
        v.motDue = later;
        v.taxDue.reset();
        Vehicle other = vehicle("keep", {45});
        other.motDue = later;
        d.vehicles = {v, other};
        QTest::addRow("vehicle") << d << "vehicle";
        d = {};
        d.documents = {document("x", later, {90, 2}), document("keep", later, {90})};
        QTest::addRow("document") << d << "document";
    }

    void cancelRemovesEveryEntryOfTheRecord()
    {
        QFETCH(StoreData, data);
        QFETCH(QString, kind);
        PlanFixture f(DateTime(QDate(2025, 3, 1)), data);
        QCoro::waitFor(f.store.syncNotifications());
        // Counted after the first sync, so the difference at the end covers the deletion alone.
        const qsizetype before = f.facility.changes.size();
        const QString payload = kind + QStringLiteral(":x");
        // Shows that "x" really has entries before the deletion; otherwise the empty list expected
        // afterwards would prove nothing. The closing colon keeps the match to this id and not to
        // longer ones that start with x.
        QVERIFY(!f.keys().filter(payload + QLatin1Char(':')).isEmpty());

        // Each branch goes through the same operation the application offers for that kind, not
        // through the service directly, so the re-plan that follows a deletion is part of what is
        // counted. Any kind not named here is taken to be a document.
        if (kind == "bill")
            QCoro::waitFor(deleteBill(f.store, "x"));
        else if (kind == "reminder")
            QCoro::waitFor(deleteReminder(f.store, "x"));
        else if (kind == "income")
            QCoro::waitFor(deleteIncome(f.store, "x"));
        else if (kind == "vehicle")
            QCoro::waitFor(deleteVehicle(f.store, "x"));
        else
            QCoro::waitFor(DocumentVault::of(f.store).deleteDocument("x"));

        QCOMPARE(f.keys().filter(payload + QLatin1Char(':')), QStringList());
        QVERIFY(!f.keys().filter(kind + QStringLiteral(":keep:")).isEmpty());
        // The cancel, then the re-plan: two changes, not one per key.
        QCOMPARE(f.facility.changes.size(), before + 2);
    }

    void switchingOffCancelsEverything()
    {
        StoreData data;
        data.bills = {bill("b", DateTime(QDate(2025, 3, 20)), {7, 0})};
        PlanFixture f(DateTime(QDate(2025, 3, 1)), data);
        QCoro::waitFor(f.store.syncNotifications());
        QCOMPARE(f.facility.scheduled.size(), 2);
        // The call returns the state that now holds: false after switching off, true after
        // switching on again. No sync is called in between, so the switch itself has to clear the
        // schedule and later plan both warnings anew.
        QCOMPARE(QCoro::waitFor(f.store.setNotificationsEnabled(false)), false);
        QVERIFY(f.facility.scheduled.isEmpty());
        QCOMPARE(QCoro::waitFor(f.store.setNotificationsEnabled(true)), true);
        QCOMPARE(f.facility.scheduled.size(), 2);
    }

    // The service: past moments, a facility that failed or refuses, the test notification.
    void serviceFailuresAndPastMoments()
    {
        const DateTime now(QDate(2025, 3, 1), 12);
        {
            PlanFixture f(now, {});
            // A second in the past is dropped before it reaches the facility, so not even an empty
            // change is recorded. A second ahead is scheduled.
            QCoro::waitFor(f.service.schedule("k", "t", "b", "p", now.addElapsedUsecs(-DateTime::usecPerSecond)));
            QVERIFY(f.facility.changes.isEmpty());
            QCoro::waitFor(f.service.schedule("k", "t", "b", "p", now.addElapsedUsecs(DateTime::usecPerSecond)));
            QCOMPARE(f.facility.scheduled.size(), 1);
            QCoro::waitFor(f.service.showTest());
            QCOMPARE(f.facility.shown.size(), 1);
            QCOMPARE(f.facility.shown[0].id, 2147000000u);
            QCOMPARE(f.facility.shown[0].title, QStringLiteral("Orbitra notifications are ready"));
            QVERIFY(QCoro::waitFor(f.service.requestPermissions()));

            // From here on the fake facility fails with this text. The service is expected to log
            // it and carry on: a permission request gives false, and schedule and cancelAll simply
            // end. Each ignoreMessage has to come before its call, and Qt Test fails the test if
            // the message doesn't arrive.
            f.facility.failure = QStringLiteral("no server");
            QTest::ignoreMessage(QtWarningMsg, "Orbitra notification permission failed: no server");
            QVERIFY(!QCoro::waitFor(f.service.requestPermissions()));
            QTest::ignoreMessage(QtWarningMsg, "Orbitra could not schedule k: no server");
            // The moment is a day ahead so that the call gets as far as the failing facility. A
            // past one would be dropped earlier, with no warning logged.
            QCoro::waitFor(f.service.schedule("k", "t", "b", "p", now.addElapsedUsecs(DateTime::usecPerDay)));
            QTest::ignoreMessage(QtWarningMsg, "Orbitra could not cancel notifications: no server");
            QCoro::waitFor(f.service.cancelAll());
        }
        {
            // Built by hand because PlanFixture initialises its service in the constructor, which
            // leaves no chance to make the facility fail first.
            ManualClock clock(now);
            FakeNotificationFacility facility;
            facility.failInitialize = true;
            OrbitraNotificationService service(&facility, &clock);
            QTest::ignoreMessage(QtWarningMsg, "Orbitra notification setup failed: no notification facility");
            QCoro::waitFor(service.initialize());
            // After a failed set-up the service stays usable but inert: permission is refused and
            // the test notification never reaches the facility.
            QVERIFY(!service.initialized());
            QVERIFY(!QCoro::waitFor(service.requestPermissions()));
            QCoro::waitFor(service.showTest());
            QVERIFY(facility.shown.isEmpty());
        }
    }

    // Over the real schedule file: a whole run, and a record's cancel, are one write each.
    // The refusal says why: nobody serving notifications is not the same as Orbitra failing.
    void refusalNamesItsCause_data()
    {
        // The failure is the facility's raw text and belongs in the log; the refusal is the
        // sentence kept for the user and must not repeat that text. An empty failure stands for
        // success, which leaves the refusal empty.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("noService");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("refusal");
        QTest::addRow("no notification service")
                << "org.freedesktop.DBus.Error.ServiceUnknown: not provided" << true << false
                << "No notification service answered. Start your desktop's notification service, then switch "
                   "notifications on again.";
        QTest::addRow("Orbitra's own part failed")
                << "the notifier's autostart entry cannot be written: full" << false << false
                << "Orbitra could not set up notifications on this computer.";
        QTest::addRow("granted") << "" << false << true << "";
    }

    void refusalNamesItsCause()
    {
        QFETCH(QString, failure);
        QFETCH(bool, noService);
        QFETCH(bool, granted);
        QFETCH(QString, refusal);
        PlanFixture f(DateTime(QDate(2025, 3, 1), 12), {});
        // A first refusal is forced so that every row starts with an old reason in place. The row
        // must then replace it or, when permission is granted, clear it; without this step an
        // empty refusal could just mean that none was ever set.
        f.facility.failure = QStringLiteral("earlier");
        QTest::ignoreMessage(QtWarningMsg, "Orbitra notification permission failed: earlier");
        QVERIFY(!QCoro::waitFor(f.service.requestPermissions()));
        f.facility.failure = failure;
        f.facility.noService = noService;
        // Only a refusal logs a warning. Expecting the message in the granted row too would fail
        // it, since it never comes.
        if (!granted)
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Orbitra notification permission failed: " + failure));
        QCOMPARE(QCoro::waitFor(f.service.requestPermissions()), granted);
        QCOMPARE(f.service.refusal(), refusal);
    }

    void friendlyZoneNames_data()
    {
        // A zone with a region takes its last part, with underscores as spaces, and adds "time":
        // America/Argentina/Buenos_Aires becomes Buenos Aires time. The various names for UTC
        // collapse into one, and an id with no city, such as CET, is kept as it is.
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("name");
        QTest::addRow("city") << QByteArray("Europe/London") << "London time";
        QTest::addRow("underscores") << QByteArray("America/Argentina/Buenos_Aires") << "Buenos Aires time";
        QTest::addRow("Etc/UTC") << QByteArray("Etc/UTC") << "UTC";
        QTest::addRow("UTC") << QByteArray("UTC") << "UTC";
        QTest::addRow("GMT") << QByteArray("Etc/GMT") << "UTC";
        QTest::addRow("Zulu") << QByteArray("Zulu") << "UTC";
        // Etc zones carry the POSIX sign, which is the reverse of the usual one: Etc/GMT+5 is five
        // hours behind UTC. The name shown therefore flips it, and uses a true minus sign rather
        // than a hyphen.
        QTest::addRow("behind, POSIX sign") << QByteArray("Etc/GMT+5") << "UTC−5";
        QTest::addRow("ahead, POSIX sign") << QByteArray("Etc/GMT-10") << "UTC+10";
        QTest::addRow("no city") << QByteArray("CET") << "CET";
        QTest::addRow("none") << QByteArray() << "Device local time";
    }

    void friendlyZoneNames()
    {
        QFETCH(QByteArray, id);
        QFETCH(QString, name);
        QCOMPARE(friendlyZoneName(id), name);
    }

    void runWritesTheScheduleOnce()
    {
        QTemporaryDir dir;
        StoreData data;
        // The day stays within 1 to 28, so bills 28 and 29 share their dates with bills 0 and 1.
        // Their ids still keep the keys apart, which gives 30 times 3, or 90 entries.
        for (int i = 0; i < 30; ++i)
            data.bills.append(bill(QString::number(i), DateTime(QDate(2025, 4, 1 + i % 28)), {7, 3, 0}));
        ManualClock clock(DateTime(QDate(2025, 3, 1)));
        FakePreferenceStore prefs;
        prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        prefs.values.insert(QString::fromLatin1(prefkeys::notificationsEnabled), true);
        // The schedule file lives in the temporary directory, which is declared first and so
        // outlasts the facility and is removed with its contents at the end.
        DesktopNotificationFacility facility(dir.filePath("notifications.json"), QDBusConnection(QString()));
        OrbitraNotificationService service(&facility, &clock);
        OrbitraStore store(&service, &prefs, &clock);
        QCoro::waitFor(service.initialize());
        QCoro::waitFor(store.load());

        QCoro::waitFor(store.syncNotifications());
        QCOMPARE(facility.scheduleWrites(), 1);
        // Reads the entries through a separate schedule object on the same path, so the count
        // reflects what was written and not what the facility holds in memory.
        QCOMPARE(NotificationSchedule(facility.schedulePath()).entries().size(), 90);
        // Called on the service and not through deleteBill, so no re-plan follows: one further
        // write, and the bill's three entries gone, 90 to 87.
        QCoro::waitFor(service.cancelNotifications(store.bills().first()));
        QCOMPARE(facility.scheduleWrites(), 2);
        QCOMPARE(NotificationSchedule(facility.schedulePath()).entries().size(), 87);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The include below brings in
// the moc output, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestNotificationPlan)
#include "tst_notificationplan.moc"
