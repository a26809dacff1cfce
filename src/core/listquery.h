#pragma once

#include "core/rowsmodel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace orbitra {

// A full list's view of a RowsModel: the rows whose texts hold the filter, in the chosen
// order, and the row the keyboard is on. The texts searched and the sort keys are made once
// per change of the source and kept between keystrokes, so a keystroke over ten thousand
// rows is one pass of substring tests. Changes announce themselves as RowsModel's do, so a
// view keeps its place when a record is added, removed or moved.
class ListQuery : public RowsModel {
    Q_OBJECT
    QML_ELEMENT
    // A RowsModel; typed as an object so that QML can pass one on from a `var`.
    Q_PROPERTY(QObject *source READ source WRITE setSourceObject NOTIFY sourceChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(QStringList sortLabels READ sortLabels NOTIFY sourceChanged)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortIndexChanged)
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY summaryChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY summaryChanged)

public:
    explicit ListQuery(QObject *parent = nullptr);

    RowsModel *source() const { return m_source; }
    void setSource(RowsModel *source);
    void setSourceObject(QObject *source) { setSource(qobject_cast<RowsModel *>(source)); }
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    QStringList sortLabels() const;
    int sortIndex() const { return m_sortIndex; }
    void setSortIndex(int index);
    // The row the keyboard is on: -1 only when there are no rows.
    int current() const { return m_current; }
    void setCurrent(int row);

    // "3,000 items", or "12 of 3,000 items" while a filter narrows them.
    QString countText() const;
    // What an empty list says while the filter finds nothing; empty otherwise.
    QString emptyText() const;

    // Moves the current row for a movement key (arrows, Page Up/Down, Home, End); a page
    // is `pageRows` rows. False for any other key.
    Q_INVOKABLE bool move(int key, int pageRows);

    // The source row shown at `row`.
    int sourceRow(int row) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QString searchText(int row) const override;

signals:
    void sourceChanged();
    void filterTextChanged();
    void sortIndexChanged();
    void currentChanged();
    void summaryChanged();

private:
    void sourceRowsChanged();
    void refresh();

    QPointer<RowsModel> m_source;
    QString m_filterText;
    QString m_needle;  // the filter, trimmed and case-folded
    int m_sortIndex = 0;
    int m_current = -1;
    std::vector<int> m_map;          // shown row -> source row
    std::vector<QString> m_haystacks;  // per source row, case-folded; empty until a filter needs them
    std::vector<int> m_order;          // source rows in the chosen order; empty for the source's own
    bool m_haystacksStale = true;
    bool m_orderStale = true;
};

}  // namespace orbitra
