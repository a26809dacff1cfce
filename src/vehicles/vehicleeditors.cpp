/*
 * Holds the form state behind three editors, for a vehicle, a maintenance job and a mileage
 * update, and parses the numbers typed into them. Loading a record fills text and date fields;
 * setters then change them one at a time and emit changed. checks() words the faults field by
 * field, while build() or mileage() gives a result only when the input is usable, so both must
 * agree on what is valid. commit() starts from that result and hands the store operation to the
 * background, so true means the save was started, not that it succeeded.
 */
#include "vehicles/vehicleeditors.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/format.h"
#include "core/store.h"
#include "vehicles/vehicleoperations.h"

#include <QRegularExpression>

namespace orbitra {

namespace {

// A null DateTime becomes "no date", so a cleared field is never kept as a null value inside a
// filled optional.
std::optional<DateTime> optionalDate(const QVariant &value)
{
    const DateTime date = FieldLogic::toDateTime(value);
    return date.isNull() ? std::nullopt : std::optional<DateTime>(date);
}

QVariant dateValue(const std::optional<DateTime> &date)
{
    // A QVariant holding nullptr reaches QML as null, whereas a default QVariant would arrive as
    // undefined.
    return date ? QVariant(date->toQDateTime()) : QVariant::fromValue(nullptr);
}

// Odometer readings: whole miles, never below zero.
enum class Reading { Empty, Valid, NotWhole, Negative };

// Writes *value only for Valid, so callers set it to 0 first and find 0 after a blank. Blank has
// its own result because the callers treat it differently: as no target, as the known mileage or
// as a missing answer.
Reading readMileage(const QString &text, qint64 *value)
{
    if (text.trimmed().isEmpty())
        return Reading::Empty;
    const std::optional<qint64> parsed = parseWholeNumber(text);
    if (!parsed)
        return Reading::NotWhole;
    if (*parsed < 0)
        return Reading::Negative;
    *value = *parsed;
    return Reading::Valid;
}

// Adds the line for a reading in `field` that is neither empty nor whole, non-negative miles.
void checkReading(const QString &text, const QString &field, FieldErrors &errors)
{
    qint64 value = 0;
    switch (readMileage(text, &value)) {
    case Reading::NotWhole:
        errors.add(field, fieldmessages::wholeMiles());
        break;
    case Reading::Negative:
        errors.add(field, fieldmessages::milesNotNegative());
        break;
    case Reading::Empty:
    case Reading::Valid:
        break;
    }
}

QList<int> intsOf(const QVariantList &values)
{
    QList<int> ints;
    ints.reserve(values.size());
    for (const QVariant &value : values)
        ints.append(value.toInt());
    return ints;
}

}  // namespace

std::optional<qint64> parseWholeNumber(const QString &text)
{
    // Digits, or digits in groups of three with thousands commas as an odometer is read out
    // ("48,250"); a comma anywhere else is not a number the user meant.
    static const QRegularExpression whole(QStringLiteral("^[+-]?(?:[0-9]+|[0-9]{1,3}(?:,[0-9]{3})+)$"));
    QString trimmed = text.trimmed();
    // The pattern lets a sign through so that "-5" can be reported as negative rather than as not
    // a whole number. "48,250" matches and "48,25" does not.
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    // Commas go only after the match; removed earlier, "48,25" would pass as 4825.
    trimmed.remove(QLatin1Char(','));
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Digits beyond the range of a mileage are not a mileage either.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

AmountReading readServiceCost(const QString &text)
{
    // A blank cost counts as 0, so a job can be saved without one.
    if (text.trimmed().isEmpty())
        return {0.0, AmountFault::None};
    return readAmount(text);
}

std::optional<double> parseServiceCost(const QString &text)
{
    // The kind of fault is lost here; checks() calls readServiceCost itself because its message
    // depends on it.
    return readServiceCost(text).value;
}

std::optional<qint64> highestServiceMileage(const Vehicle &vehicle)
{
    std::optional<qint64> highest;
    // The whole list is scanned because the stored order need not follow the mileage. A vehicle
    // without jobs gives no value, which keeps it apart from one whose highest reading is 0.
    for (const ServiceEntry &entry : vehicle.serviceEntries) {
        if (!highest || entry.mileage > *highest)
            highest = entry.mileage;
    }
    return highest;
}

QString lowMileageQuestion(const Vehicle &vehicle, qint64 mileage)
{
    const std::optional<qint64> highest = highestServiceMileage(vehicle);
    // An empty text means there is nothing to ask. With 48,250 as the highest logged reading,
    // 48,249 raises the question and 48,250 does not.
    if (!highest || mileage >= *highest)
        return {};
    return QStringLiteral("This is below the %1 miles logged for the last service. Save anyway?")
        .arg(wholeNumber(*highest));
}

QVariant vehicleValue(const Vehicle &vehicle)
{
    return QVariant::fromValue(vehicle);
}

std::optional<Vehicle> vehicleFrom(const QVariant &value)
{
    // The type is compared exactly, because value<Vehicle>() on a variant of an unrelated type
    // returns a default Vehicle instead of reporting a failure.
    if (value.metaType() != QMetaType::fromType<Vehicle>())
        return std::nullopt;
    return value.value<Vehicle>();
}

// --- MileageQuestionEditor ---

MileageQuestionEditor::MileageQuestionEditor(QObject *parent) : RecordEditor(parent) {}

bool MileageQuestionEditor::saveAnyway()
{
    // askFirst reads this flag while the save runs. It is lowered right afterwards, so the next
    // ordinary save asks again.
    m_anyway = true;
    const bool saved = save();
    m_anyway = false;
    return saved;
}

void MileageQuestionEditor::keepEditing()
{
    // Only the question goes; the reading stays in its field to be corrected.
    setQuestion({});
}

void MileageQuestionEditor::setQuestion(const QString &question)
{
    if (question == m_question)
        return;
    m_question = question;
    emit questionChanged();
}

// Returns true when the save has to wait for the user, and the calling commit() then returns false
// without writing. An answer already given, an unchanged reading or one that is high enough clears
// any earlier question and lets the save go on.
bool MileageQuestionEditor::askFirst(const Vehicle &vehicle, qint64 mileage, bool unchanged)
{
    if (!m_anyway && !unchanged) {
        setQuestion(orbitra::lowMileageQuestion(vehicle, mileage));
        if (!m_question.isEmpty())
            return true;
    }
    setQuestion({});
    return false;
}

// --- VehicleEditor ---

VehicleEditor::VehicleEditor(QObject *parent) : MileageQuestionEditor(parent) {}

QVariant VehicleEditor::existing() const
{
    return m_existing ? vehicleValue(*m_existing) : QVariant();
}

void VehicleEditor::setExisting(const QVariant &value)
{
    setExisting(vehicleFrom(value));
}

// Loads the whole form, either from a stored vehicle or, without one, with the values for adding.
// Each field is set in both branches, so an editor used again keeps nothing of the vehicle before.
void VehicleEditor::setExisting(const std::optional<Vehicle> &vehicle)
{
    m_existing = vehicle;
    if (vehicle) {
        m_nickname = vehicle->name;
        m_makeModel = vehicle->makeModel;
        m_registration = vehicle->registration;
        // Plain digits without thousands commas; parseWholeNumber takes either form back.
        m_mileageText = QString::number(vehicle->mileage);
        m_serviceMileageText = vehicle->serviceDueMileage ? QString::number(*vehicle->serviceDueMileage) : QString();
        m_motDue = vehicle->motDue;
        m_taxDue = vehicle->taxDue;
        m_insuranceDue = vehicle->insuranceDue;
        m_serviceDue = vehicle->serviceDue;
        m_warningDays = vehicle->warningDays;
    } else {
        m_nickname.clear();
        m_makeModel.clear();
        m_registration.clear();
        m_mileageText.clear();
        m_serviceMileageText.clear();
        m_motDue = m_taxDue = m_insuranceDue = m_serviceDue = std::nullopt;
        m_warningDays = {30, 7, 0};
    }
    // Errors and questions belong to the earlier contents. They are cleared before loaded and
    // changed go out, so handlers of those signals do not meet the new fields beside old messages.
    setAttempted(false);
    setErrors({});
    setQuestion({});
    emit loaded();
    emit changed();
}

QString VehicleEditor::title() const
{
    return editing() ? QStringLiteral("Edit vehicle") : QStringLiteral("Add vehicle");
}

QString VehicleEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Add vehicle");
}

void VehicleEditor::setNickname(const QString &value)
{
    if (value == m_nickname)
        return;
    m_nickname = value;
    emit changed();
}

void VehicleEditor::setMakeModel(const QString &value)
{
    if (value == m_makeModel)
        return;
    m_makeModel = value;
    clearError(QStringLiteral("makeModel"));
    emit changed();
}

void VehicleEditor::setRegistration(const QString &value)
{
    // Converted before comparing, so "ab12" over a stored "AB12" is no change and emits nothing.
    const QString upper = value.toUpper();
    if (upper == m_registration)
        return;
    m_registration = upper;
    clearError(QStringLiteral("registration"));
    emit changed();
}

void VehicleEditor::setMileageText(const QString &value)
{
    if (value == m_mileageText)
        return;
    m_mileageText = value;
    clearError(QStringLiteral("mileageText"));
    // The question was about the earlier reading, so new text withdraws it and the next save
    // judges afresh.
    setQuestion({});
    emit changed();
}

void VehicleEditor::setServiceMileageText(const QString &value)
{
    if (value == m_serviceMileageText)
        return;
    m_serviceMileageText = value;
    clearError(QStringLiteral("serviceMileageText"));
    emit changed();
}

QVariant VehicleEditor::motDue() const { return dateValue(m_motDue); }
QVariant VehicleEditor::taxDue() const { return dateValue(m_taxDue); }
QVariant VehicleEditor::insuranceDue() const { return dateValue(m_insuranceDue); }
QVariant VehicleEditor::serviceDue() const { return dateValue(m_serviceDue); }
void VehicleEditor::setMotDue(const QVariant &value) { setDate(m_motDue, value); }
void VehicleEditor::setTaxDue(const QVariant &value) { setDate(m_taxDue, value); }
void VehicleEditor::setInsuranceDue(const QVariant &value) { setDate(m_insuranceDue, value); }
void VehicleEditor::setServiceDue(const QVariant &value) { setDate(m_serviceDue, value); }

// Shared by the four date setters; a null date clears the field. No error is cleared because
// checks() has no rule for dates.
void VehicleEditor::setDate(std::optional<DateTime> &field, const QVariant &value)
{
    const std::optional<DateTime> date = optionalDate(value);
    if (date == field)
        return;
    field = date;
    emit changed();
}

QVariantList VehicleEditor::warningDays() const
{
    QVariantList values;
    for (int day : m_warningDays)
        values.append(day);
    return values;
}

void VehicleEditor::setWarningDays(const QVariantList &value)
{
    const QList<int> days = intsOf(value);
    // The order counts here: the same days in another order are a change. build() puts them
    // largest first before they are stored.
    if (days == m_warningDays)
        return;
    m_warningDays = days;
    emit changed();
}

QString VehicleEditor::warningTitle() const
{
    // The result is dereferenced unchecked here and in the two methods below, so the table must
    // have an entry named "vehicle".
    return warningOptionTable(u"vehicle")->title;
}

QString VehicleEditor::warningSubtitle() const
{
    return warningOptionTable(u"vehicle")->subtitle;
}

QVariantList VehicleEditor::warningChoices() const
{
    QVariantList choices;
    for (const WarningOption &option : warningOptionTable(u"vehicle")->options)
        choices.append(QVariantMap{{QStringLiteral("value"), option.value}, {QStringLiteral("label"), option.label}});
    return choices;
}

bool VehicleEditor::valid() const
{
    // Building the full record keeps this answer in step with commit(), which uses the same
    // build(). For a new vehicle each call therefore draws an id that is thrown away.
    return build().has_value();
}

std::optional<Vehicle> VehicleEditor::build() const
{
    if (m_registration.trimmed().isEmpty() || m_makeModel.trimmed().isEmpty())
        return std::nullopt;
    // A reading that is not whole miles is refused, not read as 0: an edit would otherwise
    // wipe the odometer or the service target.
    qint64 mileage = 0;
    const Reading reading = readMileage(m_mileageText, &mileage);
    if (reading != Reading::Empty && reading != Reading::Valid)
        return std::nullopt;
    qint64 target = 0;
    const Reading targetReading = readMileage(m_serviceMileageText, &target);
    if (targetReading != Reading::Empty && targetReading != Reading::Valid)
        return std::nullopt;

    // An edit starts from the stored record, so members a newer version wrote stay with it.
    Vehicle vehicle = m_existing.value_or(Vehicle{});
    vehicle.id = m_existing ? m_existing->id : newId(storeClock());
    vehicle.name = m_nickname.trimmed();
    vehicle.makeModel = m_makeModel.trimmed();
    // Upper-cased again because setExisting copies the stored text without going through
    // setRegistration.
    vehicle.registration = m_registration.trimmed().toUpper();
    vehicle.mileage = mileage;
    vehicle.motDue = m_motDue;
    vehicle.taxDue = m_taxDue;
    vehicle.insuranceDue = m_insuranceDue;
    vehicle.serviceDue = m_serviceDue;
    // A blank target is stored as none, not as 0: every mileage reaches a target of 0, so
    // vehicleAlerts would report the service as passed at once.
    vehicle.serviceDueMileage = targetReading == Reading::Valid ? std::optional<qint64>(target) : std::nullopt;
    vehicle.warningDays = sortedLargestFirst(m_warningDays);
    // This form does not edit jobs, so a stored vehicle keeps the ones it was loaded with and a
    // new one starts with none.
    vehicle.serviceEntries = m_existing ? m_existing->serviceEntries : QList<ServiceEntry>();
    return vehicle;
}

FieldErrors VehicleEditor::checks() const
{
    // Collects the faults of all fields together, where build() stops at the first; the conditions
    // in both have to be changed together.
    FieldErrors errors;
    if (m_makeModel.trimmed().isEmpty())
        errors.add(QStringLiteral("makeModel"), QStringLiteral("Enter the make and model"));
    if (m_registration.trimmed().isEmpty())
        errors.add(QStringLiteral("registration"), QStringLiteral("Enter the registration"));
    checkReading(m_mileageText, QStringLiteral("mileageText"), errors);
    checkReading(m_serviceMileageText, QStringLiteral("serviceMileageText"), errors);
    return errors;
}

bool VehicleEditor::commit()
{
    const std::optional<Vehicle> vehicle = build();
    if (!vehicle) {
        // A question makes sense only for a form that could be saved, so one left from an earlier
        // attempt is removed.
        setQuestion({});
        return false;
    }
    // A reading kept as it was has been answered for already.
    if (askFirst(*vehicle, vehicle->mileage, m_existing && m_existing->mileage == vehicle->mileage))
        return false;
    runInBackground(upsertVehicle(*m_store, *vehicle), QStringLiteral("vehicle save"));
    return true;
}

// --- ServiceEntryEditor ---

ServiceEntryEditor::ServiceEntryEditor(QObject *parent) : RecordEditor(parent) {}

QString ServiceEntryEditor::title() const
{
    return editing() ? QStringLiteral("Edit maintenance") : QStringLiteral("Add maintenance");
}

QString ServiceEntryEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Add");
}

