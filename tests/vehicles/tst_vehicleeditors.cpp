// The vehicle, maintenance and mileage dialogs' working values and checks, over a store with
// fakes at 5 March 2025, 12:00.

#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "vehicles/vehicleeditors.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orbitra;
using orbitra::test::StoreFixture;

// Both optional types appear as columns in the parsing tables below, and QTest handles cells by
// their meta type.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The vehicle behind most expectations below: odometer 48,250, service target 60,000 and one job
// logged at 45,000 miles. Each call builds an equal, separate value, so tests can compare the
// store's copy with a new one to show that nothing changed.
Vehicle stored()
{
    Vehicle v;
    v.id = QStringLiteral("v1");
    // Data the dialogs have no field for. An edit has to carry it through unchanged.
    v.extra = Json::parse(R"({"fuel":"diesel"})");
    v.name = QStringLiteral("Family car");
    v.makeModel = QStringLiteral("Ford Fiesta");
    v.registration = QStringLiteral("AB12 CDE");
    v.mileage = 48250;
    v.serviceDueMileage = 60000;
    v.motDue = DateTime(QDate(2025, 6, 1));
    v.warningDays = {45, 7};  // 45 is not offered by the dialog
    // The job's 45,000 miles is the limit for the low mileage question, and it lies below the
    // odometer so that a reading can fall between the two.
    v.serviceEntries = {{QStringLiteral("e1"), DateTime(QDate(2024, 9, 1)), QStringLiteral("Tyres"), 200, 45000, {}}};
    return v;
}

// A store holding stored(); operations run to their end before the check.
struct Fixture : StoreFixture {
    Fixture()
    {
        StoreData data;
        data.vehicles = {stored()};
        load(data);
    }
    // save() returns before the write to the store has finished. This keeps the event loop running
    // for 20 ms so the write can end; reading the store without it could show the old vehicle.
    void settle() { QTest::qWait(20); }
};

}  // namespace

