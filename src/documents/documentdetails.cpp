/*
 * Carries out what a user does with a document on screen, and prepares the texts and preview of
 * the one whose details are shown. DocumentActions checks its store, starts a coroutine in the
 * background and reports through signals that carry the source item, usually after checking that
 * the item is still shown. Its imports share one importing flag, which lets one run at a time.
 * DocumentDetailsModel looks its record up by id and rebuilds all its values in recompute(),
 * ending with a single changed().
 */
#include "documents/documentdetails.h"

#include "documents/documentdrop.h"
#include "documents/documenttextindex.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "documents/documentimport.h"
#include "documents/documentspagemodel.h"
#include "documents/documenttextindex.h"
#include "documents/documentvalue.h"
#include "documents/documentvault.h"
#include "documents/vaultcopy.h"
#include "platform/documentlauncher.h"
#include "platform/filedialogs.h"

#include <QCoroTimer>

#include <chrono>

namespace orbitra {

namespace {

// The id and the guarded pointer are taken by value, because the coroutine outlives the call that
// started it.
QCoro::Task<> deleteAfterTurn(QPointer<OrbitraStore> store, QString id)
{
    // A wait of 0 ms still goes through the event loop, so the caller's handler finishes before
    // the record disappears. The store may be gone by then, hence the check after it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!store)
        co_return;
    QCoro::Task<> deleting = DocumentVault::of(*store).deleteDocument(id);
    co_await std::move(deleting);
}

QCoro::Task<> flipFavorite(QPointer<OrbitraStore> store, QString id)
{
    for (const OrbitraDocument &document : store->documents()) {
        if (document.id == id) {
            // The new value comes from the store's current record, not from the screen: a
            // favourite becomes false, anything else true. An unknown id changes nothing.
            const OrbitraDocument flipped = document.copyWith({.favorite = !document.favorite});
            QCoro::Task<> updating = DocumentVault::of(*store).updateDocument(flipped);
            co_await std::move(updating);
            // Leaves at once, since the update may have changed the list this loop walks.
            co_return;
        }
    }
}

QVariantMap pill(const QString &text, bool alert = false)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("alert"), alert}};
}

}  // namespace

void openOrbitraDocument(const OrbitraDocument &document, const QPointer<QQuickItem> &source,
                         const std::function<void(const QString &)> &show)
{
    // Checked first so that a missing file gets its own message; the launcher is then never asked.
    // A failed launch is told only while the source is still shown.
    if (!documentFileExists(document.path)) {
        show(documentNotFoundText);
        return;
    }
    if (!documentLauncher()->openWithDefaultApplication(document.path) && stillShown(source))
        show(documentOpenFailedText);
}

// --- DocumentActions ---

DocumentActions::DocumentActions(QObject *parent) : QObject(parent) {}

void DocumentActions::setStore(OrbitraStore *store)
{
    if (store == m_store)
        return;
    m_store = store;
    emit storeChanged();
}

void DocumentActions::setImporting(bool importing)
{
    if (importing == m_importing)
        return;
    m_importing = importing;
    emit importingChanged();
}

void DocumentActions::showDetails(const QVariant &document, QQuickItem *source)
{
    const std::optional<OrbitraDocument> record = documentFrom(document);
    if (!record || !m_store)
        return;
    // Only the id goes on: the record itself is looked up again once the document has been marked
    // as opened.
    runInBackground(runShowDetails(record->id, source), QStringLiteral("document details"));
}

QCoro::Task<> DocumentActions::runShowDetails(QString id, QPointer<QQuickItem> source)
{
    // The object, the store and the source item can each be destroyed during the wait, so all
    // three are held weakly and checked before use. The store is used before that check because
    // showDetails() has just tested it and the task starts at once.
    const QPointer<DocumentActions> self(this);
    const QPointer<OrbitraStore> store = m_store;
    QCoro::Task<> marking = DocumentVault::of(*store).markDocumentOpened(id);
    co_await std::move(marking);
    if (!self || !store || !stillShown(source))
        co_return;
    // Searched after the wait, so a document deleted meanwhile opens no details.
    for (const OrbitraDocument &document : store->documents()) {
        if (document.id == id) {
            emit self->detailsReady(document.id, source);
            co_return;
        }
    }
}

