#include "core/categories.h"
#include "core/jsonread.h"
#include "core/records.h"

namespace orbitra {

namespace {

Json optionalWholeJson(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json ServiceEntry::toJson() const
{
    Json json = Json::object();
    json["id"] = textJson(id);
    json["date"] = dateJson(date);
    json["description"] = textJson(description);
    json["cost"] = cost;
    json["mileage"] = mileage;
    json["notes"] = textJson(notes);
    return json;
}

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
    return e;
}

QString Vehicle::displayName() const
{
    return name.trimmed().isEmpty() ? makeModel : name;
}

Vehicle Vehicle::copyWith(qint64 newMileage, const std::optional<QList<ServiceEntry>> &newEntries) const
{
    Vehicle v = *this;
    v.mileage = newMileage;
    if (newEntries)
        v.serviceEntries = *newEntries;
    return v;
}

Json Vehicle::toJson() const
{
    Json json = Json::object();
    json["id"] = textJson(id);
    json["name"] = textJson(name);
    json["makeModel"] = textJson(makeModel);
    json["registration"] = textJson(registration);
    json["mileage"] = mileage;
    json["motDue"] = optionalDateJson(motDue);
    json["taxDue"] = optionalDateJson(taxDue);
    json["insuranceDue"] = optionalDateJson(insuranceDue);
    json["serviceDue"] = optionalDateJson(serviceDue);
    json["serviceDueMileage"] = optionalWholeJson(serviceDueMileage);
    json["warningDays"] = wholeListJson(warningDays);
    json["serviceEntries"] = recordsJson(serviceEntries);
    return json;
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
    v.serviceDueMileage = r.optionalWhole("serviceDueMileage");
    v.warningDays = r.wholeList("warningDays", {30, 7, 0});
    v.serviceEntries = r.records<ServiceEntry>("serviceEntries");
    return v;
}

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
    Json json = Json::object();
    json["id"] = textJson(id);
    json["name"] = textJson(name);
    json["path"] = textJson(path);
    json["addedAt"] = dateJson(addedAt);
    json["category"] = textJson(category);
    json["notes"] = textJson(notes);
    Json tagArray = Json::array();
    for (const QString &tag : tags)
        tagArray.push_back(textJson(tag));
    json["tags"] = std::move(tagArray);
    json["favorite"] = favorite;
    json["expiryDate"] = optionalDateJson(expiryDate);
    json["warningDays"] = wholeListJson(warningDays);
    json["managed"] = managed;
    json["lastOpenedAt"] = optionalDateJson(lastOpenedAt);
    return json;
}

OrbitraDocument OrbitraDocument::fromJson(const Json &object)
{
    const FieldReader r(object, "OrbitraDocument");
    OrbitraDocument d;
    d.id = r.requiredText("id");
    d.name = r.requiredText("name");
    d.path = r.requiredText("path");
    d.addedAt = r.requiredDate("addedAt");
    const std::optional<QString> category = r.optionalText("category");
    d.category = category ? *category : inferDocumentCategory(d.name);
    d.notes = r.text("notes", QString());
    d.tags = r.tagList("tags");
    d.favorite = r.flag("favorite", false);
    d.expiryDate = r.optionalDate("expiryDate");
    d.warningDays = r.wholeList("warningDays", {30, 7, 0});
    d.managed = r.flag("managed", false);
    d.lastOpenedAt = r.optionalDate("lastOpenedAt");
    return d;
}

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
    Json json = Json::object();
    json["id"] = textJson(id);
    json["title"] = textJson(title);
    json["when"] = dateJson(when);
    json["warningMinutes"] = wholeListJson(warningMinutes);
    json["done"] = done;
    json["category"] = textJson(category);
    json["location"] = textJson(location);
    json["notes"] = textJson(notes);
    json["allDay"] = allDay;
    json["recurrence"] = textJson(recurrence);
    return json;
}

OrbitraReminder OrbitraReminder::fromJson(const Json &object)
{
    const FieldReader r(object, "OrbitraReminder");
    OrbitraReminder m;
    m.id = r.requiredText("id");
    m.title = r.requiredText("title");
    m.when = r.requiredDate("when");
    m.warningMinutes = r.wholeList("warningMinutes", {60});
    m.done = r.flag("done", false);
    m.category = r.text("category", QStringLiteral("Personal"));
    m.location = r.text("location", QString());
    m.notes = r.text("notes", QString());
    m.allDay = r.flag("allDay", false);
    m.recurrence = r.text("recurrence", QStringLiteral("none"));
    return m;
}

}  // namespace orbitra
