// What the Vehicles screen and the details dialog show, over a store with fakes at
// 5 March 2025, 12:00.

#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "vehicles/vehicledetailsmodel.h"
#include "vehicles/vehicleeditors.h"
#include "vehicles/vehicleoperations.h"
#include "vehicles/vehiclespagemodel.h"

#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// These tests load vehicles into a store, attach a model to it and compare the texts, flags and
// rows the model gives out. The page tests cover the figures, cards and alerts, while the details
// tests cover one vehicle's tiles, messages and history, and how they change as the store does.
// Due dates are mostly set as offsets from this day, so it must stay the same as the date of the
// fake clock or texts such as "20d overdue" no longer match. Operations that change the store are
// run to their end with QCoro::waitFor before a model is read again.
const QDate today(2025, 3, 5);

// No due dates, warnings or jobs are set, so a deadline or cost that shows up in a result comes
// from the test itself.
Vehicle car(const QString &id, const QString &name)
{
    Vehicle v;
    v.id = id;
    v.name = name;
    v.makeModel = QStringLiteral("Ford Fiesta");
    v.registration = QStringLiteral("ab12 cde");  // lower case from older data
    v.mileage = 48250;
    return v;
}

// The id becomes part of the title, so "Job mid" in a result tells which entry a row came from.
// The mileage equals that of car(), so adding such a job leaves the odometer reading as it was.
// The values are listed in the member order of ServiceEntry.
ServiceEntry job(const QString &id, QDate date, double cost, const QString &notes = {})
{
    return {id, DateTime(date, 10), QStringLiteral("Job ") + id, cost, 48250, notes};
}

// A key that is missing from a row gives an empty string instead of failing, so a misspelt key
// shows up as a list of blanks.
QStringList field(const QVariantList &rows, const char *key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values << row.toMap().value(QLatin1String(key)).toString();
    return values;
}

// The same for a row model, read through its roles as a view would read it.
QStringList field(const RowValuesModel *rows, const char *key)
{
    QStringList values;
    for (int i = 0; i < rows->count(); ++i)
        values << rows->data(rows->index(i), rows->roleOf(key)).toString();
    return values;
}

}  // namespace

