#pragma once

#include "core/datetime.h"
#include "core/records.h"
#include "core/rowsmodel.h"
#include "core/storefollower.h"
#include "documents/documentinbox.h"
#include "documents/documentvault.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// Documents expiring within this many days (today included) are "Expiring soon".
inline constexpr int documentExpiringWindowDays = 60;
inline constexpr int documentExpiringShown = 3;
inline constexpr int documentRecentShown = 6;
// An expiry this close (or past) is drawn in the error colour on a card.
inline constexpr int documentCardAlertDays = 7;
// The pill of an "Expiring soon" tile is in alert tone below this many days.
inline constexpr int documentTileAlertDays = 8;

// What the Documents screen filters by. The query is searched as typed, trimmed and
// lower-cased, in the name, category, notes, tags and path.
struct DocumentFilter {
    QString search;
    QString category = QStringLiteral("All");
    bool favoritesOnly = false;
};
bool documentPassesFilter(const OrbitraDocument &document, const DocumentFilter &filter);
// The positions of the documents that pass, favourites first, then newest added first; ties
// keep store order.
QList<int> shownDocumentIndexes(const QList<OrbitraDocument> &documents, const DocumentFilter &filter);
// "All", then each category in the order it first occurs.
QStringList documentCategoryChips(const QList<OrbitraDocument> &documents);

// The square preview of a document: {image (its thumbnail's image:// URL, or "" for the icon
// tile), icon}.
QVariantMap documentThumbnail(const OrbitraDocument &document);
// The same, for a caller that has just looked whether the file is a regular one (only such
// a file is ever handed to the image reader).
QVariantMap documentThumbnail(const OrbitraDocument &document, bool regularFile);
// One card of the list: {id, document, name, favorite, detail, tags (at most 3), missing,
// statusIcon, statusText, statusBold, statusAlert, thumbnail, accessibleName}.
QVariantMap documentCard(const OrbitraDocument &document, const DateTime &now);

// What the Documents screen shows, recomputed from the store on every announcement and on
// every change of the screen's own filters. Every recompute asks the disk about every file.
class DocumentsPageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY filterChanged)
    Q_PROPERTY(bool favoritesOnly READ favoritesOnly WRITE setFavoritesOnly NOTIFY filterChanged)
    Q_PROPERTY(QString documentCount READ documentCount NOTIFY changed)
    Q_PROPERTY(QString expiringCount READ expiringCount NOTIFY changed)
    Q_PROPERTY(QString missingCount READ missingCount NOTIFY changed)
    Q_PROPERTY(QVariantList expiring READ expiring NOTIFY changed)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *documents READ documents CONSTANT)
    Q_PROPERTY(bool hasShown READ hasShown NOTIFY changed)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The store's vault, for the progress of copies under way; null without a store.
    Q_PROPERTY(orbitra::DocumentVault *vault READ vault NOTIFY storeChanged)
    // The store's inbox folder, for its offer; null without a store.
    Q_PROPERTY(orbitra::DocumentInbox *inbox READ inbox NOTIFY storeChanged)

public:
    explicit DocumentsPageModel(QObject *parent = nullptr);

    QString searchText() const { return m_filter.search; }
    void setSearchText(const QString &text);
    QString category() const { return m_filter.category; }
    void setCategory(const QString &category);
    bool favoritesOnly() const { return m_filter.favoritesOnly; }
    void setFavoritesOnly(bool on);

    QString documentCount() const { return m_documentCount; }
    QString expiringCount() const { return m_expiringCount; }
    QString missingCount() const { return m_missingCount; }
    // At most three: {id, document, name, line, pill, alert, accessibleName}.
    QVariantList expiring() const { return m_expiring; }
    // At most six: {id, document, name, opened, thumbnail, accessibleName}.
    QVariantList recent() const { return m_recent; }
    // Empty while the store holds no documents.
    QStringList chips() const { return m_chips; }
    CardRowsModel *documents() { return &m_rows; }
    bool hasShown() const { return m_rows.count() > 0; }
    QString emptyIcon() const;
    QString emptyText() const;
    DocumentVault *vault() const { return store() ? &DocumentVault::of(*store()) : nullptr; }
    DocumentInbox *inbox() const { return store() ? &DocumentInbox::of(*store()) : nullptr; }

    void recompute() override;

signals:
    void filterChanged();

private:
    DocumentFilter m_filter;
    QString m_documentCount;
    QString m_expiringCount;
    QString m_missingCount;
    QVariantList m_expiring;
    QVariantList m_recent;
    QStringList m_chips;
    bool m_storeEmpty = true;
    QList<OrbitraDocument> m_documents;  // shared with the store's list until it changes
    QList<int> m_shown;
    DateTime m_now;
    CardRowsModel m_rows;
};

}  // namespace orbitra