void DocumentActions::importDocument(QQuickItem *source)
{
    if (!m_store || m_importing)
        return;
    // Set before runImport() is called: that task runs at once up to its first wait, and if it
    // ended there, a flag set afterwards would stay true and block later imports.
    setImporting(true);
    runInBackground(runImport(source), QStringLiteral("document import"));
}

// The shared end of each import. A result goes to done, a DocumentFileError becomes a message with
// the add-failed prefix, and any other exception is passed on; in all three cases the importing
// flag is cleared if this object still exists. The done functions capture this, so they may run
// only after the check of self.
template <typename Result>
QCoro::Task<> DocumentActions::runIntake(QCoro::Task<Result> intake, std::function<void(const Result &)> done,
                                         QPointer<QQuickItem> source)
{
    const QPointer<DocumentActions> self(this);
    Result result{};
    QString refusal;
    try {
        result = co_await std::move(intake);
    } catch (const DocumentFileError &error) {
        refusal = error.message();
    } catch (...) {
        if (self)
            self->setImporting(false);
        throw;
    }
    if (!self)
        co_return;
    // Cleared before the outcome is told, so that a handler of the message or of imported() can
    // start the next import.
    setImporting(false);
    if (!refusal.isEmpty())
        tell(documentAddFailedPrefix + refusal, source);
    else
        done(result);
}

QCoro::Task<> DocumentActions::runImport(QPointer<QQuickItem> source, std::optional<ChosenFile> given)
{
    // With a given file, as from a drop, no dialog is shown; otherwise the user chooses one. An
    // empty optional as the result ends the import without a message.
    QCoro::Task<std::optional<OrbitraDocument>> importing =
        given ? DocumentVault::of(*m_store).importDocument(given->name, given->path)
              : chooseAndImportDocument(m_store, fileDialogs());
    QCoro::Task<> running = runIntake<std::optional<OrbitraDocument>>(
        std::move(importing),
        [this, source](const std::optional<OrbitraDocument> &document) {
            if (document && stillShown(source))
                emit imported(documentValue(*document), source);
        },
        source);
    co_await std::move(running);
}

void DocumentActions::dropFiles(const QList<QUrl> &urls, QQuickItem *source)
{
    if (!m_store || m_importing || urls.isEmpty())
        return;
    const QList<DroppedFile> files = checkDroppedFiles(urls);
    // A single file needs no review: it is refused with a message or imported straight away. Two
    // or more are only listed here, and importDropped() brings in what is then chosen.
    if (files.size() == 1) {
        const DroppedFile &file = files.constFirst();
        if (!file.refusal.isEmpty()) {
            tell(documentAddFailedPrefix + file.refusal, source);
            return;
        }
        setImporting(true);
        runInBackground(runImport(source, ChosenFile{file.name, file.path}), QStringLiteral("document import"));
        return;
    }
    QVariantList rows;
    qsizetype addable = 0;
    for (const DroppedFile &file : files) {
        rows.append(file.toVariant());
        addable += file.refusal.isEmpty() ? 1 : 0;
    }
    const qsizetype refused = files.size() - addable;
    // With three files of which one is refused, addable is 2 and refused 1, which gives "2 files
    // can be added; 1 cannot", followed by the hint, and the action "Add 2 documents".
    QString summary = addable == 1 ? QStringLiteral("1 file can be added") : QStringLiteral("%1 files can be added").arg(addable);
    if (refused > 0)
        summary += refused == 1 ? QStringLiteral("; 1 cannot") : QStringLiteral("; %1 cannot").arg(refused);
    summary += QStringLiteral(". Check the categories; you can set expiry dates later.");
    // Empty when each file was refused, as there is nothing to add.
    const QString action = addable == 0   ? QString()
                           : addable == 1 ? QStringLiteral("Add 1 document")
                                          : QStringLiteral("Add %1 documents").arg(addable);
    emit dropReview(rows, summary, action, source);
}