void ServiceEntryEditor::storeSet()
{
    // The order matters: a waiting id is resolved first, then the date is set to now, and
    // loadEntry comes last so that a stored job's own date replaces it.
    findVehicle();
    m_date = now();
    loadEntry();
    emit changed();
}

void ServiceEntryEditor::setEntry(int entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    loadEntry();
    emit vehicleChanged();
    emit changed();
}

// Looks up the stored job at m_entry and fills the form from it. The copy in m_seen then serves as
// the starting point for build() and is passed on when the job is updated or deleted.
void ServiceEntryEditor::loadEntry()
{
    // Asked before m_seen is reset, so that leaving a job that was being edited still emits loaded
    // when no other job takes its place.
    const bool wasEditing = editing();
    m_seen.reset();
    if (m_vehicle && m_entry >= 0) {
        // The given vehicle may be an older copy, so the store's record with the same id is
        // preferred and this one serves when there is none.
        const Vehicle *stored = &*m_vehicle;
        if (m_store) {
            for (const Vehicle &vehicle : m_store->vehicles()) {
                if (vehicle.id == m_vehicle->id) {
                    stored = &vehicle;
                    break;
                }
            }
        }
        // With three jobs, position 3 is past the end: m_seen stays empty and the typed fields are
        // left as they are.
        if (m_entry < stored->serviceEntries.size())
            m_seen = stored->serviceEntries[m_entry];
    }
    if (m_seen) {
        m_description = m_seen->description;
        // Fixed to two decimals, because the default format keeps six significant digits and would
        // show 1234567 as 1.23457e+06.
        m_costText = QString::number(m_seen->cost, 'f', 2);
        m_mileageText = QString::number(m_seen->mileage);
        m_notes = m_seen->notes;
        m_date = m_seen->date;
        setErrors({});
    }
    if (m_seen || wasEditing)
        emit loaded();
}

