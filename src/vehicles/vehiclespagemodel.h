#pragma once

#include "core/records.h"
#include "core/rowsmodel.h"
#include "core/store.h"
#include "core/storefollower.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// Renewal dates count as urgent with fewer than this many days left (overdue included).
inline constexpr int vehicleUrgentDays = 14;
// How far ahead the Vehicles screen looks for alerts, and how many it shows.
inline constexpr int vehicleAlertWindowDays = 60;
inline constexpr int vehicleAlertsShown = 5;

// "AB12 CDE • 48,250" + unit: the registration as the plate reads, the odometer grouped.
QString vehicleLine(const Vehicle &vehicle, const QString &unit);
// One renewal tile: {label, icon, dateText, hasDate, status, urgent}; "Not set" and no
// status without a date.
QVariantMap deadlineTile(const QString &label, const QString &icon, const std::optional<DateTime> &date,
                         const DateTime &now);
// One vehicle card: {id, vehicle, title, subtitle, hasNext, nextIcon, nextText, status,
// urgent, accessibleName}.
QVariantMap vehicleCard(const Vehicle &vehicle, const DateTime &now);
// Sum of every maintenance cost of every vehicle.
double recordedSpend(const QList<Vehicle> &vehicles);

// What the Vehicles screen shows, recomputed from the store and its clock on every
// announcement.
class VehiclesPageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleCount READ vehicleCount NOTIFY changed)
    Q_PROPERTY(QString recordedSpend READ recordedSpendText NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *alerts READ alerts CONSTANT)
    Q_PROPERTY(orbitra::RowValuesModel *vehicles READ vehicles CONSTANT)
    Q_PROPERTY(bool hasVehicles READ hasVehicles NOTIFY changed)

public:
    explicit VehiclesPageModel(QObject *parent = nullptr);

    QString vehicleCount() const { return m_vehicleCount; }
    QString recordedSpendText() const { return m_recordedSpend; }
    // At most five: {vehicleId, icon, title, subtitle, trailing}.
    ListRowsModel *alerts() { return &m_alerts; }
    // One card per vehicle (vehicleCard), made when first shown.
    CardRowsModel *vehicles() { return &m_vehicles; }
    bool hasVehicles() const { return m_vehicles.count() > 0; }

    void recompute() override;

protected:
    StoreParts reads() const override { return StorePart::Vehicles; }

private:
    QString m_vehicleCount;
    QString m_recordedSpend;
    ListRowsModel m_alerts;
    QList<Vehicle> m_vehicleList;
    DateTime m_now;
    CardRowsModel m_vehicles;
};

}  // namespace orbitra
