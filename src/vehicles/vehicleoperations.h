#pragma once

#include "core/records.h"

#include <QCoroTask>

namespace orbitra {

class OrbitraStore;

// The vehicles' changes. Each announces and saves; a failed save is thrown to the caller.
// Arguments are taken by value: an operation outlives its caller's statement at every wait,
// and after each wait finds its vehicle again by id.

// Replaces the vehicle with this id, or adds it; its deadline warnings are made again.
QCoro::Task<> upsertVehicle(OrbitraStore &store, Vehicle vehicle);
// Saves and re-plans even when no vehicle has this id.
QCoro::Task<> deleteVehicle(OrbitraStore &store, QString id);
// Logs a job; the odometer moves up to its reading, never back. Warnings are not re-planned.
QCoro::Task<> addServiceEntry(OrbitraStore &store, QString vehicleId, ServiceEntry entry);
// Sets the odometer reading as given. Warnings are not re-planned.
QCoro::Task<> updateVehicleMileage(OrbitraStore &store, QString vehicleId, qint64 mileage);
// Corrects or removes one job of the history, named by its position and the entry as the
// caller saw it (core/historyentries.h); answers false, saving nothing, when the vehicle or
// the entry is gone or was changed meanwhile. A corrected reading above the odometer's
// moves it up, as a new job does; neither ever winds it back.
QCoro::Task<bool> updateServiceEntry(OrbitraStore &store, QString vehicleId, qsizetype index, ServiceEntry seen,
                                     ServiceEntry entry);
QCoro::Task<bool> deleteServiceEntry(OrbitraStore &store, QString vehicleId, qsizetype index, ServiceEntry seen);

}  // namespace orbitra
