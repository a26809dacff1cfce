/*
 * Turns vehicles with their service entries, documents and reminders into JSON and back, and makes
 * changed copies of them. StoredFields names each type's members once, and toJson() and
 * appendJson() both run it, so tree and text hold the same members in the same order. Each
 * fromJson() wraps the tree in a FieldReader, reads the known members with their fallbacks, and
 * last of all keeps the rest in extra.
 */
#include "core/categories.h"
#include "core/jsonform.h"
#include "core/payload.h"
#include "core/records.h"

namespace orbitra {

namespace {

// Every record's fields in stored order, for both the JSON tree and the JSON text.
struct StoredFields {
    // A member added to a write function also needs a read in the type's fromJson(), before
    // unreadMembers(); otherwise it is taken for an unknown one.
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

    template <typename Writer>
    static void write(const OrbitraDocument &d, Writer &w)
    {
        w.field("id", d.id);
        w.field("name", d.name);
        w.field("path", d.path);
        w.field("addedAt", d.addedAt);
        w.field("category", d.category);
        w.field("notes", d.notes);
        w.field("tags", d.tags);
        w.field("favorite", d.favorite);
        w.field("expiryDate", d.expiryDate);
        w.field("warningDays", d.warningDays);
        w.field("managed", d.managed);
        w.field("lastOpenedAt", d.lastOpenedAt);
    }

    template <typename Writer>
    static void write(const OrbitraReminder &m, Writer &w)
    {
        w.field("id", m.id);
        w.field("title", m.title);
        w.field("when", m.when);
        w.field("warningMinutes", m.warningMinutes);
        w.field("done", m.done);
        w.field("category", m.category);
        w.field("location", m.location);
        w.field("notes", m.notes);
        w.field("allDay", m.allDay);
        w.field("recurrence", m.recurrence);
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

// Everything but notes is required, so an entry without a cost or a mileage is refused rather than
// read as 0.
ServiceEntry ServiceEntry::fromJson(const Json &object)
{
    const FieldReader r(object, "ServiceEntry");
    ServiceEntry e;
    e.id = r.requiredText("id");
    e.date = r.requiredDate("date");
    e.description = r.requiredText("description");
    e.cost = r.requiredAmount("cost");
    e.mileage = r.requiredWhole("mileage");
    e.notes = r.text("notes", QString());
    e.extra = r.unreadMembers();
    return e;
}

// Trimming serves the test alone: a name of two spaces gives makeModel, while " Van " is returned
// with its spaces. If both fields are empty, so is the result.
QString Vehicle::displayName() const
{
    return name.trimmed().isEmpty() ? makeModel : name;
}

// mileage is replaced in every case, with no check that it grows, so pass the current one to keep
// it. Entries given replace the whole list; nullopt keeps it, and an empty list clears it.
Vehicle Vehicle::copyWith(qint64 newMileage, const std::optional<QList<ServiceEntry>> &newEntries) const
{
    Vehicle v = *this;
    v.mileage = newMileage;
    if (newEntries)
        v.serviceEntries = *newEntries;
    return v;
}

// The list is made at the first call and lives until the program ends, so the reference may be
// kept.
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

Vehicle Vehicle::fromJson(const Json &object)
{
    const FieldReader r(object, "Vehicle");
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
    // Stays unset when missing, unlike mileage, which falls back to 0: no service mileage set is
    // not the same as one due at 0.
    v.serviceDueMileage = r.optionalWhole("serviceDueMileage");
    // The same days as defaultWarningDays(), written out again, so a change to one needs the other
    // changed too.
    v.warningDays = r.wholeList("warningDays", {30, 7, 0});
    v.serviceEntries = r.records<ServiceEntry>("serviceEntries");
    v.extra = r.unreadMembers();
    return v;
}

// path and managed change independently: giving a new path leaves managed as it was, so a caller
// who needs both changed sets both.
OrbitraDocument OrbitraDocument::copyWith(const Changes &c) const
{
    OrbitraDocument d = *this;
    if (c.favorite)
        d.favorite = *c.favorite;
    if (c.lastOpenedAt)
        d.lastOpenedAt = *c.lastOpenedAt;
    if (c.managed)
        d.managed = *c.managed;
    if (c.path)
        d.path = *c.path;
    return d;
}

Json OrbitraDocument::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const OrbitraDocument &d)
{
    appendJsonTextOf<StoredFields>(out, d);
}

// id, name, path and addedAt are required; a document without one of them throws.
OrbitraDocument OrbitraDocument::fromJson(const Json &object)
{
    const FieldReader r(object, "OrbitraDocument");
    OrbitraDocument d;
    d.id = r.requiredText("id");
    d.name = r.requiredText("name");
    d.path = r.requiredText("path");
    d.addedAt = r.requiredDate("addedAt");
    const std::optional<QString> category = r.optionalText("category");
    // Needs d.name, so the name is read first. The guess is saved as an ordinary category and is
    // not made again at the next load.
    d.category = category ? *category : inferDocumentCategory(d.name);
    d.notes = r.text("notes", QString());
    d.tags = r.tagList("tags");
    d.favorite = r.flag("favorite", false);
    d.expiryDate = r.optionalDate("expiryDate");
    d.warningDays = r.wholeList("warningDays", {30, 7, 0});
    d.managed = r.flag("managed", false);
    d.lastOpenedAt = r.optionalDate("lastOpenedAt");
    d.extra = r.unreadMembers();
    return d;
}

// Each test asks whether a value was given, not what it is: a given false for done reopens the
// reminder, and a given empty string clears the notes. id and extra carry over.
OrbitraReminder OrbitraReminder::copyWith(const Changes &c) const
{
    OrbitraReminder m = *this;
    if (c.title)
        m.title = *c.title;
    if (c.when)
        m.when = *c.when;
    if (c.warningMinutes)
        m.warningMinutes = *c.warningMinutes;
    if (c.done)
        m.done = *c.done;
    if (c.category)
        m.category = *c.category;
    if (c.location)
        m.location = *c.location;
    if (c.notes)
        m.notes = *c.notes;
    if (c.allDay)
        m.allDay = *c.allDay;
    if (c.recurrence)
        m.recurrence = *c.recurrence;
    return m;
}

Json OrbitraReminder::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const OrbitraReminder &m)
{
    appendJsonTextOf<StoredFields>(out, m);
}

OrbitraReminder OrbitraReminder::fromJson(const Json &object)
{
    const FieldReader r(object, "OrbitraReminder");
    OrbitraReminder m;
    m.id = r.requiredText("id");
    m.title = r.requiredText("title");
    m.when = r.requiredDate("when");
    // Counted in minutes, where the other records' warnings are in days.
    m.warningMinutes = r.wholeList("warningMinutes", {60});
    m.done = r.flag("done", false);
    m.category = r.text("category", QStringLiteral("Personal"));
    m.location = r.text("location", QString());
    m.notes = r.text("notes", QString());
    m.allDay = r.flag("allDay", false);
    // A reminder without a recurrence does not repeat, whereas a bill with neither recurrence nor
    // flag becomes monthly.
    m.recurrence = r.text("recurrence", QStringLiteral("none"));
    m.extra = r.unreadMembers();
    return m;
}

}  // namespace orbitra
