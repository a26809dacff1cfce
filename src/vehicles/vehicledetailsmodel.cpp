/*
 * Derives the texts, tiles and history rows of a vehicle details view from one record, and runs
 * its delete. Setting a vehicle or an id leads to recompute, which picks the record to show, fills
 * the displayed values from it and then emits changed. The delete runs in a coroutine that holds
 * guarded pointers and its own copy of the id, and it reports back through the model only if the
 * model still exists.
 */
#include "vehicles/vehicledetailsmodel.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/format.h"
#include "vehicles/vehicleeditors.h"
#include "vehicles/vehicleoperations.h"
#include "vehicles/vehiclespagemodel.h"

#include <algorithm>

namespace orbitra {

QString mileageTargetMessage(qint64 mileage, qint64 target)
{
    // Reaching the target exactly counts as passed: 48,000 against 48,000 reads "passed by 0
    // miles".
    if (mileage < target)
        return wholeNumber(target - mileage) + QStringLiteral(" miles until the mileage service target.");
    return QStringLiteral("Service target passed by ") + wholeNumber(mileage - target) + QStringLiteral(" miles.");
}

// Waits for the store's delete; the model may be gone by then (the dialog closed).
struct DetailsDeletion {
    // The parameters are taken by value because the coroutine outlives the call that starts it, so
    // references could dangle once it suspends. A QPointer turns null when its object is
    // destroyed.
    static QCoro::Task<> run(QPointer<VehicleDetailsModel> model, QPointer<OrbitraStore> store, QString id)
    {
        try {
            QCoro::Task<> deleting = deleteVehicle(*store, id);
            co_await std::move(deleting);
        } catch (const std::exception &error) {
            diagnostic(QStringLiteral("Orbitra vehicle delete failed: ") + QString::fromUtf8(error.what()));
        }
        if (!model)
            co_return;
        // Cleared before both signals, so a handler that reads deleting or starts another delete
        // finds the model ready.
        model->m_deleting = false;
        emit model->deletingChanged();
        emit model->deleteFinished();
    }
};

VehicleDetailsModel::VehicleDetailsModel(QObject *parent) : StoreFollower(parent) {}

QVariant VehicleDetailsModel::vehicle() const
{
    return m_given ? vehicleValue(*m_given) : QVariant();
}

void VehicleDetailsModel::setVehicle(const QVariant &value)
{
    // A value that does not hold a Vehicle is ignored, and what was set before stays.
    if (const std::optional<Vehicle> vehicle = vehicleFrom(value))
        setVehicle(*vehicle);
}

void VehicleDetailsModel::setVehicle(const Vehicle &vehicle)
{
    m_given = vehicle;
    // Taking over the id as well makes recompute prefer the store's record, with the given vehicle
    // as the fallback.
    m_id = vehicle.id;
    recompute();
    emit vehicleChanged();
}

void VehicleDetailsModel::setVehicleId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    // A given vehicle with another id has to go, or recompute would fall back to it and show the
    // wrong vehicle.
    if (m_given && m_given->id != id)
        m_given.reset();
    recompute();
    emit vehicleChanged();
}

QVariant VehicleDetailsModel::current() const
{
    return m_shown ? vehicleValue(*m_shown) : QVariant();
}

QString VehicleDetailsModel::deleteMessage() const
{
    if (!m_shown)
        return {};
    return QStringLiteral("This removes ") + m_shown->displayName() +
           QStringLiteral(" and its maintenance history from Orbitra.");
}

int VehicleDetailsModel::entryAt(int row) const
{
    // QList::value gives the default for a negative row too, not only past the end.
    return m_historyPositions.value(row, -1);
}

void VehicleDetailsModel::recompute()
{
    m_shown.reset();
    if (store() && !m_id.isEmpty()) {
        for (const Vehicle &vehicle : store()->vehicles()) {
            if (vehicle.id == m_id) {
                m_shown = vehicle;
                break;
            }
        }
    }
    if (!m_shown)
        m_shown = m_given;

    m_tiles.clear();
    if (!m_shown) {
        m_historyPositions.clear();
        m_history.setRows({});
        m_title.clear();
        m_summary.clear();
        m_hasMileageTarget = false;
        m_mileageMessage.clear();
        m_alertsMessage.clear();
        m_historyTotal = money(0);
        emit changed();
        return;
    }

    const Vehicle &v = *m_shown;
    // Read once, so that the four tiles are judged against the same moment.
    const DateTime now = (store() ? store()->clock() : appClock()).now();
    m_title = v.displayName();
    m_summary = vehicleLine(v, QStringLiteral(" miles"));
    m_tiles = {deadlineTile(QStringLiteral("MOT"), QStringLiteral("fact_check"), v.motDue, now),
               deadlineTile(QStringLiteral("Tax"), QStringLiteral("account_balance"), v.taxDue, now),
               deadlineTile(QStringLiteral("Insurance"), QStringLiteral("shield"), v.insuranceDue, now),
               deadlineTile(QStringLiteral("Service"), QStringLiteral("build"), v.serviceDue, now)};
    m_hasMileageTarget = v.serviceDueMileage.has_value();
    m_mileageMessage = m_hasMileageTarget ? mileageTargetMessage(v.mileage, *v.serviceDueMileage) : QString();
    m_alertsMessage = warningDaysSummary(v.warningDays);

    double total = 0;
    // Pointers into the shown vehicle's own list: sorting them copies no entries, and each address
    // still tells where its entry is stored.
    QList<const ServiceEntry *> entries;
    entries.reserve(v.serviceEntries.size());
    for (const ServiceEntry &entry : v.serviceEntries) {
        total += entry.cost;
        entries.append(&entry);
    }
    m_historyTotal = money(total);
    // Newest first for reading; the stored order stays as recorded.
    QList<ListRow> history;
    m_historyPositions.clear();
    // Stable, so jobs with the same date keep their stored order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ServiceEntry *a, const ServiceEntry *b) { return a->date > b->date; });
    for (const ServiceEntry *entry : entries) {
        QString detail = shortDate(entry->date) + QStringLiteral(" • ") + wholeNumber(entry->mileage) + QStringLiteral(" mi");
        if (!entry->notes.isEmpty())
            detail += QStringLiteral(" • ") + entry->notes;
        history.append({QStringLiteral("build"), entry->description, detail, money(entry->cost)});
        // The distance from the start of the list is the stored position: when the newest job was
        // recorded third, history row 0 maps to 2.
        m_historyPositions.append(int(entry - v.serviceEntries.constData()));
    }
    m_history.setRows(std::move(history));
    emit changed();
}

void VehicleDetailsModel::deleteVehicle()
{
    if (!store() || !m_shown || m_deleting)
        return;
    m_deleting = true;
    emit deletingChanged();
    // Dropping the returned task does not stop the delete, since a QCoro coroutine starts at once
    // and runs on by itself. The id is copied, so a recompute in the meantime cannot redirect it.
    DetailsDeletion::run(this, store(), m_shown->id);
}

}  // namespace orbitra
