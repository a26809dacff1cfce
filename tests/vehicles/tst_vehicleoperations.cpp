// The vehicle operations of the store: what each changes, announces, saves and cancels, and
// that operations interleaving at their waits never write over another vehicle.

#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "vehicles/vehicleoperations.h"

#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// Each test loads vehicles into a store over fakes, runs one or more operations to their end, and
// then checks the list in memory, the changed signal, the cancelled notification keys and the
// saved JSON. The operations are coroutines that can pause while notifications are cancelled, and
// another operation may change the list during that pause. The tests on overlap bring this about
// by setting yieldOnCancel after loading and starting two operations before waiting for either.
// They then check that a place in the list found before the pause is not relied on after it.
const QString dataKey = QString::fromLatin1(prefkeys::data);

// No due dates are set, so a test that expects cancels, or a pause at them, has to add one. The
// default reading of 50,000 is the one that the odometer checks compare with.
Vehicle vehicle(const QString &id, qint64 mileage = 50000)
{
    Vehicle v;
    v.id = id;
    v.name = QStringLiteral("Car ") + id;
    v.makeModel = QStringLiteral("Ford Fiesta");
    v.registration = QStringLiteral("AB12 CDE");
    v.mileage = mileage;
    return v;
}

// The date and description are fixed, so entries differ only by id, mileage and cost.
ServiceEntry entry(const QString &id, qint64 mileage, double cost = 100)
{
    return {id, DateTime(QDate(2025, 3, 1), 10), QStringLiteral("Full service"), cost, mileage, QString()};
}

// Keeps the order and any repeated ids, so comparing the result checks places and leftover copies
// as well.
QStringList idsOf(const QList<Vehicle> &vehicles)
{
    QStringList ids;
    for (const Vehicle &v : vehicles)
        ids << v.id;
    return ids;
}

// Builds the cancelled keys in the order they are expected: all six offsets for one label, from 60
// down to 0, then the next label. For id 7 and Tax that is vehicle:7:Tax:60 through to
// vehicle:7:Tax:0. The lists are compared as they stand, so the order of the labels counts.
QStringList keysFor(const QString &id, const QStringList &labels)
{
    QStringList keys;
    for (const QString &label : labels) {
        for (int d : {60, 30, 14, 7, 1, 0})
            keys << QStringLiteral("vehicle:%1:%2:%3").arg(id, label).arg(d);
    }
    return keys;
}

// Runs two operations side by side to their ends, as two dialogs would start them.
void runTogether(QCoro::Task<> first, QCoro::Task<> second)
{
    // Both operations are already under way here, because a QCoro::Task starts running when its
    // coroutine is called. Waiting for the first runs the event loop, which moves the second along
    // too, so the second may be done before its own wait begins.
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
}

}  // namespace