QString ServiceEntryEditor::deleteQuestion() const
{
    if (!m_seen)
        return {};
    return QStringLiteral("This removes \u201c") + m_seen->description + QStringLiteral("\u201d on ")
         + longDate(m_seen->date) + QStringLiteral(" from the maintenance history.");
}

namespace {

// Drops the bool so that the operation fits where a Task<> is expected; an exception still passes
// through. The task is a by-value parameter, so it lives in this coroutine until it is done.
QCoro::Task<> whenDone(QCoro::Task<bool> task)
{
    co_await task;
}

}  // namespace

QCoro::Task<> ServiceEntryEditor::removeAndWait()
{
    // The conditions are tested here, so remove() is covered by them as well. Without a loaded job
    // nothing is deleted.
    if (!m_store || !m_vehicle || !m_seen || busy())
        co_return;
    QCoro::Task<> removing = whenDone(deleteServiceEntry(*m_store, m_vehicle->id, m_entry, *m_seen));
    co_await awaitRemoval(std::move(removing), QStringLiteral("maintenance delete"));
}

void ServiceEntryEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("maintenance delete"));
}

QVariant ServiceEntryEditor::vehicle() const
{
    return m_vehicle ? vehicleValue(*m_vehicle) : QVariant();
}

void ServiceEntryEditor::setVehicle(const QVariant &value)
{
    // Accepts a whole Vehicle or the id of one as a string; a value of another type changes
    // nothing.
    if (const std::optional<Vehicle> vehicle = vehicleFrom(value))
        return setVehicle(*vehicle);
    // From a screen that holds only the id: the store's vehicle, once there is a store.
    if (value.metaType() == QMetaType::fromType<QString>()) {
        // The id is kept when there is no store yet, and storeSet() tries it again.
        m_vehicleId = value.toString();
        findVehicle();
    }
}

