/*
 * Keeps the on-disk state that lets an interrupted restore or backup export be settled later. A
 * restore's plan is stored as JSON by write() and loaded by read(); rollForward() or rollBack()
 * then compares the plan with what is in the vault, so the position of each file shows which steps
 * already happened. Single-file failures are collected as text and the work goes on with the next
 * file. Exports use a simpler scheme: a work folder plus a marker file in the data folder naming
 * it, which the sweep reads to remove leftovers.
 */
#include "profile/restorejournal.h"

#include "core/json.h"
#include "core/payload.h"
#include "documents/documentfiles.h"
#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

namespace {

// Null outside tests, which makes reachRestoreStep() do nothing.
RestoreStepHook stepHook = nullptr;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Uses lstat, so a symbolic link counts as present even when what it points at is gone. An entry
// that cannot be examined counts as absent. Pass st to get the type and inode as well.
bool present(const QString &path, struct stat *st = nullptr)
{
    struct stat local {};
    return ::lstat(native(path).constData(), st ? st : &local) == 0;
}

// Reads errno, so call it straight after the failed system call, before any clean-up can overwrite
// the value.
QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, systemErrorText(errno));
}

// rename replaces an existing file at the destination in one step. rollBack() relies on that;
// rollForward() must not, and so clears the target first.
bool moveEntry(const QString &from, const QString &to, QStringList &failures)
{
    if (::rename(native(from).constData(), native(to).constData()) == 0)
        return true;
    failures.append(systemError(QStringLiteral("cannot move"), from));
    return false;
}

// The entry itself goes, never what a link points at; folders are never removed.
void removeEntry(const QString &path, QStringList &failures)
{
    struct stat st {};
    if (!present(path, &st) || S_ISDIR(st.st_mode))
        return;
    // An entry that vanished since the check is as good as removed, so ENOENT is not a failure.
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        failures.append(systemError(QStringLiteral("cannot remove"), path));
}

// Every temporary of this restore that is still in the vault.
void removeTemporaries(const QString &vault, const QString &prefix, QStringList &failures)
{
    // Each name starts with the empty string, so an empty prefix would match the whole vault.
    // rollForward() also passes one on purpose to keep the temporaries.
    if (prefix.isEmpty())
        return;
    DIR *dir = ::opendir(native(vault).constData());
    if (!dir)
        return;
    // Names are gathered first and removed after the folder is closed, so that it does not change
    // while it is being read.
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(prefix))
            names.append(name);
    }
    ::closedir(dir);
    for (const QString &name : std::as_const(names))
        removeEntry(vault + QLatin1Char('/') + name, failures);
}

// The words stored in the journal; read() compares with "prepared" and takes anything else as
// unpacking.
const char *stateName(RestoreJournal::State state)
{
    return state == RestoreJournal::State::Prepared ? "prepared" : "unpacking";
}

}  // namespace

QString RestoreJournal::pathIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/restore-journal.json");
}

std::optional<RestoreJournal> RestoreJournal::read(const QString &path, QString *error)
{
    // Opened as every stored file is: a FIFO or a device at the path never blocks the start.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        // A missing journal is the ordinary case, no restore having been cut short, so it gives no
        // error text.
        if (errno != ENOENT && error)
            *error = systemError(QStringLiteral("cannot read"), path);
        return std::nullopt;
    }
    struct stat st {};
    QByteArray bytes;
    // Checked on the open descriptor, so the file examined is the one read. Just regular files
    // under 16 MiB (16 << 20 = 16777216 bytes) are accepted.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (16 << 20)) {
        bytes.resize(qsizetype(st.st_size));
        const ssize_t got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
        // A failed read leaves no bytes and ends below as no journal; a short one leaves just what
        // arrived for the parser to judge.
        bytes.resize(got < 0 ? 0 : qsizetype(got));
    } else if (error) {
        *error = QStringLiteral("%1 is not a journal Orbitra wrote").arg(path);
    }
    ::close(fd);
    if (bytes.isEmpty())
        return std::nullopt;
    try {
        const Json root = parseJsonText(std::string_view(bytes.constData(), size_t(bytes.size())));
        // A field that is absent or not a string becomes an empty string, so the checks below need
        // to test for emptiness alone.
        const auto text = [&root](const Json &object, const char *name) {
            const auto found = object.find(name);
            return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                               : QString();
        };
        RestoreJournal journal;
        journal.state = text(root, "state") == QLatin1String("prepared") ? State::Prepared : State::Unpacking;
        journal.vault = text(root, "vault");
        journal.prefix = text(root, "prefix");
        journal.restoreId = text(root, "restoreId");
        journal.keptFolder = text(root, "keptFolder");
        // Without these nothing can be undone safely: the journal is not ours to act on.
        if (journal.vault.isEmpty() || !journal.prefix.startsWith(QLatin1String(".restore-")))
            throw std::runtime_error("it names no vault or temporaries");
        if (const auto moves = root.find("moves"); moves != root.end() && moves->is_array()) {
            for (const Json &move : *moves) {
                // An entry that is not an object is skipped; the rest of the plan still counts.
                if (!move.is_object())
                    continue;
                journal.moves.append({text(move, "temporary"), text(move, "target"), text(move, "aside"),
                                      move.value("userFile", false), move.value("inode", quint64(0))});
            }
        }
        if (const auto removals = root.find("removals"); removals != root.end() && removals->is_array()) {
            for (const Json &removal : *removals)
                if (removal.is_string())
                    journal.removals.append(QString::fromStdString(removal.get<std::string>()));
        }
        return journal;
    } catch (const std::exception &failure) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromUtf8(failure.what()));
        return std::nullopt;
    }
}