void DocumentActions::importDropped(const QStringList &paths, const QStringList &names, QQuickItem *source)
{
    // Paths and names are paired by index, so lists of different length are turned away whole.
    if (!m_store || m_importing || paths.isEmpty() || paths.size() != names.size())
        return;
    QList<DocumentVault::Import> files;
    for (qsizetype i = 0; i < paths.size(); ++i)
        files.append({names[i], paths[i]});
    setImporting(true);
    runInBackground(runImportDropped(std::move(files), source), QStringLiteral("document import"));
}

QCoro::Task<> DocumentActions::runImportDropped(QList<DocumentVault::Import> files, QPointer<QQuickItem> source)
{
    QCoro::Task<QList<OrbitraDocument>> importing = DocumentVault::of(*m_store).importDocuments(std::move(files));
    QCoro::Task<> running = runIntake<QList<OrbitraDocument>>(
        std::move(importing),
        [this, source](const QList<OrbitraDocument> &added) {
            // An empty list is passed over in silence, so "0 documents added" does not appear.
            if (!added.isEmpty())
                tell(added.size() == 1 ? QStringLiteral("1 document added")
                                       : QStringLiteral("%1 documents added").arg(added.size()),
                     source);
        },
        source);
    co_await std::move(running);
}

// Leaves the importing flag alone, so a relink or a move can run beside an import. The change has
// already started when it arrives here; an error from before its first wait is still thrown by the
// co_await. Exceptions other than DocumentFileError go on to the caller.
QCoro::Task<> DocumentActions::runFileChange(QCoro::Task<> change, QString failurePrefix, QPointer<QQuickItem> source)
{
    const QPointer<DocumentActions> self(this);
    QString refusal;
    try {
        co_await std::move(change);
    } catch (const DocumentFileError &error) {
        refusal = error.message();
    }
    if (self && !refusal.isEmpty())
        self->tell(failurePrefix + refusal, source);
}

void DocumentActions::tell(const QString &text, const QPointer<QQuickItem> &source)
{
    if (stillShown(source))
        emit message(text, source);
}

void DocumentActions::open(const QVariant &document, QQuickItem *source)
{
    const std::optional<OrbitraDocument> record = documentFrom(document);
    if (!record)
        return;
    const QPointer<QQuickItem> screen(source);
    // Capturing this is sound because show is called, if at all, before openOrbitraDocument()
    // returns and is not kept.
    openOrbitraDocument(*record, screen, [this, screen](const QString &text) { emit message(text, screen); });
}

void DocumentActions::toggleFavorite(const QString &id)
{
    if (m_store)
        runInBackground(flipFavorite(m_store, id), QStringLiteral("document favourite"));
}

void DocumentActions::relink(const QString &id, QQuickItem *source)
{
    if (m_store)
        runInBackground(runFileChange(chooseAndRelinkDocument(m_store, fileDialogs(), id), documentRelinkFailedPrefix,
                                      source),
                        QStringLiteral("document relink"));
}

void DocumentActions::moveIntoVault(const QString &id, QQuickItem *source)
{
    if (m_store)
        runInBackground(runFileChange(DocumentVault::of(*m_store).moveDocumentIntoVault(id), documentMoveFailedPrefix,
                                      source),
                        QStringLiteral("document move"));
}

void DocumentActions::deleteSoon(const QString &id)
{
    if (m_store)
        runInBackground(deleteAfterTurn(m_store, id), QStringLiteral("document delete"));
}

// --- DocumentDetailsModel ---

DocumentDetailsModel::DocumentDetailsModel(QObject *parent) : StoreFollower(parent)
{
    // Words read from a scan arrive after the import, in the background.
    connect(&DocumentTextIndex::shared(), &DocumentTextIndex::changed, this, [this] {
        // With no document shown there is no pill for found text to refresh.
        if (m_shown)
            recompute();
    });
}

QString scanTextFoundText(int pages)
{
    return pages == 1 ? QStringLiteral("Text found on 1 page") : QStringLiteral("Text found on %1 pages").arg(pages);
}

void DocumentDetailsModel::setDocumentId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    // Sent before the values are rebuilt: a handler of this signal still sees the previous
    // document's details, and changed() announces the new ones.
    emit documentIdChanged();
    recompute();
}

