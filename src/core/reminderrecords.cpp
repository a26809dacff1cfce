/*
 * Stores, reads and copies calendar reminders and decides when one is overdue. One template lists
 * the fields for writing and another reads them, so the JSON tree and the JSON text cannot drift
 * apart. The public functions only pick the writer or reader to run through these templates.
 */
#include "core/jsonform.h"
#include "core/payload.h"
#include "core/records.h"

namespace orbitra {

namespace {

// A reminder's fields in stored order, for both the JSON tree and the JSON text.
struct StoredFields {
    // A key added here needs the same key in readOrbitraReminder(), or the saved value does not
    // come back into its field.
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
        if (m.end)
            w.field("end", m.end);
        if (!m.repeat.isEmpty())
            w.field("repeat", m.repeat);
    }
};

}  // namespace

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
    // The member is an optional within an optional: the outer one says whether to change the end,
    // and an empty inner one removes it.
    if (c.end)
        m.end = *c.end;
    if (c.repeat)
        m.repeat = *c.repeat;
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

namespace {

// One reading for both readers: FieldReader over a tree, ScannedReader over the scanned text.
template <typename Reader>
OrbitraReminder readOrbitraReminder(const Reader &r)
{
    OrbitraReminder m;
    // These three have no fallback; the fields below fall back to the same values a newly built
    // reminder has.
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
    m.end = r.optionalDate("end");
    m.repeat = r.text("repeat", QString());
    // Comes after the reads above, as `extra` is for the members they leave unread.
    m.extra = r.unreadMembers();
    return m;
}

}  // namespace

OrbitraReminder OrbitraReminder::fromJson(const Json &object)
{
    return readOrbitraReminder(FieldReader(object, "OrbitraReminder"));
}

void readRecord(const ScannedReader &r, OrbitraReminder &out)
{
    // The record is read in full before it is assigned, so a read that throws leaves `out` as it
    // was.
    out = readOrbitraReminder(r);
}

bool reminderOverdue(const OrbitraReminder &reminder, const DateTime &now)
{
    if (reminder.done)
        return false;
    // An end at or before the start counts as no end: with both at 10:00, the start alone decides.
    if (!reminder.end || !(reminder.when < *reminder.end))
        return reminder.when < now;
    // Compares days, not moments: a last day of the 5th is overdue from the 6th, whatever time the
    // end holds.
    if (reminder.allDay)
        return reminder.end->date() < now.date();
    return *reminder.end < now;
}

}  // namespace orbitra