// The key names here must stay in step with read(), which takes a text field it cannot find as
// empty instead of failing.
QString RestoreJournal::write(const QString &path) const
{
    Json root = Json::object();
    root["state"] = stateName(state);
    root["vault"] = vault.toStdString();
    root["prefix"] = prefix.toStdString();
    root["restoreId"] = restoreId.toStdString();
    root["keptFolder"] = keptFolder.toStdString();
    Json list = Json::array();
    for (const Move &move : moves)
        list.push_back(Json{{"temporary", move.temporary.toStdString()},
                            {"target", move.target.toStdString()},
                            {"aside", move.aside.toStdString()},
                            {"userFile", move.userFile},
                            {"inode", move.inode}});
    root["moves"] = std::move(list);
    Json removed = Json::array();
    for (const QString &removal : removals)
        removed.push_back(removal.toStdString());
    root["removals"] = std::move(removed);
    const std::string text = root.dump();
    return writeFileAtomically(path, {QByteArray(text.data(), qsizetype(text.size()))});
}

// The folder is synced after the unlink so that the removal itself is durable and the journal does
// not reappear after a power cut.
void RestoreJournal::remove(const QString &path)
{
    if (::unlink(native(path).constData()) == 0)
        syncFolder(QFileInfo(path).absolutePath());
}

// Finishes the plan. A temporary that still exists marks a move not yet done, which is what makes
// a second run pick up where the first stopped. If that run ended between the two renames, the
// target is free and the temporary simply moves in.
QStringList RestoreJournal::rollForward() const
{
    QStringList failures;
    for (const Move &move : moves) {
        if (!present(move.temporary))
            continue;  // already in place
        if (present(move.target)) {
            // What was there at the plan goes where the plan said; anything that came since is
            // somebody else's and is kept beside the user's other files.
            QString aside = move.aside;
            // With keptFolder "/v/kept" and target "/v/a.pdf", a file that appeared after the plan
            // gets the aside "/v/kept/a.pdf".
            if (aside.isEmpty() || (move.userFile && !aside.startsWith(keptFolder)))
                aside = keptFolder + QLatin1Char('/') + QFileInfo(move.target).fileName();
            if (aside.startsWith(keptFolder + QLatin1Char('/')) && !makePrivateFolder(keptFolder)) {
                failures.append(systemError(QStringLiteral("cannot create"), keptFolder));
                continue;
            }
            // An aside that already exists is never overwritten, since it may hold the only copy
            // of an earlier file. The move is then left undone and reported.
            if (present(aside) || !moveEntry(move.target, aside, failures)) {
                if (present(aside))
                    failures.append(QStringLiteral("%1 is in the way").arg(aside));
                continue;
            }
        }
        moveEntry(move.temporary, move.target, failures);
    }
    for (const Move &move : moves)
        if (!move.userFile && !move.aside.isEmpty())
            removeEntry(move.aside, failures);
    // These paths come from the journal on disk, so each is checked against the vault folder
    // before anything is unlinked.
    for (const QString &removal : removals)
        if (!entryDirectlyIn(vault, removal).isEmpty())
            removeEntry(removal, failures);
    // After any failure the temporaries stay, because one of them may be the only copy of a file
    // that has not reached its place; the next run needs it.
    removeTemporaries(vault, failures.isEmpty() ? prefix : QString(), failures);
    syncFolder(vault);
    return failures;
}

// Undoes the plan from the last move to the first, so that later moves are reversed before the
// ones they may build on.
QStringList RestoreJournal::rollBack() const
{
    QStringList failures;
    for (qsizetype i = moves.size() - 1; i >= 0; --i) {
        const Move &move = moves[i];
        // An existing aside proves the old file was moved away. Renaming it back also replaces the
        // new file, with no moment when the target is missing.
        if (!move.aside.isEmpty() && present(move.aside)) {
            // Back over the new file, if it got there.
            moveEntry(move.aside, move.target, failures);
        } else if (struct stat st {}; move.aside.isEmpty() && !present(move.temporary)
                                      && present(move.target, &st) && quint64(st.st_ino) == move.inode) {
            // The target was free, and what is there now is the unpacked file itself.
            removeEntry(move.target, failures);
        }
    }
    removeTemporaries(vault, prefix, failures);
    if (!keptFolder.isEmpty())
        ::rmdir(native(keptFolder).constData());  // only when empty
    syncFolder(vault);
    return failures;
}

