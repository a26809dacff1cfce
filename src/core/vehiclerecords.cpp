/*
 * Turns vehicles and their service entries into JSON and back, each way in two forms: a Json tree
 * and plain text. Writing in both forms goes through the one list of fields in StoredFields, and
 * reading through one template per type, so the two forms stay alike. Member names are spelled out
 * once for writing and once for reading, so a renamed or added field has to be changed on both
 * sides.
 */
#include "core/jsonform.h"
#include "core/payload.h"
#include "core/records.h"

namespace orbitra {

namespace {

// A vehicle's and a service entry's fields in stored order, for both the JSON tree and the
// JSON text.
struct StoredFields {
    template <typename Writer>
    static void write(const ServiceEntry &e, Writer &w)
    {
        w.field("id", e.id);
        w.field("date", e.date);
        w.field("description", e.description);
        w.field("cost", e.cost);
        w.field("mileage", e.mileage);
        w.field("notes", e.notes);
    }

    template <typename Writer>
    static void write(const Vehicle &v, Writer &w)
    {
        w.field("id", v.id);
        w.field("name", v.name);
        w.field("makeModel", v.makeModel);
        w.field("registration", v.registration);
        w.field("mileage", v.mileage);
        w.field("motDue", v.motDue);
        w.field("taxDue", v.taxDue);
        w.field("insuranceDue", v.insuranceDue);
        w.field("serviceDue", v.serviceDue);
        w.field("serviceDueMileage", v.serviceDueMileage);
        w.field("warningDays", v.warningDays);
        w.field("serviceEntries", v.serviceEntries);
    }
};

}  // namespace

Json ServiceEntry::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const ServiceEntry &e)
{
    appendJsonTextOf<StoredFields>(out, e);
}

namespace {

// One reading for both readers: FieldReader over a tree, ScannedReader over the scanned text.
template <typename Reader>
ServiceEntry readServiceEntry(const Reader &r)
{
    ServiceEntry e;
    e.id = r.requiredText("id");
    e.date = r.requiredDate("date");
    e.description = r.requiredText("description");
    e.cost = r.requiredAmount("cost");
    e.mileage = r.requiredWhole("mileage");
    e.notes = r.text("notes", QString());
    // Asked for last, after the known members have been read, so that only members this type does
    // not know are left over.
    e.extra = r.unreadMembers();
    return e;
}

}  // namespace

ServiceEntry ServiceEntry::fromJson(const Json &object)
{
    return readServiceEntry(FieldReader(object, "ServiceEntry"));
}

void readRecord(const ScannedReader &r, ServiceEntry &out)
{
    // The entry is complete before it is assigned: if reading throws, out keeps what it had.
    out = readServiceEntry(r);
}

QString Vehicle::displayName() const
{
    // Trimming is for the test only: a name of blanks gives makeModel, while " Daily " comes back
    // with its blanks.
    return name.trimmed().isEmpty() ? makeModel : name;
}

Vehicle Vehicle::copyWith(qint64 newMileage, const std::optional<QList<ServiceEntry>> &newEntries) const
{
    Vehicle v = *this;
    v.mileage = newMileage;
    // No list keeps the present entries; a list that is given but empty removes them all.
    if (newEntries)
        v.serviceEntries = *newEntries;
    return v;
}

const QList<int> &Vehicle::defaultWarningDays()
{
    static const QList<int> days{30, 7, 0};
    return days;
}

Json Vehicle::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const Vehicle &v)
{
    appendJsonTextOf<StoredFields>(out, v);
}

namespace {

// Only the id is read as required: a missing makeModel becomes "Vehicle" and a missing mileage 0,
// whereas a service entry must have its own mileage.
template <typename Reader>
Vehicle readVehicle(const Reader &r)
{
    Vehicle v;
    v.id = r.requiredText("id");
    v.name = r.text("name", QString());
    v.makeModel = r.text("makeModel", QStringLiteral("Vehicle"));
    v.registration = r.text("registration", QString());
    v.mileage = r.whole("mileage", 0);
    v.motDue = r.optionalDate("motDue");
    v.taxDue = r.optionalDate("taxDue");
    v.insuranceDue = r.optionalDate("insuranceDue");
    v.serviceDue = r.optionalDate("serviceDue");
    v.serviceDueMileage = r.optionalWhole("serviceDueMileage");
    // The same days as defaultWarningDays(), written out again, so the two have to be changed
    // together.
    v.warningDays = r.wholeList("warningDays", {30, 7, 0});
    // The word template is needed because the type of r depends on Reader; without it the < would
    // be taken as less-than.
    v.serviceEntries = r.template records<ServiceEntry>("serviceEntries");
    v.extra = r.unreadMembers();
    return v;
}

}  // namespace

Vehicle Vehicle::fromJson(const Json &object)
{
    return readVehicle(FieldReader(object, "Vehicle"));
}

void readRecord(const ScannedReader &r, Vehicle &out)
{
    out = readVehicle(r);
}

}  // namespace orbitra
