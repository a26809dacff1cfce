/*
 * Turns the store's documents into what the documents page shows: counts, expiring and recent
 * rows, category chips and the filtered cards. The constructor and the filter setters all end in
 * recompute(), which takes the documents and the time once and derives everything from them. The
 * cards go through m_rows, whose callbacks find a document by way of m_shown and m_documents, so
 * those members must be set before the rows are reset. Filtering, ordering and card contents are
 * free functions that depend only on their arguments and the files on disk.
 */
#include "documents/documentspagemodel.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "documents/documentvalue.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace orbitra {

namespace {

// Both the label of the first chip and the filter value that lets every category through.
const QString allCategories = QStringLiteral("All");

// One lower-case string of all searched fields. The path is part of it, so ".pdf" finds documents
// by file type, and a query may run across the space between two fields.
QString searchTextOf(const OrbitraDocument &document)
{
    return (document.name + QLatin1Char(' ') + document.category + QLatin1Char(' ') + document.notes
            + QLatin1Char(' ') + document.tags.join(QLatin1Char(' ')) + QLatin1Char(' ') + document.path)
        .toLower();
}

// Leaves out empty parts, so that a document that is no favourite gives no stray comma in the
// spoken name.
QString joinedAccessible(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(QStringLiteral(", "));
}

}  // namespace

bool documentPassesFilter(const OrbitraDocument &document, const DocumentFilter &filter)
{
    if (filter.favoritesOnly && !document.favorite)
        return false;
    if (filter.category != allCategories && document.category != filter.category)
        return false;
    // Trimmed and lowered like the text it is compared with: "  Tax " looks for "tax", and a
    // search of blanks alone lets everything through.
    const QString query = filter.search.trimmed().toLower();
    return query.isEmpty() || searchTextOf(document).contains(query);
}

// Answers positions, not copies; they hold only for the very list passed in.
QList<int> shownDocumentIndexes(const QList<OrbitraDocument> &documents, const DocumentFilter &filter)
{
    QList<int> shown;
    shown.reserve(documents.size());
    for (int i = 0; i < documents.size(); ++i)
        if (documentPassesFilter(documents[i], filter))
            shown.append(i);
    // Favourites first, then the newest: a favourite added on 1 May stands above a plain document
    // of 3 May. Being stable, the sort leaves documents added at the same moment in stored order.
    std::stable_sort(shown.begin(), shown.end(), [&documents](int i, int j) {
        const OrbitraDocument &a = documents[i];
        const OrbitraDocument &b = documents[j];
        if (a.favorite != b.favorite)
            return a.favorite;
        return b.addedAt < a.addedAt;
    });
    return shown;
}

QStringList documentCategoryChips(const QList<OrbitraDocument> &documents)
{
    // Categories follow in order of first appearance: Tax, Car, Tax gives All, Tax, Car.
    QStringList chips{allCategories};
    QSet<QString> seen;
    for (const OrbitraDocument &document : documents) {
        if (!seen.contains(document.category)) {
            seen.insert(document.category);
            chips.append(document.category);
        }
    }
    return chips;
}

QVariantMap documentThumbnail(const OrbitraDocument &document)
{
    // Looks at the disk itself; documentCard() has already looked and passes its answer to the
    // other overload.
    return documentThumbnail(document, documentFileState(document.path).regular);
}

QVariantMap documentThumbnail(const OrbitraDocument &document, bool regularFile)
{
    // Drawn by the thumbnail workers from the file's own bytes; the name only says whether to ask.
    const bool drawn = regularFile && (documentIsImage(document.path) || documentExtension(document.path) == QLatin1String("PDF"));
    // Percent-encoding turns the slashes too, so the whole path travels as one piece: /a/b c.png
    // becomes %2Fa%2Fb%20c.png. An empty image leaves just the icon to show.
    return {{QStringLiteral("image"), drawn ? QStringLiteral("image://orbitrathumbnail/")
                                                  + QString::fromLatin1(QUrl::toPercentEncoding(document.path))
                                            : QString()},
            {QStringLiteral("icon"), documentIconFor(document.path)}};
}

