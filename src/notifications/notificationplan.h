#pragma once

#include "core/payload.h"
#include "notifications/notificationservice.h"

namespace orbitra {

// Every warning of the records whose moment lies strictly after now, as schedule steps in the
// plan's order: calendar items, bills, paydays, vehicle deadlines, document expiries,
// category limits; records
// in list order, offsets in each record's order with repeats taken once. Day offsets are
// whole 24-hour steps back from 09:00 local time, so across a change of summer time they
// land at 08:00 or 10:00.
void planNotifications(const StoreData &data, qint64 nowUsec, NotificationBatch &out);

// The fixed keys each record's cancel removes, in their order (the warnings the dialogs offer,
// and the older forms), and the payload that names all of the record's scheduled entries.
QStringList reminderNotificationKeys(const OrbitraReminder &reminder);
QStringList billNotificationKeys(const Bill &bill);
QStringList incomeNotificationKeys(const IncomeSource &income);
QStringList vehicleNotificationKeys(const Vehicle &vehicle);
QStringList documentNotificationKeys(const OrbitraDocument &document);

// A category limit's warnings: "budget:" + category + ":" + the month (yyyy-MM) + ":" + 80 or
// 100, under the payload "budget:" + category. Each is planned once, a little after the
// moment its share of the limit was first seen spent (CategoryBudget's warned moments), and
// only in that month.
QString categoryBudgetNotificationKey(const CategoryBudget &budget, const DateTime &month, int percent);
// How long after the crossing the warning comes: long enough for the save before the plan.
inline constexpr qint64 categoryBudgetWarningDelayUsec = 10 * DateTime::usecPerSecond;

}  // namespace orbitra
