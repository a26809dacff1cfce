#include "core/categories.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/recordlists.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "documents/vaultcopy.h"
#include "notifications/notificationplan.h"
#include "notifications/notificationservice.h"
#include "platform/atomicfile.h"
#include "platform/documentsfolder.h"
#include "platform/preferencestore.h"
#include "documents/documenttextindex.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

QString OrbitraStore::documentVaultFolder() const
{
    const QString documents = documentsFolder();
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/Orbitra/Documents");
}

QString OrbitraStore::documentVaultDirectory()
{
    const QString folder = documentVaultFolder();
    if (folder.isEmpty())
        throw DocumentFileError(QStringLiteral("there is no documents folder"), folder);
    if (QString why; !makePrivateFolder(folder, &why))
        throw DocumentFileError(QStringLiteral("cannot create the document vault folder: ") + why, folder);
    return folder;
}

QCoro::Task<QString> OrbitraStore::copyIntoDocumentVault(QString source)
{
    const QString folder = documentVaultDirectory();
    const QString id = newId(*m_clock);
    const QString destination = folder + QLatin1Char('/') + id + documentFileSuffix(source);
    // Hidden and named by the identifier alone, so that no part of the source's name decides
    // more than the extension of what lands in the vault.
    const QString temporary = folder + QStringLiteral("/.") + id + QStringLiteral(".part");

    const quint64 copy = ++m_nextCopy;
    m_copyTemporaries.insert(temporary);
    setCopyProgress(copy, 0, QFileInfo(source).size());
    CopyProgress progress = [this, copy](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
                this, [this, copy, done, total] { setCopyProgress(copy, done, total); }, Qt::QueuedConnection);
    };
    const QString error = co_await QtConcurrent::run(copyFileAtomically, source, temporary, destination, progress);
    m_copyTemporaries.remove(temporary);
    m_copies.remove(copy);
    emit documentCopyProgressChanged();
    if (!error.isEmpty())
        throw DocumentFileError(error, source);
    co_return destination;
}

void OrbitraStore::setCopyProgress(quint64 copy, qint64 done, qint64 total)
{
    // A late report of a copy that has ended does not bring it back.
    if (done > 0 && !m_copies.contains(copy))
        return;
    m_copies.insert(copy, {done, total});
    emit documentCopyProgressChanged();
}

qint64 OrbitraStore::documentCopyDone() const
{
    qint64 sum = 0;
    for (const auto &[done, total] : m_copies)
        sum += done;
    return sum;
}

qint64 OrbitraStore::documentCopyTotal() const
{
    qint64 sum = 0;
    for (const auto &[done, total] : m_copies)
        sum += total;
    return sum;
}

void OrbitraStore::removeVaultFile(const QString &path)
{
    const QString entry = entryDirectlyIn(documentVaultFolder(), path);
    if (entry.isEmpty())
        return;
    // Another record may hold the same file (a duplicated record): it stays while one does.
    for (const OrbitraDocument &document : m_data.documents)
        if (document.managed && document.path == path)
            return;
    const QByteArray target = QFile::encodeName(entry);
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return;
    if (::unlink(target.constData()) == 0)
        syncFolder(QFileInfo(entry).absolutePath());
}

QCoro::Task<std::optional<OrbitraDocument>> OrbitraStore::importDocument(QString name, QString source)
{
    const QString path = co_await copyIntoDocumentVault(source);
    OrbitraDocument document;
    document.id = newId(*m_clock);
    document.name = name;
    document.path = path;
    document.addedAt = m_clock->now();
    document.category = inferDocumentCategory(name);
    document.warningDays = {30, 7, 0};
    document.managed = true;
    m_data.documents.append(document);
    indexDocumentText(document.id, path);
    try {
        co_await commit(Replan::No);
    } catch (const PreferenceWriteError &) {
        co_return std::nullopt;
    }
    co_return document;
}

QCoro::Task<> OrbitraStore::moveDocumentIntoVault(QString id)
{
    const qsizetype found = indexOfId(m_data.documents, id);
    if (found < 0 || m_data.documents[found].managed)
        co_return;
    const QString source = m_data.documents[found].path;
    const QString path = co_await copyIntoDocumentVault(source);
    // The record may have been deleted, moved in or relinked while the file was copied: then
    // this copy belongs to nobody.
    const qsizetype now = indexOfId(m_data.documents, id);
    if (now < 0 || m_data.documents[now].managed || m_data.documents[now].path != source) {
        removeVaultFile(path);
        co_return;
    }
    m_data.documents[now] = m_data.documents[now].copyWith({.managed = true, .path = path});
    indexDocumentText(id, path);
    try {
        co_await commit(Replan::No);
    } catch (const PreferenceWriteError &) {
        // Shown by the save bar until a later save carries the change.
    }
}

QCoro::Task<> OrbitraStore::replaceDocumentFile(QString id, QString source)
{
    if (indexOfId(m_data.documents, id) < 0)
        co_return;
    const QString path = co_await copyIntoDocumentVault(source);
    const qsizetype now = indexOfId(m_data.documents, id);
    if (now < 0) {
        removeVaultFile(path);
        co_return;
    }
    const OrbitraDocument old = m_data.documents[now];
    m_data.documents[now] = old.copyWith({.managed = true, .path = path});
    indexDocumentText(id, path);
    try {
        co_await commit(Replan::No);
    } catch (const PreferenceWriteError &) {
        // The stored data still names the old copy: it stays until a save no longer does.
        co_return;
    }
    // Only once the record on disk names the new copy, so that a crash never leaves it
    // pointing at a file that is gone.
    if (old.managed && old.path != path)
        removeVaultFile(old.path);
}

QCoro::Task<> OrbitraStore::deleteDocument(QString id)
{
    const qsizetype found = indexOfId(m_data.documents, id);
    if (found < 0)
        co_return;
    const OrbitraDocument first = m_data.documents[found];
    co_await m_planner->cancelNotifications(first);
    const qsizetype now = indexOfId(m_data.documents, id);
    if (now < 0)
        co_return;  // deleted meanwhile, by an operation that saved and re-planned
    const OrbitraDocument document = m_data.documents[now];
    removeId(m_data.documents, id);
    co_await commit(Replan::Yes);
    // After the save, for the same reason as a relink; a failed save leaves the file.
    if (document.managed)
        removeVaultFile(document.path);
}

QCoro::Task<> OrbitraStore::markDocumentOpened(QString id)
{
    const qsizetype found = indexOfId(m_data.documents, id);
    if (found < 0)
        co_return;
    m_data.documents[found] = m_data.documents[found].copyWith({.lastOpenedAt = m_clock->now()});
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::updateDocument(OrbitraDocument document)
{
    if (const qsizetype found = indexOfId(m_data.documents, document.id); found >= 0) {
        const OrbitraDocument old = m_data.documents[found];
        co_await m_planner->cancelNotifications(old);
        const qsizetype now = indexOfId(m_data.documents, document.id);
        if (now < 0)
            co_return;
        // The file is the vault's business, not the editor's: an editor opened before a
        // relink or a move finished must not point the record back at the old file.
        const OrbitraDocument &stored = m_data.documents[now];
        document = document.copyWith({.managed = stored.managed, .path = stored.path});
        m_data.documents[now] = std::move(document);
    } else {
        m_data.documents.append(std::move(document));
    }
    co_await commit(Replan::Yes);
}

}  // namespace orbitra
