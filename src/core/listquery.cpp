/*
 * Presents a source model's rows filtered, sorted and with a current row, without copying the
 * records. Setters and source changes mark what is outdated and end in refresh(), which rebuilds
 * the sort order and search texts only if stale, derives the shown-to-source map from them and
 * publishes it through replaceRows(). data() and searchText() then translate each shown row
 * through that map. The order and search texts are indexed by source row, so they must be marked
 * stale whenever the source's rows change.
 */
#include "core/listquery.h"

#include "core/format.h"

#include <algorithm>
#include <numeric>

namespace orbitra {

ListQuery::ListQuery(QObject *parent) : RowsModel(parent) {}

void ListQuery::setSource(RowsModel *source)
{
    if (source == m_source)
        return;
    // Without this the previous source would go on triggering refreshes here.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &RowsModel::rowsReplaced, this, &ListQuery::sourceRowsChanged);
        connect(m_source, &QObject::destroyed, this, [this] { setSource(nullptr); });
    }
    // The new source may offer fewer sorts than the old one, so an index past its end falls back
    // to 0. The second test avoids announcing a change when there are no sorts and the index is
    // already 0.
    if (m_sortIndex >= sortLabels().size() && m_sortIndex != 0) {
        m_sortIndex = 0;
        emit sortIndexChanged();
    }
    emit sourceChanged();
    sourceRowsChanged();
}

void ListQuery::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    // Only the needle changes, so refresh() can reuse the cached order and search texts.
    m_needle = text.trimmed().toCaseFolded();
    emit filterTextChanged();
    refresh();
}

QStringList ListQuery::sortLabels() const
{
    QStringList labels;
    if (m_source) {
        for (const RowSort &sort : m_source->sorts())
            labels.append(sort.label);
    }
    return labels;
}

void ListQuery::setSortIndex(int index)
{
    // The inner max keeps the upper bound at 0 when there are no labels, since clamp() needs low
    // <= high.
    index = std::clamp(index, 0, std::max(0, int(sortLabels().size()) - 1));
    if (index == m_sortIndex)
        return;
    m_sortIndex = index;
    m_orderStale = true;
    emit sortIndexChanged();
    refresh();
}

void ListQuery::setCurrent(int row)
{
    // Out-of-range rows are pulled to the nearest end, and an empty list gives -1.
    row = count() == 0 ? -1 : std::clamp(row, 0, count() - 1);
    if (row == m_current)
        return;
    m_current = row;
    emit currentChanged();
}

QString ListQuery::countText() const
{
    const int all = m_source ? m_source->count() : 0;
    const QString items = all == 1 ? QStringLiteral("1 item") : wholeNumber(all) + QStringLiteral(" items");
    // A filter that matches every row also gets the plain form. With one source row and none
    // shown, the text is "0 of 1 item".
    return count() == all ? items : wholeNumber(count()) + QStringLiteral(" of ") + items;
}

QString ListQuery::emptyText() const
{
    if (count() > 0 || m_needle.isEmpty())
        return {};
    return QStringLiteral("Nothing matches \u201c") + m_filterText.trimmed() + QStringLiteral("\u201d.");
}

// A movement key counts as handled even if the row stays put at an end. With ten rows, the current
// row 7 and a page of 4, Page Down aims for 11 and stops at 9.
bool ListQuery::move(int key, int pageRows)
{
    const int last = count() - 1;
    const int page = std::max(1, pageRows);
    const int from = m_current;
    int to = from;
    switch (key) {
    case Qt::Key_Up: to = from - 1; break;
    case Qt::Key_Down: to = from + 1; break;
    case Qt::Key_PageUp: to = from - page; break;
    case Qt::Key_PageDown: to = from + page; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    default: return false;
    }
    setCurrent(std::clamp(to, 0, std::max(0, last)));
    return true;
}

int ListQuery::sourceRow(int row) const
{
    return row >= 0 && size_t(row) < m_map.size() ? m_map[size_t(row)] : -1;
}

