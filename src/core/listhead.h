#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// The first `limit` rows of another list model, with its roles: what a page section shows
// of a list that can hold thousands of records, so that the page builds a handful of rows
// however long the list grows (ListPreview; "Show all" opens the whole source).
class ListHead : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    QAbstractItemModel *source() const { return m_source; }
    void setSource(QAbstractItemModel *source);
    int limit() const { return m_limit; }
    void setLimit(int limit);
    int count() const { return m_count; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void limitChanged();
    void countChanged();

private:
    int headCount() const;
    void begin();
    void end();
    void beginUnlessBeyond(int first);
    void endUnlessBeyond();

    QPointer<QAbstractItemModel> m_source;
    int m_limit = 8;
    int m_count = 0;
    bool m_resetting = false;
};

}  // namespace orbitra
