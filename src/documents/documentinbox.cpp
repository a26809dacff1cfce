/*
 * Watches one folder and offers its files for the vault once they stop changing. Folder changes,
 * the recheck timer, watch() and addFiles() all lead to scan(), which rebuilds m_offered from the
 * disk; m_seen remembers since when each file has rested, and m_settled which versions are not to
 * be offered. addFiles() settles the chosen files first, lets the vault copy them, and then
 * unlinks the originals. The screens enter through chooseFolder(), clearFolder() and add(), whose
 * coroutines report through message(). A folder must come from start() or setFolder() before there
 * is anything to offer.
 */
#include "documents/documentinbox.h"

#include "core/categories.h"
#include "core/store.h"
#include "documents/documentvault.h"
#include "platform/atomicfile.h"
#include "platform/filedialogs.h"
#include "platform/preferencestore.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QVariantMap>

#include <chrono>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

namespace {

// A steady clock, so that setting the computer's time neither shortens nor stretches the wait for
// a file to rest.
qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What lstat says of a regular file: its size and time; nothing for anything else.
std::optional<std::pair<qint64, qint64>> regularFileState(const QString &path)
{
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as no regular file, even when it
    // points at one.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds in one number, so that two versions compare with a plain ==: 5 s and
    // 20 ns become 5000000020.
    return std::pair<qint64, qint64>(qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
}

// Names one version of a file: once its size or time changes the key differs, and an earlier
// settling no longer holds it back.
QString settledKey(const QString &name, qint64 size, qint64 modified)
{
    return name + QLatin1Char('\n') + QString::number(size) + QLatin1Char('\n') + QString::number(modified);
}

QString sizeText(qint64 bytes)
{
    // 1023 stays "1023 B"; 10000 bytes are 9.77 KB, shown without decimals as "10 KB"; 1572864
    // bytes give "1.5 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(QString::number(double(bytes) / 1024, 'f', 0));
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1024 * 1024), 'f', 1));
}

}  // namespace

// The first call creates the inbox as a child of the store, and later calls find it there. The
// store owns it, so callers must not delete it.
DocumentInbox &DocumentInbox::of(OrbitraStore &store)
{
    if (auto *inbox = store.findChild<DocumentInbox *>(QString(), Qt::FindDirectChildrenOnly))
        return *inbox;
    return *new DocumentInbox(store);
}

DocumentInbox::DocumentInbox(OrbitraStore &store) : QObject(&store), m_store(store), m_now(steadyMilliseconds)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DocumentInbox::scan);
    // A file being written changes no entry of the folder: it is looked at again until it rests.
    m_recheck.setSingleShot(true);
    connect(&m_recheck, &QTimer::timeout, this, &DocumentInbox::scan);
}

QString DocumentInbox::folderText() const
{
    return m_folder.isEmpty() ? QStringLiteral("Not set") : m_folder;
}

int DocumentInbox::addableCount() const
{
    return int(std::count_if(m_offered.cbegin(), m_offered.cend(), [](const InboxFile &f) { return f.reason.isEmpty(); }));
}

QString DocumentInbox::offerText() const
{
    // Addable files take precedence: two addable and one refused read "2 new files in your inbox".
    // Refused ones are counted only when nothing can be added.
    const int addable = addableCount();
    if (addable == 1)
        return QStringLiteral("1 new file in your inbox");
    if (addable > 1)
        return QStringLiteral("%1 new files in your inbox").arg(addable);
    if (m_offered.size() == 1)
        return QStringLiteral("1 file in your inbox cannot be added");
    if (!m_offered.isEmpty())
        return QStringLiteral("%1 files in your inbox cannot be added").arg(m_offered.size());
    return {};
}

QVariantList DocumentInbox::files() const
{
    QVariantList rows;
    rows.reserve(m_offered.size());
    for (const InboxFile &file : m_offered)
        rows.append(QVariantMap{{QStringLiteral("name"), file.name},
                                {QStringLiteral("category"), inferDocumentCategory(file.name)},
                                {QStringLiteral("size"), sizeText(file.size)},
                                {QStringLiteral("reason"), file.reason},
                                {QStringLiteral("addable"), file.reason.isEmpty()}});
    return rows;
}

void DocumentInbox::start()
{
    // A preference that was never stored gives an empty folder, which watch() takes as none.
    m_folder = m_store.preferences().text(QString::fromLatin1(prefkeys::inboxFolder)).value_or(QString());
    emit folderChanged();
    watch();
}

QCoro::Task<> DocumentInbox::setFolder(QString folder)
{
    // The preference is written first: if that throws, the old folder stays set and watched.
    const QString key = QString::fromLatin1(prefkeys::inboxFolder);
    if (folder.isEmpty()) {
        QCoro::Task<> removing = m_store.preferences().remove(key);
        co_await std::move(removing);
    } else {
        QCoro::Task<> writing = m_store.preferences().setText(key, folder);
        co_await std::move(writing);
    }
    m_folder = folder;
    // Both are keyed by bare file name, without the folder, so entries from the old folder would
    // be taken for files of the same name in the new one. Every file in the new folder therefore
    // waits out a full window.
    m_seen.clear();
    m_settled.clear();
    emit folderChanged();
    watch();
}

