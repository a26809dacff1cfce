// Times what the Vehicles screen recomputes on every store change, over 1,000 vehicles with
// 50 maintenance entries each: the alert list and the page model's full recompute, each
// beside a bare pass over the same records measured in the same run. The goal is one 60 Hz
// frame (16.7 ms) for each.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "core/appinit.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/payload.h"
#include "core/store.h"
#include "notifications/notificationservice.h"
#include "platform/preferencestore.h"
#include "security/securityservice.h"
#include "vehicles/vehicledeadlines.h"
#include "vehicles/vehiclespagemodel.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orbitra;
using bench::LoadedStore;

namespace {

constexpr int vehicleCount = 1000;
constexpr int entriesPerVehicle = 50;
constexpr int runs = 31;
constexpr double frameMs = 1000.0 / 60;

void report(const char *what, double ms, const char *baselineWhat, double baselineMs)
{
    std::printf("%-34s %8.3f ms   %-34s %8.3f ms   ratio %6.1fx   %s one frame (%.1f ms)\n", what, ms, baselineWhat,
                baselineMs, baselineMs > 0 ? ms / baselineMs : 0.0, ms <= frameMs ? "within" : "OVER", frameMs);
}

volatile qint64 sink = 0;  // keeps the bare passes from being optimised away

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initLibrary();

    const DateTime today(QDate(2025, 3, 5), 12);
    StoreData data = generateHousehold(vehicleCount, entriesPerVehicle, 2025, today);
    // Only the vehicles matter here; the other lists would only slow loading down.
    StoreData vehiclesOnly;
    vehiclesOnly.vehicles = std::move(data.vehicles);

    LoadedStore loaded(today, encodePayload(vehiclesOnly));
    OrbitraStore &store = loaded.store;
    const QList<Vehicle> &vehicles = store.vehicles();

    qsizetype entries = 0;
    for (const Vehicle &v : vehicles)
        entries += v.serviceEntries.size();
    std::printf("bench_vehicles: %lld vehicles, %lld maintenance entries, median of %d runs\n",
                qint64(vehicles.size()), qint64(entries), runs);

    // Bare pass for the alerts: every date of every vehicle against today, nothing built.
    const double bareDates = bench::medianMs(runs, [&] {
        const DateTime now = loaded.clock.now();
        qint64 total = 0;
        for (const Vehicle &v : vehicles) {
            for (const std::optional<DateTime> *date : {&v.motDue, &v.taxDue, &v.insuranceDue, &v.serviceDue}) {
                if (*date)
                    total += daysBetween(now, **date);
            }
            if (v.serviceDueMileage)
                total += v.mileage - *v.serviceDueMileage;
        }
        sink = total;
    });
    qsizetype alertCount = 0;
    const double alerts = bench::medianMs(
            runs, [&] { alertCount = vehicleAlerts(vehicles, loaded.clock.now(), 60).size(); });
    std::printf("(vehicleAlerts(60) answers %lld alerts)\n", qint64(alertCount));
    report("vehicleAlerts(60)", alerts, "bare pass over the dates", bareDates);

    // Bare pass for the page: every vehicle and every maintenance cost read once.
    const double bareRecords = bench::medianMs(runs, [&] {
        double total = 0;
        qint64 miles = 0;
        for (const Vehicle &v : vehicles) {
            miles += v.mileage + v.registration.size();
            for (const ServiceEntry &e : v.serviceEntries)
                total += e.cost;
        }
        sink = miles + qint64(total);
    });
    VehiclesPageModel model;
    model.setStore(&store);
    const double page = bench::medianMs(runs, [&] { model.recompute(); });
    report("VehiclesPageModel::recompute", page, "bare pass over vehicles+entries", bareRecords);
    return 0;
}
