/*
 * Presents the first rows of a source model, up to a limit, as a list model of its own. The
 * source's signals drive it: begin() opens a model reset before a change that can touch the head,
 * end() recounts and closes it, and m_resetting keeps the two paired. Rows keep their numbers, so
 * data() hands the row straight to the source. m_count is the size views were last told, and end()
 * is where it changes.
 */
#include "core/listhead.h"

#include <algorithm>

namespace orbitra {

void ListHead::setSource(QAbstractItemModel *source)
{
    if (source == m_source)
        return;
    begin();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        // The head is a handful of rows: any change of shape that reaches it rebuilds it.
        // Changes wholly below the head leave it alone.
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, &ListHead::begin);
        connect(m_source, &QAbstractItemModel::modelReset, this, &ListHead::end);
        connect(m_source, &QAbstractItemModel::layoutAboutToBeChanged, this, &ListHead::begin);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &ListHead::end);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int) { beginUnlessBeyond(first); });
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &ListHead::endUnlessBeyond);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int) { beginUnlessBeyond(first); });
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &ListHead::endUnlessBeyond);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                    // A move touches the head if either end lies in it: with a limit of 5, moving
                    // row 9 to 2 passes 2 and opens a reset.
                    beginUnlessBeyond(std::min(first, to));
                });
        connect(m_source, &QAbstractItemModel::rowsMoved, this, &ListHead::endUnlessBeyond);
        connect(m_source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    // Clipped to the head: with 5 rows shown, a change of rows 3 to 9 is passed on
                    // as 3 to 4, and one of rows 7 to 9 is dropped.
                    const int last = std::min(bottomRight.row(), m_count - 1);
                    if (topLeft.row() <= last)
                        emit dataChanged(index(topLeft.row()), index(last), roles);
                });
        connect(m_source, &QObject::destroyed, this, [this] {
            begin();
            // With the pointer cleared, headCount() gives 0, so end() leaves an empty list without
            // calling the dying model.
            m_source.clear();
            end();
            emit sourceChanged();
        });
    }
    end();
    emit sourceChanged();
}

void ListHead::setLimit(int limit)
{
    limit = std::max(0, limit);
    if (limit == m_limit)
        return;
    begin();
    m_limit = limit;
    end();
    emit limitChanged();
}

int ListHead::headCount() const
{
    return m_source ? std::min(m_limit, m_source->rowCount()) : 0;
}

void ListHead::begin()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void ListHead::end()
{
    if (!m_resetting)
        return;
    const int before = m_count;
    // The new count has to be in place before endResetModel(), because views ask for rowCount()
    // again while it runs.
    m_count = headCount();
    m_resetting = false;
    endResetModel();
    if (m_count != before)
        emit countChanged();
}

void ListHead::beginUnlessBeyond(int first)
{
    // A row added or removed below a full head changes nothing in it.
    if (first >= m_limit && m_count == m_limit)
        return;
    begin();
}

void ListHead::endUnlessBeyond()
{
    // An open reset must be closed even when the count is unchanged, since the rows themselves may
    // differ.
    if (m_resetting)
        end();
    else if (headCount() != m_count)  // a short head grows or shrinks with its source
        begin(), end();
}

int ListHead::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ListHead::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid() || index.row() >= m_count)
        return {};
    return m_source->data(m_source->index(index.row(), 0), role);
}

QHash<int, QByteArray> ListHead::roleNames() const
{
    return m_source ? m_source->roleNames() : QHash<int, QByteArray>();
}

}  // namespace orbitra