QVariant DocumentDetailsModel::current() const
{
    return m_shown ? documentValue(*m_shown) : QVariant();
}

QString DocumentDetailsModel::deleteMessage() const
{
    return managed() ? QStringLiteral("This removes the Orbitra record and deletes the managed vault copy from this device.")
                     : QStringLiteral("This removes the Orbitra record. The original external file will not be deleted.");
}

void DocumentDetailsModel::recompute()
{
    // Starts from nothing, so an id that is empty or no longer in the store ends in the cleared
    // state below. The record found is copied, which keeps m_shown valid when the store's list
    // changes.
    m_shown.reset();
    if (store() && !m_id.isEmpty()) {
        for (const OrbitraDocument &document : store()->documents()) {
            if (document.id == m_id) {
                m_shown = document;
                break;
            }
        }
    }
    m_pills.clear();
    m_tags.clear();
    if (!m_shown) {
        m_previewKind.clear();
        m_fileUrl.clear();
        m_thumbnail.clear();
        m_missing = false;
        m_expiryTitle.clear();
        m_expiryText.clear();
        m_addedText.clear();
        m_openText.clear();
        emit changed();
        return;
    }
    const OrbitraDocument &document = *m_shown;
    const DateTime now = store()->clock().now();
    const QString extension = documentExtension(document.path);
    // Read once, so that the missing flag, the preview, the thumbnail and the size pill agree even
    // if the file changes meanwhile.
    const DocumentFileState file = documentFileState(document.path);
    m_missing = !file.exists;
    m_fileUrl = m_missing ? QUrl() : QUrl::fromLocalFile(document.path);
    // Something that exists but is no regular file, such as a folder, also gets the icon. A PDF
    // extension is not enough for the PDF preview: contents that do not look like one give
    // "fakePdf".
    if (m_missing || !file.regular)
        m_previewKind = QStringLiteral("icon");
    else if (documentIsImage(document.path))
        m_previewKind = QStringLiteral("image");
    else if (extension == QLatin1String("PDF"))
        m_previewKind = documentLooksLikePdf(document.path) ? QStringLiteral("pdf") : QStringLiteral("fakePdf");
    else
        m_previewKind = QStringLiteral("icon");
    m_thumbnail = documentThumbnail(document, file.regular);

    m_pills.append(pill(document.category));
    m_pills.append(pill(extension.isEmpty() ? QStringLiteral("FILE") : extension));
    // The one pill that can be an alert: it is marked when the file is missing.
    m_pills.append(pill(file.sizeText, m_missing));
    m_pills.append(pill(document.managed ? QStringLiteral("Orbitra Vault") : QStringLiteral("External file")));
    if (document.lastOpenedAt)
        m_pills.append(pill(QStringLiteral("Opened ") + shortDate(*document.lastOpenedAt)));
    DocumentTextIndex &texts = DocumentTextIndex::shared();
    // The shared index is pointed at this store before it is asked for an entry.
    texts.follow(*store());
    // scanPages is optional, and an empty optional is never greater than 0, so the dereference in
    // the next line always has a value.
    if (const DocumentTextEntry *entry = texts.find(document.id, document.path); entry && entry->scanPages > 0)
        m_pills.append(pill(scanTextFoundText(*entry->scanPages)));
    for (const QString &tag : document.tags)
        m_tags.append(QLatin1Char('#') + tag);

    // Without an expiry date both texts are cleared, or those of the document shown before would
    // remain.
    if (document.expiryDate) {
        m_expiryTitle = documentExpiryText(document, now);
        m_expiryText = longDate(*document.expiryDate) + QStringLiteral(" • Alerts: ")
                       + warningDaysSummary(document.warningDays);
    } else {
        m_expiryTitle.clear();
        m_expiryText.clear();
    }
    // Gives, for example, "4 Mar 2025 • 09:05" in English: no leading zero for the day, two digits
    // for the hour.
    m_addedText = appLocale().toString(document.addedAt.toQDateTime(), QStringLiteral("d MMM yyyy • HH:mm"));
    m_openText = extension == QLatin1String("PDF") ? QStringLiteral("Open PDF") : QStringLiteral("Open document");
    emit changed();
}

}  // namespace orbitra