void DocumentInbox::watch()
{
    // The old folder is dropped first, so at most one is watched. Qt warns when given an empty
    // list, hence the check.
    if (const QStringList watched = m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    if (!m_folder.isEmpty() && QFileInfo(m_folder).isDir())
        m_watcher.addPath(m_folder);
    scan();
}

void DocumentInbox::scan()
{
    // The new state is built beside the old one and replaces it at the end, because the loop still
    // reads m_seen and m_offered.
    QList<InboxFile> ready;
    QHash<QString, Seen> seen;
    bool resting = true;
    const qint64 now = m_now();
    QHash<QString, InboxFile> offeredBefore;
    for (const InboxFile &file : std::as_const(m_offered))
        offeredBefore.insert(file.name, file);
    // Sorted by name, so an unchanged folder gives the same list in the same order and the
    // comparison with m_offered holds.
    const QStringList names = m_folder.isEmpty()
            ? QStringList()
            : QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = m_folder + QLatin1Char('/') + name;
        const auto state = regularFileState(path);
        if (!state)
            continue;
        const auto [size, modified] = *state;
        // No real file has size -1, so one seen for the first time always fails the comparison
        // below and starts its rest now.
        Seen entry = m_seen.value(name, Seen{-1, -1, now});
        if (entry.size != size || entry.modified != modified)
            entry = {size, modified, now};
        // Only files still present are carried over: one that disappears and returns starts its
        // rest again.
        seen.insert(name, entry);
        // With the window at 2000, a file last seen to change at 10000 is passed over at 11999 and
        // goes on at 12000.
        if (now - entry.since < m_window) {
            resting = false;
            continue;
        }
        if (m_settled.contains(settledKey(name, size, modified)))
            continue;
        // Already offered as it is: what was found then still holds, so it is not opened again.
        if (const auto before = offeredBefore.constFind(name);
            before != offeredBefore.cend() && before->size == size && before->modified == modified) {
            ready.append(*before);
            continue;
        }
        InboxFile file{name, size, modified, {}};
        // A file of exactly 2147483648 bytes still passes; one byte more is refused.
        if (size > largestFile) {
            file.reason = QStringLiteral("Larger than 2 GB: too large to add from the inbox");
        } else {
            QString why;
            // Opened only to learn whether it can be read, so the descriptor is closed at once.
            const int fd = openRegularFile(path, &why);
            if (fd < 0)
                file.reason = QStringLiteral("Cannot be read: ") + why;
            else
                ::close(fd);
        }
        ready.append(file);
    }
    m_seen = seen;
    // A quarter of the window, but at least 100 ms: 500 ms for a window of 2000. Starting the
    // single-shot timer again replaces a pending recheck, so they do not pile up.
    if (!resting)
        m_recheck.start(int(std::max<qint64>(100, m_window / 4)));
    // Silent when nothing changed, so that the frequent rechecks do not make the screens rebuild
    // their rows.
    if (ready != m_offered) {
        m_offered = ready;
        emit offeredChanged();
    }
}