void ServiceEntryEditor::findVehicle()
{
    if (!m_store || m_vehicleId.isEmpty())
        return;
    for (const Vehicle &vehicle : m_store->vehicles()) {
        if (vehicle.id == m_vehicleId) {
            // Cleared once found, so a later storeSet() does not load this vehicle over the form
            // again. An id that is not found stays waiting.
            m_vehicleId.clear();
            return setVehicle(vehicle);
        }
    }
}

void ServiceEntryEditor::setVehicle(const Vehicle &vehicle)
{
    m_vehicle = vehicle;
    // Starts from the odometer, as suits a new job. loadEntry runs further down because a stored
    // job's own mileage and date must replace these.
    m_mileageText = QString::number(vehicle.mileage);
    // Only an unset date is filled, so a day picked earlier survives a change of vehicle.
    if (m_date.isNull())
        m_date = now();
    setErrors({});
    loadEntry();
    emit vehicleChanged();
    emit changed();
}

void ServiceEntryEditor::setDescription(const QString &value)
{
    if (value == m_description)
        return;
    m_description = value;
    clearError(QStringLiteral("description"));
    emit changed();
}

void ServiceEntryEditor::setCostText(const QString &value)
{
    if (value == m_costText)
        return;
    // Kept as typed and parsed only by checks() and build(), so an unfinished amount is not
    // rewritten under the user's hands.
    m_costText = value;
    clearError(QStringLiteral("costText"));
    emit changed();
}