namespace {

constexpr char workPrefix[] = ".orbitra-backup-";

// Names the marker after the random end of the work folder: "/home/x/.orbitra-backup-a1B2c3" gives
// "export-a1B2c3.pending" in the data folder. sizeof counts the closing zero byte, hence the minus
// one.
QString markerOf(const QString &dataFolder, const QString &workFolder)
{
    return dataFolder + QStringLiteral("/export-") + QFileInfo(workFolder).fileName().mid(int(sizeof workPrefix) - 1)
           + QStringLiteral(".pending");
}

// The files directly inside a work folder, then the folder; nothing else is followed.
void removeWorkFolder(const QString &folder)
{
    // The path may come from a marker file, so the folder must carry the work prefix, be a real
    // folder and not a link, and belong to this user before anything in it goes.
    struct stat st {};
    if (!QFileInfo(folder).fileName().startsWith(QLatin1String(workPrefix)) || ::lstat(native(folder).constData(), &st) != 0
        || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return;
    // Collected but not reported: clean-up is best effort. A subfolder or a file that stays makes
    // rmdir fail, and the folder remains.
    QStringList failures;
    if (DIR *dir = ::opendir(native(folder).constData())) {
        QStringList names;
        while (const dirent *entry = ::readdir(dir))
            names.append(QFile::decodeName(entry->d_name));
        ::closedir(dir);
        for (const QString &name : std::as_const(names))
            if (name != QLatin1String(".") && name != QLatin1String(".."))
                removeEntry(folder + QLatin1Char('/') + name, failures);
    }
    ::rmdir(native(folder).constData());
}

}  // namespace

// error must not be null, as it is written without a check. On each failure after the folder is
// made, the folder is removed again before returning.
QString beginExportWork(const QString &dataFolder, const QString &destination, QString *error)
{
    QByteArray pattern = native(QFileInfo(destination).absolutePath() + QLatin1Char('/') + QLatin1String(workPrefix)
                                + QStringLiteral("XXXXXX"));
    // mkdtemp replaces the six X characters in the buffer itself, so pattern holds the real folder
    // name afterwards.
    if (!::mkdtemp(pattern.data())) {  // 0700
        *error = systemError(QStringLiteral("cannot write in"), QFileInfo(destination).absolutePath());
        return {};
    }
    const QString folder = QFile::decodeName(pattern);
    if (!makePrivateFolder(dataFolder)) {
        *error = systemError(QStringLiteral("cannot create"), dataFolder);
        removeWorkFolder(folder);
        return {};
    }
    const QString marker = markerOf(dataFolder, folder);
    if (const QString failed = writeFileAtomically(marker, {folder.toUtf8()}); !failed.isEmpty()) {
        *error = failed;
        removeWorkFolder(folder);
        return {};
    }
    return folder;
}

// The folder goes before its marker: if the process dies in between, the marker is still there for
// the sweep to find.
void endExportWork(const QString &dataFolder, const QString &workFolder)
{
    removeWorkFolder(workFolder);
    const QString marker = markerOf(dataFolder, workFolder);
    if (::unlink(native(marker).constData()) == 0)
        syncFolder(dataFolder);
}

void sweepInterruptedExports(const QString &dataFolder)
{
    const QStringList markers = QDir(dataFolder).entryList({QStringLiteral("export-*.pending")}, QDir::Files | QDir::Hidden);
    for (const QString &name : markers) {
        const QString marker = dataFolder + QLatin1Char('/') + name;
        QFile file(marker);
        // A marker is a few bytes of our own; anything else at that name is left alone.
        if (QFileInfo(marker).isSymLink() || QFileInfo(marker).size() > 4096 || !file.open(QIODevice::ReadOnly))
            continue;
        const QString folder = QString::fromUtf8(file.readAll());
        file.close();
        // The path inside must lead back to this very marker name, so "export-a1B2c3.pending" can
        // only name a work folder ending in a1B2c3. The marker is removed whether it matches or
        // not.
        if (markerOf(dataFolder, folder) == marker)
            removeWorkFolder(folder);
        QFile::remove(marker);
    }
}

void setRestoreStepHookForTesting(RestoreStepHook hook)
{
    stepHook = hook;
}

void reachRestoreStep(RestoreStep step)
{
    if (stepHook)
        stepHook(step);
}

}  // namespace orbitra
