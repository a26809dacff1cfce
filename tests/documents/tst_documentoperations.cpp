// The document vault's store operations: what lands in the vault and in the record, what is
// deleted and what never is, failed copies that leave nothing behind, and operations that find
// their record changed or gone when their copy ends.

#include "core/store.h"
#include "core/undohistory.h"
#include "documents/documenteditor.h"
#include "documents/documentfiles.h"
#include "documents/documentimport.h"
#include "documents/documentvalue.h"
#include "documents/documentvault.h"
#include "documents/vaultcopy.h"
#include "fakes/fakefiledialogs.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbitra;
using test::FakeFileDialogs;

namespace {

// A fixed time for the records that tests load. Because it is part of each whole-record
// comparison, an operation that resets the time of adding is noticed.
const DateTime addedLongAgo(QDate(2024, 1, 2), 9);

// A store over fakes whose documents folder is a fresh folder of its own.
struct VaultFixture : test::StoreFixture {
    QTemporaryDir home;
    // Fetched while the members are initialised, before the constructor body sets the environment.
    // The vault's folder therefore has to be looked up later, when an operation needs it.
    DocumentVault &documents = DocumentVault::of(store);

    // Sends the documents folder to the temporary home. Without this the operations would work in
    // the real documents folder of whoever runs the tests.
    VaultFixture()
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("Documents"))));
    }

    QString vault() const { return home.filePath(QStringLiteral("Documents/Orbitra/Documents")); }

    // Writes a file at path (relative to home), making its folders.
    QString file(const QString &relative, const QByteArray &bytes = "content")
    {
        const QString path = home.filePath(relative);
        // QFile does not make missing folders, and tests name paths such as
        // "Documents/Orbitra/Documents/1.pdf" before the vault has been used.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Every entry of the vault folder, hidden ones too.
    QStringList vaultEntries() const
    {
        // Folders are listed as well as files, so the folder that keeps deleted files for an undo
        // counts as an entry. An empty list means that folder is gone too.
        return QDir(vault()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Name);
    }

    // Fills the fields with values that differ from the defaults, so that a later comparison shows
    // when an operation drops one. The expiry date is left unset; tests that need it add it.
    OrbitraDocument record(const QString &id, const QString &path, bool managed) const
    {
        OrbitraDocument d;
        d.id = id;
        d.name = QStringLiteral("Home insurance policy.pdf");
        d.path = path;
        d.addedAt = addedLongAgo;
        d.category = QStringLiteral("Insurance");
        d.tags = {QStringLiteral("home")};
        d.managed = managed;
        return d;
    }

    // Hides the base class's load, which is why the call below names StoreFixture. Clearing the
    // writes afterwards lets tests count the saves of the operation alone.
    void load(const QList<OrbitraDocument> &documents)
    {
        StoreData data;
        data.documents = documents;
        StoreFixture::load(data);
        prefs.writes.clear();
    }
};

// A missing or unreadable file gives the marker text, so it cannot be mistaken for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The notification keys of one document, from "document:x:60" down to "document:x:0" for the id x.
// The list covers all seven offsets, not just the document's own warning days, and keeps this
// order because tests compare it as a list.
QStringList documentKeys(const QString &id)
{
    QStringList keys;
    for (int d : {60, 30, 14, 7, 3, 1, 0})
        keys << QStringLiteral("document:%1:%2").arg(id).arg(d);
    return keys;
}

// Copy steps that stand in for the kernel's.
qint64 plainChunk(int in, int out, qint64 max)
{
    char buffer[65536];
    const ssize_t got = ::read(in, buffer, size_t(std::min<qint64>(max, sizeof buffer)));
    // A positive result is the number of bytes copied, 0 is the end of the source and -1 a failure
    // with errno set by the call. A write that takes fewer bytes than were read counts as a
    // failure.
    return got <= 0 ? got : ::write(out, buffer, size_t(got)) == got ? got : -1;
}

// Writes one chunk, then finds the disk full.
qint64 diskFillsChunk(int in, int out, qint64 max)
{
    // The size of the output tells the steps apart without a counter: it is 0 on the first call,
    // which copies up to 65536 bytes, and above 0 on the next, which fails. The failure thus comes
    // with a partial file on disk.
    struct stat st {};
    ::fstat(out, &st);
    if (st.st_size > 0) {
        errno = ENOSPC;
        return -1;
    }
    return plainChunk(in, out, max);
}

// Waits until the test lets the copy go on, so that the test can act on the store meanwhile.
QSemaphore copyMayGoOn;
// The semaphore starts with no permits, so a copy stops at its first step until the test releases
// one. This blocks the copying thread; the test can only carry on because the copy runs on another
// thread than its own.
qint64 heldChunk(int in, int out, qint64 max)
{
    // One flag for each thread, as copies may run on different ones. It makes a copy wait once,
    // not before each chunk.
    static thread_local bool started = false;
    if (!started)
        copyMayGoOn.acquire();
    started = true;
    const qint64 n = plainChunk(in, out, max);
    // The end of the source ends this copy, so the next one on the same thread waits for a permit
    // of its own.
    if (n == 0)
        started = false;
    return n;
}

// Puts a copy step in place for one scope. Leaving the scope restores the default through null,
// whatever was set before, so these are not to be nested.
struct ScopedCopyChunk {
    explicit ScopedCopyChunk(CopyChunk chunk) { setCopyChunkForTesting(chunk); }
    ~ScopedCopyChunk() { setCopyChunkForTesting(nullptr); }
};

// A file-size limit for this process, as a quota would impose; lifted again on leaving.
struct ScopedFileSizeLimit {
    rlimit before{};
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit limited = before;
        // Just the soft limit is lowered. The hard limit stays as it was, which lets an ordinary
        // process raise the soft one again in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
};