QCoro::Task<QStringList> DocumentInbox::addFiles(QStringList names)
{
    // Kept for the whole call: m_folder may be changed by setFolder() while the vault is copying.
    const QString folder = m_folder;
    QHash<QString, InboxFile> meant;
    QList<DocumentIntake> intake;
    for (const InboxFile &file : std::as_const(m_offered)) {
        // A refused file is neither added nor settled, so it stays in the list with its reason.
        if (!file.reason.isEmpty())
            continue;
        if (names.contains(file.name)) {
            meant.insert(folder + QLatin1Char('/') + file.name, file);
            // Undone, the copy goes back into the inbox, under the name it came with.
            const QString source = folder + QLatin1Char('/') + file.name;
            intake.append({file.name, source, source});
        } else {
            m_settled.insert(settledKey(file.name, file.size, file.modified));
        }
    }
    QStringList problems;
    // Nothing was chosen, so all addable files have just been settled and this scan takes them out
    // of the offer.
    if (intake.isEmpty()) {
        scan();
        co_return problems;
    }
    // Until the outcome is known none of these is offered again.
    for (const InboxFile &file : std::as_const(meant))
        m_settled.insert(settledKey(file.name, file.size, file.modified));
    scan();

    // The file copied must be the one offered: a change since means it is still being written.
    std::function<QString(const QString &)> keep = [meant](const QString &source) -> QString {
        // The lambda holds its own copy of meant, keyed by source path, which is all it is given
        // to find the offered version.
        const InboxFile file = meant.value(source);
        const auto state = regularFileState(source);
        if (!state || state->first != file.size || state->second != file.modified)
            return QStringLiteral("it changed while it was being added, and is offered again once it stops changing");
        return {};
    };
    const QString step = intake.size() == 1 ? QStringLiteral("Document added from the inbox")
                                            : QStringLiteral("%1 documents added from the inbox").arg(intake.size());
    QList<IntakeOutcome> outcomes;
    try {
        QCoro::Task<QList<IntakeOutcome>> importing = DocumentVault::of(m_store).importDocuments(intake, step, keep);
        outcomes = co_await std::move(importing);
    } catch (const PreferenceWriteError &error) {
        // The records are not saved: every inbox file stays.
        co_return QStringList{QStringLiteral("The documents could not be saved, so their files stay in the inbox: ")
                              + error.reason()};
    }
    bool removed = false;
    // Outcome i is read as the answer to intake i, so both lists must have the same order and
    // length.
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        const DocumentIntake &file = intake[i];
        const InboxFile offered = meant.value(file.source);
        if (!outcomes[i].document) {
            problems.append(QStringLiteral("%1 stays in the inbox: %2").arg(file.name, outcomes[i].error));
            // Offered again: a failed copy may work later, and a changed file once it rests.
            m_settled.remove(settledKey(offered.name, offered.size, offered.modified));
            // Forgetting the file makes it wait out a full window again, so a copy that keeps
            // failing is not offered anew at once.
            m_seen.remove(offered.name);
            continue;
        }
        // The vault copy is on disk and its record saved: only now may the inbox copy go, and
        // only while it is still the file that was copied.
        const auto state = regularFileState(file.source);
        if (!state || state->first != offered.size || state->second != offered.modified) {
            // The vault holds the version that was offered; what lies in the inbox now is a
            // different one and stays to be offered itself.
            m_settled.remove(settledKey(offered.name, offered.size, offered.modified));
            continue;
        }
        // When the removal fails the settled key is kept on purpose: the file is already in the
        // vault and must not be offered a second time.
        if (::unlink(QFile::encodeName(file.source).constData()) != 0) {
            problems.append(QStringLiteral("%1 was added but could not be removed from the inbox: %2")
                                    .arg(file.name, QString::fromLocal8Bit(strerror(errno))));
            continue;
        }
        removed = true;
        // Gone from the inbox: should it come back (its add undone) it is offered again.
        m_settled.remove(settledKey(offered.name, offered.size, offered.modified));
    }
    // Once after the loop rather than per file, since all the removals were in the same folder.
    if (removed)
        syncFolder(folder);
    scan();
    co_return problems;
}

void DocumentInbox::chooseFolder()
{
    // The task is not awaited: a QCoro task starts at once and runs on without its handle, so
    // runChoose() has to report its own failures.
    runChoose();
}

void DocumentInbox::clearFolder()
{
    runSet(QString());
}

void DocumentInbox::add(const QStringList &names)
{
    // runAdd() sets m_busy before it first waits, so a second click already finds it set and
    // cannot start another add beside the first.
    if (m_busy)
        return;
    runAdd(names);
}

QCoro::Task<> DocumentInbox::runChoose()
{
    // The inbox is destroyed with its store, possibly while the dialog is open. After each wait
    // the pointer is checked before any member is touched.
    QPointer<DocumentInbox> self(this);
    std::optional<QString> chosen;
    try {
        QCoro::Task<std::optional<QString>> asking = fileDialogs()->chooseFolder(QStringLiteral("Choose an inbox folder"));
        chosen = co_await std::move(asking);
    } catch (const FileDialogError &error) {
        if (self)
            emit message(QStringLiteral("Could not choose a folder: ") + error.description());
        co_return;
    }
    if (!self || !chosen)
        co_return;
    QCoro::Task<> setting = runSet(*chosen);
    co_await std::move(setting);
}

// Serves both choosing and clearing. The folder is taken by value because it is read again after
// the wait.
QCoro::Task<> DocumentInbox::runSet(QString folder)
{
    QPointer<DocumentInbox> self(this);
    try {
        QCoro::Task<> setting = setFolder(folder);
        co_await std::move(setting);
    } catch (const PreferenceWriteError &error) {
        if (self)
            emit message(QStringLiteral("The inbox folder could not be saved: ") + error.reason());
        co_return;
    }
    if (self)
        emit message(folder.isEmpty() ? QStringLiteral("Inbox folder cleared") : QStringLiteral("Inbox folder set"));
}

QCoro::Task<> DocumentInbox::runAdd(QStringList names)
{
    QPointer<DocumentInbox> self(this);
    m_busy = true;
    emit busyChanged();
    QStringList problems;
    try {
        QCoro::Task<QStringList> adding = addFiles(names);
        problems = co_await std::move(adding);
    } catch (const std::exception &error) {
        // Caught as std::exception so that the lines below still run: an error that left here
        // would keep m_busy set and block every later add.
        problems.append(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    m_busy = false;
    emit busyChanged();
    // Full success sends no message.
    if (!problems.isEmpty())
        emit message(problems.join(QLatin1Char('\n')));
}

}  // namespace orbitra