void ServiceEntryEditor::setMileageText(const QString &value)
{
    if (value == m_mileageText)
        return;
    m_mileageText = value;
    clearError(QStringLiteral("mileageText"));
    emit changed();
}

void ServiceEntryEditor::setNotes(const QString &value)
{
    if (value == m_notes)
        return;
    m_notes = value;
    emit changed();
}

QDateTime ServiceEntryEditor::date() const
{
    return m_date.isNull() ? QDateTime() : m_date.toQDateTime();
}

QString ServiceEntryEditor::dateText() const
{
    return m_date.isNull() ? QString() : longDate(m_date);
}

QDateTime ServiceEntryEditor::pickerFirstDay() const
{
    return DateTime(now().date().addDays(-daysBack)).toQDateTime();
}

QDateTime ServiceEntryEditor::pickerLastDay() const
{
    return DateTime(now().date().addDays(daysAhead)).toQDateTime();
}

QDateTime ServiceEntryEditor::pickerPreset() const
{
    // Without a date the picker opens on today.
    return (m_date.isNull() ? now() : m_date).startOfDay().toQDateTime();
}

QDateTime ServiceEntryEditor::today() const
{
    return now().startOfDay().toQDateTime();
}

void ServiceEntryEditor::pickDate(const QVariant &day)
{
    pickDate(FieldLogic::toDateTime(day));
}