// Why a vault operation refused its file; empty when it did not.
template <typename Result>
QString failureOf(QCoro::Task<Result> task)
{
    // A coroutine that catches the error inside itself and hands back its text, so the outer wait
    // sees a task that ends normally. The running task is a parameter instead of a capture because
    // parameters are moved into the coroutine's frame and live as long as it does.
    return QCoro::waitFor([](QCoro::Task<Result> running) -> QCoro::Task<QString> {
        try {
            // The result is dropped, which lets the same helper take tasks that return a document
            // and tasks that return nothing.
            co_await running;
        } catch (const DocumentFileError &e) {
            // Catches just the error meant for the user. Another exception type is not turned into
            // text here.
            co_return e.message();
        }
        co_return QString();
    }(std::move(task)));
}

// Selects the obstacle that failedImportLeavesNothing sets up. The values name a situation, and
// the message expected for it stands beside it in the table.
enum class Failure { MissingSource, SourceIsFolder, SourceIsPipe, SourceIsDevice, SourceUnreadable, SourceLinkLoop,
                     VaultCannotBeMade, DiskFills, FileSizeLimit, NameNotUtf8 };

}  // namespace

// Lets the type be used as a test column with addColumn and QFETCH. The macro specialises a global
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(orbitra::test::FakeFileDialogs::Reply)

