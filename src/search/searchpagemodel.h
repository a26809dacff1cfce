#pragma once

#include "core/rowsmodel.h"
#include "core/storefollower.h"
#include "search/search.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// One result as the search screen shows it.
struct SearchRow {
    Q_GADGET
    Q_PROPERTY(QString section MEMBER section)                // "Money", "Calendar", ...
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString icon MEMBER icon)                      // Material icon name
    Q_PROPERTY(QString kind MEMBER kind)                      // the record's kind: "bill", "reminder", ...
    Q_PROPERTY(QString recordId MEMBER recordId)              // the record's id within its kind
    Q_PROPERTY(QString line MEMBER line)                      // section • subtitle, under the title
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)  // title, line

public:
    QString section;
    QString title;
    QString subtitle;
    QString icon;
    QString kind;
    QString recordId;
    QString line;
    QString accessibleName;
};

// What the search screen shows: the field's text and the chosen section live as long as the
// screen, and every change of either, of the store or of the document text index searches
// again. Rows are made as the list scrolls to them.
class SearchPageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString sectionFilter READ sectionFilter WRITE setSectionFilter NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips CONSTANT)
    // The trimmed query is empty: nothing is searched.
    Q_PROPERTY(bool blank READ blank NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // One SearchRow per result.
    Q_PROPERTY(orbitra::RowValuesModel *results READ results CONSTANT)

public:
    explicit SearchPageModel(QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString sectionFilter() const { return m_section; }
    void setSectionFilter(const QString &section);
    QStringList chips() const { return searchSections(); }
    bool blank() const { return m_query.trimmed().isEmpty(); }
    int count() const { return int(m_items->size()); }
    QString countText() const;
    RowList<SearchRow> *results() { return &m_rows; }
    const QList<OrbitraSearchItem> &items() const { return *m_items; }

    // The record a result stands for, looked up again now, as the dialog that opens it takes
    // it: {found, record}. found is false when it was deleted meanwhile.
    Q_INVOKABLE QVariantMap lookUp(const QString &kind, const QString &recordId) const;

    void recompute() override;

protected:
    StoreParts reads() const override
    {
        return StorePart::Bills | StorePart::Expenses | StorePart::IncomeSources | StorePart::SavingsGoals
               | StorePart::Reminders | StorePart::Vehicles | StorePart::Documents;
    }

private:
    QString m_query;
    QString m_section = QStringLiteral("All");
    std::shared_ptr<const QList<OrbitraSearchItem>> m_items = std::make_shared<const QList<OrbitraSearchItem>>();
    RowList<SearchRow> m_rows;
};

}  // namespace orbitra