QVariantMap documentCard(const OrbitraDocument &document, const DateTime &now)
{
    const QString extension = documentExtension(document.path);
    // The size text, the missing mark and the thumbnail all come from this one look, so a card
    // does not contradict itself if the file vanishes meanwhile.
    const DocumentFileState file = documentFileState(document.path);
    const QString detail = document.category + QStringLiteral(" • ")
                           + (extension.isEmpty() ? QStringLiteral("FILE") : extension) + QStringLiteral(" • ")
                           + file.sizeText;
    const bool missing = !file.exists;
    QString statusIcon;
    QString statusText;
    bool statusBold = true;
    bool statusAlert = false;
    // A missing file outranks the expiry: an expired document whose file is gone reads "Missing
    // file" and raises no alert.
    if (missing) {
        statusIcon = QStringLiteral("link_off");
        statusText = QStringLiteral("Missing file");
    } else if (!document.expiryDate) {
        statusText = QStringLiteral("Added ") + shortDate(document.addedAt);
        statusBold = false;
    } else {
        statusIcon = QStringLiteral("event");
        statusText = documentExpiryText(document, now);
        // The bound is included, and past dates count below zero, so an expired document alerts
        // too.
        statusAlert = daysBetween(now, *document.expiryDate) <= documentCardAlertDays;
    }
    // A card shows the first three tags only; the search still looks at all of them.
    QStringList tags = document.tags.mid(0, 3);
    QStringList tagTexts;
    for (const QString &tag : tags)
        tagTexts.append(QLatin1Char('#') + tag);
    return {{QStringLiteral("id"), document.id},
            {QStringLiteral("document"), documentValue(document)},
            {QStringLiteral("name"), document.name},
            {QStringLiteral("favorite"), document.favorite},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("tags"), tagTexts},
            {QStringLiteral("missing"), missing},
            {QStringLiteral("statusIcon"), statusIcon},
            {QStringLiteral("statusText"), statusText},
            {QStringLiteral("statusBold"), statusBold},
            {QStringLiteral("statusAlert"), statusAlert},
            {QStringLiteral("thumbnail"), documentThumbnail(document, file.regular)},
            {QStringLiteral("accessibleName"),
             joinedAccessible({document.name, document.favorite ? QStringLiteral("favourite") : QString(), detail,
                               tagTexts.join(QLatin1Char(' ')), statusText})}};
}

DocumentsPageModel::DocumentsPageModel(QObject *parent) : StoreFollower(parent)
{
    // The whole list's own filter looks where the page's search does.
    m_rows.setSearchTexts([this](int row) { return searchTextOf(m_documents[m_shown[row]]); });
    // Seconds as one number for sorting: Julian day 2460000 at 01:00 gives 2460000 * 86400 + 3600
    // = 212544003600.
    const auto added = [this](int row) {
        const DateTime &at = m_documents[m_shown[row]].addedAt;
        return double(at.date().toJulianDay()) * 86400.0 + double(at.usecOfDay()) / 1e6;
    };
    // The first choice has no key of its own and stands for the order shownDocumentIndexes() made.
    // The two by date share one key and differ only in the final flag, which reverses the
    // direction.
    m_rows.setSorts({{QStringLiteral("Favourites, then newest")},
                     {QStringLiteral("Newest first"), added, {}, true},
                     {QStringLiteral("Oldest first"), added, {}, false},
                     {QStringLiteral("Name A\u2013Z"), {}, [this](int row) { return m_documents[m_shown[row]].name; }}});
    // Gives the page complete, empty values even while there is no store.
    recompute();
}

void DocumentsPageModel::setSearchText(const QString &text)
{
    // Unchanged text stops here, because a rebuild looks at the disk for every document.
    if (text == m_filter.search)
        return;
    m_filter.search = text;
    emit filterChanged();
    recompute();
}

void DocumentsPageModel::setCategory(const QString &category)
{
    // Picking the selected chip again still rebuilds, as any pick does.
    m_filter.category = category.isEmpty() ? allCategories : category;
    emit filterChanged();
    recompute();
}

void DocumentsPageModel::setFavoritesOnly(bool on)
{
    if (on == m_filter.favoritesOnly)
        return;
    m_filter.favoritesOnly = on;
    emit filterChanged();
    recompute();
}

QString DocumentsPageModel::emptyIcon() const
{
    return m_filter.favoritesOnly ? QStringLiteral("star_outline") : QStringLiteral("folder_open");
}

QString DocumentsPageModel::emptyText() const
{
    // m_storeEmpty is about the whole store, not the filtered list, so a search without matches
    // does not tell the user to add a first document.
    return m_storeEmpty ? QStringLiteral("No documents added yet. Use + to add your first document.")
                        : QStringLiteral("No documents match the current search or filter.");
}

