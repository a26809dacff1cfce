#pragma once

#include "core/payload.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbitra {

// A backup that cannot be restored, with the text the user reads after "Could not restore
// backup: " (or "Could not create backup: ").
class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

namespace backuptexts {
inline constexpr char noManifest[] = "This ZIP does not contain an Orbitra backup manifest.";
inline constexpr char emptyManifest[] = "Orbitra backup manifest is empty.";
inline constexpr char invalidManifest[] = "Orbitra backup manifest is invalid.";
inline constexpr char notABackup[] = "This is not a valid Orbitra backup.";
inline constexpr char dataMissing[] = "Orbitra backup data is missing.";
inline constexpr char incompleteManifest[] =
        "This backup's manifest lacks its version or its records, so it is not an Orbitra backup that can be restored.";
}  // namespace backuptexts

// Everything a backup restores, read and checked in full before anything is replaced.
struct BackupContents {
    StoreData data;
    std::optional<bool> darkMode;              // set when the backup's settings name it
    std::optional<bool> notificationsEnabled;  // likewise
    bool hasSettings = false;                  // a "settings" object was there: both flags are written
};

// Reads a JSON backup: the data payload itself, or an object whose "data" is the payload,
// with optional "settings". Throws BackupError with the user's message, or RecordError for
// text that is not JSON or a record that cannot be read; nothing has changed either way.
BackupContents readBackupJson(std::string_view text);

// One vault file to restore: the archive entry and the file name it gets in the vault.
struct VaultEntry {
    QString id;
    qint64 index = -1;  // in the archive
    QString fileName;   // id, plus "." and the lower-case extension when the entry has one
    qint64 size = 0;
};

// A portable backup archive read and checked: the manifest's contents and the vault files
// it may unpack. Entries that are unsafe (a symlink, a name climbing out of its folder or
// absolute, an id that is no plain file name, a size far beyond what the archive can hold,
// a second entry for an id or for a file name differing only in case) are left out.
struct ArchiveContents {
    BackupContents backup;
    QList<VaultEntry> vault;
    std::string deferredPayload;  // the records' text, when their reading was put off
};

// Opens, reads and checks a portable backup archive without writing anything. Throws
// BackupError (the messages above, or a description of a damaged archive). With deferRecords
// the records may be left unread, their text kept for readDeferredRecords, so that they can
// be read while the vault files are unpacked.
ArchiveContents readBackupArchive(const QString &path, bool deferRecords = false);
// Reads the records put off by readBackupArchive; throws RecordError as it would have.
void readDeferredRecords(ArchiveContents &contents);

// Streams entry `index` of the archive at `path` into the file `target`, flushed to disk.
// Throws BackupError when the entry cannot be read in full or the file cannot be written.
// wrote, when given, hears the bytes of each chunk as it is written.
void unpackArchiveEntry(const QString &path, qint64 index, const QString &target,
                        const std::function<void(qint64 bytes)> &wrote = {});

// The manifest in three parts: its text up to the data payload, the payload as the store
// saves it (compact), and its text after. Written out whole (manifestText, or into the
// archive) it is pretty-printed with two spaces: flags, version, export time, settings, the
// payload, the vault map and the missing ids, and the notes.
struct BackupManifest {
    std::string head;
    std::string payload;
    std::string tail;
};
BackupManifest backupManifest(const StoreData &data, bool darkMode, bool notificationsEnabled,
                              const QString &exportedAt, const QList<std::pair<QString, QString>> &vaultFiles,
                              const QStringList &missing);
std::string manifestText(const BackupManifest &manifest);

// Appends compact JSON text to out indented by two spaces a level, starting at depth; when
// flush is given it is handed out every megabyte or so, to empty it.
void writeIndentedJson(std::string_view compact, int depth, std::string &out,
                       const std::function<void(std::string &out)> &flush);

// The entry name of a managed document's file: "vault/" + id, and "." + the lower-case
// extension when the file has one.
QString vaultEntryName(const QString &id, const QString &path);

// Writes a portable backup archive to `destination`: each (entry name, file) in order, read
// as the archive is written, then "orbitra.json" with `manifest`. The archive is built in
// workFolder (private, on the destination's disk; the caller removes it) and renamed into
// place, 0600, only once complete; a failure (a vault file that cannot be read, a full disk)
// leaves any earlier file there untouched and throws BackupError with the system's reason.
// progress, when given, hears the share written so far (0 to 1), on the writing thread.
void writeBackupArchive(const QString &destination, const QList<std::pair<QString, QString>> &files,
                        const BackupManifest &manifest, const QString &workFolder,
                        const std::function<void(double done)> &progress = {});

}  // namespace orbitra
