/*
 * Turns each change to a vehicle into one awaited call on the store. Adding and deleting work on
 * whole records and ask for a re-plan; the other changes pass a function that receives the vehicle
 * and returns an altered copy, so the new history and mileage are worked out from the record the
 * store hands over, not from one the caller held. Correcting and deleting a job share one helper,
 * which returns no vehicle when the job can't be matched.
 */
#include "vehicles/vehicleoperations.h"

#include "core/historyentries.h"
#include "core/store.h"

#include <algorithm>

namespace orbitra {

QCoro::Task<> upsertVehicle(OrbitraStore &store, Vehicle vehicle)
{
    QCoro::Task<> upserting = store.upsertRecord(std::move(vehicle), Replan::Yes);
    co_await std::move(upserting);
}

QCoro::Task<> deleteVehicle(OrbitraStore &store, QString id)
{
    QCoro::Task<std::optional<Vehicle>> deleting =
            store.deleteRecord<Vehicle>(std::move(id), Replan::Yes, OrbitraStore::IfMissing::Commit);
    co_await std::move(deleting);
}

QCoro::Task<> addServiceEntry(OrbitraStore &store, QString vehicleId, ServiceEntry entry)
{
    // No notification depends on the mileage or the history: nothing to re-plan.
    QCoro::Task<bool> changing = store.changeRecord<Vehicle>(
            std::move(vehicleId),
            [entry = std::move(entry)](const Vehicle &vehicle) -> std::optional<Vehicle> {
                QList<ServiceEntry> history = vehicle.serviceEntries;
                // The new job goes last whatever its date, so the positions of the jobs already
                // logged stay valid. With the odometer at 48,250, a job at 45,000 leaves it there
                // and one at 50,000 moves it to 50,000.
                history.append(entry);
                // A job recorded at a lower reading than the odometer's (an old receipt) never
                // winds it back.
                return vehicle.copyWith(std::max(vehicle.mileage, entry.mileage), history);
            },
            Replan::No, QStringLiteral("Service added"));
    co_await std::move(changing);
}

QCoro::Task<> updateVehicleMileage(OrbitraStore &store, QString vehicleId, qint64 mileage)
{
    QCoro::Task<bool> changing = store.changeRecord<Vehicle>(
            std::move(vehicleId),
            [mileage](const Vehicle &vehicle) -> std::optional<Vehicle> { return vehicle.copyWith(mileage); },
            Replan::No, QStringLiteral("Mileage updated"));
    co_await std::move(changing);
}

namespace {

// An empty `entry` means delete; a filled one replaces the job that matches `seen`.
QCoro::Task<bool> correctServiceEntry(OrbitraStore &store, QString vehicleId, qsizetype index, ServiceEntry seen,
                                      std::optional<ServiceEntry> entry)
{
    QCoro::Task<bool> changing = store.changeRecord<Vehicle>(
            std::move(vehicleId),
            [index, seen = std::move(seen), entry = std::move(entry)](const Vehicle &vehicle) -> std::optional<Vehicle> {
                // Looked up inside the change, against the history as it is now. Edit at `at`, not
                // `index`, as the two may differ.
                const qsizetype at = historyPosition(vehicle.serviceEntries, index, seen);
                if (at < 0)
                    return std::nullopt;
                QList<ServiceEntry> history = vehicle.serviceEntries;
                if (!entry) {
                    history.removeAt(at);
                    // Deleting the job with the highest reading still leaves the odometer where it
                    // was.
                    return vehicle.copyWith(vehicle.mileage, history);
                }
                history[at] = *entry;
                // Correcting 52,000 to 50,000 keeps an odometer of 52,000.
                return vehicle.copyWith(std::max(vehicle.mileage, entry->mileage), history);
            },
            Replan::No);
    co_return co_await std::move(changing);
}

}  // namespace

QCoro::Task<bool> updateServiceEntry(OrbitraStore &store, QString vehicleId, qsizetype index, ServiceEntry seen,
                                     ServiceEntry entry)
{
    QCoro::Task<bool> changing =
            correctServiceEntry(store, std::move(vehicleId), index, std::move(seen), std::move(entry));
    co_return co_await std::move(changing);
}

QCoro::Task<bool> deleteServiceEntry(OrbitraStore &store, QString vehicleId, qsizetype index, ServiceEntry seen)
{
    QCoro::Task<bool> changing =
            correctServiceEntry(store, std::move(vehicleId), index, std::move(seen), std::nullopt);
    co_return co_await std::move(changing);
}

}  // namespace orbitra
