// Pictures of the Vehicles tab and each of its dialogs, over the sample household plus a few
// vehicles that show every state: overdue, due soon, far off and past the mileage target.

#include "shots.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/store.h"
#include "vehicles/vehicleeditors.h"
#include "vehicles/vehicleoperations.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

using namespace orbitra;

namespace {

// Fills the store with four picture vehicles and builds the pictures of the Vehicles tab and its
// dialogs. A dialog picture calls a function of the page or of the details dialog and keeps the
// object it returns in one of two shared pointers: one for the details, one for what opens after
// them. Pictures of a refused save then type a bad value into the dialog's editor and press save.
// The finish step closes both dialogs and clears the pointers, so one picture's dialogs don't
// reach the next. Waits between the steps let the event loop catch up.
const QString familyCarId = QStringLiteral("shot-family-car");
const QString longNameId = QStringLiteral("shot-long-name");

OrbitraStore *storeOf(QQuickWindow *window)
{
    return window->property("store").value<OrbitraStore *>();
}

QQuickItem *vehiclesPage(QQuickWindow *window)
{
    // Selecting the tab comes first, so every caller that asks for the page also brings it into
    // view.
    if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
        shell->setProperty("index", 3);
    return window->findChild<QQuickItem *>(QStringLiteral("vehiclesPage"));
}

// Makes one line of service history, dated at ten o'clock on the given day.
ServiceEntry job(const char *id, QDate date, const char *what, double cost, qint64 miles, const char *notes = "")
{
    return {QString::fromLatin1(id), DateTime(date, 10), QString::fromUtf8(what), cost, miles, QString::fromUtf8(notes)};
}

// Adds the picture vehicles through the store's own operation, once per window.
void addPictureVehicles(QQuickWindow *window)
{
    OrbitraStore *store = storeOf(window);
    if (!store)
        return;
    for (const Vehicle &v : store->vehicles()) {
        // The family car stands for all four vehicles: once it's in the store, none is added
        // again.
        if (v.id == familyCarId)
            return;
    }
    // All dates count from the store's clock, so what is overdue or due soon stays so on whatever
    // day the pictures are taken.
    const QDate today = store->clock().now().date();

    Vehicle family;
    family.id = familyCarId;
    family.name = QStringLiteral("Family car");
    family.makeModel = QStringLiteral("Ford Focus Estate");
    family.registration = QStringLiteral("AB12 CDE");
    family.mileage = 48250;
    // At 48,250 miles this leaves 1,750 to go, while the dates below cover the other states: the
    // MOT six days overdue, the tax due in ten days, the insurance 120 days off.
    family.serviceDueMileage = 50000;
    family.motDue = DateTime(today.addDays(-6));
    family.taxDue = DateTime(today.addDays(10));
    family.insuranceDue = DateTime(today.addDays(120));
    family.serviceDue = DateTime(today.addDays(45));
    family.serviceEntries = {job("shot-j1", today.addDays(-400), "Full service", 289.99, 38120, "Dealer service"),
                             job("shot-j2", today.addDays(-150), "Front tyres", 178.00, 44010),
                             job("shot-j3", today.addDays(-20), "Brake pads and discs", 342.50, 47900, "Kwik Fit")};

    Vehicle van;
    van.id = QStringLiteral("shot-work-van");
    van.name = QStringLiteral("Work van");
    van.makeModel = QStringLiteral("Ford Transit Custom");
    van.registration = QStringLiteral("yk68 vnd");  // lower case, as older data held it
    van.mileage = 61250;
    // The van has already driven 1,250 miles past this target (61,250 against 60,000).
    van.serviceDueMileage = 60000;
    van.taxDue = DateTime(today.addDays(5));
    van.motDue = DateTime(today.addDays(200));
    van.warningDays = {14, 1, 0};

    Vehicle weekend;
    weekend.id = QStringLiteral("shot-weekend-car");
    // Only spaces, so the pictures show how a vehicle without a usable name is presented.
    weekend.name = QStringLiteral("  ");
    weekend.makeModel = QStringLiteral("Mazda MX-5");
    weekend.registration = QStringLiteral("MX05 RDS");
    weekend.mileage = 23400;
    weekend.motDue = DateTime(today.addDays(300));
    weekend.insuranceDue = DateTime(today.addDays(250));

    // A 300-character name with no room to break, for the dialogs that quote it.
    Vehicle longName;
    longName.id = longNameId;
    // The piece is 50 characters long and repeated six times, with hyphens in place of spaces.
    longName.name = QStringLiteral("Grandmas-old-camper-van-that-nobody-dares-to-sell-")
                        .repeated(6);
    longName.makeModel = QStringLiteral("VW California");
    longName.registration = QStringLiteral("CA11 MPR");
    longName.mileage = 123000;

    for (const Vehicle &v : {family, van, weekend, longName})
        runInBackground(upsertVehicle(*store, v), QStringLiteral("picture vehicle"));
    // Gives the saves time to land before callers look the vehicles up in the store.
    settle(100);
}

// Guarded pointers, because a dialog may be destroyed while it's still noted here; they then turn
// null instead of dangling.
QPointer<QObject> openDetails;
QPointer<QObject> openOnTop;

// Calls a QML function and returns the object it gives back, or null when the call fails or the
// result isn't an object. An invalid QVariant, the default, means no argument; QVariant(0) is
// valid and is passed on.
QObject *callReturningObject(QObject *target, const char *method, const QVariant &argument = QVariant())
{
    QVariant result;
    const bool ok = argument.isValid()
                        ? QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument))
                        : QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result));
    return ok ? result.value<QObject *>() : nullptr;
}

