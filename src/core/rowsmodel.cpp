/*
 * Turns a rebuilt list of rows into the smallest announcement a view can follow, and serves row
 * values to QML by reflection. replaceRows compares the old and new record ids, opens the matching
 * begin call, installs the new count, ids and rows, then closes it and signals what changed. The
 * value model on top maps each property of a row type to a role and fetches the row through rowAt,
 * so a row is asked for only when something reads it.
 */
#include "core/rowsmodel.h"

#include <QMetaProperty>

#include <algorithm>

namespace orbitra {

namespace {

// How `after` differs from `before`, when it is one simple step.
struct Step {
    // Other is the default, so returning an empty Step asks for a full reset.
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
    // Nothing here checks bounds: each caller first fixes the sizes so that `length` entries exist
    // in both lists.
    const auto tailEqual = [](const QStringList &a, qsizetype ai, const QStringList &b, qsizetype bi, qsizetype length) {
        return std::equal(a.begin() + ai, a.begin() + ai + length, b.begin() + bi);
    };
    // For A B C to A C, first is 1 and the one id after B matches, so row 1 is removed.
    if (n == m + 1 && tailEqual(before, first + 1, after, first, m - first))
        return {Step::Remove, int(first)};
    if (m == n + 1 && tailEqual(after, first + 1, before, first, n - first))
        return {Step::Insert, int(first)};
    if (n != m)
        return {};
    // The sizes are equal and some row differs, so this scan stops at `first` at the latest. If
    // only one id was replaced, span is 0 and neither move test matches, which gives a reset.
    qsizetype last = n - 1;
    while (last > first && before[last] == after[last])
        --last;
    // A B C D to A C D B gives first 1, last 3, span 2 and a move from 1 to 4, since the target
    // counts positions before the move. A D B C gives a move from 3 to 1.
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
    // An empty list counts as keyed, so the first record to arrive is announced as an insert.
    const bool wasKeyed = !m_ids.isEmpty() || m_count == 0;
    Step step;
    if (keyed && wasKeyed)
        step = stepBetween(m_ids, ids);
    else if (!keyed && m_ids.isEmpty())
        step.kind = count == m_count ? Step::Same : Step::Other;

    // The begin call must come while count and ids still describe the old rows, and the second
    // switch must close the same kind.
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

namespace {

// Property i has role firstRole + i; data() and roleOf() rely on the same offset.
constexpr int firstRole = Qt::UserRole + 1;

// The texts of one field as the filter reads them: a text, a list of texts (tags), or the
// texts and lists of texts of a map.
void appendTexts(QStringList &texts, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        texts.append(value.toString());
        break;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        texts.append(value.toStringList());
        break;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Maps inside a map are skipped, so the recursion goes one level deep.
            if (it.value().typeId() != QMetaType::QVariantMap)
                appendTexts(texts, it.value());
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

// `row` must point to a value of the type `rowType` describes; nothing checks it.
QVariantMap rowValues(const QMetaObject &rowType, const void *row)
{
    QVariantMap values;
    for (int i = 0; i < rowType.propertyCount(); ++i)
        values.insert(QString::fromLatin1(rowType.property(i).name()), rowType.property(i).readOnGadget(row));
    return values;
}

// The meta-object is kept by reference and must outlive the model, as a type's staticMetaObject
// does.
RowValuesModel::RowValuesModel(const QMetaObject &rowType, QObject *parent) : RowsModel(parent), m_type(rowType)
{
    for (int i = 0; i < m_type.propertyCount(); ++i)
        m_roleNames.insert(firstRole + i, m_type.property(i).name());
    const int info = m_type.indexOfClassInfo("searched");
    if (info >= 0) {
        // Names are separated by exactly one space; an unknown name asserts in debug builds and is
        // skipped otherwise.
        const QByteArrayList names = QByteArray(m_type.classInfo(info).value()).split(' ');
        for (const QByteArray &name : names) {
            const int property = m_type.indexOfProperty(name.constData());
            Q_ASSERT_X(property >= 0, "RowValuesModel", "a searched field that the row type does not have");
            if (property >= 0)
                m_searched.append(property);
        }
    } else {
        for (int i = 0; i < m_type.propertyCount(); ++i)
            m_searched.append(i);
    }
}

const void *RowValuesModel::rowAt(int) const
{
    return nullptr;
}

QVariantMap RowValuesModel::get(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return rowValues(m_type, rowAt(index));
}

int RowValuesModel::roleOf(QByteArrayView name) const
{
    // The view may lack a terminating zero, which the lookup needs, hence the copy.
    const int property = m_type.indexOfProperty(name.toByteArray().constData());
    return property < 0 ? -1 : firstRole + property;
}

QVariant RowValuesModel::data(const QModelIndex &index, int role) const
{
    // Built-in roles such as Qt::DisplayRole lie below firstRole, turn negative here and yield an
    // empty value.
    const int property = role - firstRole;
    if (!index.isValid() || index.row() < 0 || index.row() >= count() || property < 0
        || property >= m_type.propertyCount())
        return {};
    return m_type.property(property).readOnGadget(rowAt(index.row()));
}

QHash<int, QByteArray> RowValuesModel::roleNames() const
{
    return m_roleNames;
}

QString RowValuesModel::searchText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // A function set by setSearchTexts replaces the field lookup entirely, and the row is then not
    // fetched here.
    if (m_searchTexts)
        return m_searchTexts(index);
    const void *row = rowAt(index);
    QStringList texts;
    for (int property : m_searched)
        appendTexts(texts, m_type.property(property).readOnGadget(row));
    // The line break keeps the end of one field and the start of the next from reading as one
    // word.
    return texts.join(QLatin1Char('\n'));
}

}  // namespace orbitra