void ServiceEntryEditor::pickDate(const DateTime &day)
{
    if (day.isNull())
        return;
    const QDate today = now().date();
    const QDate picked = day.date();
    // Repeats the picker's bounds, since a day can also arrive from elsewhere. Both ends are
    // allowed, and calendar days are compared so the time of day plays no part.
    if (picked < today.addDays(-daysBack) || picked > today.addDays(daysAhead))
        return;
    // Built from the day alone, so a time of day that came with the value is dropped.
    m_date = DateTime(picked);
    emit changed();
}

// A blank field stands for the mileage already known: the job's own when one is being corrected,
// otherwise the vehicle's. A job logged at 48,250 thus keeps that reading even if the vehicle has
// since reached 50,000.
std::optional<qint64> ServiceEntryEditor::entryMileage() const
{
    qint64 value = 0;
    switch (readMileage(m_mileageText, &value)) {
    case Reading::Empty:
        if (m_seen)
            return m_seen->mileage;
        return m_vehicle ? m_vehicle->mileage : 0;
    case Reading::Valid:
        return value;
    case Reading::NotWhole:
    case Reading::Negative:
        break;
    }
    // Reached by text that is not a whole number or is negative; build() then refuses the entry.
    return std::nullopt;
}

bool ServiceEntryEditor::valid() const
{
    return build().has_value();
}

