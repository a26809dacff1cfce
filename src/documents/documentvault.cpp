#include "documents/documentvault.h"

#include "core/categories.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/recordlists.h"
#include "core/store.h"
#include "core/undohistory.h"
#include "documents/documentfiles.h"
#include "documents/vaultcopy.h"
#include "platform/atomicfile.h"
#include "platform/documentsfolder.h"
#include "platform/preferencestore.h"
#include "documents/documenttextindex.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

QString documentVaultFolder()
{
    const QString documents = documentsFolder();
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Orbitra/Documents");
}

QString keptForUndoFolder()
{
    const QString vault = documentVaultFolder();
    return vault.isEmpty() ? QString() : vault + QStringLiteral("/.kept for undo");
}

namespace {

// Moves a file of Orbitra's between the vault and the place deleted files wait for undo;
// never over a file that is there.
bool moveKept(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    struct stat st {};
    if (::lstat(source.constData(), &st) != 0 || !S_ISREG(st.st_mode) || QFileInfo::exists(to))
        return false;
    const QString folder = QFileInfo(to).absolutePath();
    if (!makePrivateFolder(folder) || ::rename(source.constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncFolder(QFileInfo(from).absolutePath());
    syncFolder(folder);
    // The place for kept files is there only while one is.
    QDir().rmdir(QFileInfo(from).absolutePath());
    return true;
}

void removeKept(const QString &path)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(target.constData());
    QDir().rmdir(QFileInfo(path).absolutePath());
}

// The file waits while the change that took its record away stands; the callbacks hold
// paths only, as the history may outlive the vault at the end of the process.
KeptFile keptFile(const QString &path, const QString &aside, bool asideWhileDone)
{
    return {.putBack = [path, aside] { moveKept(aside, path); },
            .setAside = [path, aside] { moveKept(path, aside); },
            .discard = [aside] { removeKept(aside); },
            .asideWhileDone = asideWhileDone};
}

// An intake's copy: while its step is undone it goes back to returnTo when that place is free
// and on the same disk, else aside as an import's copy does. Only the file that left comes back.
KeptFile returningFile(const QString &path, const QString &aside, const QString &returnTo)
{
    struct Returned {
        bool there = false;
        qint64 size = -1;
        qint64 modified = -1;
    };
    auto returned = std::make_shared<Returned>();
    const auto stateOf = [](const QString &file, struct stat &st) {
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode);
    };
    KeptFile kept = keptFile(path, aside, false);
    return {.putBack =
                    [path, returnTo, returned, stateOf, back = kept.putBack] {
                        struct stat st {};
                        if (returned->there && stateOf(returnTo, st) && st.st_size == returned->size
                            && qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == returned->modified
                            && !QFileInfo::exists(path)
                            && ::rename(QFile::encodeName(returnTo).constData(), QFile::encodeName(path).constData()) == 0) {
                            returned->there = false;
                            syncFolder(QFileInfo(returnTo).absolutePath());
                            syncFolder(QFileInfo(path).absolutePath());
                            return;
                        }
                        returned->there = false;
                        back();
                    },
            .setAside =
                    [path, returnTo, returned, stateOf, aside = kept.setAside] {
                        struct stat st {};
                        if (!returnTo.isEmpty() && stateOf(path, st) && !QFileInfo::exists(returnTo)
                            && ::rename(QFile::encodeName(path).constData(), QFile::encodeName(returnTo).constData()) == 0) {
                            *returned = {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
                            syncFolder(QFileInfo(path).absolutePath());
                            syncFolder(QFileInfo(returnTo).absolutePath());
                            return;
                        }
                        aside();
                    },
            .discard = kept.discard,
            .asideWhileDone = false};
}

}  // namespace

DocumentVault::DocumentVault(OrbitraStore &store) : QObject(&store), m_store(store)
{
    // Files kept for an undo of a run that has ended: no step can bring them back.
    const QString kept = keptForUndoFolder();
    if (kept.isEmpty())
        return;
    for (const QFileInfo &entry : QDir(kept).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        removeKept(entry.absoluteFilePath());
}

DocumentVault &DocumentVault::of(OrbitraStore &store)
{
    if (auto *vault = store.findChild<DocumentVault *>(QString(), Qt::FindDirectChildrenOnly))
        return *vault;
    return *new DocumentVault(store);
}

QString DocumentVault::documentVaultDirectory() const
{
    const QString folder = documentVaultFolder();
    if (folder.isEmpty())
        throw DocumentFileError(QStringLiteral("there is no documents folder"), folder);
    if (QString why; !makePrivateFolder(folder, &why))
        throw DocumentFileError(QStringLiteral("cannot create the document vault folder: ") + why, folder);
    return folder;
}

QCoro::Task<QString> DocumentVault::copyIntoDocumentVault(QString source)
{
    const QString folder = documentVaultDirectory();
    const QString id = newId(m_store.clock());
    const QString destination = folder + QLatin1Char('/') + id + documentFileSuffix(source);
    // Hidden and named by the identifier alone, so that no part of the source's name decides
    // more than the extension of what lands in the vault.
    const QString temporary = folder + QStringLiteral("/.") + id + QStringLiteral(".part");

    const quint64 copy = ++m_nextCopy;
    setCopyProgress(copy, 0, QFileInfo(source).size());
    CopyProgress progress = [this, copy](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
                this, [this, copy, done, total] { setCopyProgress(copy, done, total); }, Qt::QueuedConnection);
    };
    const QString error = co_await QtConcurrent::run(copyFileAtomically, source, temporary, destination, progress);
    m_copies.remove(copy);
    emit documentCopyProgressChanged();
    if (!error.isEmpty())
        throw DocumentFileError(error, source);
    co_return destination;
}

void DocumentVault::setCopyProgress(quint64 copy, qint64 done, qint64 total)
{
    // A late report of a copy that has ended does not bring it back.
    if (done > 0 && !m_copies.contains(copy))
        return;
    m_copies.insert(copy, {done, total});
    emit documentCopyProgressChanged();
}

qint64 DocumentVault::documentCopyDone() const
{
    qint64 sum = 0;
    for (const auto &[done, total] : m_copies)
        sum += done;
    return sum;
}

qint64 DocumentVault::documentCopyTotal() const
{
    qint64 sum = 0;
    for (const auto &[done, total] : m_copies)
        sum += total;
    return sum;
}

bool DocumentVault::ownedVaultFile(const QString &path) const
{
    if (entryDirectlyIn(documentVaultFolder(), path).isEmpty())
        return false;
    // Another record may hold the same file (a duplicated record): it stays while one does.
    for (const OrbitraDocument &document : m_store.documents())
        if (document.managed && document.path == path)
            return false;
    return true;
}

QString DocumentVault::asidePathFor(const QString &path) const
{
    const QString entry = entryDirectlyIn(documentVaultFolder(), path);
    const QString kept = keptForUndoFolder();
    if (entry.isEmpty() || kept.isEmpty())
        return {};
    return kept + QLatin1Char('/') + QFileInfo(entry).fileName();
}

void DocumentVault::removeVaultFile(const QString &path) const
{
    if (!ownedVaultFile(path))
        return;
    const QString entry = entryDirectlyIn(documentVaultFolder(), path);
    const QByteArray target = QFile::encodeName(entry);
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return;
    if (::unlink(target.constData()) == 0)
        syncFolder(QFileInfo(entry).absolutePath());
}

void DocumentVault::removeManagedFiles(const QList<OrbitraDocument> &documents) const
{
    for (const OrbitraDocument &document : documents) {
        if (document.managed)
            removeVaultFile(document.path);
    }
}

QCoro::Task<std::optional<OrbitraDocument>> DocumentVault::importDocument(QString name, QString source)
{
    const QString path = co_await copyIntoDocumentVault(source);
    OrbitraDocument document;
    document.id = newId(m_store.clock());
    document.name = name;
    document.path = path;
    document.addedAt = m_store.clock().now();
    document.category = inferDocumentCategory(name);
    document.warningDays = {30, 7, 0};
    document.managed = true;
    indexDocumentText(document.id, path);
    try {
        QCoro::Task<> appending = m_store.appendRecord(document, Replan::No, QStringLiteral("Document imported"));
        // Named before the save, while the import is the newest step that touched the record.
        if (const QString aside = asidePathFor(path); !aside.isEmpty())
            UndoHistory::of(m_store).keepFile(document.id, keptFile(path, aside, false));
        co_await std::move(appending);
    } catch (const PreferenceWriteError &) {
        co_return std::nullopt;
    }
    co_return document;
}

QCoro::Task<QList<OrbitraDocument>> DocumentVault::importDocuments(QList<Import> files)
{
    QList<OrbitraDocument> made;
    try {
        for (const Import &file : files) {
            QCoro::Task<QString> copying = copyIntoDocumentVault(file.source);
            OrbitraDocument document;
            document.path = co_await std::move(copying);
            document.id = newId(m_store.clock());
            document.name = file.name;
            document.addedAt = m_store.clock().now();
            document.category = inferDocumentCategory(file.name);
            document.warningDays = {30, 7, 0};
            document.managed = true;
            made.append(document);
        }
    } catch (const DocumentFileError &) {
        // All or none: the copies made so far belong to no record.
        for (const OrbitraDocument &document : std::as_const(made))
            removeVaultFile(document.path);
        throw;
    }
    if (made.isEmpty())
        co_return made;

    // One step takes them all back and brings them all again; each copy waits aside meanwhile.
    UndoStep step;
    step.text = made.size() == 1 ? QStringLiteral("Document imported")
                                 : QStringLiteral("%1 documents imported").arg(made.size());
    const qsizetype first = m_store.documents().size();
    step.undo = [made](OrbitraStore &store) -> QCoro::Task<> {
        for (const OrbitraDocument &document : made) {
            QCoro::Task<> putting = store.putRecord<OrbitraDocument>(document.id, std::nullopt, 0);
            co_await std::move(putting);
        }
    };
    step.redo = [made, first](OrbitraStore &store) -> QCoro::Task<> {
        for (qsizetype i = 0; i < made.size(); ++i) {
            QCoro::Task<> putting = store.putRecord<OrbitraDocument>(made[i].id, made[i], first + i);
            co_await std::move(putting);
        }
    };
    for (const OrbitraDocument &document : std::as_const(made)) {
        indexDocumentText(document.id, document.path);
        if (const QString aside = asidePathFor(document.path); !aside.isEmpty())
            step.files.append(keptFile(document.path, aside, false));
    }
    UndoHistory::of(m_store).record(std::move(step));
    try {
        // Recorded as the step above, which also sets the copies aside; the history before stays.
        QCoro::Task<> adding = m_store.changeData(
            [made](StoreData &data) { data.documents.append(made); }, Replan::No, QString());
        co_await std::move(adding);
    } catch (const PreferenceWriteError &) {
        // The records stay in the list, and the failure shows in saveError, as for one import.
    }
    co_return made;
}

namespace {

// Undo and redo of an intake: each record taken away or put back where it was.
QCoro::Task<> putDocuments(OrbitraStore &store, QList<OrbitraDocument> documents, QList<qsizetype> positions,
                           bool present)
{
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const OrbitraDocument &document = documents[i];
        QCoro::Task<> putting = store.putRecord<OrbitraDocument>(
                document.id, present ? std::optional(document) : std::nullopt, positions[i]);
        co_await std::move(putting);
    }
}

}  // namespace

