// The inbox folder: what is offered and when, and that accepting moves each file into the vault
// without ever losing the inbox copy of one that did not make it.

#include "core/store.h"
#include "core/undohistory.h"
#include "documents/documentinbox.h"
#include "documents/documentvault.h"
#include "documents/vaultcopy.h"
#include "fakes/fakefiledialogs.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbitra;

namespace {

// A store over fakes with an inbox folder under a temporary home and a clock that moves when a
// test moves it. Tests write files into the folder, call scan() or settle() to have them noticed,
// and read the result from inbox.offered(). The vault lies under the same home, so both sides of a
// move can be inspected.
struct InboxFixture : test::StoreFixture {
    QTemporaryDir home;
    DocumentInbox &inbox = DocumentInbox::of(store);
    // Milliseconds, read by the inbox through the time source set in the constructor. That lambda
    // captures this, so the fixture must stay where it was built while the inbox may scan.
    qint64 now = 0;

    // The variables are set before the store loads and the inbox gets its folder, so that paths
    // derived from them land under the temporary home. They belong to the whole process and stay
    // set until the next fixture replaces them.
    InboxFixture()
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("Documents"))));
        load();
        QDir().mkpath(folder());
        // The test clock goes in before the folder is set, so the inbox never measures a file of
        // this folder by the real time.
        inbox.setTimeSource([this] { return now; });
        QCoro::waitFor(inbox.setFolder(folder()));
    }

    QString folder() const { return home.filePath(QStringLiteral("Inbox")); }
    QString vault() const { return home.filePath(QStringLiteral("Documents/Orbitra/Documents")); }
    QString at(const QString &name) const { return folder() + QLatin1Char('/') + name; }

    // Replaces the file by default; pass Append to let an existing one grow. A failure ends the
    // run through qFatal, since a QVERIFY in a helper would return from the helper and let the
    // test go on.
    void write(const QString &name, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::Truncate)
    {
        QFile out(at(name));
        if (!out.open(QIODevice::WriteOnly | mode) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(at(name)));
    }

    // Looks, lets the stability window pass, and looks again.
    void settle()
    {
        inbox.scan();
        // Long enough for a file to count as rested. The first scan notes the file's state and the
        // second finds it unchanged 2000 ms later.
        now += 2000;
        inbox.scan();
    }

    QStringList offeredNames() const
    {
        QStringList names;
        for (const InboxFile &file : inbox.offered())
            names.append(file.name);
        return names;
    }

    // Hidden and system entries are included so that a leftover temporary file shows up. A vault
    // folder that does not exist gives an empty list, the same as an empty one.
    QStringList vaultFiles() const
    {
        return QDir(vault()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

// The marker text keeps a missing or unreadable file apart from an empty one, which gives an empty
// array.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// One copy step: the number of bytes moved, 0 at the end of the source, or -1 on failure with
// errno left by the system call. A request larger than the buffer is cut to 65536 bytes, so the
// caller has to keep calling. A short write counts as a failure.
qint64 plainChunk(int in, int out, qint64 max)
{
    char buffer[65536];
    const ssize_t got = ::read(in, buffer, size_t(std::min<qint64>(max, sizeof buffer)));
    return got <= 0 ? got : ::write(out, buffer, size_t(got)) == got ? got : -1;
}

// Fails on the first step, before a byte is written. errno is set because the reported reason is
// the system's text for it.
qint64 diskFullChunk(int, int, qint64)
{
    errno = ENOSPC;
    return -1;
}

// The source is written to again while it is being copied, as a download still going is.
QString growingSource;
// The append happens before the first read of the copy, and closing the file at the end of the
// block puts the bytes on disk before that read. Clearing growingSource makes it happen once;
// later steps copy plainly.
qint64 growingChunk(int in, int out, qint64 max)
{
    if (!growingSource.isEmpty()) {
        QFile more(growingSource);
        if (more.open(QIODevice::Append))
            more.write("more bytes");
        growingSource.clear();
    }
    return plainChunk(in, out, max);
}

// Installs a copy step for as long as the object lives. The hook is global and the destructor sets
// it to null instead of the previous step, so two of these must not be nested.
struct ScopedCopyChunk {
    explicit ScopedCopyChunk(CopyChunk chunk) { setCopyChunkForTesting(chunk); }
    ~ScopedCopyChunk() { setCopyChunkForTesting(nullptr); }
};

}  // namespace

// Follows files from the inbox folder to an offer, and from the offer to the vault. The tests
// drive the inbox directly, with scan() for looking and addFiles() for accepting, and wait on its
// coroutines with QCoro::waitFor. Disk and save failures are forced through the copy hook and the
// fake preferences.
class TestDocumentInbox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // The times add up as follows: first seen at 0, grown at 1500, looked at again at 3000, which
    // is 1500 ms after the change and too soon, and at 3600, which is 2100 ms after it and long
    // enough.
    void growingFileIsOfferedOnceItRests()
    {
        InboxFixture f;
        f.write(QStringLiteral("scan.pdf"), "part one");
        f.inbox.scan();
        QVERIFY(f.inbox.offered().isEmpty());

        // Still growing 1.5 s later: the window starts again from the change.
        f.now += 1500;
        f.write(QStringLiteral("scan.pdf"), " part two", QIODevice::Append);
        f.inbox.scan();
        f.now += 1500;
        f.inbox.scan();
        QVERIFY(f.inbox.offered().isEmpty());

        f.now += 600;
        f.inbox.scan();
        QCOMPARE(f.offeredNames(), QStringList{QStringLiteral("scan.pdf")});
        QCOMPARE(f.inbox.offerText(), QStringLiteral("1 new file in your inbox"));
        QCOMPARE(f.inbox.files().value(0).toMap().value(QStringLiteral("category")).toString(),
                 QStringLiteral("General"));
    }

    void onlyRegularVisibleFilesAreOffered_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("hidden file") << "hidden";
        QTest::addRow("folder") << "folder";
        QTest::addRow("named pipe") << "fifo";
        QTest::addRow("link to a regular file") << "symlink";
    }

    // An ordinary file lies beside the odd one in each row. The offer must hold exactly that file,
    // so a scan that finds nothing at all cannot pass.
    void onlyRegularVisibleFilesAreOffered()
    {
        QFETCH(QString, kind);
        InboxFixture f;
        f.write(QStringLiteral("insurance policy.pdf"), "policy");
        // The link's target lies outside the inbox and is a regular file, so code that follows
        // links would take the link for a file to offer.
        const QString outside = f.home.filePath(QStringLiteral("elsewhere.txt"));
        QFile(outside).open(QIODevice::WriteOnly);
        if (kind == QLatin1String("hidden"))
            f.write(QStringLiteral(".partial.pdf"), "bytes");
        else if (kind == QLatin1String("folder"))
            QDir().mkpath(f.at(QStringLiteral("Receipts")));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(f.at(QStringLiteral("pipe"))).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(outside, f.at(QStringLiteral("link.txt"))));
        f.settle();
        QCOMPARE(f.offeredNames(), QStringList{QStringLiteral("insurance policy.pdf")});
        QCOMPARE(f.inbox.files().value(0).toMap().value(QStringLiteral("category")).toString(),
                 QStringLiteral("Insurance"));
    }

    void fileThatCannotBeAddedSaysWhy()
    {
        InboxFixture f;
        QFile huge(f.at(QStringLiteral("video.mp4")));
        // One byte over the limit. resize() makes a sparse file, so the test needs no 2 GB of
        // disk.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(DocumentInbox::largestFile + 1));
        huge.close();
        f.settle();
        QCOMPARE(f.offeredNames(), QStringList{QStringLiteral("video.mp4")});
        // A file that is too large is still listed, with its reason, but left out of the addable
        // count; the offer text changes with that count.
        QCOMPARE(f.inbox.addableCount(), 0);
        QVERIFY(f.inbox.offered().constFirst().reason.contains(QStringLiteral("2 GB")));
        QCOMPARE(f.inbox.offerText(), QStringLiteral("1 file in your inbox cannot be added"));

        // Asking for it anyway adds nothing and keeps it.
        const QStringList problems = QCoro::waitFor(f.inbox.addFiles({QStringLiteral("video.mp4")}));
        // A name that cannot be added is passed over, not reported as a problem, because its
        // reason is already part of the offer.
        QVERIFY(problems.isEmpty());
        QVERIFY(f.store.documents().isEmpty());
        QVERIFY(QFileInfo::exists(huge.fileName()));
    }

    void acceptMovesChosenFilesIntoTheVaultInOneStep()
    {
        InboxFixture f;
        f.write(QStringLiteral("MOT certificate.pdf"), "mot");
        f.write(QStringLiteral("receipt.jpg"), "receipt");
        f.write(QStringLiteral("keep me.txt"), "not this one");
        f.settle();
        QCOMPARE(f.inbox.addableCount(), 3);
        // Taken before the accept, so that the test measures the steps added and not the absolute
        // depth of the history.
        const qsizetype steps = f.store.history().depth();

        const QStringList problems = QCoro::waitFor(
                f.inbox.addFiles({QStringLiteral("MOT certificate.pdf"), QStringLiteral("receipt.jpg")}));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

        QCOMPARE(f.store.documents().size(), 2);
        for (const OrbitraDocument &document : f.store.documents()) {
            QVERIFY(document.managed);
            QCOMPARE(QFileInfo(document.path).absolutePath(), f.vault());
            // Accepting from the inbox sets no expiry date; the user has not been asked for one.
            QVERIFY(!document.expiryDate);
        }
        // Records follow the order of the names passed to addFiles, which the index-based checks
        // below rely on.
        QCOMPARE(f.store.documents()[0].name, QStringLiteral("MOT certificate.pdf"));
        QCOMPARE(contentOf(f.store.documents()[0].path), QByteArray("mot"));
        QCOMPARE(contentOf(f.store.documents()[1].path), QByteArray("receipt"));
        QVERIFY(!QFileInfo::exists(f.at(QStringLiteral("MOT certificate.pdf"))));
        QVERIFY(!QFileInfo::exists(f.at(QStringLiteral("receipt.jpg"))));
        // The one left out stays, and is not offered again until it changes.
        QCOMPARE(contentOf(f.at(QStringLiteral("keep me.txt"))), QByteArray("not this one"));
        QVERIFY(f.inbox.offered().isEmpty());
        QVERIFY(f.inbox.offerText().isEmpty());

        // One step: undone, both records go and each file is back in the inbox; redone, back
        // in the vault. A later change drops the undone step without touching the inbox files.
        QCOMPARE(f.store.history().depth(), steps + 1);
        // Kept now because the undo removes the record that holds this path.
        const QString receiptCopy = f.store.documents()[1].path;
        QCoro::waitFor(f.store.history().undoLast());
        QVERIFY(f.store.documents().isEmpty());
        QCOMPARE(contentOf(f.at(QStringLiteral("receipt.jpg"))), QByteArray("receipt"));
        QCOMPARE(contentOf(f.at(QStringLiteral("MOT certificate.pdf"))), QByteArray("mot"));
        QVERIFY(!QFileInfo::exists(receiptCopy));
        // Files put back by an undo count as new arrivals: they are offered again after resting.
        // "keep me.txt" has not changed since it was left out and stays off the list.
        f.settle();
        QCOMPARE(f.offeredNames(), (QStringList{QStringLiteral("MOT certificate.pdf"), QStringLiteral("receipt.jpg")}));
        // The files have been offered again by now; the redo still has to take them out of the
        // inbox.
        QCoro::waitFor(f.store.history().redoLast());
        QCOMPARE(f.store.documents().size(), 2);
        QCOMPARE(contentOf(f.store.documents()[1].path), QByteArray("receipt"));
        QVERIFY(!QFileInfo::exists(f.at(QStringLiteral("receipt.jpg"))));
        QCoro::waitFor(f.store.history().undoLast());
        // Any recorded change after an undo discards the redo step, and the budget has nothing to
        // do with documents. What the discarded step clears away must not include the files it
        // gave back to the inbox.
        QCoro::waitFor(f.store.changeData([](StoreData &data) { data.monthlyBudget = 900; }, Replan::No,
                                          QStringLiteral("Budget changed")));
        QCOMPARE(contentOf(f.at(QStringLiteral("receipt.jpg"))), QByteArray("receipt"));
        QCOMPARE(contentOf(f.at(QStringLiteral("MOT certificate.pdf"))), QByteArray("mot"));
        QCOMPARE(f.vaultFiles(), QStringList());
    }

    void inboxFileStaysWhenItDoesNotMakeIt_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        // The reasons are fragments, matched with contains(), since the full message may say more
        // around them.
        QTest::addRow("disk full during the copy") << "copy" << "No space left";
        QTest::addRow("written to while copied") << "changed" << "changed while it was being added";
        QTest::addRow("records not saved") << "save" << "could not be saved";
    }

    // Each row breaks one stage of the accept: the copy, the check that the source stayed the
    // same, or the save. In each the inbox copy survives and exactly one problem is reported.
    void inboxFileStaysWhenItDoesNotMakeIt()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        InboxFixture f;
        f.write(QStringLiteral("payslip.pdf"), "payslip");
        f.settle();
        QCOMPARE(f.inbox.addableCount(), 1);

        // Left empty in the save row, which uses the normal copy.
        std::optional<ScopedCopyChunk> chunk;
        if (failure == QLatin1String("copy"))
            chunk.emplace(diskFullChunk);
        if (failure == QLatin1String("changed")) {
            chunk.emplace(growingChunk);
            growingSource = f.at(QStringLiteral("payslip.pdf"));
        }
        // Switched on this late because the fixture itself has to write the inbox folder
        // preference first.
        if (failure == QLatin1String("save"))
            f.prefs.failWrites = true;
        const QStringList problems = QCoro::waitFor(f.inbox.addFiles({QStringLiteral("payslip.pdf")}));
        chunk.reset();
        f.prefs.failWrites = false;

        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.constFirst().contains(reason), qPrintable(problems.constFirst()));
        // A prefix is compared because the growing copy step has appended to the file in the
        // "changed" row, leaving "payslipmore bytes".
        QVERIFY(contentOf(f.at(QStringLiteral("payslip.pdf"))).startsWith("payslip"));
        // With a failed save the copy itself succeeded, so the record and the vault are left out
        // of these checks.
        if (failure != QLatin1String("save")) {
            QVERIFY(f.store.documents().isEmpty());
            QCOMPARE(f.vaultFiles(), QStringList());
            // Offered again once it has rested.
            f.settle();
            QCOMPARE(f.offeredNames(), QStringList{QStringLiteral("payslip.pdf")});
        }
    }

    void folderIsChosenInTheDesktopsDialog_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("message");
        QTest::addRow("chosen") << "choose" << true << "Inbox folder set";
        QTest::addRow("cancelled") << "cancel" << false << "";
        QTest::addRow("dialog fails") << "fail" << false << "Could not choose a folder: no portal";
    }

    // One queued reply drives the folder dialog. A choice changes both the folder in use and the
    // stored preference; a cancel changes neither and says nothing; a failure changes neither but
    // gives its reason.
    void folderIsChosenInTheDesktopsDialog()
    {
        QFETCH(QString, reply);
        QFETCH(bool, changes);
        QFETCH(QString, message);
        InboxFixture f;
        const QString other = f.home.filePath(QStringLiteral("Scans"));
        test::FakeFileDialogs dialogs;
        test::ScopedFileDialogs installed(&dialogs);
        dialogs.folderReplies.append(reply == QLatin1String("choose") ? test::FakeFileDialogs::Reply::choose(other)
                                     : reply == QLatin1String("fail") ? test::FakeFileDialogs::Reply::fail(QStringLiteral("no portal"))
                                                                      : test::FakeFileDialogs::Reply::cancel());
        QSignalSpy said(&f.inbox, &DocumentInbox::message);
        f.inbox.chooseFolder();
        // chooseFolder() gives the test nothing to wait on. An empty reply queue shows that the
        // dialog was asked, and the short wait after it lets the answer be handled.
        QTRY_COMPARE(dialogs.folderReplies.size(), 0);
        QTest::qWait(20);
        QCOMPARE(dialogs.folderCalls.size(), 1);
        QCOMPARE(f.inbox.folder(), changes ? other : f.folder());
        QCOMPARE(f.prefs.text(QString::fromLatin1(prefkeys::inboxFolder)), std::optional(changes ? other : f.folder()));
        // Compares the last message, or an empty string when none was sent, so the cancelled row
        // also proves silence.
        QCOMPARE(said.isEmpty() ? QString() : said.constLast().constFirst().toString(), message);
    }

    // The folder belongs to this device: it is kept under a preference key and must not appear
    // anywhere in the saved payload, which is searched as text.
    void folderIsThisDevicesPreference()
    {
        InboxFixture f;
        const QString key = QString::fromLatin1(prefkeys::inboxFolder);
        QCOMPARE(f.prefs.text(key), std::optional<QString>(f.folder()));
        QCOMPARE(f.inbox.folderText(), f.folder());
        QVERIFY(f.savedPayload().dump().find(f.folder().toStdString()) == std::string::npos);

        f.write(QStringLiteral("a.pdf"), "a");
        f.settle();
        // An empty folder unsets the inbox. The key is removed instead of being stored empty, and
        // the offer is dropped although a.pdf is still on disk.
        QCoro::waitFor(f.inbox.setFolder(QString()));
        QCOMPARE(f.prefs.text(key), std::nullopt);
        QCOMPARE(f.inbox.folderText(), QStringLiteral("Not set"));
        QVERIFY(f.inbox.offered().isEmpty());
    }
};

// Runs without a GUI but with a core application, whose event loop QCoro::waitFor and the QTRY
// macros need.
QTEST_GUILESS_MAIN(TestDocumentInbox)
#include "tst_documentinbox.moc"