// The parsing slots come first, then the three dialogs: vehicle, maintenance and mileage. A
// typical slot gives an editor its store, then its vehicle, sets texts as a user would type them,
// calls save() and lets the event loop run before it reads the store. Both sides are checked: what
// the editor answers and what was really stored.
class TestVehicleEditors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::addRow("digits") << "48250" << std::optional<qint64>(48250);
        QTest::addRow("spaces around") << "  60000 \t" << std::optional<qint64>(60000);
        // The parser accepts a sign. Refusing negative miles is left to the editors, which can
        // then say "Enter 0 miles or more" instead of calling the text no number.
        QTest::addRow("minus") << "-5" << std::optional<qint64>(-5);
        QTest::addRow("plus") << "+7" << std::optional<qint64>(7);
        // Commas are accepted only where they separate thousands: one to three digits first, then
        // groups of exactly three. So 48,250 is read, while 48,25 and 4,8250 give no value rather
        // than a guess.
        QTest::addRow("thousands separator") << "48,250" << std::optional<qint64>(48250);
        QTest::addRow("millions") << " 1,234,567 " << std::optional<qint64>(1234567);
        QTest::addRow("signed with separator") << "-1,000" << std::optional<qint64>(-1000);
        QTest::addRow("comma in the wrong place") << "48,25" << std::optional<qint64>();
        QTest::addRow("group of four") << "4,8250" << std::optional<qint64>();
        QTest::addRow("leading comma") << ",250" << std::optional<qint64>();
        QTest::addRow("trailing comma") << "48," << std::optional<qint64>();
        QTest::addRow("decimal comma") << "48,250.5" << std::optional<qint64>();
        QTest::addRow("decimal point") << "4.5" << std::optional<qint64>();
        // Empty text is no number here. What a blank field means is decided by each editor: 0 for
        // a vehicle's mileage, the odometer for a job, a refusal in the mileage dialog.
        QTest::addRow("empty") << "" << std::optional<qint64>();
        QTest::addRow("sign alone") << "-" << std::optional<qint64>();
        QTest::addRow("inner space") << "48 250" << std::optional<qint64>();
        QTest::addRow("unit") << "48250mi" << std::optional<qint64>();
        // Twenty digits exceed the 64-bit maximum of 9,223,372,036,854,775,807. The result is
        // none, not a clamped or wrapped number.
        QTest::addRow("too many digits") << "99999999999999999999" << std::optional<qint64>();
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, value);
        QCOMPARE(parseWholeNumber(text), value);
    }

    void serviceCosts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("cost");
        // Unlike a whole number, a blank cost has a value: the work was free.
        QTest::addRow("empty costs nothing") << "" << std::optional<double>(0);
        QTest::addRow("blank costs nothing") << "   " << std::optional<double>(0);
        QTest::addRow("pounds and commas") << "£1,234.50" << std::optional<double>(1234.5);
        // Reading this as 12 would turn pence into pounds, so a trailing letter makes the whole
        // text invalid.
        QTest::addRow("pence mark") << "12p" << std::optional<double>();
        QTest::addRow("digits and a letter") << "12,5x" << std::optional<double>();
        // Neither 45.5 nor 455 is assumed. A comma not followed by three digits is refused.
        QTest::addRow("decimal comma") << "45,5" << std::optional<double>();
        // Parsed in spite of the minus, so that the editor can tell a negative cost from text that
        // is no number and word its refusal to match.
        QTest::addRow("negative") << "£-20" << std::optional<double>(-20);
        QTest::addRow("words only") << "n/a" << std::optional<double>();
        QTest::addRow("two points") << "1.2.3" << std::optional<double>();
        QTest::addRow("lone point") << "." << std::optional<double>();
    }
    void serviceCosts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, cost);
        QCOMPARE(parseServiceCost(text), cost);
    }

    void addingStartsEmpty()
    {
        Fixture f;
        // Declared after the fixture, so it is destroyed first and its pointer to the store stays
        // valid for its whole life. The other tests keep this order too.
        VehicleEditor editor;
        editor.setStore(&f.store);
        QVERIFY(!editor.editing());
        QCOMPARE(editor.title(), QStringLiteral("Add vehicle"));
        QCOMPARE(editor.saveText(), QStringLiteral("Add vehicle"));
        QCOMPARE(editor.warningDays(), (QVariantList{30, 7, 0}));
        QVERIFY(editor.motDue().isNull());
        // Make and model and the registration are both required and still blank.
        QVERIFY(!editor.valid());
        QCOMPARE(editor.warningTitle(), QStringLiteral("Vehicle renewal alerts"));
        QCOMPARE(editor.warningChoices().size(), 6);
        QCOMPARE(editor.warningChoices().first().toMap().value("label").toString(), QStringLiteral("60 days"));
    }

    void editingStartsFromTheVehicle()
    {
        Fixture f;
        VehicleEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(vehicleValue(stored()));
        QVERIFY(editor.editing());
        QCOMPARE(editor.title(), QStringLiteral("Edit vehicle"));
        QCOMPARE(editor.saveText(), QStringLiteral("Save changes"));
        // The field gets plain digits without separators, though typed commas are accepted and the
        // questions print them.
        QCOMPARE(editor.mileageText(), QStringLiteral("48250"));
        QCOMPARE(editor.serviceMileageText(), QStringLiteral("60000"));
        // A DateTime built from a date alone stands for the start of that day, which is also the
        // form the date fields exchange.
        QCOMPARE(editor.motDue().toDateTime(), QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
        // Unchanged, the edit writes back the same vehicle, history and unoffered offset kept.
        QCOMPARE(editor.build(), std::optional<Vehicle>(stored()));
    }

    // Each row: what is typed; then whether it saves and what is stored.
    void vehicleChecks_data()
    {
        QTest::addColumn<QString>("makeModel");
        QTest::addColumn<QString>("registration");
        QTest::addColumn<QString>("mileage");
        QTest::addColumn<QString>("serviceMileage");
        QTest::addColumn<bool>("saves");
        // The stored columns matter only when the row saves. Refused rows fill them with
        // placeholders, because the test returns before comparing them.
        QTest::addColumn<QString>("storedRegistration");
        QTest::addColumn<qint64>("storedMileage");
        QTest::addColumn<std::optional<qint64>>("storedTarget");
        QTest::addRow("lower-case plate")
            << "Ford Fiesta" << " ab12 cde " << "48250" << "" << true << "AB12 CDE" << qint64(48250) << std::optional<qint64>();
        // A blank odometer is stored as 0, whereas a blank service target, as in the row above, is
        // stored as none.
        QTest::addRow("empty mileage is 0")
            << "Ford Fiesta" << "AB12" << "  " << "60000" << true << "AB12" << qint64(0) << std::optional<qint64>(60000);
        QTest::addRow("no registration")
            << "Ford Fiesta" << "   " << "1" << "" << false << "" << qint64(0) << std::optional<qint64>();
        QTest::addRow("no make and model")
            << " " << "AB12" << "1" << "" << false << "" << qint64(0) << std::optional<qint64>();
        QTest::addRow("mileage with a thousands comma")
            << "Ford Fiesta" << "AB12" << "48,250" << "" << true << "AB12" << qint64(48250) << std::optional<qint64>();
        QTest::addRow("target with a thousands comma")
            << "Ford Fiesta" << "AB12" << "1" << "60,000" << true << "AB12" << qint64(1) << std::optional<qint64>(60000);
        // Refused rather than stored as 0 or none: the odometer and the target would be lost.
        QTest::addRow("mileage with a stray comma")
            << "Ford Fiesta" << "AB12" << "48,25" << "" << false << "" << qint64(0) << std::optional<qint64>();
        QTest::addRow("target with a stray comma")
            << "Ford Fiesta" << "AB12" << "1" << "6,00" << false << "" << qint64(0) << std::optional<qint64>();
        QTest::addRow("negative mileage")
            << "Ford Fiesta" << "AB12" << "-5" << "" << false << "" << qint64(0) << std::optional<qint64>();
    }
    void vehicleChecks()
    {
        QFETCH(QString, makeModel);
        QFETCH(QString, registration);
        QFETCH(QString, mileage);
        QFETCH(QString, serviceMileage);
        QFETCH(bool, saves);
        QFETCH(QString, storedRegistration);
        QFETCH(qint64, storedMileage);
        QFETCH(std::optional<qint64>, storedTarget);
        StoreFixture f;
        // Loaded with no data, so one vehicle afterwards can only be the one saved here.
        f.load();
        VehicleEditor editor;
        editor.setStore(&f.store);
        editor.setNickname(QStringLiteral("  Runabout "));
        editor.setMakeModel(makeModel);
        editor.setRegistration(registration);
        editor.setMileageText(mileage);
        editor.setServiceMileageText(serviceMileage);
        // Given out of order on purpose. The stored list is expected from the longest notice to
        // the shortest: 60, 7, 0.
        editor.setWarningDays({0, 60, 7});
        // Only the case changes while typing. The spaces around the plate stay until saving, where
        // " ab12 cde " becomes "AB12 CDE".
        QCOMPARE(editor.registration(), registration.toUpper());  // as typed, in capitals

        QCOMPARE(editor.save(), saves);
        QTest::qWait(20);
        // Set by a refused save as well as by a successful one.
        QVERIFY(editor.attempted());
        if (!saves) {
            // A refusal must leave nothing behind, not even a partly filled vehicle.
            QVERIFY(f.store.vehicles().isEmpty());
            return;
        }
        QCOMPARE(f.store.vehicles().size(), 1);
        const Vehicle &v = f.store.vehicles()[0];
        QCOMPARE(v.registration, storedRegistration);
        QCOMPARE(v.mileage, storedMileage);
        QCOMPARE(v.serviceDueMileage, storedTarget);
        QCOMPARE(v.name, QStringLiteral("Runabout"));
        QCOMPARE(v.makeModel, makeModel.trimmed());
        QCOMPARE(v.warningDays, (QList<int>{60, 7, 0}));
        // The editor was given no id, so one has to be made on the way into the store.
        QVERIFY(!v.id.isEmpty());
        QVERIFY(v.serviceEntries.isEmpty());
    }

    // Clearing a date and the target on edit removes them; the history and id stay.
    void editClearsDatesAndTarget()
    {
        Fixture f;
        VehicleEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(vehicleValue(stored()));
        // A null value from QML reaches C++ as a QVariant holding nullptr. The setter has to take
        // it as "no date".
        editor.setMotDue(QVariant::fromValue(nullptr));
        editor.setTaxDue(QDateTime(QDate(2025, 8, 9), QTime(0, 0)));
        // Blank means no target. Read as 0 it would be a target that any odometer has already
        // reached.
        editor.setServiceMileageText(QString());
        QVERIFY(editor.save());
        f.settle();
        const Vehicle &v = f.store.vehicles()[0];
        QCOMPARE(v.id, QStringLiteral("v1"));
        QVERIFY(!v.motDue);
        QCOMPARE(v.taxDue, std::optional<DateTime>(DateTime(QDate(2025, 8, 9))));
        QVERIFY(!v.serviceDueMileage);
        QCOMPARE(v.serviceEntries, stored().serviceEntries);
        QVERIFY(v.extra == stored().extra);  // what a newer version stored stays
        // The id is made of vehicle, deadline and days of notice. The first one cancelled has 60
        // days although this vehicle's own offsets are 45 and 7, so cancelling isn't limited to
        // the offsets stored with it.
        QCOMPARE(f.notifications.cancelled.first(), QStringLiteral("vehicle:v1:MOT:60"));
    }

    void serviceEntryDefaults()
    {
        Fixture f;
        ServiceEntryEditor editor;
        editor.setStore(&f.store);
        editor.setVehicle(vehicleValue(stored()));
        // A new job starts from the vehicle's odometer, not from the 45,000 of the last job.
        QCOMPARE(editor.mileageText(), QStringLiteral("48250"));
        QCOMPARE(editor.entryDate(), f.clock.now());  // with the time of day
        QCOMPARE(editor.dateText(), QStringLiteral("5 March 2025"));
        // The range is counted in days: 3,650 back from 5 March 2025. Three leap days lie between,
        // so it starts on 8 March 2015 and not on the 5th. The last day is 365 days ahead.
        QCOMPARE(editor.pickerFirstDay(), QDateTime(QDate(2015, 3, 8), QTime(0, 0)));
        QCOMPARE(editor.pickerLastDay(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        // The picker works in whole days, so its preset is midnight while the entry's own date
        // keeps 12:00.
        QCOMPARE(editor.pickerPreset(), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    }

    void serviceEntryDatePicking()
    {
        Fixture f;
        ServiceEntryEditor editor;
        editor.setStore(&f.store);
        editor.setVehicle(stored());
        // A picked day replaces the date and the time of day: the entry moves from 12:00 today to
        // the start of 20 January.
        editor.pickDate(QDateTime(QDate(2025, 1, 20), QTime(0, 0)));
        QCOMPARE(editor.entryDate(), DateTime(QDate(2025, 1, 20)));
        // The last allowed day is 5 March 2026. A later one is ignored, not moved to the limit,
        // and the earlier pick stays.
        editor.pickDate(QDateTime(QDate(2026, 3, 6), QTime(0, 0)));  // a day past the range
        QCOMPARE(editor.entryDate(), DateTime(QDate(2025, 1, 20)));
        editor.pickDate(QVariant());  // dismissed
        QCOMPARE(editor.entryDate(), DateTime(QDate(2025, 1, 20)));
    }

    void serviceEntryChecks_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("mileage");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<double>("storedCost");
        QTest::addColumn<qint64>("storedMileage");
        // The odometer only ever rises through a job in these rows: 49,000 lifts it from 48,250,
        // while 47,000 is logged for the job and leaves it alone.
        QTest::addColumn<qint64>("vehicleMileageAfter");
        QTest::addRow("empty cost is free") << "MOT test" << "" << "49000" << true << 0.0 << qint64(49000) << qint64(49000);
        QTest::addRow("money text") << "Tyres" << "£1,234.50" << "47000" << true << 1234.5 << qint64(47000) << qint64(48250);
        // The blank mileage is filled from the odometer, so the job gets 48,250.
        QTest::addRow("empty mileage is the odometer") << "Wash" << "5" << " " << true << 5.0 << qint64(48250) << qint64(48250);
        QTest::addRow("cost n/a") << "Tyres" << "n/a" << "1" << false << 0.0 << qint64(0) << qint64(48250);
        QTest::addRow("negative cost") << "Tyres" << "£-20" << "1" << false << 0.0 << qint64(0) << qint64(48250);
        QTest::addRow("no work") << "  " << "5" << "1" << false << 0.0 << qint64(0) << qint64(48250);
        QTest::addRow("mileage with a thousands comma") << "Tyres" << "5" << "52,000" << true << 5.0 << qint64(52000) << qint64(52000);
        // Refused, not swapped for the odometer: the entry would record a reading never given.
        QTest::addRow("mileage with a stray comma") << "Tyres" << "5" << "52,00" << false << 0.0 << qint64(0) << qint64(48250);
    }
    void serviceEntryChecks()
    {
        QFETCH(QString, work);
        QFETCH(QString, cost);
        QFETCH(QString, mileage);
        QFETCH(bool, saves);
        QFETCH(double, storedCost);
        QFETCH(qint64, storedMileage);
        QFETCH(qint64, vehicleMileageAfter);
        Fixture f;
        ServiceEntryEditor editor;
        editor.setStore(&f.store);
        editor.setVehicle(stored());
        editor.setDescription(work);
        editor.setCostText(cost);
        editor.setMileageText(mileage);
        editor.setNotes(QStringLiteral("  Dealer service "));
        QCOMPARE(editor.save(), saves);
        f.settle();
        const Vehicle &v = f.store.vehicles()[0];
        // Checked before the return below, so a refused job is also shown not to have moved the
        // odometer.
        QCOMPARE(v.mileage, vehicleMileageAfter);
        if (!saves) {
            // The one entry left is the job that stored() came with.
            QCOMPARE(v.serviceEntries.size(), 1);
            return;
        }
        QCOMPARE(v.serviceEntries.size(), 2);
        // A new job goes to the end of the history, after e1.
        const ServiceEntry &e = v.serviceEntries.last();
        QCOMPARE(e.description, work.trimmed());
        QCOMPARE(e.cost, storedCost);
        QCOMPARE(e.mileage, storedMileage);
        QCOMPARE(e.notes, QStringLiteral("Dealer service"));
        // No date was picked, so the entry keeps the moment the editor took from the clock.
        QCOMPARE(e.date, f.clock.now());
        QVERIFY(!e.id.isEmpty());
    }

    // Opened on a job of the history, the maintenance editor shows it, corrects it in place
    // (same id, same place, the same checks as adding) and deletes it.
    void correctingAJob_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("saves");
        QTest::addRow("corrected") << "180.00" << true;
        QTest::addRow("negative refused") << "-20" << false;
        QTest::addRow("not a number refused") << "n/a" << false;
    }
    void correctingAJob()
    {
        QFETCH(QString, cost);
        QFETCH(bool, saves);
        Fixture f;
        ServiceEntryEditor editor;
        editor.setStore(&f.store);
        editor.setVehicle(stored());
        // The job is chosen by its position in the vehicle's history. From here on the fields show
        // the job's values, and saving replaces it instead of adding one.
        editor.setEntry(0);
        QVERIFY(editor.editing());
        QCOMPARE(editor.title(), QStringLiteral("Edit maintenance"));
        QCOMPARE(editor.saveText(), QStringLiteral("Save changes"));
        QCOMPARE(editor.description(), QStringLiteral("Tyres"));
        // Shown with two decimals and no pound sign, in a form the cost parser reads back.
        QCOMPARE(editor.costText(), QStringLiteral("200.00"));
        // The job's own reading, not the odometer's 48,250 that a new entry would start from.
        QCOMPARE(editor.mileageText(), QStringLiteral("45000"));
        QCOMPARE(editor.entryDate(), DateTime(QDate(2024, 9, 1)));
        editor.setCostText(cost);
        editor.setDescription(QStringLiteral("Tyres and tracking "));
        QCOMPARE(editor.save(), saves);
        // The field has an error exactly when the save is refused, since the cost is the only
        // thing the rows get wrong.
        QCOMPARE(editor.errorFor(QStringLiteral("costText")).isEmpty(), saves);
        f.settle();
        const Vehicle &v = f.store.vehicles()[0];
        // Still one job: a correction must not append a second.
        QCOMPARE(v.serviceEntries.size(), 1);
        QCOMPARE(v.mileage, 48250);
        const ServiceEntry &e = v.serviceEntries.first();
        QCOMPARE(e.id, QStringLiteral("e1"));
        // The new description is valid in every row, yet a bad cost keeps it out too. A job is
        // corrected as a whole or not at all.
        QCOMPARE(e.description, saves ? QStringLiteral("Tyres and tracking") : QStringLiteral("Tyres"));
        QCOMPARE(e.cost, saves ? 180.0 : 200.0);

        // A screen that holds only the vehicle's id opens the job too, whichever is set first.
        ServiceEntryEditor remover;
        // With only an id and no store there is nothing to look the vehicle up in, so editing()
        // stays false. Setting the store has to resolve the vehicle and the job that were asked
        // for earlier.
        remover.setVehicle(QVariant(stored().id));
        remover.setEntry(0);
        QVERIFY(!remover.editing());
        remover.setStore(&f.store);
        QVERIFY(remover.editing());
        // Asked before the removal, while the job that e refers to is still in the history.
        QVERIFY(remover.deleteQuestion().contains(e.description));
        // The spy has to exist before the removal starts, or it would miss the signal.
        QSignalSpy removed(&remover, &RecordEditor::removed);
        QCoro::waitFor(remover.removeAndWait());
        QCOMPARE(removed.count(), 1);
        QVERIFY(f.store.vehicles()[0].serviceEntries.isEmpty());
    }

    // A refused save names the field at fault and why; editing that field drops the line.
    // `typed` is "property=value" pairs set after the dialog's own start values.
    void refusalLines_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("faults");
        // Both required fields are missing, hence two faults. The field named is the first of them
        // in the form, make and model.
        QTest::addRow("new vehicle, nothing typed") << "vehicle" << QStringList{} << "makeModel"
                                                    << "Enter the make and model" << 2;
        QTest::addRow("vehicle, no registration") << "vehicle" << QStringList{"makeModel=Ford Ka"}
                                                  << "registration" << "Enter the registration" << 1;
        QTest::addRow("vehicle, decimal mileage")
            << "vehicle" << QStringList{"makeModel=Ford Ka", "registration=ab12 cde", "mileageText=4.5"}
            << "mileageText" << "Enter a whole number of miles" << 1;
        QTest::addRow("vehicle, negative target")
            << "vehicle" << QStringList{"makeModel=Ford Ka", "registration=ab12 cde", "serviceMileageText=-10"}
            << "serviceMileageText" << "Enter 0 miles or more" << 1;
        QTest::addRow("maintenance, no work") << "service" << QStringList{"costText=40"} << "description"
                                              << "Enter the work carried out" << 1;
        QTest::addRow("maintenance, n/a cost") << "service" << QStringList{"description=Tyres", "costText=n/a"}
                                               << "costText" << "Enter a cost as a number, like 45.00" << 1;
        // A stray comma together with a letter gets the general line. The hint about commas, in
        // the next row, is for text that is wrong only in its comma.
        QTest::addRow("maintenance, cost with a letter")
            << "service" << QStringList{"description=Tyres", "costText=12,5x"} << "costText"
            << "Enter a cost as a number, like 45.00" << 1;
        QTest::addRow("maintenance, decimal comma cost")
            << "service" << QStringList{"description=Tyres", "costText=45,50"} << "costText"
            << "Use a point for pence and commas only between thousands, like 1,250.50" << 1;
        QTest::addRow("maintenance, negative cost") << "service" << QStringList{"description=Tyres", "costText=£-20"}
                                                    << "costText" << "Enter a cost of 0 or more" << 1;
        QTest::addRow("maintenance, stray comma") << "service"
                                                  << QStringList{"description=Tyres", "mileageText=48,30"}
                                                  << "mileageText" << "Enter a whole number of miles" << 1;
        // The value is a single space. Blank text gets its own line here, because this dialog has
        // no other reading to fall back on.
        QTest::addRow("mileage, empty") << "mileage" << QStringList{"mileageText= "} << "mileageText"
                                        << "Enter the mileage" << 1;
        QTest::addRow("mileage, letters") << "mileage" << QStringList{"mileageText=lots"} << "mileageText"
                                          << "Enter a whole number of miles" << 1;
        QTest::addRow("mileage, negative") << "mileage" << QStringList{"mileageText=-1"} << "mileageText"
                                           << "Enter 0 miles or more" << 1;
    }
    void refusalLines()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, typed);
        QFETCH(QString, field);
        QFETCH(QString, line);
        QFETCH(int, faults);

        Fixture f;
        // Held as a plain QObject so that one test can drive all three dialogs by property and
        // method name. The calls that need the real type are made before the editor is handed
        // over.
        std::unique_ptr<QObject> editor;
        if (dialog == "vehicle") {
            auto *vehicle = new VehicleEditor;
            vehicle->setStore(&f.store);
            editor.reset(vehicle);
        } else if (dialog == "service") {
            auto *service = new ServiceEntryEditor;
            service->setStore(&f.store);
            service->setVehicle(stored());
            editor.reset(service);
        } else {
            auto *mileage = new MileageEditor;
            mileage->setStore(&f.store);
            mileage->setVehicle(stored());
            editor.reset(mileage);
        }
        // Split at the first equals sign, so "costText=40" sets costText to "40" and anything
        // after that sign belongs to the value.
        for (const QString &pair : typed) {
            const qsizetype eq = pair.indexOf('=');
            // setProperty returns false for a name the class doesn't declare, so a misspelt
            // property in a row fails here instead of passing unnoticed.
            QVERIFY(editor->setProperty(qPrintable(pair.left(eq)), pair.mid(eq + 1)));
        }
        // Starts as true, so the check below holds only if save() really returned false.
        bool saved = true;
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "save", Q_RETURN_ARG(bool, saved)));
        QVERIFY(!saved);
        const QVariantMap errors = editor->property("errors").toMap();
        QCOMPARE(editor->property("errorField").toString(), field);
        QCOMPARE(errors.value(field).toString(), line);
        // The count shows that no other field is blamed as well.
        QCOMPARE(errors.size(), faults);
        f.settle();
        QCOMPARE(f.store.vehicles().size(), 1);
        // Compares the whole vehicle, so a refused save can't have changed any part of it.
        QCOMPARE(f.store.vehicles()[0], stored());

        // "12" serves as a text and as a number, so it clears whichever field is at fault. Only
        // that field's line goes: with two faults one remains, with one none does.
        QVERIFY(editor->setProperty(qPrintable(field), QStringLiteral("12")));
        QVERIFY(!editor->property("errors").toMap().contains(field));
        QCOMPARE(editor->property("errors").toMap().size(), faults - 1);
    }

    // A reading below the logged service's 45,000 miles is asked about before it is saved.
    void mileageChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<qint64>("after");
        QTest::addRow("higher") << "50100" << false << true << qint64(50100);
        // Lower than the odometer's 48,250 but not asked about. The reading is compared with the
        // last service's 45,000, not with the current mileage.
        QTest::addRow("lower, above the service") << "46000" << false << true << qint64(46000);
        // Equal to the service reading, so no question: only a lower one asks.
        QTest::addRow("at the service") << "45,000" << false << true << qint64(45000);
        QTest::addRow("below the service") << " 1200 " << true << true << qint64(1200);
        QTest::addRow("zero") << "0" << true << true << qint64(0);
        QTest::addRow("thousands comma") << "48,300" << false << true << qint64(48300);
        QTest::addRow("stray comma") << "48,30" << false << false << qint64(48250);
        QTest::addRow("negative") << "-1" << false << false << qint64(48250);
        QTest::addRow("empty") << "" << false << false << qint64(48250);
    }
    void mileageChecks()
    {
        QFETCH(QString, text);
        QFETCH(bool, asks);
        QFETCH(bool, saves);
        QFETCH(qint64, after);
        Fixture f;
        MileageEditor editor;
        editor.setStore(&f.store);
        editor.setVehicle(vehicleValue(stored()));
        QCOMPARE(editor.mileageText(), QStringLiteral("48250"));
        editor.setMileageText(text);
        // Created after the text is set, so it counts only what save() emits.
        QSignalSpy asked(&editor, &MileageEditor::questionChanged);
        // save() returns false in two cases, when the text is refused and when a question is open.
        // The count of signals tells them apart.
        QCOMPARE(editor.save(), saves && !asks);
        QCOMPARE(asked.count(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(editor.lowMileageQuestion(),
                     QStringLiteral("This is below the 45,000 miles logged for the last service. Save anyway?"));
            // Gives a wrongly started write the time to finish, so the check that follows would
            // catch it.
            f.settle();
            QCOMPARE(f.store.vehicles()[0].mileage, qint64(48250));
            QVERIFY(editor.saveAnyway());
            // The answer closes the question as well as saving.
            QCOMPARE(editor.lowMileageQuestion(), QString());
        }
        f.settle();
        QCOMPARE(f.store.vehicles()[0].mileage, after);
        QCOMPARE(f.store.vehicles()[0].serviceEntries, stored().serviceEntries);
    }

    // Going back to the form, or typing again, drops the question; the next save asks anew.
    void lowMileageCanBeReconsidered()
    {
        Fixture f;
        MileageEditor editor;
        editor.setStore(&f.store);
        editor.setVehicle(vehicleValue(stored()));
        // A digit short of 45,000, the kind of slip the question is there to catch.
        editor.setMileageText(QStringLiteral("4500"));
        QVERIFY(!editor.save());
        QVERIFY(!editor.lowMileageQuestion().isEmpty());
        editor.keepEditing();
        QCOMPARE(editor.lowMileageQuestion(), QString());
        // Going back isn't consent: the same text raises the question again.
        QVERIFY(!editor.save());
        // This time the question is still open, and changing the text is enough to drop it.
        editor.setMileageText(QStringLiteral("45000"));
        QCOMPARE(editor.lowMileageQuestion(), QString());
        QVERIFY(editor.save());
        f.settle();
        QCOMPARE(f.store.vehicles()[0].mileage, qint64(45000));
    }

    // The vehicle editor asks the same before an edit lowers the odometer below the logged
    // service; a new vehicle has none logged, and an unchanged reading was answered before.
    void vehicleEditorAsksAboutLowMileage_data()
    {
        QTest::addColumn<qint64>("storedMileage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        // One mile below the service's 45,000, written with a comma to show that the comparison
        // uses the parsed number.
        QTest::addRow("below the service") << qint64(48250) << "44,999" << true;
        QTest::addRow("above the service") << qint64(48250) << "45001" << false;
        // A blank field would store 0, which is below any logged service, so clearing it by
        // accident is caught.
        QTest::addRow("empty reads as 0") << qint64(48250) << "" << true;
        // 30,000 is below 45,000, but it is what the vehicle already has. Asking again would get
        // in the way of every other edit.
        QTest::addRow("low reading kept as it was") << qint64(30000) << "30000" << false;
    }
    void vehicleEditorAsksAboutLowMileage()
    {
        QFETCH(qint64, storedMileage);
        QFETCH(QString, text);
        QFETCH(bool, asks);
        StoreData data;
        Vehicle vehicle = stored();
        // The changed vehicle goes both into the store and into the editor. If they differed, the
        // editor would compare the typed text with a reading the store doesn't hold.
        vehicle.mileage = storedMileage;
        data.vehicles = {vehicle};
        StoreFixture f;
        f.load(data);
        VehicleEditor editor;
        editor.setStore(&f.store);
        editor.setExisting(vehicleValue(vehicle));
        editor.setMileageText(text);
        // The name shows whether the save went through. In the row that keeps 30000 the mileage
        // alone couldn't tell.
        editor.setNickname(QStringLiteral("Renamed"));
        QCOMPARE(editor.save(), !asks);
        QCOMPARE(editor.lowMileageQuestion().isEmpty(), !asks);
        QTest::qWait(20);
        // While the question is open nothing of the edit is stored, the harmless new name
        // included.
        QCOMPARE(f.store.vehicles()[0].name, asks ? QStringLiteral("Family car") : QStringLiteral("Renamed"));
        if (asks) {
            QVERIFY(editor.lowMileageQuestion().contains(QStringLiteral("45,000 miles")));
            QVERIFY(editor.saveAnyway());
            QTest::qWait(20);
            QCOMPARE(f.store.vehicles()[0].name, QStringLiteral("Renamed"));
        }
    }
};

// The editors are plain objects with properties, so a QCoreApplication without a display is enough
// to run them.
QTEST_GUILESS_MAIN(TestVehicleEditors)
#include "tst_vehicleeditors.moc"
