#include "core/clock.h"
#include "core/format.h"
#include "core/recordlists.h"
#include "core/store.h"
#include "notifications/notificationplan.h"
#include "notifications/notificationservice.h"

#include <algorithm>

namespace orbitra {

QList<VehicleAlert> OrbitraStore::vehicleAlerts(int window) const
{
    const DateTime now = m_clock->now();
    QList<VehicleAlert> alerts;
    for (const Vehicle &vehicle : m_data.vehicles) {
        const QString name = vehicle.displayName();
        for (const VehicleDeadline &deadline : vehicle.deadlines()) {
            const int daysLeft = daysBetween(now, deadline.date);
            if (daysLeft > window)
                continue;
            alerts.append({vehicle.id, name, deadline.label, deadline.date, deadline.icon, daysLeft, std::nullopt});
        }
        if (vehicle.serviceDueMileage && vehicle.mileage >= *vehicle.serviceDueMileage) {
            alerts.append({vehicle.id, name, QStringLiteral("Service mileage"), now, QStringLiteral("speed"), -1,
                           wholeNumber(vehicle.mileage - *vehicle.serviceDueMileage) + QStringLiteral(" mi over")});
        }
    }
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const VehicleAlert &a, const VehicleAlert &b) { return a.daysLeft < b.daysLeft; });
    return alerts;
}

QCoro::Task<> OrbitraStore::upsertVehicle(Vehicle vehicle)
{
    const qsizetype found = indexOfId(m_data.vehicles, vehicle.id);
    if (found < 0) {
        m_data.vehicles.append(vehicle);
    } else {
        const Vehicle old = m_data.vehicles[found];
        co_await m_planner->cancelNotifications(old);
        // Other operations ran during the wait: find the record again. A vehicle deleted in the
        // meantime stays deleted; the delete was asked for after this edit began.
        const qsizetype now = indexOfId(m_data.vehicles, vehicle.id);
        if (now < 0)
            co_return;
        m_data.vehicles[now] = std::move(vehicle);
    }
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::deleteVehicle(QString id)
{
    const qsizetype found = indexOfId(m_data.vehicles, id);
    if (found >= 0) {
        const Vehicle old = m_data.vehicles[found];
        co_await m_planner->cancelNotifications(old);
    }
    removeId(m_data.vehicles, id);
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::addServiceEntry(QString vehicleId, ServiceEntry entry)
{
    const qsizetype found = indexOfId(m_data.vehicles, vehicleId);
    if (found < 0)
        co_return;
    const Vehicle &vehicle = m_data.vehicles[found];
    QList<ServiceEntry> history = vehicle.serviceEntries;
    history.append(entry);
    // A job recorded at a lower reading than the odometer's (an old receipt) never winds it back.
    m_data.vehicles[found] = vehicle.copyWith(std::max(vehicle.mileage, entry.mileage), history);
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::updateVehicleMileage(QString vehicleId, qint64 mileage)
{
    const qsizetype found = indexOfId(m_data.vehicles, vehicleId);
    if (found < 0)
        co_return;
    m_data.vehicles[found] = m_data.vehicles[found].copyWith(mileage);
    co_await commit(Replan::No);
}

}  // namespace orbitra
