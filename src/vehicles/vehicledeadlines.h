#pragma once

#include "core/records.h"

namespace orbitra {

// Every deadline within `window` days of now (overdue ones included) and every vehicle past
// its service mileage, soonest first; ties keep the vehicles' order.
QList<VehicleAlert> vehicleAlerts(const QList<Vehicle> &vehicles, const DateTime &now, int window);

}  // namespace orbitra