QCoro::Task<QList<IntakeOutcome>> DocumentVault::importDocuments(QList<DocumentIntake> files, QString step,
                                                                 std::function<QString(const QString &)> keep)
{
    QList<IntakeOutcome> outcomes;
    QList<OrbitraDocument> made;
    QStringList returnTo;
    for (const DocumentIntake &file : std::as_const(files)) {
        QString path;
        try {
            QCoro::Task<QString> copying = copyIntoDocumentVault(file.source);
            path = co_await std::move(copying);
        } catch (const DocumentFileError &error) {
            outcomes.append({std::nullopt, error.message()});
            continue;
        }
        if (const QString why = keep ? keep(file.source) : QString(); !why.isEmpty()) {
            removeVaultFile(path);
            outcomes.append({std::nullopt, why});
            continue;
        }
        OrbitraDocument document;
        document.id = newId(m_store.clock());
        document.name = file.name;
        document.path = path;
        document.addedAt = m_store.clock().now();
        document.category = inferDocumentCategory(file.name);
        document.warningDays = {30, 7, 0};
        document.managed = true;
        indexDocumentText(document.id, path);
        made.append(document);
        returnTo.append(file.returnTo);
        outcomes.append({document, {}});
    }
    if (made.isEmpty())
        co_return outcomes;

    QList<qsizetype> positions;
    for (qsizetype i = 0; i < made.size(); ++i)
        positions.append(m_store.documents().size() + i);
    QList<KeptFile> kept;
    for (qsizetype i = 0; i < made.size(); ++i)
        if (const QString aside = asidePathFor(made[i].path); !aside.isEmpty())
            kept.append(returningFile(made[i].path, aside, returnTo[i]));
    const auto put = [made, positions](bool present) {
        return [made, positions, present](OrbitraStore &store) -> QCoro::Task<> {
            QCoro::Task<> putting = putDocuments(store, made, positions, present);
            return putting;
        };
    };
    // Recorded by hand, with the files: the one change below adds every record and records
    // no step of its own.
    m_store.history().record({.text = step, .recordId = {}, .undo = put(false), .redo = put(true), .files = kept});
    std::function<void(StoreData &)> add = [made](StoreData &data) { data.documents.append(made); };
    QCoro::Task<> adding = m_store.changeData(add, Replan::No, QString());
    co_await std::move(adding);
    co_return outcomes;
}