// Adds the vehicles first, so a details picture doesn't depend on an earlier one having done so.
// With an id that isn't in the store, no dialog opens and openDetails keeps its value.
void showDetailsOf(QQuickWindow *window, const QString &id)
{
    addPictureVehicles(window);
    QQuickItem *page = vehiclesPage(window);
    OrbitraStore *store = storeOf(window);
    if (!page || !store)
        return;
    for (const Vehicle &v : store->vehicles()) {
        if (v.id == id)
            openDetails = callReturningObject(page, "openDetails", vehicleValue(v));
    }
}

void showDetails(QQuickWindow *window)
{
    showDetailsOf(window, familyCarId);
}

// Presses the dialog's main button with what it holds, so the pictures show the lines of a
// refused save.
void pressSave(QObject *dialog)
{
    // Null when the dialog didn't open; the picture is then taken without it.
    if (dialog)
        QMetaObject::invokeMethod(dialog, "save");
}

void closeAll(QQuickWindow *)
{
    // Closes the upper dialog before the details it lies on.
    for (QObject *dialog : {openOnTop.data(), openDetails.data()}) {
        if (dialog)
            QMetaObject::invokeMethod(dialog, "close");
    }
    openOnTop = nullptr;
    openDetails = nullptr;
    // Lets the dialogs finish closing, so they don't show in the next picture.
    settle(200);
}

// Opens the details, then what `method` of the details dialog opens on top of them.
std::function<void(QQuickWindow *)> detailsThen(const char *method)
{
    // Keeps only the pointer to the method name, so callers must pass a string that outlives the
    // picture list, as the literals below do.
    return [method](QQuickWindow *window) {
        showDetails(window);
        // The details get time to open before a function is called on them.
        settle(250);
        if (openDetails)
            openOnTop = callReturningObject(openDetails, method);
    };
}

void scrollPage(QQuickWindow *window, qreal y)
{
    // Looking the page up also selects the Vehicles tab, so a scroll works from another tab too.
    scrollPageTo(vehiclesPage(window), y);
}

}  // namespace

