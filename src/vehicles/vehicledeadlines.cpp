/*
 * Turns a vehicle's optional due dates into labelled deadlines, and a list of vehicles into
 * alerts. One table ties each date member of Vehicle to its label and icon; the deadline functions
 * walk it or index it, so its order sets both the kind numbers and the order of equal dates.
 * vehicleAlerts takes the dated alerts from deadlines(), adds the mileage ones itself and sorts
 * them all by days left.
 */
#include "vehicles/vehicledeadlines.h"

#include "core/format.h"

#include <algorithm>
#include <array>

namespace orbitra {

namespace {

// The date is a pointer to member, so one loop can read the same kind of date from whichever
// vehicle it is applied to.
struct DeadlineKind {
    std::optional<DateTime> Vehicle::*date;
    const char *label;
    const char *icon;
};

// In this order: deadlines on the same moment keep it.
constexpr DeadlineKind deadlineKinds[] = {
    {&Vehicle::motDue, "MOT", "fact_check"},
    {&Vehicle::taxDue, "Tax", "account_balance"},
    {&Vehicle::insuranceDue, "Insurance", "shield"},
    {&Vehicle::serviceDue, "Service", "build"},
};

// deadlineDate, deadlineLabel and deadlineIcon index the table unchecked, so each kind from 0 to
// deadlineKindCount - 1 must have a row.
static_assert(std::size(deadlineKinds) == Vehicle::deadlineKindCount);

// Made once and shared: the calendar and the alerts ask every vehicle for its deadlines.
const std::pair<QString, QString> &textsOf(size_t kind)
{
    static const auto texts = [] {
        std::array<std::pair<QString, QString>, std::size(deadlineKinds)> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = {QString::fromLatin1(deadlineKinds[i].label), QString::fromLatin1(deadlineKinds[i].icon)};
        return made;
    }();
    return texts[kind];
}

VehicleDeadline deadlineOf(const DeadlineKind &kind, const DateTime &date)
{
    // The index comes from pointer subtraction, so kind must be an element of deadlineKinds itself
    // and not a copy.
    const auto &[label, icon] = textsOf(size_t(&kind - deadlineKinds));
    return {label, date, icon};
}

}  // namespace

QString statusForDays(int days)
{
    // Widened before negating, because the smallest int has no positive counterpart; -3 gives "3d
    // overdue".
    if (days < 0)
        return QString::number(-qint64(days)) + QStringLiteral("d overdue");
    if (days == 0)
        return QStringLiteral("Due today");
    if (days == 1)
        return QStringLiteral("Tomorrow");
    return QString::number(days) + QStringLiteral("d");
}

const std::optional<DateTime> &Vehicle::deadlineDate(int kind) const
{
    return this->*deadlineKinds[kind].date;
}

const QString &Vehicle::deadlineLabel(int kind)
{
    return textsOf(size_t(kind)).first;
}

const QString &Vehicle::deadlineIcon(int kind)
{
    return textsOf(size_t(kind)).second;
}

QList<VehicleDeadline> Vehicle::deadlines() const
{
    QList<VehicleDeadline> list;
    list.reserve(4);
    for (const DeadlineKind &kind : deadlineKinds) {
        if (const std::optional<DateTime> &date = this->*kind.date)
            list.append(deadlineOf(kind, *date));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const VehicleDeadline &a, const VehicleDeadline &b) { return a.date < b.date; });
    return list;
}

std::optional<VehicleDeadline> Vehicle::nextDeadline() const
{
    // The first of deadlines(), found without sorting: only a strictly earlier date displaces
    // one found before it.
    const DeadlineKind *next = nullptr;
    for (const DeadlineKind &kind : deadlineKinds) {
        const std::optional<DateTime> &date = this->*kind.date;
        if (date && (!next || *date < *(this->*next->date)))
            next = &kind;
    }
    if (!next)
        return std::nullopt;
    return deadlineOf(*next, *(this->*next->date));
}

QList<VehicleAlert> vehicleAlerts(const QList<Vehicle> &vehicles, const DateTime &now, int window)
{
    QList<VehicleAlert> alerts;
    for (const Vehicle &vehicle : vehicles) {
        const QString name = vehicle.displayName();
        for (const VehicleDeadline &deadline : vehicle.deadlines()) {
            const int daysLeft = daysBetween(now, deadline.date);
            // Only the far side is cut off: with a window of 30, a deadline 31 days away is
            // dropped, while 30, 0 and -5 stay.
            if (daysLeft > window)
                continue;
            alerts.append({vehicle.id, name, deadline.label, deadline.date, deadline.icon, daysLeft, std::nullopt});
        }
        if (vehicle.serviceDueMileage && vehicle.mileage >= *vehicle.serviceDueMileage) {
            // The -1 sorts a reached mileage target with the overdue items, ahead of what is due
            // today. At 48,250 miles against a target of 48,000 the text is "250 mi over".
            alerts.append({vehicle.id, name, QStringLiteral("Service mileage"), now, QStringLiteral("speed"), -1,
                           wholeNumber(vehicle.mileage - *vehicle.serviceDueMileage) + QStringLiteral(" mi over")});
        }
    }
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const VehicleAlert &a, const VehicleAlert &b) { return a.daysLeft < b.daysLeft; });
    return alerts;
}

}  // namespace orbitra
