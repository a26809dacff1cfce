// Deadlines, the status texts and the alert list, at a fixed moment: 5 March 2025, 12:00.

#include "core/records.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "vehicles/vehicledeadlines.h"
#include "vehicles/vehicleoperations.h"

#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

// Lets a test table hold an optional number: QTest::addColumn and QFETCH pass each cell by its
// meta type.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Rows build their dates from this day while the alerts count from the fixture's clock, so the two
// must name the same day.
const QDate today(2025, 3, 5);

// Negative days give past dates, and addDays crosses month ends, so 40 gives 14 April. The default
// 9:00 lies before the fixture's 12:00, so a deadline due today has already passed by the hour.
DateTime daysFromToday(int days, int hour = 9)
{
    return DateTime(today.addDays(days), hour);
}

// Sets identity and texts only. Each test adds the dates or mileage it is about, so an alert can
// come from nothing else.
Vehicle vehicle(const QString &id, const QString &name = QStringLiteral("Family car"))
{
    Vehicle v;
    v.id = id;
    v.name = name;
    v.makeModel = QStringLiteral("Ford Fiesta");
    v.registration = QStringLiteral("AB12 CDE");
    return v;
}

// Keeps the list's order, so comparing the result checks the sorting as well as the labels.
QStringList labelsOf(const QList<VehicleDeadline> &deadlines)
{
    QStringList labels;
    for (const VehicleDeadline &d : deadlines)
        labels << d.label;
    return labels;
}

// "vehicle label status" per alert, which is what the screens show.
QStringList describe(const QList<VehicleAlert> &alerts)
{
    QStringList lines;
    for (const VehicleAlert &a : alerts)
        lines << a.vehicleName + QLatin1Char(' ') + a.label + QLatin1Char(' ') + a.statusText();
    return lines;
}

}  // namespace