class TestVehicleModels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // With nothing stored the figures are still texts that can be shown: the spend is "£0.00", not
    // blank.
    void emptyStore()
    {
        StoreFixture f;
        f.load();
        VehiclesPageModel model;
        model.setStore(&f.store);
        QCOMPARE(model.vehicleCount(), QStringLiteral("0"));
        QCOMPARE(model.recordedSpendText(), QStringLiteral("£0.00"));
        QCOMPARE(model.alerts()->count(), 0);
        QVERIFY(!model.hasVehicles());
    }

    void pageFiguresAndCards()
    {
        StoreFixture f;
        Vehicle a = car(QStringLiteral("a"), QStringLiteral("   "));  // blank: make and model
        // Costs add up over all vehicles: 100.10 + 1,200.25 for the first and 0.20 for the second
        // give £1,300.55.
        a.serviceEntries = {job("1", today.addDays(-30), 100.1), job("2", today.addDays(-3), 1200.25)};
        // Twenty days before 5 March is 13 February, which the card shows as "MOT: 13 Feb" and
        // "20d overdue".
        a.motDue = DateTime(today.addDays(-20));
        Vehicle b = car(QStringLiteral("b"), QStringLiteral("Runabout"));
        b.serviceEntries = {job("3", today, 0.2)};
        StoreData data;
        data.vehicles = {a, b};
        f.load(data);
        VehiclesPageModel model;
        model.setStore(&f.store);

        QCOMPARE(model.vehicleCount(), QStringLiteral("2"));
        QCOMPARE(model.recordedSpendText(), QStringLiteral("£1,300.55"));
        QVariantList cards;
        for (const CardRow &row : model.vehicles()->rows())
            cards.append(row.modelData);
        QCOMPARE(field(cards, "title"), (QStringList{"Ford Fiesta", "Runabout"}));
        QCOMPARE(field(cards, "subtitle"), (QStringList{"AB12 CDE • 48,250 mi", "AB12 CDE • 48,250 mi"}));
        const QVariantMap first = cards[0].toMap();
        QVERIFY(first["hasNext"].toBool());
        QCOMPARE(first["nextText"].toString(), QStringLiteral("MOT: 13 Feb"));
        QCOMPARE(first["status"].toString(), QStringLiteral("20d overdue"));
        QVERIFY(first["urgent"].toBool());
        QCOMPARE(first["nextIcon"].toString(), QStringLiteral("fact_check"));
        // The card carries the stored vehicle unchanged, blank name included; the make and model
        // stand in for the name in the title only.
        QCOMPARE(vehicleFrom(first["vehicle"]), std::optional<Vehicle>(a));
        const QVariantMap second = cards[1].toMap();
        QVERIFY(!second["hasNext"].toBool());
        QCOMPARE(second["nextText"].toString(), QStringLiteral("No renewal dates saved yet"));
    }

    // The limit lies between 13 and 14 days: 13 is urgent, 14 is not, and everything due today or
    // already past is urgent.
    void urgencyThreshold_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("urgent");
        QTest::addRow("13 days") << 13 << true;
        QTest::addRow("14 days") << 14 << false;
        QTest::addRow("today") << 0 << true;
        QTest::addRow("overdue") << -1 << true;
    }
    void urgencyThreshold()
    {
        QFETCH(int, days);
        QFETCH(bool, urgent);
        const DateTime now(today, 12);
        Vehicle v = car(QStringLiteral("a"), QString());
        // Due at 23:00 while now is noon, so 13 days ahead is really 13 days and 11 hours. Days
        // must be counted by date: rounding the hours up would make that 14 and lose the urgency.
        v.taxDue = DateTime(today.addDays(days), 23);
        // The card and the tile are held to the same row of data, so a limit changed in one of
        // them alone fails here.
        QCOMPARE(vehicleCard(v, now).value("urgent").toBool(), urgent);
        QCOMPARE(deadlineTile(QStringLiteral("Tax"), QStringLiteral("account_balance"), v.taxDue, now)
                     .value("urgent")
                     .toBool(),
                 urgent);
    }

    void alertsShowTheFiveMostUrgent()
    {
        StoreFixture f;
        StoreData data;
        for (int i = 0; i < 7; ++i) {
            Vehicle v = car(QString::number(i), QStringLiteral("Car %1").arg(i));
            // The offsets run 10, 7, 4, 1, -2, -5, -8. Sorted by date, car 6 comes first at 8 days
            // overdue, and cars 1 and 0, due in 7 and 10 days, fall off the end of the five.
            v.taxDue = DateTime(today.addDays(10 - i * 3));  // later vehicles are more urgent
            data.vehicles.append(v);
        }
        f.load(data);
        VehiclesPageModel model;
        model.setStore(&f.store);
        const RowValuesModel *alerts = model.alerts();
        QCOMPARE(field(alerts, "title"), (QStringList{"Car 6 • Tax", "Car 5 • Tax", "Car 4 • Tax", "Car 3 • Tax", "Car 2 • Tax"}));
        QCOMPARE(field(alerts, "trailing"), (QStringList{"8d overdue", "5d overdue", "2d overdue", "Tomorrow", "4d"}));
        // Eight days before 5 March, written in full with its year, unlike the short dates on the
        // cards.
        QCOMPARE(alerts->get(0)["subtitle"].toString(), QStringLiteral("25 February 2025"));
    }

    void pageFollowsTheStore()
    {
        StoreFixture f;
        f.load();
        VehiclesPageModel model;
        model.setStore(&f.store);
        // The spy is made after setStore(), so signals sent while attaching are not counted. The
        // check below asks for at least one signal, leaving the model free to send more for one
        // change.
        QSignalSpy changed(&model, &VehiclesPageModel::changed);
        QCoro::waitFor(upsertVehicle(f.store, car(QStringLiteral("n"), QStringLiteral("New"))));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(model.vehicleCount(), QStringLiteral("1"));
    }

    void detailsShowTheVehicle()
    {
        StoreFixture f;
        Vehicle v = car(QStringLiteral("v"), QStringLiteral("Family car"));
        v.taxDue = DateTime(today.addDays(30));
        // 50,000 less the 48,250 on the odometer leaves the 1,750 miles in the message. The
        // Service tile still says "Not set", because it shows a due date and a mileage target does
        // not fill it.
        v.serviceDueMileage = 50000;
        // Stored out of order on purpose of the check: the message lists the longest warning first
        // and words 0 as "due day".
        v.warningDays = {0, 30, 7};
        // The stored places are old 0, new 1 and mid 2. The history shows the newest first, so its
        // rows lead back to places 1, 2 and 0, and a row past the end gives -1. The costs 80 +
        // 120.50 + 10 make the £210.50 total.
        v.serviceEntries = {job("old", QDate(2024, 5, 1), 80), job("new", QDate(2025, 3, 1), 120.5, QStringLiteral("Dealer service")),
                            job("mid", QDate(2024, 11, 2), 10)};
        StoreData data;
        data.vehicles = {v};
        f.load(data);
        VehicleDetailsModel model;
        model.setStore(&f.store);
        model.setVehicle(vehicleValue(v));

        QCOMPARE(model.title(), QStringLiteral("Family car"));
        QCOMPARE(model.summary(), QStringLiteral("AB12 CDE • 48,250 miles"));
        QCOMPARE(field(model.tiles(), "label"), (QStringList{"MOT", "Tax", "Insurance", "Service"}));
        QCOMPARE(field(model.tiles(), "dateText"), (QStringList{"Not set", "4 Apr", "Not set", "Not set"}));
        QCOMPARE(field(model.tiles(), "status"), (QStringList{"", "30d", "", ""}));
        QVERIFY(model.hasMileageTarget());
        QCOMPARE(model.mileageMessage(), QStringLiteral("1,750 miles until the mileage service target."));
        QCOMPARE(model.alertsMessage(), QStringLiteral("30d before, 7d before, due day"));
        QCOMPARE(model.historyTotal(), QStringLiteral("£210.50"));
        QCOMPARE(field(model.history(), "title"), (QStringList{"Job new", "Job mid", "Job old"}));
        QCOMPARE(field(model.history(), "subtitle"),
                 (QStringList{"1 Mar • 48,250 mi • Dealer service", "2 Nov • 48,250 mi", "1 May • 48,250 mi"}));
        QCOMPARE(field(model.history(), "trailing"), (QStringList{"£120.50", "£10.00", "£80.00"}));
        // Each row opens the job at its stored place, whatever the order shown.
        QCOMPARE((QList<int>{model.entryAt(0), model.entryAt(1), model.entryAt(2), model.entryAt(3)}),
                 (QList<int>{1, 2, 0, -1}));
        QCOMPARE(model.deleteMessage(),
                 QStringLiteral("This removes Family car and its maintenance history from Orbitra."));
        // The stored order is left alone.
        QCOMPARE(f.store.vehicles()[0].serviceEntries[0].id, QStringLiteral("old"));
    }

    // The target in each row is 60,000. At 58,250 there are 1,750 miles left, at 61,250 it was
    // passed by 1,250, and a reading equal to the target already counts as passed.
    void mileageMessages_data()
    {
        QTest::addColumn<qint64>("mileage");
        QTest::addColumn<QString>("message");
        QTest::addRow("below") << qint64(58250) << "1,750 miles until the mileage service target.";
        QTest::addRow("exactly") << qint64(60000) << "Service target passed by 0 miles.";
        QTest::addRow("past") << qint64(61250) << "Service target passed by 1,250 miles.";
    }
    void mileageMessages()
    {
        QFETCH(qint64, mileage);
        QFETCH(QString, message);
        QCOMPARE(mileageTargetMessage(mileage, 60000), message);
    }

    // While open the details follow the store; once the vehicle is gone they keep showing
    // the vehicle they were given.
    void detailsFollowTheStore()
    {
        StoreFixture f;
        const Vehicle v = car(QStringLiteral("v"), QStringLiteral("Family car"));
        StoreData data;
        // The vehicle shown sits second, so a model that took the first one instead of looking for
        // the id would fail.
        data.vehicles = {car(QStringLiteral("other"), QStringLiteral("Other")), v};
        f.load(data);
        VehicleDetailsModel model;
        model.setStore(&f.store);
        model.setVehicle(v);
        QCOMPARE(model.history()->count(), 0);

        QCoro::waitFor(addServiceEntry(f.store, QStringLiteral("v"), job("j", today, 99)));
        QCOMPARE(model.historyTotal(), QStringLiteral("£99.00"));
        QCoro::waitFor(updateVehicleMileage(f.store, QStringLiteral("v"), 60001));
        QCOMPARE(model.summary(), QStringLiteral("AB12 CDE • 60,001 miles"));
        QCOMPARE(vehicleFrom(model.current())->mileage, qint64(60001));

        // Once the id is gone the summary goes back to 48,250 miles, the reading in the vehicle
        // passed to setVehicle(), and not to the 60,001 last seen in the store.
        QCoro::waitFor(deleteVehicle(f.store, QStringLiteral("v")));
        QVERIFY(model.hasVehicle());
        QCOMPARE(model.title(), QStringLiteral("Family car"));
        QCOMPARE(model.summary(), QStringLiteral("AB12 CDE • 48,250 miles"));
    }

    void detailsDeleteWaitsForTheStore()
    {
        StoreFixture f;
        Vehicle v = car(QStringLiteral("v"), QStringLiteral("Family car"));
        // The delete needs a deadline with warnings to cancel, or it would have nothing to wait
        // for.
        v.motDue = DateTime(today.addDays(3));
        StoreData data;
        data.vehicles = {v};
        f.load(data);
        // Makes the cancels suspend, so deleteVehicle() returns while the delete is still running
        // and the busy state can be seen.
        f.notifications.yieldOnCancel = true;
        VehicleDetailsModel model;
        model.setStore(&f.store);
        model.setVehicleId(QStringLiteral("v"));
        QSignalSpy finished(&model, &VehicleDetailsModel::deleteFinished);
        model.deleteVehicle();
        QVERIFY(model.deleting());
        QCOMPARE(finished.count(), 0);  // still cancelling
        // Waiting runs the event loop, which lets the suspended delete go on; it gives up after
        // two seconds.
        QVERIFY(finished.wait(2000));
        QVERIFY(f.store.vehicles().isEmpty());
        QVERIFY(!model.deleting());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestVehicleModels)
#include "tst_vehiclemodels.moc"
