#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orbitra {

// A restore touches the stored records and many vault files; this journal, kept in the data
// folder while it runs, lets the next start finish or undo one that was cut short, so that
// the household is always either the old one whole or the backup's whole.
//
// Steps, each durable before the next: the backup's vault files are unpacked under hidden
// temporary names (journal "unpacking"); the plan is written (journal "prepared": which
// temporary becomes which file, where a file it replaces is kept meanwhile, and which old
// files go once it is done); the new records are written to the preference file with the
// restore's identifier beside them; that write is the commit point, recognised later by the
// identifier. Only then are the files moved
// into place and the old ones removed, and the journal goes.
struct RestoreJournal {
    // One unpacked file and its place in the vault.
    struct Move {
        QString temporary;  // the unpacked file, hidden in the vault folder
        QString target;     // its place in the vault
        // Where what was at the target is kept until the restore is done: a hidden name in
        // the vault for a file of Orbitra's (removed at the end), a folder of its own for
        // anything else (kept: it is the user's). Empty when the target was free.
        QString aside;
        bool userFile = false;
        quint64 inode = 0;  // the temporary's, which it keeps when it is renamed
    };

    enum class State { Unpacking, Prepared };
    State state = State::Unpacking;
    QString vault;          // the vault folder
    QString prefix;         // every temporary's name starts with it
    QString restoreId;  // written with the new records, in the same write
    QList<Move> moves;
    QStringList removals;  // files of the old records that the new ones no longer name
    QString keptFolder;    // where files of the user's that were in the way went

    // The journal's place in a data folder.
    static QString pathIn(const QString &dataFolder);
    // Throws nothing: an unreadable journal is none (and is left where it is).
    static std::optional<RestoreJournal> read(const QString &path, QString *error = nullptr);
    // Atomically and durably; answers why it could not, or empty.
    QString write(const QString &path) const;
    static void remove(const QString &path);

    // Each can run again after being cut short, and leaves no temporary behind. Failures of
    // single files are answered (the caller keeps the journal to try again), never thrown.
    // rollForward: the new files into place, the old ones gone.
    QStringList rollForward() const;
    // rollBack: the vault as it was before the restore.
    QStringList rollBack() const;
};

// An export writes its temporaries (the manifest, the archive as it grows) in a private
// folder beside the destination, noted in the data folder until the export ends, so that
// what a killed export left is removed at the next start. Answers the folder, or empty with
// error set.
QString beginExportWork(const QString &dataFolder, const QString &destination, QString *error);
void endExportWork(const QString &dataFolder, const QString &workFolder);
void sweepInterruptedExports(const QString &dataFolder);

// The moments a restore can be cut short at, for tests that stop it there.
enum class RestoreStep { Unpacked, Prepared, PayloadWritten, Switched, Done };
using RestoreStepHook = void (*)(RestoreStep);
void setRestoreStepHookForTesting(RestoreStepHook hook);
void reachRestoreStep(RestoreStep step);

}  // namespace orbitra