QCoro::Task<> DocumentVault::moveDocumentIntoVault(QString id)
{
    const qsizetype found = indexOfId(m_store.documents(), id);
    if (found < 0 || m_store.documents()[found].managed)
        co_return;
    const QString source = m_store.documents()[found].path;
    const QString path = co_await copyIntoDocumentVault(source);
    // The record may have been deleted, moved in or relinked while the file was copied: then
    // this copy belongs to nobody.
    bool taken = false;
    std::function<std::optional<OrbitraDocument>(const OrbitraDocument &)> moveIn =
        [&](const OrbitraDocument &now) -> std::optional<OrbitraDocument> {
        if (now.managed || now.path != source)
            return std::nullopt;
        taken = true;
        indexDocumentText(id, path);
        return now.copyWith({.managed = true, .path = path});
    };
    try {
        // Moving a file in is no step to undo: the old place is not the vault's to fill again.
        QCoro::Task<bool> changing = m_store.changeRecord(id, moveIn, Replan::No, QString());
        co_await std::move(changing);
    } catch (const PreferenceWriteError &) {
        // Shown by the save bar until a later save carries the change.
    }
    if (!taken)
        removeVaultFile(path);
}

QCoro::Task<> DocumentVault::replaceDocumentFile(QString id, QString source)
{
    if (indexOfId(m_store.documents(), id) < 0)
        co_return;
    const QString path = co_await copyIntoDocumentVault(source);
    std::optional<OrbitraDocument> old;
    std::function<std::optional<OrbitraDocument>(const OrbitraDocument &)> relink =
        [&](const OrbitraDocument &now) -> std::optional<OrbitraDocument> {
        old = now;
        indexDocumentText(id, path);
        return now.copyWith({.managed = true, .path = path});
    };
    try {
        QCoro::Task<bool> changing = m_store.changeRecord(id, relink, Replan::No, QString());
        co_await std::move(changing);
    } catch (const PreferenceWriteError &) {
        // The stored data still names the old copy: it stays until a save no longer does.
        co_return;
    }
    if (!old) {
        removeVaultFile(path);  // deleted while the file was copied
        co_return;
    }
    // Only once the record on disk names the new copy, so that a crash never leaves it
    // pointing at a file that is gone.
    if (old->managed && old->path != path)
        removeVaultFile(old->path);
}