class TestDocumentOperations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        // A write past the file-size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored the write fails with "File too large" instead, and the limit row can
        // check the message.
        ignoreFileSizeSignal();
    }

    void importMakesAManagedCopy_data()
    {
        QTest::addColumn<QString>("source");  // under home
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("category");
        QTest::addRow("extension case kept") << "Scans/Passport.PDF" << ".PDF" << "Identity";
        QTest::addRow("no extension") << "Scans/README" << "" << "General";
        // The name holds both "car" and "insurance", and Vehicle is expected, so this row also
        // fixes which of the two decides. The quotes and the newline must not disturb the category
        // or the extension.
        QTest::addRow("quotes and a newline") << "Scans/my \"car\"\ninsurance.pdf" << ".pdf" << "Vehicle";
        // The extension has to come from the file name alone. Taking what follows the last dot of
        // the whole path would give ".2/scan".
        QTest::addRow("dot in the folder only") << "v1.2/scan" << "" << "General";
    }

    void importMakesAManagedCopy()
    {
        QFETCH(QString, source);
        QFETCH(QString, suffix);
        QFETCH(QString, category);
        VaultFixture f;
        f.load({});
        // Nine bytes repeated 1000 times, 9000 in all, so a truncated copy would not compare
        // equal.
        const QByteArray bytes = QByteArray("%PDF-1.7 ").repeated(1000);
        const QString path = f.file(source, bytes);
        const QString name = QFileInfo(path).fileName();
        // Created after the load, so the count of one below belongs to the import.
        QSignalSpy changed(&f.store, &OrbitraStore::changed);

        const std::optional<OrbitraDocument> made = QCoro::waitFor(f.documents.importDocument(name, path));

        QVERIFY(made);
        // The document handed back is the one in the store, field for field, so a caller can pass
        // it straight to the details editor.
        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{*made});
        QCOMPARE(made->name, name);
        QCOMPARE(made->category, category);
        // The warning days of a fresh import, present although no expiry date is set yet.
        QCOMPARE(made->warningDays, (QList<int>{30, 7, 0}));
        QVERIFY(made->managed);
        QCOMPARE(made->addedAt, f.clock.now());
        QVERIFY(made->tags.isEmpty() && made->notes.isEmpty() && !made->expiryDate && !made->lastOpenedAt);
        // Named by a fresh identifier and the source's extension, in the vault, nothing else there.
        const QFileInfo copy(made->path);
        QCOMPARE(copy.absolutePath(), f.vault());
        // Sixteen digits followed by the extension as the source spells it. The suffix is escaped
        // so that its dot matches a dot and not any character.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{16}") + QRegularExpression::escape(suffix) + "$")
                        .match(copy.fileName()).hasMatch());
        // The file's name and the record's id are two separate identifiers; code must not derive
        // one from the other.
        QVERIFY(copy.completeBaseName() != made->id);
        QCOMPARE(f.vaultEntries(), QStringList{copy.fileName()});
        QCOMPARE(contentOf(made->path), bytes);
        QCOMPARE(contentOf(path), bytes);  // the source stays
        // Qt's permission flags use one hexadecimal digit per class: 0x0070 covers the group and
        // 0x0007 covers others. The mask must come out empty, leaving access to the owner.
        QCOMPARE(copy.permissions() & 0x0077, QFileDevice::Permissions());  // the user's alone
        QCOMPARE(changed.count(), 1);
        // Reads the path back from the saved data, which shows that the record reached storage and
        // not just memory.
        QCOMPARE(f.savedPayload()["documents"][0]["path"].get<std::string>(), made->path.toStdString());
        // A new document has no earlier reminders, so the import has none to cancel.
        QVERIFY(f.notifications.cancelled.isEmpty());
    }

    // Refused at once, with the reason the screen shows, and nothing left behind: a pipe or a
    // device is never opened, so no read can wait on it.
    void failedImportLeavesNothing_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("reason");
        QTest::addRow("source vanished") << Failure::MissingSource << "the file was not found";
        QTest::addRow("source is a folder") << Failure::SourceIsFolder << "it is a folder";
        QTest::addRow("source is a pipe") << Failure::SourceIsPipe << "it is not a regular file";
        QTest::addRow("source is /dev/zero") << Failure::SourceIsDevice << "it is not a regular file";
        QTest::addRow("source not ours to read") << Failure::SourceUnreadable << "Permission denied";
        QTest::addRow("source a link to itself") << Failure::SourceLinkLoop << "Too many levels of symbolic links";
        QTest::addRow("vault folder cannot be made") << Failure::VaultCannotBeMade
                                                 << "cannot create the document vault folder: File exists";
        QTest::addRow("disk fills part way") << Failure::DiskFills << "cannot copy the file: No space left on device";
        QTest::addRow("file-size limit part way") << Failure::FileSizeLimit << "cannot copy the file: File too large";
        QTest::addRow("name that is not UTF-8") << Failure::NameNotUtf8 << "the file was not found";
    }

    // Sets up one obstacle, runs one import and expects the state from before it: the same single
    // record, no change signal, no save, no vault entry and the progress at zero. Checking all of
    // these in each row means that a cleanup missed on one error path is found.
    void failedImportLeavesNothing()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, reason);
        VaultFixture f;
        // A record that was there before the import. With an empty store, a failure that wiped or
        // rewrote the list could go unseen.
        const OrbitraDocument kept = f.record(QStringLiteral("k"), f.file(QStringLiteral("kept.pdf")), false);
        f.load({kept});
        // 3 MiB is larger than one 65536-byte step and larger than the 1 MiB limit used below, so
        // both of those failures strike after part of the copy has been written.
        QString source = f.file(QStringLiteral("in/big.bin"), QByteArray(3 << 20, 'b'));
        // These two stay empty unless a row fills them, and they undo their setting when the test
        // returns, even through a failed check.
        std::optional<ScopedCopyChunk> chunk;
        std::optional<ScopedFileSizeLimit> limit;
        switch (failure) {
        case Failure::MissingSource:
            QFile::remove(source);
            break;
        case Failure::SourceIsFolder:
            source = f.home.filePath(QStringLiteral("in"));
            break;
        case Failure::SourceIsPipe:
            source = f.home.filePath(QStringLiteral("in/pipe.pdf"));
            // Nothing writes to this pipe, so opening it for reading in the usual way would block
            // for good.
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
            break;
        case Failure::SourceIsDevice:
            // Reading this device never reaches an end, so a copy would run until the disk is
            // full.
            source = QStringLiteral("/dev/zero");
            break;
        case Failure::SourceUnreadable:
            // Root is not bound by permission bits, and the import would succeed.
            if (::geteuid() == 0)
                QSKIP("root reads every file, whatever its permissions");
            QVERIFY(QFile::setPermissions(source, QFileDevice::WriteOwner));
            break;
        case Failure::SourceLinkLoop:
            source = f.home.filePath(QStringLiteral("in/loop.pdf"));
            // A link whose target is its own path. Resolving it fails with the system's error for
            // too many links, a different answer from "not found".
            QVERIFY(QFile::link(source, source));
            break;
        case Failure::VaultCannotBeMade:
            // The vault's parent is a plain file here, so the folder below it cannot be made. The
            // source is in order; the failure comes from the destination.
            f.file(QStringLiteral("Documents/Orbitra"), "a file where the folder should be");
            break;
        case Failure::DiskFills:
            chunk.emplace(diskFillsChunk);
            break;
        case Failure::FileSizeLimit:
            // 1 MiB, a third of the source. The limit covers the whole process and lasts until the
            // test ends.
            limit.emplace(1 << 20);
            break;
        case Failure::NameNotUtf8: {
            // The bytes ff and fe cannot occur in UTF-8. The path is built as raw bytes because a
            // QString cannot carry this name unchanged.
            const QByteArray raw = QFile::encodeName(f.home.path()) + "/in/bad\xff\xfe.pdf";
            // Renames through the system call for the same reason: QFile::rename would encode the
            // name anew.
            QCOMPARE(::rename(QFile::encodeName(source).constData(), raw.constData()), 0);
            source = QFile::decodeName(raw);  // what a decoded file name gives: not that file
            break;
        }
        }
        QSignalSpy changed(&f.store, &OrbitraStore::changed);

        QCOMPARE(failureOf(f.documents.importDocument(QStringLiteral("big.bin"), source)), reason);

        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{kept});
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.prefs.writes.isEmpty());
        QCOMPARE(f.vaultEntries(), QStringList());  // no half file, no temporary
        // Both counters return to zero on failure too; otherwise a screen bound to them would go
        // on showing a copy under way.
        QCOMPARE(f.documents.documentCopyDone(), qint64(0));
        QCOMPARE(f.documents.documentCopyTotal(), qint64(0));
    }

    // The record stays, the save bar says why, and the caller is told nothing was imported.
    void importWhoseSaveFails()
    {
        // An import has two outcomes to tell apart from success: a file error is thrown, while a
        // failed save gives an empty result. In the second case the record is in memory and its
        // copy must stay, as the record points to it.
        VaultFixture f;
        f.load({});
        f.prefs.failWrites = true;
        const QString source = f.file(QStringLiteral("receipt.jpg"));
        QVERIFY(!QCoro::waitFor(f.documents.importDocument(QStringLiteral("receipt.jpg"), source)));
        QCOMPARE(f.store.documents().size(), 1);
        QVERIFY(QFile::exists(f.store.documents()[0].path));
        QVERIFY(!f.store.saveError().isEmpty());
    }

    void importReportsProgress()
    {
        VaultFixture f;
        f.load({});
        // 20 MiB, large enough for a copy to pass through more than one step and report along the
        // way.
        const qint64 size = 20 << 20;
        const QString source = f.file(QStringLiteral("scan.tiff"), QByteArray(size, 's'));
        QList<std::pair<qint64, qint64>> seen;
        // The handler reads both counters from the vault at each signal. It must run while the
        // values are current, so the pairs are gathered here and judged after the import.
        connect(&f.documents, &DocumentVault::documentCopyProgressChanged, this,
                [&] { seen.append({f.documents.documentCopyDone(), f.documents.documentCopyTotal()}); });
        QVERIFY(QCoro::waitFor(f.documents.importDocument(QStringLiteral("scan.tiff"), source)));
        // At least three reports: the start at 0 of 20 MiB, the end at 20 of 20 MiB, and the reset
        // to zero. How many lie between them is not fixed.
        QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
        QCOMPARE(seen.first(), std::make_pair(qint64(0), size));
        QVERIFY(seen.contains(std::make_pair(size, size)));
        QCOMPARE(seen.last(), std::make_pair(qint64(0), qint64(0)));  // nothing under way any more
    }

    void moveIntoVault()
    {
        VaultFixture f;
        const QString external = f.file(QStringLiteral("Desktop/Car MOT.pdf"), "mot certificate");
        const OrbitraDocument before = f.record(QStringLiteral("e"), external, false);
        f.load({before});

        QCoro::waitFor(f.documents.moveDocumentIntoVault(QStringLiteral("e")));

        const OrbitraDocument after = f.store.documents()[0];
        QVERIFY(after.managed);
        QCOMPARE(QFileInfo(after.path).absolutePath(), f.vault());
        QVERIFY(after.path.endsWith(QStringLiteral(".pdf")));
        QCOMPARE(contentOf(after.path), QByteArray("mot certificate"));
        QCOMPARE(contentOf(external), QByteArray("mot certificate"));  // copied, not moved
        // Putting the two changed fields back has to give the original record, which proves that
        // the move touched no other field.
        QCOMPARE(after.copyWith({.managed = false, .path = external}), before);
        // The path and the managed flag are saved together. Two writes would leave a moment in
        // which the stored record is half changed.
        QCOMPARE(f.prefs.writes.size(), 1);

        // Already managed: nothing is copied or written.
        QCoro::waitFor(f.documents.moveDocumentIntoVault(QStringLiteral("e")));
        QCOMPARE(f.vaultEntries().size(), 1);
        QCOMPARE(f.prefs.writes.size(), 1);
    }

    void moveOfAMissingFileChangesNothing()
    {
        VaultFixture f;
        const OrbitraDocument before = f.record(QStringLiteral("e"), f.home.filePath(QStringLiteral("gone.pdf")), false);
        f.load({before});
        QCOMPARE(failureOf(f.documents.moveDocumentIntoVault(QStringLiteral("e"))), QStringLiteral("the file was not found"));
        // An id that is not in the store is no error: the operation ends without a message and
        // without a save, as when a document is deleted just before the call.
        QCOMPARE(failureOf(f.documents.moveDocumentIntoVault(QStringLiteral("no such id"))), QString());
        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{before});
        QVERIFY(f.prefs.writes.isEmpty());
    }

    // The old file is removed when two conditions hold together: the record is managed and the
    // file lies in the vault folder. The four rows are all the combinations, and just the first
    // one deletes.
    void relink_data()
    {
        QTest::addColumn<bool>("managed");
        QTest::addColumn<bool>("inVault");
        QTest::addColumn<bool>("oldFileRemoved");
        QTest::addRow("managed copy") << true << true << true;
        QTest::addRow("external file") << false << false << false;
        // The file is named like a vault copy and lies in the vault folder, yet the record does
        // not claim it. Place and name alone are not enough to delete a file.
        QTest::addRow("external file inside the vault folder") << false << true << false;
        QTest::addRow("managed, but outside the vault folder") << true << false << false;
    }

    // Relinking copies the chosen file into the vault and points the record at the copy. The
    // result is a managed document whatever it was before, and the chosen file stays where it was.
    void relink()
    {
        QFETCH(bool, managed);
        QFETCH(bool, inVault);
        QFETCH(bool, oldFileRemoved);
        VaultFixture f;
        const QString old = f.file(inVault ? QStringLiteral("Documents/Orbitra/Documents/1700000000000000.pdf")
                                           : QStringLiteral("Elsewhere/policy.pdf"),
                                   "old");
        OrbitraDocument before = f.record(QStringLiteral("r"), old, managed);
        // An expiry date gives the check on notifications below something to catch: replacing the
        // file does not move the date, so no reminder may be cancelled.
        before.expiryDate = DateTime(QDate(2025, 6, 1));
        f.load({before});
        const QString replacement = f.file(QStringLiteral("Scans/new policy.PNG"), "new");

        QCoro::waitFor(f.documents.replaceDocumentFile(QStringLiteral("r"), replacement));

        const OrbitraDocument after = f.store.documents()[0];
        QVERIFY(after.managed);
        QCOMPARE(QFileInfo(after.path).absolutePath(), f.vault());
        QVERIFY(after.path.endsWith(QStringLiteral(".PNG")));
        QCOMPARE(contentOf(after.path), QByteArray("new"));
        // With the flag and the path set back, the record must equal the one from before, expiry
        // date included.
        QCOMPARE(after.copyWith({.managed = managed, .path = old}), before);  // name, category, dates kept
        QCOMPARE(QFile::exists(old), !oldFileRemoved);
        QCOMPARE(contentOf(replacement), QByteArray("new"));
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(f.prefs.writes.size(), 1);
    }

    // Tries three failures in a row on the same record: a copy that breaks off, a missing file and
    // a folder. Each has to leave the record and its old file usable for the next attempt.
    void failedRelinkChangesNothing()
    {
        VaultFixture f;
        const QString old = f.file(QStringLiteral("Documents/Orbitra/Documents/1.pdf"), "old");
        const OrbitraDocument before = f.record(QStringLiteral("r"), old, true);
        f.load({before});
        const QString replacement = f.file(QStringLiteral("Scans/new.pdf"), QByteArray(1 << 20, 'n'));
        {
            // The inner scope removes the failing copy step before the next two calls, so that
            // their messages come from the source and not from the disk.
            ScopedCopyChunk full(diskFillsChunk);
            QCOMPARE(failureOf(f.documents.replaceDocumentFile(QStringLiteral("r"), replacement)),
                     QStringLiteral("cannot copy the file: No space left on device"));
        }
        QCOMPARE(failureOf(f.documents.replaceDocumentFile(QStringLiteral("r"), f.home.filePath(QStringLiteral("gone.pdf")))),
                 QStringLiteral("the file was not found"));
        QCOMPARE(failureOf(f.documents.replaceDocumentFile(QStringLiteral("r"), f.home.path())),
                 QStringLiteral("it is a folder"));
        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{before});
        // The old copy by itself: the partly written new one has been cleared away.
        QCOMPARE(f.vaultEntries(), QStringList{QStringLiteral("1.pdf")});
        QVERIFY(f.prefs.writes.isEmpty());
    }

    // The new copy is saved in the record before the old one goes: a failed save keeps the old
    // file that the stored data still names.
    void relinkWhoseSaveFailsKeepsTheOldCopy()
    {
        VaultFixture f;
        const QString old = f.file(QStringLiteral("Documents/Orbitra/Documents/1.pdf"), "old");
        f.load({f.record(QStringLiteral("r"), old, true)});
        f.prefs.failWrites = true;
        QCoro::waitFor(f.documents.replaceDocumentFile(QStringLiteral("r"), f.file(QStringLiteral("new.pdf"))));
        QVERIFY(QFile::exists(old));
        // Memory has moved on to the new file while the stored data names the old one. Both files
        // must exist, since either record may be the one in use after the next start.
        QVERIFY(f.store.documents()[0].path != old);
        QVERIFY(QFile::exists(f.store.documents()[0].path));
    }

    // A delete removes the record in each row. Its file goes too if the record is managed and the
    // file lies directly in the vault folder; the other rows come close to that and must not pass.
    void deleteRemovesOnlyTheRecordsOwnVaultFile_data()
    {
        QTest::addColumn<bool>("managed");
        QTest::addColumn<QString>("stored");  // the record's path, under home
        QTest::addColumn<QString>("onDisk");  // the file that exists, under home
        QTest::addColumn<bool>("removed");
        const QString vault = QStringLiteral("Documents/Orbitra/Documents/");
        QTest::addRow("managed copy") << true << vault + "1.pdf" << vault + "1.pdf" << true;
        QTest::addRow("external file") << false << "Desktop/a.pdf" << "Desktop/a.pdf" << false;
        QTest::addRow("external file in the vault folder") << false << vault + "2.pdf" << vault + "2.pdf" << false;
        QTest::addRow("managed, outside the vault") << true << "Desktop/b.pdf" << "Desktop/b.pdf" << false;
        // The text of the path begins with the vault folder, but the file it names is
        // Documents/Orbitra/c.pdf. Comparing prefixes would delete a file outside the vault.
        QTest::addRow("managed, .. out of the vault") << true << vault + "../c.pdf" << "Documents/Orbitra/c.pdf" << false;
        // On a case-sensitive file system this is another folder, so a comparison that ignores
        // case would be wrong.
        QTest::addRow("managed, a folder that differs in case")
                << true << "Documents/orbitra/documents/d.pdf" << "Documents/orbitra/documents/d.pdf" << false;
        // Vault copies lie directly in the folder. A file one level down was not put there by an
        // import and stays.
        QTest::addRow("managed, in a subfolder") << true << vault + "sub/e.pdf" << vault + "sub/e.pdf" << false;
        // The delete must go through without a file to remove. The row has no file on disk, so the
        // check on the file is skipped.
        QTest::addRow("managed, file already gone") << true << vault + "3.pdf" << QString() << true;
    }

    void deleteRemovesOnlyTheRecordsOwnVaultFile()
    {
        QFETCH(bool, managed);
        QFETCH(QString, stored);
        QFETCH(QString, onDisk);
        QFETCH(bool, removed);
        VaultFixture f;
        // The vault folder has to exist for the row with ".." in it: the system resolves the path
        // by going through that folder.
        QDir().mkpath(f.vault());
        const QString file = onDisk.isEmpty() ? QString() : f.file(onDisk);
        // A second record with its own file, to show that the delete reaches neither.
        const OrbitraDocument other = f.record(QStringLiteral("o"), f.file(QStringLiteral("other.pdf")), false);
        f.load({f.record(QStringLiteral("x"), f.home.filePath(stored), managed), other});
        QSignalSpy changed(&f.store, &OrbitraStore::changed);

        QCoro::waitFor(f.documents.deleteDocument(QStringLiteral("x")));

        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{other});
        // The reminders are cancelled for all offsets, even though this record has no expiry date.
        QCOMPARE(f.notifications.cancelled, documentKeys(QStringLiteral("x")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.prefs.writes.size(), 1);
        if (!file.isEmpty())
            QCOMPARE(QFile::exists(file), !removed);
        QVERIFY(QFile::exists(other.path));
    }

    // A link in the vault is removed as the record's entry; what it points at stays.
    void deleteOfALinkLeavesItsTarget()
    {
        VaultFixture f;
        const QString target = f.file(QStringLiteral("Private/diary.txt"), "mine");
        // QFile::link does not make the folder for the link, and no import has run to make the
        // vault.
        QDir().mkpath(f.vault());
        const QString link = f.vault() + QStringLiteral("/9.txt");
        QVERIFY(QFile::link(target, link));
        f.load({f.record(QStringLiteral("x"), link, true)});
        QCoro::waitFor(f.documents.deleteDocument(QStringLiteral("x")));
        // Asks about the link itself. The target is checked separately by its content.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(target), QByteArray("mine"));
    }

    void deleteWhoseSaveFailsKeepsTheFile()
    {
        VaultFixture f;
        const QString copy = f.file(QStringLiteral("Documents/Orbitra/Documents/1.pdf"));
        f.load({f.record(QStringLiteral("x"), copy, true)});
        f.prefs.failWrites = true;
        // The record leaves memory although the save failed, and the error is passed on to the
        // caller. The stored data still names the file, so deleting it would leave a record
        // without its document after a restart.
        QVERIFY(!test::writeErrorOf(f.documents.deleteDocument(QStringLiteral("x"))).isEmpty());
        QVERIFY(f.store.documents().isEmpty());
        QVERIFY(QFile::exists(copy));
    }

    // The details that follow an import, closed without a save, give the import back: no
    // record, no vault copy, the user's own file untouched. An existing document's details
    // closed the same way keep both.
    void closingDetailsWithoutSave_data()
    {
        QTest::addColumn<bool>("newDocument");
        QTest::addRow("right after the import") << true;
        QTest::addRow("an existing document") << false;
    }

    void closingDetailsWithoutSave()
    {
        QFETCH(bool, newDocument);
        VaultFixture f;
        f.load({});
        const QString source = f.file(QStringLiteral("Scans/lease.pdf"), "%PDF-1.7 lease");
        const std::optional<OrbitraDocument> made = QCoro::waitFor(f.documents.importDocument(QStringLiteral("lease.pdf"), source));
        QVERIFY(made);
        const QString copy = QFileInfo(made->path).fileName();
        QCOMPARE(f.vaultEntries(), QStringList{copy});

        DocumentEditor editor;
        editor.setStore(&f.store);
        // Marks the document as one just imported. This flag alone decides whether a discard also
        // takes back the import.
        editor.setNewDocument(newDocument);
        editor.setDocument(documentValue(*made));
        // An unsaved edit, so that the discard has something to drop. In the second row the stored
        // name must still be the imported one.
        editor.setName(QStringLiteral("Lease 2025"));
        editor.discard();

        if (newDocument) {
            // The test gets no task from discard() to wait on, so it polls until the removal has
            // gone through the store and then the disk.
            QTRY_VERIFY(f.store.documents().isEmpty());
            QTRY_COMPARE(f.vaultEntries(), QStringList());
            QVERIFY(f.savedPayload()["documents"].empty());
        } else {
            // Nothing is expected to happen, which cannot be polled for. The pause gives a
            // mistaken removal time to show itself.
            QTest::qWait(50);
            QCOMPARE(f.store.documents(), QList<OrbitraDocument>{*made});
            QCOMPARE(f.vaultEntries(), QStringList{copy});
        }
        QCOMPARE(contentOf(source), QByteArray("%PDF-1.7 lease"));
    }

    void markOpenedAndUpdate()
    {
        VaultFixture f;
        const OrbitraDocument first = f.record(QStringLiteral("a"), f.file(QStringLiteral("a.pdf")), false);
        const OrbitraDocument second = f.record(QStringLiteral("b"), f.file(QStringLiteral("b.pdf")), false);
        f.load({first, second});

        QCoro::waitFor(f.documents.markDocumentOpened(QStringLiteral("b")));
        // Opening a document changes the time of the last opening and nothing else.
        QCOMPARE(f.store.documents()[1], second.copyWith({.lastOpenedAt = f.clock.now()}));
        QVERIFY(f.notifications.cancelled.isEmpty());

        OrbitraDocument edited = f.store.documents()[0];
        edited.name = QStringLiteral("Renamed");
        edited.expiryDate = DateTime(QDate(2026, 1, 1));
        QCoro::waitFor(f.documents.updateDocument(edited));
        QCOMPARE(f.store.documents()[0], edited);
        // An update cancels the document's reminders at all offsets, as the ones already set may
        // name the old date or the old name. Marking as opened, above, cancels none.
        QCOMPARE(f.notifications.cancelled, documentKeys(QStringLiteral("a")));

        OrbitraDocument added = f.record(QStringLiteral("c"), f.file(QStringLiteral("c.pdf")), false);
        // The id is not in the store yet, so updateDocument appends the record instead of
        // replacing one.
        QCoro::waitFor(f.documents.updateDocument(added));
        QCOMPARE(f.store.documents().last(), added);
        // One save for each of the three operations.
        QCOMPARE(f.prefs.writes.size(), 3);
    }

    // The operations below wait on their copy while the test acts on the same record.

    void moveFindsItsRecordDeletedOrEdited_data()
    {
        QTest::addColumn<bool>("deleteMeanwhile");
        QTest::addRow("deleted meanwhile") << true;
        QTest::addRow("edited meanwhile") << false;
    }

    // A move reads its record, copies the file and then writes the record, and the store may
    // change during the copy. The test holds the copy, changes the record and lets the copy end,
    // so the order is the same on each run.
    void moveFindsItsRecordDeletedOrEdited()
    {
        QFETCH(bool, deleteMeanwhile);
        VaultFixture f;
        const QString external = f.file(QStringLiteral("Desktop/lease.pdf"));
        const OrbitraDocument other = f.record(QStringLiteral("o"), f.file(QStringLiteral("o.pdf")), false);
        f.load({f.record(QStringLiteral("e"), external, false), other});
        // In place before the move starts; a copy already past its first step could not be held.
        ScopedCopyChunk held(heldChunk);

        // The task starts running with the call and returns here once it waits on the copy. It is
        // kept in a variable because it is still unfinished.
        QCoro::Task<> move = f.documents.moveDocumentIntoVault(QStringLiteral("e"));
        // Still the record from before the move, external path included, as an editor opened at
        // this moment would hold it.
        OrbitraDocument edited = f.store.documents()[0];
        edited.notes = QStringLiteral("edited while the copy ran");
        if (deleteMeanwhile)
            QCoro::waitFor(f.documents.deleteDocument(QStringLiteral("e")));
        else
            QCoro::waitFor(f.documents.updateDocument(edited));
        // One permit for one copy. The semaphore outlives the test, so a spare permit would let a
        // later held copy run at once.
        copyMayGoOn.release();
        QCoro::waitFor(std::move(move));

        if (deleteMeanwhile) {
            QCOMPARE(f.store.documents(), QList<OrbitraDocument>{other});
            QCOMPARE(f.vaultEntries(), QStringList());  // the orphaned copy went too
        } else {
            const OrbitraDocument after = f.store.documents()[0];
            // Both changes survive: the move sets its fields on the record as it is after the
            // copy, not on the one it read at the start, which would lose the notes.
            QCOMPARE(after.notes, edited.notes);
            QVERIFY(after.managed);
            QCOMPARE(f.vaultEntries(), QStringList{QFileInfo(after.path).fileName()});
        }
        QVERIFY(QFile::exists(external));
        QCOMPARE(f.store.documents().last(), other);
    }

    // A deleted document's file waits aside while the delete can be undone: undo puts the
    // same bytes back where the record names them; once the step leaves the history (here a
    // new change after the undo of another delete) the file kept for it is removed.
    void deletedFileComesBackOnUndo()
    {
        VaultFixture f;
        const QByteArray bytes("%PDF-1.7 \x00\xff lease", 20);
        const QString copy = f.file(QStringLiteral("Documents/Orbitra/Documents/1.pdf"), bytes);
        const QString second = f.file(QStringLiteral("Documents/Orbitra/Documents/2.pdf"), "second");
        f.load({f.record(QStringLiteral("x"), copy, true), f.record(QStringLiteral("y"), second, true)});
        UndoHistory &history = UndoHistory::of(f.store);

        QCoro::waitFor(f.documents.deleteDocument(QStringLiteral("x")));
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(history.undoText(), QStringLiteral("Document deleted"));
        QCoro::waitFor(history.undoLast());
        // The record returns with the path it had, so the file has to be put back under its old
        // name.
        QCOMPARE(f.store.documents().first().path, copy);
        QCOMPARE(contentOf(copy), bytes);
        // The listing shows hidden entries and folders, so the folder that held the file aside is
        // gone once it is empty.
        QCOMPARE(f.vaultEntries(), (QStringList{QStringLiteral("1.pdf"), QStringLiteral("2.pdf")}));
        QCoro::waitFor(history.redoLast());
        QVERIFY(!QFile::exists(copy));

        QCoro::waitFor(f.documents.deleteDocument(QStringLiteral("y")));
        QCoro::waitFor(history.undoLast());
        // Undo goes backwards: the first call brings back y, the second x.
        QCoro::waitFor(history.undoLast());
        QCOMPARE(contentOf(copy), bytes);
        QCoro::waitFor(history.redoLast());  // x deleted again: its file aside; y's delete still to redo
        QCoro::waitFor(f.documents.markDocumentOpened(QStringLiteral("y")));
        QCoro::waitFor(f.documents.deleteDocument(QStringLiteral("y")));  // a new change: no redo left
        // The file kept aside has the same name as in the vault. It has to outlast the new change,
        // because the delete of x is still a step that can be undone.
        QVERIFY(QFile::exists(QDir(keptForUndoFolder()).filePath(QStringLiteral("1.pdf"))));
        // Dropping the history makes both deletes final, and the two kept files go with it.
        history.clear();
        QCOMPARE(f.vaultEntries(), QStringList());
    }

    // Undoing an import takes away the copy it made, and only that; redo brings it back.
    void undoOfAnImportTakesItsCopy()
    {
        VaultFixture f;
        f.load({});
        const QString source = f.file(QStringLiteral("Scans/lease.pdf"), "%PDF-1.7 lease");
        const std::optional<OrbitraDocument> made =
                QCoro::waitFor(f.documents.importDocument(QStringLiteral("lease.pdf"), source));
        QVERIFY(made);
        UndoHistory &history = UndoHistory::of(f.store);
        QCOMPARE(history.undoText(), QStringLiteral("Document imported"));
        QCoro::waitFor(history.undoLast());
        QVERIFY(f.store.documents().isEmpty());
        // The copy leaves its place in the vault on undo, yet it must not be lost while a redo is
        // possible.
        QVERIFY(!QFile::exists(made->path));
        QCOMPARE(contentOf(source), QByteArray("%PDF-1.7 lease"));
        QCoro::waitFor(history.redoLast());
        // The same path as before the undo, since the record that the redo restores names it.
        QCOMPARE(contentOf(made->path), QByteArray("%PDF-1.7 lease"));
        // Undone once more before the history is cleared, so the copy is held by a step that can
        // no longer be redone and has to disappear.
        QCoro::waitFor(history.undoLast());
        history.clear();
        QCOMPARE(f.vaultEntries(), QStringList());
        QVERIFY(QFile::exists(source));
    }

    // The record vanishes while its new file is being copied. The relink must then drop the new
    // copy and must not bring the record back.
    void relinkFindsItsRecordDeleted()
    {
        VaultFixture f;
        const QString old = f.file(QStringLiteral("Documents/Orbitra/Documents/1.pdf"));
        f.load({f.record(QStringLiteral("r"), old, true)});
        ScopedCopyChunk held(heldChunk);

        QCoro::Task<> relink = f.documents.replaceDocumentFile(QStringLiteral("r"), f.file(QStringLiteral("new.pdf")));
        QCoro::waitFor(f.documents.deleteDocument(QStringLiteral("r")));
        copyMayGoOn.release();
        QCoro::waitFor(std::move(relink));

        QVERIFY(f.store.documents().isEmpty());
        // The old copy waits for an undo of the delete, and goes when that can no longer come.
        QCOMPARE(f.vaultEntries(), QStringList{QFileInfo(keptForUndoFolder()).fileName()});
        UndoHistory::of(f.store).clear();
        QCOMPARE(f.vaultEntries(), QStringList());
    }

    // An editor opened before a relink finished saves its fields, never the old file's path.
    void editorSavedAfterARelinkKeepsTheNewFile()
    {
        VaultFixture f;
        const QString old = f.file(QStringLiteral("Documents/Orbitra/Documents/1.pdf"));
        f.load({f.record(QStringLiteral("r"), old, true)});
        // A snapshot that names the old file, as an editor opened before the relink would hold it.
        OrbitraDocument inEditor = f.store.documents()[0];

        QCoro::waitFor(f.documents.replaceDocumentFile(QStringLiteral("r"), f.file(QStringLiteral("new.pdf"))));
        const QString relinked = f.store.documents()[0].path;
        inEditor.name = QStringLiteral("Renamed");
        // updateDocument takes the name from the snapshot but keeps the path in the store. Writing
        // the old path back would leave the record pointing at a file that the relink has removed.
        QCoro::waitFor(f.documents.updateDocument(inEditor));

        QCOMPARE(f.store.documents()[0].name, QStringLiteral("Renamed"));
        QCOMPARE(f.store.documents()[0].path, relinked);
        QVERIFY(QFile::exists(relinked));
        QVERIFY(!QFile::exists(old));
    }

    // Waits for an import, answering what it threw (a throwing task would never end waitFor).
    static QCoro::Task<QString> importing(OrbitraStore *store, FileDialogs *dialogs,
                                          std::optional<OrbitraDocument> &made)
    {
        try {
            // The result goes out through a reference, since the return value carries the message.
            // The caller's variable outlives the coroutine because the caller waits for it to end.
            made = co_await chooseAndImportDocument(store, dialogs);
        } catch (const DocumentFileError &error) {
            co_return error.message();
        }
        co_return QString();
    }

    void importFlow_data()
    {
        QTest::addColumn<FakeFileDialogs::Reply>("reply");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("failure");  // what the screen is told
        QTest::addRow("cancelled") << FakeFileDialogs::Reply::cancel() << false << QString();
        // A path of blanks is treated like a cancel: no import and no message, not a file that was
        // not found.
        QTest::addRow("blank path") << FakeFileDialogs::Reply::choose(QStringLiteral("  ")) << false << QString();
        // No dialog at all is said, not swallowed.
        QTest::addRow("dialog fails") << FakeFileDialogs::Reply::fail(QStringLiteral("no portal")) << false
                                      << QStringLiteral("no portal");
        // The path is empty here because the fixture's home does not exist yet while the rows are
        // built; the test fills it in.
        QTest::addRow("chosen") << FakeFileDialogs::Reply::choose(QString()) << true << QString();
    }

    void importFlow()
    {
        QFETCH(FakeFileDialogs::Reply, reply);
        QFETCH(bool, imported);
        QFETCH(QString, failure);
        VaultFixture f;
        f.load({});
        if (imported)
            reply.value = f.file(QStringLiteral("Scans/Bank statement.pdf"));
        FakeFileDialogs dialogs;
        dialogs.openReplies = {reply};

        std::optional<OrbitraDocument> made;
        const QString told = QCoro::waitFor(importing(&f.store, &dialogs, made));
        QCOMPARE(told, failure);

        QCOMPARE(dialogs.openCalls.size(), 1);
        // No title of its own and no list of extensions: the dialog gets the defaults and a file
        // of any type can be chosen.
        QCOMPARE(dialogs.openCalls[0].title, QString());
        QCOMPARE(dialogs.openCalls[0].allowedExtensions, QStringList());
        QCOMPARE(bool(made), imported);
        QCOMPARE(f.store.documents().size(), imported ? 1 : 0);
        if (imported) {
            QCOMPARE(made->name, QStringLiteral("Bank statement.pdf"));
            // The name and the category come from the chosen path, as the dialog gives nothing
            // else.
            QCOMPARE(made->category, QStringLiteral("Finance"));
        }
    }

    void relinkFlow()
    {
        VaultFixture f;
        const OrbitraDocument before = f.record(QStringLiteral("r"), f.file(QStringLiteral("a.pdf")), false);
        f.load({before});
        FakeFileDialogs dialogs;
        // The replies are used in order, one for each call: the first call is cancelled and leaves
        // the record alone, the second chooses a file and relinks.
        dialogs.openReplies = {FakeFileDialogs::Reply::cancel(),
                               FakeFileDialogs::Reply::choose(f.file(QStringLiteral("b.pdf"), "b"))};
        QCoro::waitFor(chooseAndRelinkDocument(&f.store, &dialogs, QStringLiteral("r")));
        QCOMPARE(f.store.documents(), QList<OrbitraDocument>{before});
        QCoro::waitFor(chooseAndRelinkDocument(&f.store, &dialogs, QStringLiteral("r")));
        QCOMPARE(contentOf(f.store.documents()[0].path), QByteArray("b"));
    }
};

QTEST_GUILESS_MAIN(TestDocumentOperations)
#include "tst_documentoperations.moc"