void DocumentsPageModel::recompute()
{
    // Static, so that the reference below has a list to refer to when there is no store.
    static const QList<OrbitraDocument> none;
    const QList<OrbitraDocument> &documents = store() ? store()->documents() : none;
    // Read once, so that every day count on the page is measured from the same moment.
    m_now = store() ? store()->clock().now() : DateTime();
    m_storeEmpty = documents.isEmpty();
    m_documentCount = QString::number(documents.size());

    int missing = 0;
    // These point into the store's list, which must not change until both loops below are done
    // with them.
    QList<std::pair<int, const OrbitraDocument *>> expiring;
    QList<const OrbitraDocument *> recent;
    for (const OrbitraDocument &document : documents) {
        if (!documentFileExists(document.path))
            ++missing;
        if (document.expiryDate) {
            const int days = daysBetween(m_now, *document.expiryDate);
            // Both ends count: a document expiring today is in, one already expired is not.
            if (days >= 0 && days <= documentExpiringWindowDays)
                expiring.append({days, &document});
        }
        if (document.lastOpenedAt)
            recent.append(&document);
    }
    m_missingCount = QString::number(missing);
    // Counted before the list is cut to documentExpiringShown, so the number can be larger than
    // the rows below it.
    m_expiringCount = QString::number(expiring.size());

    // Ordered by the exact expiry rather than by whole days, so documents of the same day are in
    // order too.
    std::stable_sort(expiring.begin(), expiring.end(), [](const auto &a, const auto &b) {
        return *a.second->expiryDate < *b.second->expiryDate;
    });
    m_expiring.clear();
    for (qsizetype i = 0; i < expiring.size() && i < documentExpiringShown; ++i) {
        const auto &[days, document] = expiring[i];
        const QString line = document->category + QStringLiteral(" • ") + longDate(*document->expiryDate);
        // 0 days reads "Today", 12 days "12d".
        const QString pill = days == 0 ? QStringLiteral("Today") : QString::number(days) + QLatin1Char('d');
        // The alert bound is left out here, while documentCard() includes its own: a document
        // exactly documentTileAlertDays away is not marked.
        m_expiring.append(QVariantMap{{QStringLiteral("id"), document->id},
                                      {QStringLiteral("document"), documentValue(*document)},
                                      {QStringLiteral("name"), document->name},
                                      {QStringLiteral("line"), line},
                                      {QStringLiteral("pill"), pill},
                                      {QStringLiteral("alert"), days < documentTileAlertDays},
                                      {QStringLiteral("accessibleName"), joinedAccessible({document->name, line, pill})}});
    }

    // Only documents with a lastOpenedAt were collected, so both sides have a value to compare.
    std::stable_sort(recent.begin(), recent.end(), [](const OrbitraDocument *a, const OrbitraDocument *b) {
        return *b->lastOpenedAt < *a->lastOpenedAt;
    });
    m_recent.clear();
    for (qsizetype i = 0; i < recent.size() && i < documentRecentShown; ++i) {
        const OrbitraDocument &document = *recent[i];
        const QString opened = QStringLiteral("Opened ") + shortDate(*document.lastOpenedAt);
        m_recent.append(QVariantMap{{QStringLiteral("id"), document.id},
                                    {QStringLiteral("document"), documentValue(document)},
                                    {QStringLiteral("name"), document.name},
                                    {QStringLiteral("opened"), opened},
                                    {QStringLiteral("thumbnail"), documentThumbnail(document)},
                                    {QStringLiteral("accessibleName"), joinedAccessible({document.name, opened})}});
    }

    // An empty store shows no chips at all, not even "All".
    m_chips = m_storeEmpty ? QStringList() : documentCategoryChips(documents);

    // The model keeps its own list, so the positions in m_shown stay right even if the store's
    // list changes before the next recompute.
    m_documents = documents;
    m_shown = shownDocumentIndexes(m_documents, m_filter);
    // In the order of m_shown, so that ids[row] and the card built for that row are the same
    // document.
    QStringList ids;
    ids.reserve(m_shown.size());
    for (const int i : m_shown)
        ids.append(m_documents[i].id);
    // The builder reads members, not the locals of this call, so it can still be used after
    // recompute() has returned.
    m_rows.reset(int(ids.size()), [this](int row) {
        const OrbitraDocument &document = m_documents[m_shown[row]];
        return CardRow{document.id, documentCard(document, m_now)};
    }, ids);
    // Sent last, when all the values belong to the same state.
    emit changed();
}

}  // namespace orbitra