// The first slots need only a Vehicle: they check the wording, deadlines() and nextDeadline(). The
// later ones save vehicles into a fresh fake store and compare vehicleAlerts() with lines from
// describe(), which covers choice, order and text in one comparison.
class TestVehicleDeadlines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void statusForDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::addRow("overdue") << -3 << "3d overdue";
        QTest::addRow("one day overdue") << -1 << "1d overdue";
        QTest::addRow("today") << 0 << "Due today";
        QTest::addRow("tomorrow") << 1 << "Tomorrow";
        QTest::addRow("two days") << 2 << "2d";
        QTest::addRow("twelve days") << 12 << "12d";
        // The expected number is one more than INT_MAX, so the sign can't be flipped within an
        // int; the count has to be widened first.
        QTest::addRow("most negative") << INT_MIN << "2147483648d overdue";
    }
    void statusForDays()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        QCOMPARE(orbitra::statusForDays(days), text);
    }

    // Dates are given per slot (MOT, tax, insurance, service) as days from today, or none.
    void deadlinesSortedAndStable_data()
    {
        QTest::addColumn<QList<int>>("offsets");  // 9999 = not set
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("no dates") << QList<int>{9999, 9999, 9999, 9999} << QStringList{};
        // MOT is in 40 days, tax was due 2 days ago and insurance is due in 10, so the order is
        // -2, 10, 40. The unset service date yields no entry at all.
        QTest::addRow("earliest first") << QList<int>{40, -2, 10, 9999} << QStringList{"Tax", "Insurance", "MOT"};
        QTest::addRow("same day keeps MOT before Insurance")
            << QList<int>{10, 30, 10, 9999} << QStringList{"MOT", "Insurance", "Tax"};
        // With equal dates the slot order decides: MOT, Tax, Insurance, Service. An unstable sort
        // could pass the other rows and fail here.
        QTest::addRow("all on one day") << QList<int>{5, 5, 5, 5} << QStringList{"MOT", "Tax", "Insurance", "Service"};
        QTest::addRow("reverse order") << QList<int>{4, 3, 2, 1} << QStringList{"Service", "Insurance", "Tax", "MOT"};
    }
    void deadlinesSortedAndStable()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(QStringList, labels);
        Vehicle v = vehicle(QStringLiteral("1"));
        // Pointers to the four members let the loop fill them by index. Their order must match the
        // order of the offsets in the rows.
        std::optional<DateTime> *dates[] = {&v.motDue, &v.taxDue, &v.insuranceDue, &v.serviceDue};
        for (int i = 0; i < 4; ++i) {
            if (offsets[i] != 9999)
                *dates[i] = daysFromToday(offsets[i]);
        }
        const QList<VehicleDeadline> deadlines = v.deadlines();
        QCOMPARE(labelsOf(deadlines), labels);
        // nextDeadline is the head of the same list, found on its own path.
        if (labels.isEmpty())
            QVERIFY(!v.nextDeadline());
        else
            QCOMPARE(v.nextDeadline(), std::optional<VehicleDeadline>(deadlines.first()));
    }

    void deadlineIconsAndDates()
    {
        Vehicle v = vehicle(QStringLiteral("1"));
        v.motDue = daysFromToday(1);
        v.taxDue = daysFromToday(2);
        v.insuranceDue = daysFromToday(3);
        v.serviceDue = daysFromToday(4);
        v.serviceDueMileage = 1;  // never a dated deadline
        const QList<VehicleDeadline> d = v.deadlines();
        // A failed QCOMPARE returns from the slot, so the indexing below never reaches past a
        // shorter list.
        QCOMPARE(d.size(), 4);
        QCOMPARE(d[0], (VehicleDeadline{"MOT", daysFromToday(1), "fact_check"}));
        QCOMPARE(d[1], (VehicleDeadline{"Tax", daysFromToday(2), "account_balance"}));
        QCOMPARE(d[2], (VehicleDeadline{"Insurance", daysFromToday(3), "shield"}));
        QCOMPARE(d[3], (VehicleDeadline{"Service", daysFromToday(4), "build"}));
    }

    void sameDayDifferentTimesSortByTime()
    {
        Vehicle v = vehicle(QStringLiteral("1"));
        // The slot order would put MOT first. On the same day 8:00 comes before 15:00, so
        // insurance has to lead.
        v.motDue = daysFromToday(3, 15);
        v.insuranceDue = daysFromToday(3, 8);
        QCOMPARE(labelsOf(v.deadlines()), (QStringList{"Insurance", "MOT"}));
        QCOMPARE(v.nextDeadline()->label, QStringLiteral("Insurance"));
    }

    void alertWindow_data()
    {
        QTest::addColumn<int>("taxInDays");
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("alerts");
        // The window includes its last day: 60 days left with a window of 60 is shown, 61 is not.
        // Overdue deadlines have no such limit.
        QTest::addRow("on the window's edge") << 60 << 60 << QStringList{"Family car Tax 60d"};
        QTest::addRow("a day past the window") << 61 << 60 << QStringList{};
        QTest::addRow("long overdue always shows") << -400 << 60 << QStringList{"Family car Tax 400d overdue"};
        QTest::addRow("today") << 0 << 30 << QStringList{"Family car Tax Due today"};
        QTest::addRow("home window") << 31 << 30 << QStringList{};
        QTest::addRow("tomorrow") << 1 << 0 << QStringList{};
    }
    void alertWindow()
    {
        QFETCH(int, taxInDays);
        QFETCH(int, window);
        QFETCH(QStringList, alerts);
        StoreFixture f;
        Vehicle v = vehicle(QStringLiteral("1"));
        // Late in the evening: whole calendar days count, not 24-hour spans.
        v.taxDue = daysFromToday(taxInDays, 23);
        // Saving is asynchronous. waitFor runs the event loop until it is done, so the list read
        // next holds the vehicle.
        QCoro::waitFor(upsertVehicle(f.store, v));
        // In the edge row the deadline lies 60 days and 11 hours after the clock's 12:00. Counted
        // as elapsed time it would be past a window of 60; counted in calendar days it is 60
        // exactly.
        QCOMPARE(describe(vehicleAlerts(f.store.vehicles(), f.clock.now(), window)), alerts);
    }

    void mileageAlert_data()
    {
        QTest::addColumn<qint64>("mileage");
        QTest::addColumn<std::optional<qint64>>("target");
        QTest::addColumn<QStringList>("alerts");
        QTest::addRow("exactly reached") << qint64(60000) << std::optional<qint64>(60000)
                                         << QStringList{"Family car Service mileage 0 mi over"};
        QTest::addRow("one short") << qint64(59999) << std::optional<qint64>(60000) << QStringList{};
        // 1,261,250 - 60,000 = 1,201,250, large enough to need two separators.
        QTest::addRow("grouped excess") << qint64(1261250) << std::optional<qint64>(60000)
                                        << QStringList{"Family car Service mileage 1,201,250 mi over"};
        QTest::addRow("no target") << qint64(90000) << std::optional<qint64>() << QStringList{};
    }
    void mileageAlert()
    {
        QFETCH(qint64, mileage);
        QFETCH(std::optional<qint64>, target);
        QFETCH(QStringList, alerts);
        StoreFixture f;
        Vehicle v = vehicle(QStringLiteral("1"));
        v.mileage = mileage;
        v.serviceDueMileage = target;
        QCoro::waitFor(upsertVehicle(f.store, v));
        const QList<VehicleAlert> got = vehicleAlerts(f.store.vehicles(), f.clock.now(), 60);
        QCOMPARE(describe(got), alerts);
        if (!got.isEmpty()) {
            // A mileage alert has no due date of its own. It counts as one day overdue whatever
            // the excess, even at 0 miles over, and carries the current time as its date.
            QCOMPARE(got[0].daysLeft, -1);
            QCOMPARE(got[0].icon, QStringLiteral("speed"));
            QCOMPARE(got[0].date, f.clock.now());
            QCOMPARE(got[0].vehicleId, QStringLiteral("1"));
        }
    }

    // Urgency across vehicles: most overdue first, the mileage alert among the one-day-overdue
    // deadlines in the order they were collected, no deadline with no date.
    void alertsInterleaveByUrgency()
    {
        StoreFixture f;
        // Only spaces count as no nickname, so the alerts show the make and model instead.
        Vehicle a = vehicle(QStringLiteral("a"), QStringLiteral("  "));  // blank nickname
        a.makeModel = QStringLiteral("Kia Sportage");
        a.motDue = daysFromToday(-1);
        a.taxDue = daysFromToday(20);
        a.mileage = 70000;
        a.serviceDueMileage = 65000;
        Vehicle b = vehicle(QStringLiteral("b"), QStringLiteral("Van"));
        b.insuranceDue = daysFromToday(-5);
        // 90 days is outside the window of 60, so the van appears once only, for its insurance.
        b.serviceDue = daysFromToday(90);
        Vehicle c = vehicle(QStringLiteral("c"), QStringLiteral("Bike"));
        c.taxDue = daysFromToday(-1);
        // Each save finishes before the next begins, which fixes the stored order a, b, c that the
        // ties below depend on.
        for (const Vehicle &v : {a, b, c})
            QCoro::waitFor(upsertVehicle(f.store, v));

        // The days left run -5, -1, -1, -1, 20. Among the three equal ones the Kia's two come
        // before the Bike, whose vehicle was saved later.
        QCOMPARE(describe(vehicleAlerts(f.store.vehicles(), f.clock.now(), 60)),
                 (QStringList{"Van Insurance 5d overdue", "Kia Sportage MOT 1d overdue",
                              "Kia Sportage Service mileage 5,000 mi over", "Bike Tax 1d overdue",
                              "Kia Sportage Tax 20d"}));
    }

    // Alerts follow the clock, with nothing stored in between.
    void alertsChangeAtMidnight()
    {
        StoreFixture f;
        Vehicle v = vehicle(QStringLiteral("1"));
        v.motDue = daysFromToday(1, 0);
        QCoro::waitFor(upsertVehicle(f.store, v));
        QCOMPARE(describe(vehicleAlerts(f.store.vehicles(), f.clock.now(), 60)), QStringList{"Family car MOT Tomorrow"});
        // The clock moves only about twelve hours, from noon to just after midnight, yet the count
        // drops from 1 day to 0.
        f.clock.set(DateTime(today.addDays(1), 0, 0, 1));
        QCOMPARE(describe(vehicleAlerts(f.store.vehicles(), f.clock.now(), 60)), QStringList{"Family car MOT Due today"});
    }
};

// Runs on a QCoreApplication: the tests get an event loop for waitFor but need no display.
QTEST_GUILESS_MAIN(TestVehicleDeadlines)
#include "tst_vehicledeadlines.moc"