class TestVehicleOperations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void upsertAddsAnnouncesAndSaves()
    {
        StoreFixture f;
        f.load();
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        Vehicle v = vehicle(QStringLiteral("1"));
        // Even with a due date an added vehicle cancels nothing: the keys come from the record
        // being replaced, and here there is none.
        v.motDue = DateTime(QDate(2025, 4, 1));
        QCoro::waitFor(upsertVehicle(f.store, v));
        QCOMPARE(f.store.vehicles(), QList<Vehicle>{v});
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.notifications.cancelled.isEmpty());  // a new vehicle has nothing scheduled
        const Json saved = f.savedPayload();
        QCOMPARE(saved["vehicles"].size(), size_t(1));
        QCOMPARE(saved["vehicles"][0]["id"].get<std::string>(), std::string("1"));
    }

    // The old record's keys go before the new one is stored: a cleared MOT date still has its
    // warnings cancelled, and deadlines are cancelled in date order, every offset offered.
    void upsertCancelsTheOldRecordsKeys()
    {
        StoreFixture f;
        // The tax falls due two months before the MOT, so its six keys are cancelled first, and
        // twelve keys are expected in all.
        Vehicle old = vehicle(QStringLiteral("7"));
        old.motDue = DateTime(QDate(2025, 6, 1));
        old.taxDue = DateTime(QDate(2025, 4, 1));
        old.warningDays = {7};  // the stored offsets do not limit what is cancelled
        StoreData data;
        // A neighbour on each side shows that the edit replaces the vehicle in its place instead
        // of moving it to the end.
        data.vehicles = {vehicle(QStringLiteral("0")), old, vehicle(QStringLiteral("9"))};
        f.load(data);

        Vehicle edited = old;
        edited.motDue.reset();
        edited.name = QStringLiteral("Renamed");
        // Filled by the write hook, so it holds the list as it was when the save reached the
        // preferences. Finding the new name in it proves that memory is changed before the write.
        // The hook captures this list and the store by reference, so both must live until the
        // operation ends.
        QList<Vehicle> seenAtCancel;
        f.prefs.onWrite = [&](const QString &) { seenAtCancel = f.store.vehicles(); };
        QCoro::waitFor(upsertVehicle(f.store, edited));

        QCOMPARE(f.notifications.cancelled, keysFor(QStringLiteral("7"), {"Tax", "MOT"}));
        QCOMPARE(idsOf(f.store.vehicles()), (QStringList{"0", "7", "9"}));
        QCOMPARE(f.store.vehicles()[1], edited);
        QCOMPARE(seenAtCancel[1].name, QStringLiteral("Renamed"));  // changed before the save
    }

    void deleteRemovesEveryCopyAndCancelsTheFirst()
    {
        StoreFixture f;
        // Two vehicles share one id, each with a different deadline. Both leave the list, but only
        // the six Insurance keys of the first are cancelled, so no Service keys are expected.
        Vehicle first = vehicle(QStringLiteral("d"));
        first.insuranceDue = DateTime(QDate(2025, 5, 1));
        Vehicle second = vehicle(QStringLiteral("d"));
        second.serviceDue = DateTime(QDate(2025, 5, 2));
        StoreData data;
        data.vehicles = {first, vehicle(QStringLiteral("k")), second};
        f.load(data);
        QSignalSpy changed(&f.store, &OrbitraStore::changed);

        QCoro::waitFor(deleteVehicle(f.store, QStringLiteral("d")));
        QCOMPARE(idsOf(f.store.vehicles()), QStringList{"k"});
        QCOMPARE(f.notifications.cancelled, keysFor(QStringLiteral("d"), {"Insurance"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.savedPayload()["vehicles"].size(), size_t(1));
    }

    // Unlike adding a job or setting the mileage, a delete that finds nothing still sends one
    // signal and writes once.
    void deleteOfAnUnknownIdStillAnnouncesAndSaves()
    {
        StoreFixture f;
        StoreData data;
        data.vehicles = {vehicle(QStringLiteral("a"))};
        f.load(data);
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        // Counted after loading, so only writes made by the delete itself are compared.
        const qsizetype writesBefore = f.prefs.writes.size();

        QCoro::waitFor(deleteVehicle(f.store, QStringLiteral("nope")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.prefs.writes.size(), writesBefore + 1);
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(idsOf(f.store.vehicles()), QStringList{"a"});
    }

    // The odometer ends at the higher of its own reading and the entry's: 50,000 stays for a
    // receipt at 45,000, and 52,000 replaces it. This lets old receipts be entered late without
    // winding the reading back.
    void serviceEntryNeverLowersTheOdometer_data()
    {
        QTest::addColumn<qint64>("entryMileage");
        QTest::addColumn<qint64>("mileageAfter");
        QTest::addRow("older receipt") << qint64(45000) << qint64(50000);
        QTest::addRow("same reading") << qint64(50000) << qint64(50000);
        QTest::addRow("newer reading") << qint64(52000) << qint64(52000);
    }
    void serviceEntryNeverLowersTheOdometer()
    {
        QFETCH(qint64, entryMileage);
        QFETCH(qint64, mileageAfter);
        StoreFixture f;
        Vehicle v = vehicle(QStringLiteral("v"), 50000);
        v.serviceEntries = {entry(QStringLiteral("old"), 40000)};
        // With a due date present, the empty cancel list checked below shows that adding a job
        // leaves the deadline warnings alone.
        v.motDue = DateTime(QDate(2025, 4, 1));
        StoreData data;
        // Another vehicle comes first, so the entry has to be matched by id; landing on place 0
        // would fail.
        data.vehicles = {vehicle(QStringLiteral("x")), v};
        f.load(data);
        QSignalSpy changed(&f.store, &OrbitraStore::changed);

        QCoro::waitFor(addServiceEntry(f.store, QStringLiteral("v"), entry(QStringLiteral("new"), entryMileage)));
        const Vehicle &after = f.store.vehicles()[1];
        QCOMPARE(after.mileage, mileageAfter);
        QCOMPARE(after.serviceEntries.size(), 2);
        QCOMPARE(after.serviceEntries.last().id, QStringLiteral("new"));  // appended, in recorded order
        QCOMPARE(after.motDue, v.motDue);                                 // nothing else changes
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(f.savedPayload()["vehicles"][1]["serviceEntries"].size(), size_t(2));
    }

    // A job is corrected or removed where it was seen; a corrected reading above the odometer
    // raises it, and neither a lower one nor a delete winds it back. A job changed meanwhile
    // is left alone and nothing is saved.
    void correctServiceEntry_data()
    {
        QTest::addColumn<qint64>("newMileage");  // -1: delete
        QTest::addColumn<bool>("staleSeen");
        QTest::addColumn<qint64>("odometer");
        // Costs are compared as the text QString::number() gives, so 75.5 is "75.5" and 100 has no
        // decimals.
        QTest::addColumn<QStringList>("costs");
        QTest::addRow("corrected below the odometer") << qint64(48000) << false << qint64(50000)
                                                      << QStringList{"100", "75.5"};
        QTest::addRow("corrected above the odometer") << qint64(51000) << false << qint64(51000)
                                                      << QStringList{"100", "75.5"};
        // The job removed was at 49,000 and the odometer stays at 50,000, as removing a job does
        // not work the reading out again from those left.
        QTest::addRow("deleted") << qint64(-1) << false << qint64(50000) << QStringList{"100"};
        QTest::addRow("changed meanwhile") << qint64(48000) << true << qint64(50000) << QStringList{"100", "100"};
        QTest::addRow("deleted after a change") << qint64(-1) << true << qint64(50000) << QStringList{"100", "100"};
    }
    void correctServiceEntry()
    {
        QFETCH(qint64, newMileage);
        QFETCH(bool, staleSeen);
        QFETCH(qint64, odometer);
        QFETCH(QStringList, costs);
        StoreFixture f;
        Vehicle car = vehicle(QStringLiteral("v"));
        // The operations below address the second job, at place 1; the first must come through
        // unchanged.
        car.serviceEntries = {entry(QStringLiteral("s1"), 40000), entry(QStringLiteral("s2"), 49000)};
        f.load(StoreData{.vehicles = {car}});
        // This is the job as the caller last saw it. The operation goes ahead only if the stored
        // job at that place still equals it, and a difference in the notes alone is enough to stop
        // it. Without this check, a place that now holds another job, or a newer edit, would be
        // overwritten.
        ServiceEntry seen = car.serviceEntries[1];
        if (staleSeen)
            seen.notes = QStringLiteral("an older edit");
        ServiceEntry fixed = car.serviceEntries[1];
        fixed.cost = 75.5;
        // In the delete rows this is -1, but it never reaches the store: deleteServiceEntry() is
        // given only the job as seen.
        fixed.mileage = newMileage;
        fixed.description = QStringLiteral("Brake pads");
        const bool changed = newMileage < 0 ? QCoro::waitFor(deleteServiceEntry(f.store, car.id, 1, seen))
                                            : QCoro::waitFor(updateServiceEntry(f.store, car.id, 1, seen, fixed));
        // The result tells the caller whether the job was changed, so a refusal can be told from a
        // success.
        QCOMPARE(changed, !staleSeen);
        const Vehicle &saved = f.store.vehicles()[0];
        QCOMPARE(saved.mileage, odometer);
        QStringList savedCosts;
        for (const ServiceEntry &e : saved.serviceEntries)
            savedCosts << QString::number(e.cost);
        QCOMPARE(savedCosts, costs);
        // The writes are counted from the start, so this also relies on loading not writing
        // anything.
        QCOMPARE(f.prefs.writes.size(), staleSeen ? 0 : 1);
        QVERIFY(f.notifications.cancelled.isEmpty());
    }

    // A reading typed in directly is taken as it is, here from 50,000 down to 120, even below the
    // 49,000 of a recorded job. Only readings that come with a job are kept from lowering the
    // odometer, so a mistyped value can still be put right here.
    void mileageUpdateMayLowerTheReading()
    {
        StoreFixture f;
        Vehicle v = vehicle(QStringLiteral("v"), 50000);
        v.serviceEntries = {entry(QStringLiteral("e"), 49000)};
        StoreData data;
        data.vehicles = {v};
        f.load(data);
        QCoro::waitFor(updateVehicleMileage(f.store, QStringLiteral("v"), 120));
        QCOMPARE(f.store.vehicles()[0].mileage, qint64(120));
        QCOMPARE(f.store.vehicles()[0].serviceEntries, v.serviceEntries);
        QCOMPARE(f.savedPayload()["vehicles"][0]["mileage"].get<qint64>(), qint64(120));
    }

    // Operations on a vehicle that is not there change nothing at all.
    void unknownVehicleIsLeftAlone()
    {
        StoreFixture f;
        StoreData data;
        data.vehicles = {vehicle(QStringLiteral("a"))};
        f.load(data);
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        const qsizetype writesBefore = f.prefs.writes.size();
        // Both readings would show if they landed on the wrong vehicle: 60,000 would raise the
        // odometer of "a" and the 1 below would lower it.
        QCoro::waitFor(addServiceEntry(f.store, QStringLiteral("b"), entry(QStringLiteral("e"), 60000)));
        QCoro::waitFor(updateVehicleMileage(f.store, QStringLiteral("b"), 1));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.prefs.writes.size(), writesBefore);
        QCOMPARE(f.store.vehicles(), data.vehicles);
    }

    // An edit waiting on its cancels while an earlier vehicle is deleted: the edit lands on
    // its own vehicle at its new position, not on whatever took its old place.
    void editFindsItsVehicleAgainAfterTheWait()
    {
        StoreFixture f;
        Vehicle a = vehicle(QStringLiteral("a"));
        // The deleted and the edited vehicle both need a deadline, since without keys to cancel
        // neither operation would pause.
        a.motDue = DateTime(QDate(2025, 4, 1));
        Vehicle b = vehicle(QStringLiteral("b"));
        b.taxDue = DateTime(QDate(2025, 4, 2));
        Vehicle c = vehicle(QStringLiteral("c"));
        StoreData data;
        data.vehicles = {a, b, c};
        f.load(data);
        f.notifications.yieldOnCancel = true;

        Vehicle editedB = b;
        editedB.name = QStringLiteral("Edited");
        // The delete pauses at its cancels with "a" still first, and the edit then starts while
        // "b" is at place 1. Once "a" is gone, place 1 belongs to "c", so an edit that kept its
        // old place would overwrite "c" and leave "b" unchanged.
        QCoro::Task<> deleting = deleteVehicle(f.store, QStringLiteral("a"));
        QCoro::Task<> editing = upsertVehicle(f.store, editedB);
        runTogether(std::move(deleting), std::move(editing));

        QCOMPARE(idsOf(f.store.vehicles()), (QStringList{"b", "c"}));
        QCOMPARE(f.store.vehicles()[0].name, QStringLiteral("Edited"));
        QCOMPARE(f.store.vehicles()[1], c);
        const Json saved = f.savedPayload();
        // The last save must hold both results; a payload made from a list taken before the pause
        // would bring "a" back.
        QCOMPARE(saved["vehicles"].size(), size_t(2));
        QCOMPARE(saved["vehicles"][0]["name"].get<std::string>(), std::string("Edited"));
    }

    // A delete and an edit of the same vehicle overlapping at their cancels, in either order:
    // the deleted vehicle never comes back and no other vehicle is touched.
    void deleteAndEditOfOneVehicleLeaveItDeleted_data()
    {
        QTest::addColumn<bool>("editFirst");
        QTest::addRow("edit started first") << true;
        QTest::addRow("delete started first") << false;
    }
    void deleteAndEditOfOneVehicleLeaveItDeleted()
    {
        QFETCH(bool, editFirst);
        StoreFixture f;
        Vehicle a = vehicle(QStringLiteral("a"));
        // Gives both operations keys to cancel, so each of them pauses while the other is
        // unfinished.
        a.motDue = DateTime(QDate(2025, 4, 1));
        const Vehicle z = vehicle(QStringLiteral("z"));
        StoreData data;
        data.vehicles = {a, z};
        f.load(data);
        f.notifications.yieldOnCancel = true;

        Vehicle editedA = a;
        editedA.name = QStringLiteral("Edited");
        // The order of the two calls decides which operation reaches its cancels first, because
        // each starts running when it is called.
        if (editFirst) {
            QCoro::Task<> editing = upsertVehicle(f.store, editedA);
            QCoro::Task<> deleting = deleteVehicle(f.store, QStringLiteral("a"));
            runTogether(std::move(editing), std::move(deleting));
        } else {
            QCoro::Task<> deleting = deleteVehicle(f.store, QStringLiteral("a"));
            // An upsert adds a vehicle whose id it does not find. This one found "a" before
            // pausing, so when it resumes and "a" is gone it must drop the edit, not add the
            // vehicle as new.
            QCoro::Task<> editing = upsertVehicle(f.store, editedA);
            runTogether(std::move(deleting), std::move(editing));
        }

        QCOMPARE(f.store.vehicles(), QList<Vehicle>{z});
        QCOMPARE(f.savedPayload()["vehicles"].size(), size_t(1));
    }

    // A failed save reaches the caller; the change stays in memory and on screen.
    void failedSaveIsThrown()
    {
        StoreFixture f;
        f.load();
        // Set after loading, so that only the save made by the upsert fails.
        f.prefs.failWrites = true;
        QVERIFY(!test::writeErrorOf(upsertVehicle(f.store, vehicle(QStringLiteral("1")))).isEmpty());
        // The vehicle is not taken out again when the save fails, so memory is then ahead of what
        // is stored, and the caller learns of it from the exception.
        QCOMPARE(idsOf(f.store.vehicles()), QStringList{"1"});
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestVehicleOperations)
#include "tst_vehicleoperations.moc"
