#pragma once

#include <QByteArrayList>
#include <QString>

#include <optional>
#include <variant>

namespace orbitra {

// What tells one version of a file from another: a replaced file has a new inode, a file
// rewritten in place a new size or time. Used to notice a file changed behind our back.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file at path (following links), or none when there is none.
std::optional<FileIdentity> identityOf(const QString &path);
// The identity of an open file.
std::optional<FileIdentity> identityOfOpenFile(int fd);

// Writes the parts, one after another, to path through a temporary file that replaces it only
// once everything is on disk, then syncs the folder so that the rename itself is durable. The
// folder must exist. The file is the user's alone (0600) whatever the umask. Answers why the
// bytes could not be written, or an empty text; on failure the old file, if any, is left as
// it was. When written is given it receives the new file's identity.
QString writeFileAtomically(const QString &path, const QByteArrayList &parts, FileIdentity *written = nullptr);

// A range of an open file, copied into the file being written a little at a time, so that a
// large text already on disk is never held in memory to be written again.
struct FileRange {
    int fd = -1;
    qint64 offset = 0;
    qint64 size = 0;
};
using WritePart = std::variant<QByteArray, FileRange>;

qint64 sizeOf(const WritePart &part);

// writeFileAtomically for parts that may be ranges of another file. A range that ends before
// its size (the file shrank) fails the write like a full disk.
QString writePartsAtomically(const QString &path, const QList<WritePart> &parts, FileIdentity *written = nullptr);

// The system's text for an errno value ("No space left on device").
QString systemErrorText(int error);

// Writes all size bytes at fd, going on after short writes; answers 0, or the errno of the
// write that failed.
int writeAllBytes(int fd, const char *data, qint64 size);

// Makes a rename or removal in the folder durable. Some file systems refuse to sync a
// folder; files' own data is on disk by then, so that refusal is ignored.
void syncFolder(const QString &folder);

// Creates folder (and its missing parents) with the last level the user's alone (0700);
// answers false when it does not exist afterwards, with the system's reason in why.
bool makePrivateFolder(const QString &folder, QString *why = nullptr);

// A write past a file-size limit raises SIGXFSZ, which ends the process before the write can
// fail; ignored, the write fails with EFBIG and is reported like any other.
void ignoreFileSizeSignal();

}  // namespace orbitra
