#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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

// Rows as maps, each made when first read: for lists whose delegates take one `modelData`
// object (a vehicle card). Roles: `rowId` and `modelData`.
class VariantRowsModel : public RowsModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, DataRole };
    using Maker = std::function<QVariantMap(int)>;

    using RowsModel::RowsModel;

    // Row i is the record ids[i], made by maker(i) when first read.
    void reset(const QStringList &ids, Maker maker);
    const QVariantMap &row(int index) const;
    QVariantList rows() const;  // every row, made now; for tests and tools
    Q_INVOKABLE QVariantMap get(int index) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The row's texts and lists of texts, or what `texts` makes of the row when it is set.
    QString searchText(int row) const override;
    void setSearchTexts(std::function<QString(int row)> texts) { m_searchTexts = std::move(texts); }

private:
    std::function<QString(int)> m_searchTexts;
    QStringList m_rowIds;
    Maker m_maker;
    mutable std::vector<std::optional<QVariantMap>> m_made;
};

}  // namespace orbitra
