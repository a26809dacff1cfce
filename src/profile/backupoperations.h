#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace orbitra {

class OrbitraStore;
struct BackupContents;
struct StoreReplacement;

// The backups of one store. A restore reads and checks everything first, then saves the new
// records and settings in one write, and only then replaces them in memory and re-plans; one
// that fails throws BackupError or RecordError and changes nothing. The app-lock settings and
// the onboarding flag are never part of a backup.
class Backups : public QObject {
    Q_OBJECT

public:
    // The store's backups, made at first use as a child of the store.
    static Backups &of(OrbitraStore &store);

    QCoro::Task<> restoreBackupJson(QString text);
    // Also restores the vault files as one transaction with the records: unpacked under
    // temporary names, put in place once the new records are saved, and the old records'
    // own files removed; a journal in the data folder lets the next start finish or undo a
    // restore that was cut short. Only files of Orbitra's own records are ever removed: a
    // file of the user's in the backup's way is moved into a folder of its own, and said so
    // in restoreNote(). progress, when given, hears the share of the vault files written.
    QCoro::Task<> restorePortableBackupArchive(QString path, std::function<void(double)> progress = {});
    // What the last restore has to tell beyond its success; empty when nothing.
    QString restoreNote() const { return m_restoreNote; }
    // Writes the records, the two display settings and every managed vault file that exists
    // to a backup archive at `destination`, read and written one file at a time; answers how
    // many vault files it holds. Throws BackupError; an earlier file there stays as it was.
    // progress as for the restore.
    QCoro::Task<int> writePortableBackupArchive(QString destination, std::function<void(double)> progress = {});

    // Where the journal of a restore and the notes of exports under way are kept: the
    // preference store's data folder, unless set.
    QString dataFolder() const;
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }

    // Finishes or undoes a restore that was cut short, and removes an export's leftovers:
    // the step the store's load runs once the stored values are open, before it reads them.
    void recoverInterruptedWork();

private:
    explicit Backups(OrbitraStore &store);

    QCoro::Task<> applyBackup(BackupContents contents);
    // The restored records and settings in one write; throws BackupError, changes nothing then.
    QCoro::Task<> writeRestoredValues(StoreReplacement replacement, bool hasSettings);
    QCoro::Task<> replanAfterRestore();

    OrbitraStore &m_store;
    QString m_restoreNote;
    QString m_dataFolder;
    bool m_restoring = false;
};

// Loads the store as every start does: a restore or an export cut short is dealt with first.
QCoro::Task<> loadStore(OrbitraStore &store);

}  // namespace orbitra