std::optional<ServiceEntry> ServiceEntryEditor::build() const
{
    if (!m_vehicle || m_description.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> cost = parseServiceCost(m_costText);
    if (!cost || *cost < 0)
        return std::nullopt;
    // A reading that is not whole miles is refused rather than swapped for the odometer's:
    // the entry would record, and the vehicle keep, a mileage the user did not give.
    const std::optional<qint64> mileage = entryMileage();
    if (!mileage)
        return std::nullopt;
    // A corrected job keeps its id and whatever a newer version stored beside it.
    ServiceEntry entry = m_seen.value_or(ServiceEntry{});
    // Only a new job draws an id; a corrected one already has its own from m_seen.
    if (!m_seen)
        entry.id = newId(storeClock());
    entry.date = m_date.isNull() ? now() : m_date;
    entry.description = m_description.trimmed();
    entry.cost = *cost;
    entry.mileage = *mileage;
    entry.notes = m_notes.trimmed();
    return entry;
}

FieldErrors ServiceEntryEditor::checks() const
{
    FieldErrors errors;
    if (m_description.trimmed().isEmpty())
        errors.add(QStringLiteral("description"), QStringLiteral("Enter the work carried out"));
    const AmountReading reading = readServiceCost(m_costText);
    const std::optional<double> cost = reading.value;
    if (!cost) {
        // Text that is no number gets an example of the expected form; other faults use the shared
        // wording.
        errors.add(QStringLiteral("costText"), reading.fault == AmountFault::NotNumber
                                                   ? QStringLiteral("Enter a cost as a number, like 45.00")
                                                   : amountFaultMessage(reading.fault));
    } else if (*cost < 0) {
        errors.add(QStringLiteral("costText"), QStringLiteral("Enter a cost of 0 or more"));
    }
    checkReading(m_mileageText, QStringLiteral("mileageText"), errors);
    return errors;
}

bool ServiceEntryEditor::commit()
{
    const std::optional<ServiceEntry> entry = build();
    // build() gives nothing without a vehicle, so m_vehicle is known to be set below.
    if (!entry)
        return false;
    // m_seen decides, not m_entry: a position that matched no stored job leads to an added entry,
    // not an update.
    if (m_seen) {
        runInBackground(whenDone(updateServiceEntry(*m_store, m_vehicle->id, m_entry, *m_seen, *entry)),
                        QStringLiteral("maintenance save"));
        return true;
    }
    runInBackground(addServiceEntry(*m_store, m_vehicle->id, *entry), QStringLiteral("maintenance save"));
    return true;
}

// --- MileageEditor ---

MileageEditor::MileageEditor(QObject *parent) : MileageQuestionEditor(parent) {}

QString MileageEditor::title() const
{
    return QStringLiteral("Update mileage");
}

QString MileageEditor::saveText() const
{
    return QStringLiteral("Update");
}

QVariant MileageEditor::vehicle() const
{
    return m_vehicle ? vehicleValue(*m_vehicle) : QVariant();
}

void MileageEditor::setVehicle(const QVariant &value)
{
    if (const std::optional<Vehicle> vehicle = vehicleFrom(value))
        setVehicle(*vehicle);
}

// Takes the vehicle as the one to update and shows its present reading. Errors and any question
// about an earlier vehicle are cleared before the signals go out.
void MileageEditor::setVehicle(const Vehicle &vehicle)
{
    m_vehicle = vehicle;
    m_mileageText = QString::number(vehicle.mileage);
    setErrors({});
    setQuestion({});
    emit vehicleChanged();
    emit changed();
}

void MileageEditor::setMileageText(const QString &value)
{
    if (value == m_mileageText)
        return;
    m_mileageText = value;
    clearError(QStringLiteral("mileageText"));
    setQuestion({});
    emit changed();
}

std::optional<qint64> MileageEditor::mileage() const
{
    qint64 value = 0;
    // A blank gives no value here, unlike in the other two editors, because the reading is all
    // this form asks for.
    if (readMileage(m_mileageText, &value) != Reading::Valid)
        return std::nullopt;
    return value;
}

FieldErrors MileageEditor::checks() const
{
    FieldErrors errors;
    // Tested separately because checkReading lets a blank pass.
    if (m_mileageText.trimmed().isEmpty())
        errors.add(QStringLiteral("mileageText"), QStringLiteral("Enter the mileage"));
    else
        checkReading(m_mileageText, QStringLiteral("mileageText"), errors);
    return errors;
}

bool MileageEditor::commit()
{
    const std::optional<qint64> value = mileage();
    if (!value || !m_vehicle) {
        setQuestion({});
        return false;
    }
    // Confirming the present reading asks nothing, even below the history: a vehicle at 47,000
    // with a job logged at 48,250 can be saved at 47,000, while 47,500 raises the question.
    if (askFirst(*m_vehicle, *value, *value == m_vehicle->mileage))
        return false;
    runInBackground(updateVehicleMileage(*m_store, m_vehicle->id, *value), QStringLiteral("mileage update"));
    return true;
}

}  // namespace orbitra
