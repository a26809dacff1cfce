/*
 * Turns the stored vehicles into the texts, tiles and cards that QML shows. The free functions
 * keep no state: they work from the records and the time passed to them. recompute() reads the
 * store and its clock, fills the count, spend and alert rows, and keeps the vehicle list and the
 * time in members. The card rows are built later from those two members, so they must be set
 * before the card model is reset.
 */
#include "vehicles/vehiclespagemodel.h"

#include "core/clock.h"
#include "core/format.h"
#include "vehicles/vehicledeadlines.h"
#include "vehicles/vehicleeditors.h"

namespace orbitra {

QString vehicleLine(const Vehicle &vehicle, const QString &unit)
{
    // Older data may hold a lower-case plate; it is shown as the plate reads.
    return vehicle.registration.toUpper() + QStringLiteral(" • ") + wholeNumber(vehicle.mileage) + unit;
}

QVariantMap deadlineTile(const QString &label, const QString &icon, const std::optional<DateTime> &date,
                         const DateTime &now)
{
    QVariantMap tile{{QStringLiteral("label"), label},
                     {QStringLiteral("icon"), icon},
                     {QStringLiteral("hasDate"), date.has_value()}};
    if (date) {
        // One day count drives both the status and the urgent flag: 13 days left is urgent, 14 is
        // not.
        const int days = daysBetween(now, *date);
        tile.insert(QStringLiteral("dateText"), shortDate(*date));
        tile.insert(QStringLiteral("status"), statusForDays(days));
        tile.insert(QStringLiteral("urgent"), days < vehicleUrgentDays);
    } else {
        // The keys are the same as with a date, so a binding that reads urgent gets a bool and not
        // undefined.
        tile.insert(QStringLiteral("dateText"), QStringLiteral("Not set"));
        tile.insert(QStringLiteral("status"), QString());
        tile.insert(QStringLiteral("urgent"), false);
    }
    return tile;
}

QVariantMap vehicleCard(const Vehicle &vehicle, const DateTime &now)
{
    const QString title = vehicle.displayName();
    const QString subtitle = vehicleLine(vehicle, QStringLiteral(" mi"));
    QVariantMap card{{QStringLiteral("id"), vehicle.id},
                     {QStringLiteral("vehicle"), vehicleValue(vehicle)},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("subtitle"), subtitle}};
    const std::optional<VehicleDeadline> next = vehicle.nextDeadline();
    // Spoken form of the card, joined with commas: title, subtitle, then the next renewal and its
    // status, or the sentence that none is saved.
    QString accessible = title + QStringLiteral(", ") + subtitle;
    if (next) {
        const int days = daysBetween(now, next->date);
        const QString nextText = next->label + QStringLiteral(": ") + shortDate(next->date);
        const QString status = statusForDays(days);
        card.insert(QStringLiteral("hasNext"), true);
        card.insert(QStringLiteral("nextIcon"), next->icon);
        card.insert(QStringLiteral("nextText"), nextText);
        card.insert(QStringLiteral("status"), status);
        card.insert(QStringLiteral("urgent"), days < vehicleUrgentDays);
        accessible += QStringLiteral(", ") + nextText + QStringLiteral(", ") + status;
    } else {
        card.insert(QStringLiteral("hasNext"), false);
        card.insert(QStringLiteral("nextIcon"), QString());
        card.insert(QStringLiteral("nextText"), QStringLiteral("No renewal dates saved yet"));
        card.insert(QStringLiteral("status"), QString());
        card.insert(QStringLiteral("urgent"), false);
        accessible += QStringLiteral(", No renewal dates saved yet");
    }
    card.insert(QStringLiteral("accessibleName"), accessible);
    return card;
}

double recordedSpend(const QList<Vehicle> &vehicles)
{
    double total = 0;
    for (const Vehicle &vehicle : vehicles) {
        for (const ServiceEntry &entry : vehicle.serviceEntries)
            total += entry.cost;
    }
    return total;
}

VehiclesPageModel::VehiclesPageModel(QObject *parent) : StoreFollower(parent)
{
    // In a constructor the virtual call runs this class's own version. It gives the properties
    // their texts before any announcement arrives.
    recompute();
}

void VehiclesPageModel::recompute()
{
    // Without a store everything is emptied, so no rows of an earlier store stay on show.
    if (!store()) {
        m_alerts.setRows({});
        m_vehicleCount = QStringLiteral("0");
        m_recordedSpend = money(0);
        m_vehicleList.clear();
        m_vehicles.reset(0, {});
        emit changed();
        return;
    }
    const QList<Vehicle> &vehicles = store()->vehicles();
    const DateTime now = store()->clock().now();
    m_vehicleCount = QString::number(vehicles.size());
    m_recordedSpend = money(recordedSpend(vehicles));

    const QList<VehicleAlert> alerts = vehicleAlerts(vehicles, now, vehicleAlertWindowDays);
    QList<ListRow> alertRows;
    // Stops at whichever limit comes first: eight alerts give five rows, two give two.
    for (qsizetype i = 0; i < alerts.size() && i < vehicleAlertsShown; ++i) {
        const VehicleAlert &alert = alerts[i];
        alertRows.append({alert.icon, alert.vehicleName + QStringLiteral(" • ") + alert.label, longDate(alert.date),
                          alert.statusText()});
    }
    m_alerts.setRows(std::move(alertRows));
    // A copy, so cards built later do not depend on the store's own list.
    m_vehicleList = vehicles;
    m_now = now;
    QStringList ids;
    ids.reserve(vehicles.size());
    for (const Vehicle &vehicle : vehicles)
        ids.append(vehicle.id);
    // Position i means the same vehicle in ids and in m_vehicleList, as both follow the store's
    // order.
    m_vehicles.reset(
        int(ids.size()), [this](int i) { return CardRow{m_vehicleList[i].id, vehicleCard(m_vehicleList[i], m_now)}; }, ids);
    // Last, so that whoever reads on this signal finds all values new.
    emit changed();
}

}  // namespace orbitra