QList<Shot> vehicleShots()
{
    return {
        {QStringLiteral("vehicles-page"),
         [](QQuickWindow *window) {
             // The two pictures after this one only scroll and add no vehicles themselves, so this
             // entry has to stay ahead of them.
             addPictureVehicles(window);
             vehiclesPage(window);
             scrollPage(window, 0);
         }},
        {QStringLiteral("vehicles-page-cards"), [](QQuickWindow *window) { scrollPage(window, 560); },
         [](QQuickWindow *window) { scrollPage(window, 0); }},
        // The end of the list: past eight vehicles, "Show all".
        {QStringLiteral("vehicles-page-end"), [](QQuickWindow *window) { scrollPage(window, 1e9); },
         [](QQuickWindow *window) { scrollPage(window, 0); }},
        {QStringLiteral("vehicle-details"), showDetails, closeAll},
        {QStringLiteral("vehicle-add"),
         [](QQuickWindow *window) {
             if (QQuickItem *page = vehiclesPage(window))
                 openOnTop = callReturningObject(page, "addVehicle");
         },
         closeAll},
        {QStringLiteral("vehicle-edit"),
         [](QQuickWindow *window) {
             showDetails(window);
             settle(250);
             // Editing closes the details first, as the pencil button does.
             if (openDetails)
                 openOnTop = callReturningObject(openDetails, "edit");
         },
         closeAll},
        {QStringLiteral("vehicle-maintenance"), detailsThen("addMaintenance"), closeAll},
        {QStringLiteral("vehicle-mileage"), detailsThen("updateMileage"), closeAll},
        // A job of the history, opened from its row to be corrected or deleted.
        {QStringLiteral("vehicle-maintenance-edit"),
         [](QQuickWindow *window) {
             showDetails(window);
             settle(250);
             // The argument is the position of the job in the history, starting from the first at
             // 0.
             if (openDetails)
                 openOnTop = callReturningObject(openDetails, "editEntry", QVariant(0));
         },
         closeAll},
        {QStringLiteral("vehicle-delete"), detailsThen("confirmDelete"), closeAll},
        {QStringLiteral("vehicle-delete-long-name"),
         [](QQuickWindow *window) {
             showDetailsOf(window, longNameId);
             settle(250);
             if (openDetails)
                 openOnTop = callReturningObject(openDetails, "confirmDelete");
         },
         closeAll},
        {QStringLiteral("vehicle-add-refused"),
         [](QQuickWindow *window) {
             if (QQuickItem *page = vehiclesPage(window))
                 openOnTop = callReturningObject(page, "addVehicle");
             // The editor is looked up inside the dialog, so the dialog gets time to open first.
             settle(250);
             // The editor is found by its C++ type, not by an object name. Setting its text
             // directly stands in for typing.
             if (auto *editor = openOnTop ? openOnTop->findChild<VehicleEditor *>() : nullptr)
                 editor->setMileageText(QStringLiteral("48,25"));
             pressSave(openOnTop);
         },
         closeAll},
        {QStringLiteral("vehicle-mileage-low"),
         [](QQuickWindow *window) {
             // detailsThen returns a function, which is called here at once; openOnTop is set when
             // it returns, if the dialog opened.
             detailsThen("updateMileage")(window);
             settle(250);
             // 4,790 is far below the car's 48,250 miles, as when a digit is left out.
             if (auto *editor = openOnTop ? openOnTop->findChild<MileageEditor *>() : nullptr)
                 editor->setMileageText(QStringLiteral("4790"));
             pressSave(openOnTop);
         },
         closeAll},
        {QStringLiteral("vehicle-edit-low-mileage"),
         [](QQuickWindow *window) {
             showDetails(window);
             settle(250);
             // From here openOnTop holds the edit dialog, and the low reading goes into its
             // VehicleEditor rather than the MileageEditor used above.
             if (openDetails)
                 openOnTop = callReturningObject(openDetails, "edit");
             settle(250);
             if (auto *editor = openOnTop ? openOnTop->findChild<VehicleEditor *>() : nullptr)
                 editor->setMileageText(QStringLiteral("4790"));
             pressSave(openOnTop);
         },
         closeAll},
        {QStringLiteral("vehicle-maintenance-refused"),
         [](QQuickWindow *window) {
             detailsThen("addMaintenance")(window);
             settle(250);
             // Text that is no number at all, to bring out the message on the cost field.
             if (auto *editor = openOnTop ? openOnTop->findChild<ServiceEntryEditor *>() : nullptr)
                 editor->setCostText(QStringLiteral("n/a"));
             pressSave(openOnTop);
         },
         closeAll},
    };
}
