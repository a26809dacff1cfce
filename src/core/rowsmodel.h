#pragma once

#include <QAbstractListModel>
#include <QByteArrayView>
#include <QMetaObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace orbitra {

// One order a full list offers for a model's rows (ListQuery). The first order a model names
// is its own, as the page shows it; the others sort by one key per row, stably.
struct RowSort {
    QString label;                          // "Largest amount"
    std::function<double(int row)> number = {};  // the key, or
    std::function<QString(int row)> text = {};   // compared case-blind
    bool descending = false;
};

// The base of the list models that screens rebuild on every store change. A rebuild that
// keeps the same records, or removes, adds or moves one of them (a delete, a new record, a
// bill paid and moved down the list), is announced as exactly that, so a list view keeps its
// scroll position and its other rows; any other rebuild resets the list.
class RowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return m_count; }
    int rowCount(const QModelIndex &parent = {}) const override;
    // The position of the row of record `id`, or -1.
    Q_INVOKABLE int indexOf(const QString &id) const;
    // One record id per row, or none when the rows are not records.
    const QStringList &ids() const { return m_ids; }

    // What a full list's filter looks for in a row: its texts as shown. Made on demand.
    virtual QString searchText(int row) const;
    // The orders a full list offers; none when the list has one order only.
    const QList<RowSort> &sorts() const { return m_sorts; }
    void setSorts(QList<RowSort> sorts) { m_sorts = std::move(sorts); }

signals:
    void countChanged();
    // After every replaceRows(), once its own announcements are done.
    void rowsReplaced();

protected:
    // Replaces every row by `count` rows. `ids` is empty for rows that are not records (they
    // are then matched by position), else one record id per row. `swap` installs the new
    // rows; it is called once, between the announcements views need around it.
    void replaceRows(int count, const QStringList &ids, const std::function<void()> &swap);

private:
    int m_count = 0;
    QStringList m_ids;
    QList<RowSort> m_sorts;
};

// A row value's fields by name, as a QML object reads them (a card that shows one row).
QVariantMap rowValues(const QMetaObject &rowType, const void *row);
template <typename Row>
QVariantMap rowValues(const Row &row)
{
    return rowValues(Row::staticMetaObject, &row);
}

// Rows that are values of one Q_GADGET type: each property of the type is one role, named
// as the property, so a delegate's `required property string title` reads the row's
// `title` and a value keeps one name from the record's row to QML. A row type may name the
// fields a full list's filter looks in with Q_CLASSINFO("searched", "title line"); without
// it every field is looked in. A map field is looked in by its texts and lists of texts.
class RowValuesModel : public RowsModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit RowValuesModel(const QMetaObject &rowType, QObject *parent = nullptr);

    // The row's fields by name; empty past the end.
    Q_INVOKABLE QVariantMap get(int index) const;
    // The role that reads the field `name`, or -1.
    int roleOf(QByteArrayView name) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QString searchText(int row) const override;
    // What the filter looks for in a row, when it is not the row's searched fields.
    void setSearchTexts(std::function<QString(int row)> texts) { m_searchTexts = std::move(texts); }

protected:
    // Row `index` (0 <= index < count()), made when first read; it stays valid until the next
    // replaceRows().
    virtual const void *rowAt(int index) const;

private:
    const QMetaObject &m_type;
    QHash<int, QByteArray> m_roleNames;
    QList<int> m_searched;  // property indexes
    std::function<QString(int)> m_searchTexts;
};

// A list of rows of type `Row` (a Q_GADGET) whose values are made only when a row is first
// read. Screens rebuild on every store change; a list of ten thousand bills then costs a
// sort, not ten thousand sets of formatted dates, until the rows are actually shown.
template <typename Row>
class RowList : public RowValuesModel {
public:
    using Maker = std::function<Row(int)>;

    explicit RowList(QObject *parent = nullptr) : RowValuesModel(Row::staticMetaObject, parent) {}

    // Replaces every row: `count` rows, row i made by maker(i) when first read. Rows of
    // records name them in `ids` (one per row), so that views follow a record that moves.
    void reset(int count, Maker maker, const QStringList &ids = {})
    {
        replaceRows(count, ids, [&] {
            m_maker = std::move(maker);
            m_made.assign(size_t(std::max(0, count)), std::nullopt);
        });
    }

    const Row &row(int index) const
    {
        Q_ASSERT(index >= 0 && index < count());
        std::optional<Row> &slot = m_made[size_t(index)];
        if (!slot)
            slot = m_maker(index);
        return *slot;
    }

    // Row `index` is made again when next read, and views are told: one row changed in
    // place (a choice in a review) without rebuilding the others.
    void refreshRow(int index)
    {
        if (index < 0 || index >= count())
            return;
        m_made[size_t(index)].reset();
        emit dataChanged(this->index(index), this->index(index));
    }

    // Replaces every row by rows already made: for short lists built whole.
    void setRows(QList<Row> rows, const QStringList &ids = {})
    {
        const int count = int(rows.size());
        reset(count, [rows = std::move(rows)](int i) { return rows[i]; }, ids);
    }

    // Every row, made now; for tests and tools.
    QList<Row> rows() const
    {
        QList<Row> all;
        all.reserve(count());
        for (int i = 0; i < count(); ++i)
            all.append(row(i));
        return all;
    }

protected:
    const void *rowAt(int index) const override { return &row(index); }

private:
    Maker m_maker;
    mutable std::vector<std::optional<Row>> m_made;
};

// A row that its delegate takes whole, as one object (a vehicle's card, a document's card):
// the card components also show the same maps outside lists.
struct CardRow {
    Q_GADGET
    Q_CLASSINFO("searched", "modelData")
    Q_PROPERTY(QString rowId MEMBER rowId)            // the record's id
    Q_PROPERTY(QVariantMap modelData MEMBER modelData)  // the card's values, as its component reads them

public:
    QString rowId;
    QVariantMap modelData;
};
using CardRowsModel = RowList<CardRow>;

// A row as ListCard shows it: a badge, the title over the subtitle, and a figure or status
// at the right.
struct ListRow {
    Q_GADGET
    Q_PROPERTY(QString icon MEMBER icon)          // Material icon name of the badge
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)  // the grey line under the title
    Q_PROPERTY(QString trailing MEMBER trailing)  // at the right: a cost, "8d overdue"; empty for none

public:
    QString icon;
    QString title;
    QString subtitle;
    QString trailing;
};
using ListRowsModel = RowList<ListRow>;

}  // namespace orbitra