QCoro::Task<> DocumentVault::deleteDocument(QString id)
{
    QCoro::Task<std::optional<OrbitraDocument>> deleting =
        m_store.deleteRecord<OrbitraDocument>(id, Replan::Yes, OrbitraStore::IfMissing::Skip);
    const std::optional<OrbitraDocument> removed = co_await std::move(deleting);
    // After the save, for the same reason as a relink; a failed save leaves the file. It is
    // kept aside, not removed, for as long as the delete can be undone.
    if (!removed || !removed->managed || !ownedVaultFile(removed->path))
        co_return;
    const QString aside = asidePathFor(removed->path);
    if (aside.isEmpty() || !moveKept(removed->path, aside)) {
        removeVaultFile(removed->path);
        co_return;
    }
    UndoHistory::of(m_store).keepFile(id, keptFile(removed->path, aside, true));
}

QCoro::Task<> DocumentVault::discardImport(QString id)
{
    QCoro::Task<> deleting = deleteDocument(id);
    co_await std::move(deleting);
    UndoHistory::of(m_store).forgetRecord(id);
}

QCoro::Task<> DocumentVault::markDocumentOpened(QString id)
{
    std::function<std::optional<OrbitraDocument>(const OrbitraDocument &)> opened =
        [this](const OrbitraDocument &now) -> std::optional<OrbitraDocument> {
        return now.copyWith({.lastOpenedAt = m_store.clock().now()});
    };
    QCoro::Task<bool> changing = m_store.changeRecord(id, opened, Replan::No, QString());
    co_await std::move(changing);
}

QCoro::Task<> DocumentVault::updateDocument(OrbitraDocument document)
{
    // The file is the vault's business, not the editor's: an editor opened before a relink or
    // a move finished must not point the record back at the old file.
    std::function<OrbitraDocument(const OrbitraDocument &, OrbitraDocument)> keepFile =
        [](const OrbitraDocument &stored, OrbitraDocument incoming) {
            return incoming.copyWith({.managed = stored.managed, .path = stored.path});
        };
    QCoro::Task<> upserting = m_store.upsertRecord(std::move(document), Replan::Yes, keepFile);
    co_await std::move(upserting);
}

}  // namespace orbitra
