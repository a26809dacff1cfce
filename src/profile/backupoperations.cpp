// The store's backup operations: restoring a JSON backup, restoring a portable archive with
// its vault files, and writing such an archive.

#include "core/clock.h"
#include "core/jsonread.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "notifications/notificationservice.h"
#include "profile/backup.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QMetaObject>
#include <QStorageInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <functional>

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
    QString error;
};

// Off the UI thread: reads and checks the archive, then unpacks each vault file to a
// temporary name in the folder that starts with prefix. On any failure every temporary is
// removed again and the error answered.
Unpacked unpackArchive(const QString &path, const QString &folder, const QString &prefix, ProgressRelay progress)
{
    Unpacked result;
    try {
        result.contents = readBackupArchive(path);
        qint64 total = 0;
        for (const VaultEntry &entry : result.contents.vault)
            total += entry.size;
        if (!result.contents.vault.isEmpty() && QStorageInfo(folder).bytesAvailable() < total + spareBytes)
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
        }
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

}  // namespace

QCoro::Task<> OrbitraStore::applyBackup(BackupContents contents)
{
    m_data = std::move(contents.data);
    if (contents.darkMode)
        m_darkMode = *contents.darkMode;
    if (contents.notificationsEnabled)
        m_notificationsEnabled = *contents.notificationsEnabled;
    // The records replaced take their warnings with them; the plan below schedules the new.
    co_await m_notifications->cancelAll();
    co_await commit(Replan::No);
    if (contents.hasSettings) {
        co_await writeFlag(prefkeys::darkMode, m_darkMode);
        co_await writeFlag(prefkeys::notificationsEnabled, m_notificationsEnabled);
    }
    co_await syncNotifications();
}

QCoro::Task<> OrbitraStore::restoreBackupJson(QString text)
{
    // Read and checked in full before anything changes.
    BackupContents contents = readBackupJson(text.toStdString());
    co_await applyBackup(std::move(contents));
}

QCoro::Task<> OrbitraStore::restorePortableBackupArchive(QString path, std::function<void(double)> progress)
{
    const QString folder = documentVaultDirectory();
    // The vault's clean-up spares the hidden temporaries while the files are written.
    const QString prefix = QStringLiteral(".restore-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'-';
    m_restorePrefixes.insert(prefix);
    // A future made in a statement of its own: GCC 12 destroys a temporary inside co_await twice.
    QFuture<Unpacked> unpacking =
        QtConcurrent::run(unpackArchive, path, folder, prefix, ProgressRelay(std::move(progress)));
    Unpacked unpacked = co_await unpacking;
    m_restorePrefixes.remove(prefix);
    if (!unpacked.error.isEmpty())
        throw BackupError(unpacked.error);

    // Every file is whole on disk: each now takes its place, and its record points at it.
    BackupContents &backup = unpacked.contents.backup;
    const QStringList &temporaries = unpacked.temporaries;
    for (qsizetype i = 0; i < unpacked.contents.vault.size(); ++i) {
        const VaultEntry &entry = unpacked.contents.vault[i];
        const QString &temporary = temporaries[i];
        const QString target = folder + QLatin1Char('/') + entry.fileName;
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
            for (const QString &left : std::as_const(temporaries))
                QFile::remove(left);
            throw BackupError(QStringLiteral("%1 cannot be written.").arg(target));
        }
        for (OrbitraDocument &document : backup.data.documents) {
            if (document.id == entry.id) {
                document.path = target;
                document.managed = true;
                break;
            }
        }
    }
    co_await applyBackup(std::move(backup));
    co_await cleanupDocumentVault();
}

QCoro::Task<int> OrbitraStore::writePortableBackupArchive(QString destination, std::function<void(double)> progress)
{
    QList<std::pair<QString, QString>> files;  // entry name, file
    QList<std::pair<QString, QString>> vaultFiles;  // id, entry name
    QStringList missing;
    for (const OrbitraDocument &document : m_data.documents) {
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
    BackupManifest manifest = backupManifest(m_data, m_darkMode, m_notificationsEnabled,
                                                m_clock->now().toIsoText(), vaultFiles, missing);
    QFuture<QString> writing = QtConcurrent::run([destination, files, manifest = std::move(manifest),
                                                  relay = ProgressRelay(std::move(progress))]() mutable {
        try {
            writeBackupArchive(destination, files, manifest, std::ref(relay));
        } catch (const BackupError &failure) {
            return failure.message();
        }
        return QString();
    });
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw BackupError(error);
    co_return int(files.size());
}

}  // namespace orbitra
