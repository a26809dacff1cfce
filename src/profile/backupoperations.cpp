// The backups of a store: restoring a JSON backup, restoring a portable archive with its
// vault files, and writing such an archive.

#include "profile/backupoperations.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/jsonform.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "documents/documentvault.h"
#include "documents/vaultcopy.h"
#include "platform/atomicfile.h"
#include "platform/preferencestore.h"
#include "profile/backup.h"
#include "profile/restorejournal.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QMetaObject>
#include <QSet>
#include <QStorageInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

#include <sys/stat.h>

namespace orbitra {

namespace {

// Room left on the disk beyond the vault files themselves.
constexpr qint64 spareBytes = 16ll << 20;

// Hands a worker's progress (0 to 1) to `tell` on the UI thread, in steps of half a percent
// at most, so that a long job does not flood the event loop. `tell` guards its own receiver.
class ProgressRelay {
public:
    explicit ProgressRelay(std::function<void(double)> tell) : m_tell(std::move(tell)) {}

    void operator()(double done)
    {
        if (!m_tell || done < m_last + 0.005)
            return;
        m_last = done;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [tell = m_tell, done] { tell(done); },
                                  Qt::QueuedConnection);
    }

private:
    std::function<void(double)> m_tell;
    double m_last = -1;
};

struct Unpacked {
    ArchiveContents contents;
    QStringList temporaries;  // one per vault file, in order
    QList<quint64> inodes;    // likewise
    QString error;
};

// Off the UI thread: reads and checks the archive, then unpacks each vault file to a
// temporary name in the folder that starts with prefix. On any failure every temporary is
// removed again and the error answered.
Unpacked unpackArchive(const QString &path, const QString &folder, const QString &prefix, ProgressRelay progress)
{
    Unpacked result;
    try {
        result.contents = readBackupArchive(path, true);
        // The records are read on a second thread while this one unpacks the files.
        QFuture<QString> records = QtConcurrent::run([&contents = result.contents]() -> QString {
            try {
                readDeferredRecords(contents);
            } catch (const RecordError &error) {
                return error.message();
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
            return {};
        });
        const auto readRecords = qScopeGuard([&records] { records.waitForFinished(); });
        qint64 total = 0;
        for (const VaultEntry &entry : result.contents.vault)
            total += entry.size;
        // Where the disk cannot tell its free space (a container, a chroot) the writes say
        // whether it was enough.
        const QStorageInfo disk(folder);
        if (!result.contents.vault.isEmpty() && disk.isValid() && disk.isReady() && disk.bytesAvailable() >= 0
            && disk.bytesAvailable() < total + spareBytes)
            throw BackupError(QStringLiteral("There is not enough free space on the disk for the backup's vault files."));
        qint64 done = 0;
        const auto wrote = [&](qint64 bytes) {
            done += bytes;
            progress(double(done) / double(total));
        };
        for (const VaultEntry &entry : result.contents.vault) {
            const QString temporary = folder + QLatin1Char('/') + prefix
                                      + QString::number(result.temporaries.size()) + QStringLiteral(".part");
            result.temporaries.append(temporary);
            unpackArchiveEntry(path, entry.index, temporary, wrote);
            struct stat st {};
            result.inodes.append(::lstat(QFile::encodeName(temporary).constData(), &st) == 0 ? quint64(st.st_ino) : 0);
        }
        syncFolder(folder);
        if (const QString failed = records.result(); !failed.isEmpty())
            throw BackupError(failed);
    } catch (const BackupError &error) {
        result.error = error.message();
    } catch (const RecordError &error) {
        result.error = error.message();
    }
    if (!result.error.isEmpty()) {
        for (const QString &file : std::as_const(result.temporaries))
            QFile::remove(file);
    }
    return result;
}

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString keptFolderName(const QDateTime &now)
{
    return QStringLiteral("Kept aside by a restore ") + now.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

// The user's own files that were in the backup's way, in words.
QString keptNote(int count, const QString &folder)
{
    if (count == 0)
        return {};
    // The folder's own name: the message has three lines, and the vault is where the user looks.
    const QString where = QFileInfo(folder).fileName();
    if (count == 1)
        return QStringLiteral("1 file of your own was in the way; it is in the vault's folder \u201c%1\u201d.").arg(where);
    return QStringLiteral("%1 files of your own were in the way; they are in the vault's folder \u201c%2\u201d.")
            .arg(count)
            .arg(where);
}

StoreReplacement replacementOf(BackupContents contents, QString restoreId)
{
    return {std::move(contents.data), contents.darkMode, contents.notificationsEnabled, std::move(restoreId)};
}

}  // namespace

Backups::Backups(OrbitraStore &store) : QObject(&store), m_store(store) {}

Backups &Backups::of(OrbitraStore &store)
{
    if (auto *backups = store.findChild<Backups *>(QString(), Qt::FindDirectChildrenOnly))
        return *backups;
    return *new Backups(store);
}

QCoro::Task<> loadStore(OrbitraStore &store)
{
    std::function<void()> recover = [backups = &Backups::of(store)] { backups->recoverInterruptedWork(); };
    QCoro::Task<> loading = store.load(recover);
    co_await std::move(loading);
}

QString Backups::dataFolder() const
{
    return m_dataFolder.isEmpty() ? m_store.preferences().dataFolder() : m_dataFolder;
}

void Backups::recoverInterruptedWork()
{
    const QString folder = dataFolder();
    sweepInterruptedExports(folder);
    const QString path = RestoreJournal::pathIn(folder);
    QString error;
    const std::optional<RestoreJournal> journal = RestoreJournal::read(path, &error);
    if (!journal) {
        if (!error.isEmpty())
            diagnostic(QStringLiteral("Orbitra could not read the journal of an unfinished restore: ") + error);
        return;
    }
    // The new records on disk are the commit point: with them the restore is finished, without
    // them it is undone.
    bool committed = false;
    if (journal->state == RestoreJournal::State::Prepared) {
        committed = !journal->restoreId.isEmpty()
                    && m_store.preferences().text(QString::fromLatin1(prefkeys::lastRestore)) == journal->restoreId;
    }
    const QStringList failures = committed ? journal->rollForward() : journal->rollBack();
    if (!failures.isEmpty()) {
        diagnostic(QStringLiteral("Orbitra could not yet %1 a restore that was cut short: %2")
                           .arg(committed ? QStringLiteral("finish") : QStringLiteral("undo"), failures.join(u"; ")));
        return;  // the journal stays, to try again at the next start
    }
    RestoreJournal::remove(path);
    diagnostic(committed ? QStringLiteral("Orbitra finished a restore that was cut short.")
                         : QStringLiteral("Orbitra undid a restore that was cut short; your records are as they were."));
}

QCoro::Task<> Backups::applyBackup(BackupContents contents)
{
    // Nothing changes, in memory or on disk, until the new records are saved.
    const bool hasSettings = contents.hasSettings;
    StoreReplacement replacement = replacementOf(std::move(contents), {});
    co_await writeRestoredValues(replacement, hasSettings);
    m_store.adoptReplacement(std::move(replacement));
    co_await replanAfterRestore();
}

QCoro::Task<> Backups::writeRestoredValues(StoreReplacement replacement, bool hasSettings)
{
    // A backup with settings writes both flags, the one in force where it names none; in
    // memory only what it names changes (a switch flipped during the write stays).
    if (hasSettings) {
        replacement.darkMode = replacement.darkMode.value_or(m_store.darkMode());
        replacement.notificationsEnabled = replacement.notificationsEnabled.value_or(m_store.notificationsEnabled());
    }
    try {
        QCoro::Task<> saving = m_store.saveReplacement(replacement);
        co_await std::move(saving);
    } catch (const PreferenceWriteError &error) {
        throw BackupError(error.reason());
    }
}

QCoro::Task<> Backups::replanAfterRestore()
{
    // The old records' warnings go and the new ones come in one change of the schedule, and
    // background delivery follows the switch the backup brought.
    NotificationPlanner &planner = m_store.planner();
    if (m_store.notificationsEnabled())
        co_await planner.planAll(m_store.data(), m_store.clock().nowUsecSinceEpoch(), true);
    else
        co_await planner.cancelAll();
    co_await planner.setBackgroundDelivery(m_store.notificationsEnabled());
}

QCoro::Task<> Backups::restoreBackupJson(QString text)
{
    // Read and checked in full before anything changes.
    BackupContents contents = readBackupJson(text.toStdString());
    m_restoreNote.clear();
    co_await applyBackup(std::move(contents));
}

QCoro::Task<> Backups::restorePortableBackupArchive(QString path, std::function<void(double)> progress)
{
    if (m_restoring)
        throw BackupError(QStringLiteral("Another restore is still under way."));
    m_restoring = true;
    const auto done = qScopeGuard([this] { m_restoring = false; });
    m_restoreNote.clear();

    QString folder;
    try {
        folder = DocumentVault::of(m_store).documentVaultDirectory();
    } catch (const DocumentFileError &error) {
        throw BackupError(QStringLiteral("%1: %2").arg(error.message(), error.path()));
    }
    const QString data = dataFolder();
    const QString journalPath = RestoreJournal::pathIn(data);
    RestoreJournal journal;
    journal.vault = folder;
    journal.prefix = QStringLiteral(".restore-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'-';
    journal.keptFolder = folder + QLatin1Char('/') + keptFolderName(m_store.clock().now().toQDateTime());
    // Written first, so that temporaries a killed restore leaves are found and removed.
    if (!makePrivateFolder(data))
        throw BackupError(QStringLiteral("The folder %1 cannot be created.").arg(data));
    if (const QString error = journal.write(journalPath); !error.isEmpty())
        throw BackupError(error);

    // A future made in a statement of its own: GCC 12 destroys a temporary inside co_await twice.
    QFuture<Unpacked> unpacking =
        QtConcurrent::run(unpackArchive, path, folder, journal.prefix, ProgressRelay(std::move(progress)));
    Unpacked unpacked = co_await unpacking;
    if (!unpacked.error.isEmpty()) {
        journal.rollBack();
        RestoreJournal::remove(journalPath);
        throw BackupError(unpacked.error);
    }

    BackupContents &backup = unpacked.contents.backup;
    StoreReplacement replacement;
    int keptFiles = 0;
    try {
        reachRestoreStep(RestoreStep::Unpacked);
        // The plan: each unpacked file's place, what is in its way, and which old files go.
        QSet<QString> oldManaged;
        for (const OrbitraDocument &document : m_store.documents())
            if (document.managed)
                oldManaged.insert(cleanPath(document.path));
        QSet<QString> targets;
        for (qsizetype i = 0; i < unpacked.contents.vault.size(); ++i) {
            const VaultEntry &entry = unpacked.contents.vault[i];
            RestoreJournal::Move move{unpacked.temporaries[i], folder + QLatin1Char('/') + entry.fileName, {}, false,
                                      unpacked.inodes[i]};
            struct stat st {};
            if (::lstat(QFile::encodeName(move.target).constData(), &st) == 0) {
                // Orbitra's own file of a record being replaced waits aside until the end; anything
                // else there is the user's, and is kept.
                move.userFile = !(S_ISREG(st.st_mode) && oldManaged.contains(cleanPath(move.target)));
                move.aside = move.userFile ? journal.keptFolder + QLatin1Char('/') + entry.fileName
                                           : folder + QLatin1Char('/') + journal.prefix + QStringLiteral("old-")
                                                     + QString::number(i);
                keptFiles += move.userFile ? 1 : 0;
            }
            targets.insert(cleanPath(move.target));
            journal.moves.append(move);
            for (OrbitraDocument &document : backup.data.documents) {
                if (document.id == entry.id) {
                    document.path = move.target;
                    document.managed = true;
                    break;
                }
            }
        }
        QSet<QString> newManaged;
        for (const OrbitraDocument &document : std::as_const(backup.data.documents))
            if (document.managed)
                newManaged.insert(cleanPath(document.path));
        for (const QString &old : std::as_const(oldManaged))
            if (!newManaged.contains(old) && !targets.contains(old))
                journal.removals.append(old);

        journal.restoreId = journal.prefix.mid(9, 36);  // the uuid in ".restore-<uuid>-"
        journal.state = RestoreJournal::State::Prepared;
        if (const QString error = journal.write(journalPath); !error.isEmpty())
            throw BackupError(error);
        reachRestoreStep(RestoreStep::Prepared);
        const bool hasSettings = backup.hasSettings;
        replacement = replacementOf(std::move(backup), journal.restoreId);
        co_await writeRestoredValues(replacement, hasSettings);
    } catch (...) {
        // Before the commit point: the vault goes back to how it was, and nothing else changed.
        journal.rollBack();
        RestoreJournal::remove(journalPath);
        throw;
    }

    // Committed: from here on the restore is finished, now or at the next start.
    reachRestoreStep(RestoreStep::PayloadWritten);
    QFuture<QStringList> switching = QtConcurrent::run([journal] { return journal.rollForward(); });
    const QStringList failures = co_await switching;
    reachRestoreStep(RestoreStep::Switched);
    if (failures.isEmpty())
        RestoreJournal::remove(journalPath);
    else
        diagnostic(QStringLiteral("Orbitra could not yet finish the restore's vault files: ") + failures.join(u"; "));
    m_store.adoptReplacement(std::move(replacement));
    QStringList notes;
    if (const QString kept = keptNote(keptFiles, journal.keptFolder); !kept.isEmpty())
        notes.append(kept);
    if (!failures.isEmpty())
        notes.append(QStringLiteral("Some vault files could not be put in place yet (%1); Orbitra finishes this at "
                                    "its next start.")
                             .arg(failures.constFirst()));
    m_restoreNote = notes.join(u' ');
    co_await replanAfterRestore();
    reachRestoreStep(RestoreStep::Done);
}

QCoro::Task<int> Backups::writePortableBackupArchive(QString destination, std::function<void(double)> progress)
{
    QList<std::pair<QString, QString>> files;  // entry name, file
    QList<std::pair<QString, QString>> vaultFiles;  // id, entry name
    QStringList missing;
    for (const OrbitraDocument &document : m_store.documents()) {
        if (!document.managed)
            continue;
        if (!QFileInfo(document.path).isFile()) {
            missing.append(document.id);
            continue;
        }
        const QString name = vaultEntryName(document.id, document.path);
        files.append({name, document.path});
        vaultFiles.append({document.id, name});
    }
    BackupManifest manifest = backupManifest(m_store.data(), m_store.darkMode(), m_store.notificationsEnabled(),
                                             m_store.clock().now().toIsoText(), vaultFiles, missing);
    QFuture<QString> writing = QtConcurrent::run([destination, files, manifest = std::move(manifest), data = dataFolder(),
                                                  relay = ProgressRelay(std::move(progress))]() mutable {
        QString error;
        const QString work = beginExportWork(data, destination, &error);
        if (work.isEmpty())
            return error;
        try {
            writeBackupArchive(destination, files, manifest, work, std::ref(relay));
        } catch (const BackupError &failure) {
            error = failure.message();
        }
        endExportWork(data, work);
        return error;
    });
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw BackupError(error);
    co_return int(files.size());
}

}  // namespace orbitra
