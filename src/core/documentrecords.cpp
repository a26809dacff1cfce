/*
 * Copies document records and turns them to and from JSON. StoredFields lists the stored members
 * once for both the tree and the text, and readOrbitraDocument does the same for both readers, so
 * the two forms cannot drift apart.
 */
#include "core/categories.h"
#include "core/jsonform.h"
#include "core/payload.h"
#include "core/records.h"

namespace orbitra {

namespace {

// A document's fields in stored order, for both the JSON tree and the JSON text.
struct StoredFields {
    template <typename Writer>
    static void write(const OrbitraDocument &d, Writer &w)
    {
        // Each key is read back under the same name in readOrbitraDocument; a key added or renamed
        // here must change there too.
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
};

}  // namespace

// An unset member of `c` keeps the present value, and fields that Changes does not touch come
// along with the copy.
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

namespace {

// One reading for both readers: FieldReader over a tree, ScannedReader over the scanned text.
template <typename Reader>
OrbitraDocument readOrbitraDocument(const Reader &r)
{
    OrbitraDocument d;
    d.id = r.requiredText("id");
    d.name = r.requiredText("name");
    d.path = r.requiredText("path");
    d.addedAt = r.requiredDate("addedAt");
    // The guess needs d.name, so the name has to be read first. It is made only when the reader
    // gives no category.
    const std::optional<QString> category = r.optionalText("category");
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

}  // namespace

OrbitraDocument OrbitraDocument::fromJson(const Json &object)
{
    return readOrbitraDocument(FieldReader(object, "OrbitraDocument"));
}

void readRecord(const ScannedReader &r, OrbitraDocument &out)
{
    // The record is replaced whole, so nothing `out` held before survives.
    out = readOrbitraDocument(r);
}

}  // namespace orbitra
