/*
 * Runs the search behind the search screen and turns its hits into list rows. A new query, a new
 * section and a change of the document text index all end in recompute(), which replaces hits and
 * rows together and then announces the change. A hit carries an id and display text but no record,
 * so opening one goes through lookUp(), which asks the store afresh.
 */
#include "search/searchpagemodel.h"

#include "calendar/remindereditor.h"
#include "core/recordlists.h"
#include "core/store.h"
#include "documents/documenttextindex.h"
#include "documents/documentvalue.h"

#include <memory>

namespace orbitra {

SearchPageModel::SearchPageModel(QObject *parent) : StoreFollower(parent)
{
    connect(&DocumentTextIndex::shared(), &DocumentTextIndex::changed, this, &SearchPageModel::recompute);
    recompute();
}

void SearchPageModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    recompute();
}

void SearchPageModel::setSectionFilter(const QString &section)
{
    // An unknown section would match no kind and empty the list, so it is ignored and the old
    // filter stays.
    if (!searchSections().contains(section) || section == m_section)
        return;
    m_section = section;
    recompute();
}

QString SearchPageModel::countText() const
{
    return QString::number(m_items->size()) + (m_items->size() == 1 ? QStringLiteral(" result") : QStringLiteral(" results"));
}

QVariantMap SearchPageModel::lookUp(const QString &kind, const QString &recordId) const
{
    QVariant record;
    if (const OrbitraStore *s = store()) {
        // These kinds hand back the id itself once it is found in the store; reminders and
        // documents hand back a whole value instead.
        const auto idIf = [&](const auto &list) {
            if (indexOfId(list, recordId) >= 0)
                record = recordId;
        };
        if (kind == QLatin1String("bill"))
            idIf(s->bills());
        else if (kind == QLatin1String("expense"))
            idIf(s->expenses());
        else if (kind == QLatin1String("income"))
            idIf(s->incomeSources());
        else if (kind == QLatin1String("saving"))
            idIf(s->savingsGoals());
        else if (kind == QLatin1String("vehicle"))
            idIf(s->vehicles());
        else if (kind == QLatin1String("reminder")) {
            if (const qsizetype at = indexOfId(s->reminders(), recordId); at >= 0)
                record = reminderValue(s->reminders()[at]);
        } else if (kind == QLatin1String("document")) {
            if (const qsizetype at = indexOfId(s->documents(), recordId); at >= 0)
                record = documentValue(s->documents()[at]);
        }
    }
    // The variant stays invalid without a store, for an unknown kind or for a missing id, and each
    // of these reads as not found.
    return {{QStringLiteral("found"), record.isValid()}, {QStringLiteral("record"), record}};
}

void SearchPageModel::recompute()
{
    // Shared with the rows' maker, which reads it as the rows are first shown.
    auto items = std::make_shared<const QList<OrbitraSearchItem>>(
        store() ? searchOrbitra(*store(), m_query, m_section) : QList<OrbitraSearchItem>());
    m_items = items;
    QStringList ids;
    ids.reserve(items->size());
    // Ids of different kinds may coincide: they only tell a view which rows stayed.
    for (const OrbitraSearchItem &item : *items)
        ids.append(item.recordId);
    // The maker holds its own pointer to the hits, so a row made late still reads the list it was
    // counted from.
    m_rows.reset(int(ids.size()), [items](int i) {
        const OrbitraSearchItem &item = (*items)[i];
        const QString line = item.section + QStringLiteral(" • ") + item.subtitle;
        return SearchRow{item.section, item.title, item.subtitle, item.icon, item.kind, item.recordId, line,
                         item.title + QStringLiteral(", ") + line};
    }, ids);
    // Last, so that a listener finds the new count and the new rows in step.
    emit changed();
}

}  // namespace orbitra