QVariant ListQuery::data(const QModelIndex &index, int role) const
{
    const int row = index.isValid() ? sourceRow(index.row()) : -1;
    // Also covers a mapped row beyond the source's present count, as the map is only rebuilt in
    // refresh().
    if (!m_source || row < 0 || row >= m_source->count())
        return {};
    return m_source->data(m_source->index(row), role);
}

QHash<int, QByteArray> ListQuery::roleNames() const
{
    return m_source ? m_source->roleNames() : QHash<int, QByteArray>();
}

QString ListQuery::searchText(int row) const
{
    return m_source ? m_source->searchText(sourceRow(row)) : QString();
}

void ListQuery::sourceRowsChanged()
{
    m_haystacksStale = true;
    m_orderStale = true;
    refresh();
}

void ListQuery::refresh()
{
    const int total = m_source ? m_source->count() : 0;
    const QList<RowSort> sorts = m_source ? m_source->sorts() : QList<RowSort>();

    // An empty m_order stands for the source's own order. Sort index 0 always means that, whatever
    // keys the first sort has.
    if (m_orderStale) {
        m_order.clear();
        if (m_sortIndex > 0 && m_sortIndex < sorts.size()) {
            const RowSort &sort = sorts[m_sortIndex];
            m_order.resize(size_t(total));
            std::iota(m_order.begin(), m_order.end(), 0);
            if (sort.number) {
                // Keys are fetched once per row, not at each comparison.
                std::vector<double> keys(static_cast<size_t>(total));
                for (int i = 0; i < total; ++i)
                    keys[size_t(i)] = sort.number(i);
                // Stable, and descending swaps the comparison instead of reversing the result, so
                // ties keep the source's order: keys 5, 9, 5 descending give rows 1, 0, 2.
                std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                    return sort.descending ? keys[size_t(a)] > keys[size_t(b)] : keys[size_t(a)] < keys[size_t(b)];
                });
            } else if (sort.text) {
                std::vector<QString> keys(static_cast<size_t>(total));
                for (int i = 0; i < total; ++i)
                    keys[size_t(i)] = sort.text(i).toCaseFolded();
                std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                    return sort.descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
                });
            }
        }
        m_orderStale = false;
    }
    // Search texts are built only once a filter needs them; until then they stay stale, however
    // often the source changes.
    if (!m_needle.isEmpty() && m_haystacksStale) {
        m_haystacks.assign(size_t(total), QString());
        for (int i = 0; i < total; ++i)
            m_haystacks[size_t(i)] = m_source->searchText(i).toCaseFolded();
        m_haystacksStale = false;
    }

    // Walking in sorted order while filtering leaves the map sorted, so typing never needs a new
    // sort.
    std::vector<int> map;
    map.reserve(size_t(total));
    for (int i = 0; i < total; ++i) {
        const int row = m_order.empty() ? i : m_order[size_t(i)];
        if (m_needle.isEmpty() || m_haystacks[size_t(row)].contains(m_needle))
            map.push_back(row);
    }

    const QStringList &sourceIds = m_source ? m_source->ids() : QStringList();
    QStringList ids;
    if (!sourceIds.isEmpty()) {
        if (int(map.size()) == total && m_order.empty()) {
            ids = sourceIds;  // every row in the source's order: the same list, shared
        } else {
            ids.reserve(qsizetype(map.size()));
            for (int row : map)
                ids.append(sourceIds[row]);
        }
    }

    // The keyboard stays on the same record when it is still shown.
    const QString currentId = m_current >= 0 && m_current < this->ids().size() ? this->ids()[m_current] : QString();
    // The swap is passed as a callback so that replaceRows() decides when sourceRow() starts to
    // answer from the new map. The old current id had to be read before this call, which brings in
    // the new ids.
    replaceRows(int(map.size()), ids, [&] { m_map.swap(map); });
    int current = currentId.isEmpty() ? m_current : indexOf(currentId);
    // If the record is no longer shown, the keyboard keeps its position, or takes the last row
    // when the list became shorter: from row 5 with three rows left it goes to row 2.
    if (current < 0)
        current = std::min(m_current, count() - 1);
    // Rows appearing in a list that was empty put the keyboard on the first one.
    if (current < 0 && count() > 0)
        current = 0;
    setCurrent(current);
    emit summaryChanged();
}

}  // namespace orbitra
