#include "core/rowsmodel.h"

#include <algorithm>

namespace orbitra {

namespace {

// How `after` differs from `before`, when it is one simple step.
struct Step {
    enum Kind { Same, Remove, Insert, Move, Other } kind = Other;
    int from = 0;  // the row removed, inserted or moved (its position in `before` for a move)
    int to = 0;    // for a move: the position in `before` it is inserted in front of
};

Step stepBetween(const QStringList &before, const QStringList &after)
{
    const auto n = before.size(), m = after.size();
    qsizetype first = 0;
    while (first < n && first < m && before[first] == after[first])
        ++first;
    if (n == m && first == n)
        return {Step::Same};
    const auto tailEqual = [](const QStringList &a, qsizetype ai, const QStringList &b, qsizetype bi, qsizetype length) {
        return std::equal(a.begin() + ai, a.begin() + ai + length, b.begin() + bi);
    };
    if (n == m + 1 && tailEqual(before, first + 1, after, first, m - first))
        return {Step::Remove, int(first)};
    if (m == n + 1 && tailEqual(after, first + 1, before, first, n - first))
        return {Step::Insert, int(first)};
    if (n != m)
        return {};
    qsizetype last = n - 1;
    while (last > first && before[last] == after[last])
        --last;
    const qsizetype span = last - first;
    // One row moved down: it sits at `last` now, the rows between moved up by one.
    if (before[first] == after[last] && tailEqual(before, first + 1, after, first, span))
        return {Step::Move, int(first), int(last + 1)};
    // One row moved up.
    if (before[last] == after[first] && tailEqual(before, first, after, first + 1, span))
        return {Step::Move, int(last), int(first)};
    return {};
}

}  // namespace

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int RowsModel::indexOf(const QString &id) const
{
    return int(m_ids.indexOf(id));
}

QString RowsModel::searchText(int) const
{
    return {};
}

void RowsModel::replaceRows(int count, const QStringList &ids, const std::function<void()> &swap)
{
    count = std::max(0, count);
    Q_ASSERT(ids.isEmpty() || ids.size() == count);
    const int before = m_count;
    // No ids and no rows is an emptied list of records when records were shown.
    const bool keyed = !ids.isEmpty() || (count == 0 && !m_ids.isEmpty());
    const bool wasKeyed = !m_ids.isEmpty() || m_count == 0;
    Step step;
    if (keyed && wasKeyed)
        step = stepBetween(m_ids, ids);
    else if (!keyed && m_ids.isEmpty())
        step.kind = count == m_count ? Step::Same : Step::Other;

    switch (step.kind) {
    case Step::Same:
        break;
    case Step::Remove:
        beginRemoveRows({}, step.from, step.from);
        break;
    case Step::Insert:
        beginInsertRows({}, step.from, step.from);
        break;
    case Step::Move:
        beginMoveRows({}, step.from, step.from, {}, step.to);
        break;
    case Step::Other:
        beginResetModel();
        break;
    }
    m_count = count;
    m_ids = ids;
    swap();
    switch (step.kind) {
    case Step::Same:
        break;
    case Step::Remove:
        endRemoveRows();
        break;
    case Step::Insert:
        endInsertRows();
        break;
    case Step::Move:
        endMoveRows();
        break;
    case Step::Other:
        endResetModel();
        break;
    }
    // The texts of the rows that stayed may have changed too (a count, a due date).
    if (step.kind != Step::Other && m_count > 0)
        emit dataChanged(index(0), index(m_count - 1));
    if (m_count != before)
        emit countChanged();
    emit rowsReplaced();
}

void VariantRowsModel::reset(const QStringList &ids, Maker maker)
{
    replaceRows(int(ids.size()), ids, [&] {
        m_rowIds = ids;
        m_maker = std::move(maker);
        m_made.assign(size_t(ids.size()), std::nullopt);
    });
}

const QVariantMap &VariantRowsModel::row(int index) const
{
    Q_ASSERT(index >= 0 && index < count());
    std::optional<QVariantMap> &slot = m_made[size_t(index)];
    if (!slot)
        slot = m_maker(index);
    return *slot;
}

QVariantList VariantRowsModel::rows() const
{
    QVariantList all;
    all.reserve(count());
    for (int i = 0; i < count(); ++i)
        all.append(row(i));
    return all;
}

QVariantMap VariantRowsModel::get(int index) const
{
    return index >= 0 && index < count() ? row(index) : QVariantMap();
}

QVariant VariantRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    switch (role) {
    case IdRole: return m_rowIds[index.row()];
    case DataRole: return row(index.row());
    default: return {};
    }
}

QString VariantRowsModel::searchText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    if (m_searchTexts)
        return m_searchTexts(index);
    QStringList texts;
    const QVariantMap &values = row(index);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            texts.append(it.value().toString());
        else if (it.value().typeId() == QMetaType::QStringList || it.value().typeId() == QMetaType::QVariantList)
            texts.append(it.value().toStringList());  // tags
    }
    return texts.join(QLatin1Char('\n'));
}

QHash<int, QByteArray> VariantRowsModel::roleNames() const
{
    return {{IdRole, "rowId"}, {DataRole, "modelData"}};
}

}  // namespace orbitra
