// A restore as one transaction over real files: the vault and the preference file of a
// household, a backup with files of its own. It removes only Orbitra's own files, never the
// user's (also when the vault folder is a link elsewhere); a restore that fails at any step
// leaves records, files and schedule exactly as they were; one killed at any step (a child
// process that dies there) leaves the next start with the old household whole or the new one
// whole. Exports leave nothing behind, and background delivery follows the backup's switch.

#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "notifications/notificationservice.h"
#include "platform/filepreferencestore.h"
#include "profile/backupoperations.h"
#include "profile/backup.h"
#include "profile/restorejournal.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orbitra;

namespace {

const DateTime now(QDate(2025, 3, 5), 12);

QString write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

OrbitraDocument document(const QString &id, const QString &path, bool managed = true)
{
    return {.id = id, .name = id, .path = path, .addedAt = now, .category = QStringLiteral("Other"), .managed = managed};
}

// Every entry under a folder, hidden ones too, as "path: content" (folders as "path/").
QStringList treeOf(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        entries.append(QFileInfo(path).isDir() ? name + u'/' : name + QStringLiteral(": ") + QString::fromUtf8(read(path)));
    }
    entries.sort();
    return entries;
}

QCoro::Task<QString> failureOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Records whether delivery while closed was switched, beside the batches it is given.
class Notifications : public test::RecordingNotificationService {
public:
    QList<bool> background;
    QCoro::Task<> setBackgroundDelivery(bool on) override
    {
        background.append(on);
        co_return;
    }
};

// A household on disk: the preference file in home/data, the vault in home/Documents.
struct Household {
    QString home;
    ManualClock clock{now};
    FilePreferenceStore prefs;
    Notifications notifications;
    OrbitraStore store{&notifications, &prefs, &clock};

    explicit Household(const QString &folder) : home(folder), prefs(folder + QStringLiteral("/data/preferences.dat"))
    {
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home + QStringLiteral("/Documents")));
        QDir().mkpath(home + QStringLiteral("/data"));
    }
    QString vault() const { return home + QStringLiteral("/Documents/Orbitra/Documents"); }
    void load() { QCoro::waitFor(loadStore(store)); }
    QStringList vaultTree() const { return treeOf(vault()); }
};

// The old household: two records' own files, one file of the user's, and one of the user's
// where the backup will want to put a file of its own.
void seedOld(const QString &home)
{
    Household h(home);
    QDir().mkpath(h.vault());
    StoreData data;
    data.bills = {{.id = QStringLiteral("b"), .name = QStringLiteral("Old bill"), .dueDate = DateTime(QDate(2025, 4, 1))}};
    data.documents = {document(QStringLiteral("d1"), write(h.vault() + QStringLiteral("/d1.pdf"), "old d1")),
                      document(QStringLiteral("d2"), write(h.vault() + QStringLiteral("/old2.pdf"), "old d2"))};
    write(h.vault() + QStringLiteral("/mine.txt"), "mine");
    write(h.vault() + QStringLiteral("/d3.pdf"), "user d3");
    QCoro::waitFor(h.prefs.open());
    QCoro::waitFor(h.prefs.setUtf8Text(QString::fromLatin1(prefkeys::data), payloadBytesOf(data)));
    QCoro::waitFor(h.prefs.setFlag(QString::fromLatin1(prefkeys::onboardingComplete), true));
}

const QStringList oldVault{"d1.pdf: old d1", "d3.pdf: user d3", "mine.txt: mine", "old2.pdf: old d2"};

// A backup from another computer: a new bill, d1 with new content and d3, and notifications on.
QString makeBackup(const QString &folder)
{
    Household source(folder + QStringLiteral("/source"));
    QDir().mkpath(source.vault());
    StoreData data;
    data.bills = {{.id = QStringLiteral("n"), .name = QStringLiteral("New bill"), .dueDate = DateTime(QDate(2025, 4, 2))}};
    data.documents = {document(QStringLiteral("d1"), write(source.vault() + QStringLiteral("/x.pdf"), "new d1")),
                      document(QStringLiteral("d3"), write(source.vault() + QStringLiteral("/y.pdf"), "new d3"))};
    QCoro::waitFor(source.prefs.open());
    QCoro::waitFor(source.prefs.setUtf8Text(QString::fromLatin1(prefkeys::data), payloadBytesOf(data)));
    QCoro::waitFor(source.prefs.setFlag(QString::fromLatin1(prefkeys::notificationsEnabled), true));
    source.load();
    const QString archive = folder + QStringLiteral("/backup.zip");
    QCoro::waitFor(Backups::of(source.store).writePortableBackupArchive(archive));
    return archive;
}

// The household after the restore: the backup's records and files, the old records' own
// files gone, the user's files kept, the one in the way moved aside under its own name.
void verifyNew(Household &h)
{
    QCOMPARE(h.store.bills().size(), 1);
    QCOMPARE(h.store.bills()[0].name, QStringLiteral("New bill"));
    QCOMPARE(h.store.documents().size(), 2);
    QCOMPARE(h.store.documents()[1].path, h.vault() + QStringLiteral("/d3.pdf"));
    QStringList tree = h.vaultTree();
    QCOMPARE(tree.size(), 5);
    const QString kept = tree.takeFirst();  // "Kept aside by a restore <time>/"
    QVERIFY2(kept.startsWith(QLatin1String("Kept aside by a restore ")), qPrintable(kept));
    QCOMPARE(tree, (QStringList{kept + "d3.pdf: user d3", "d1.pdf: new d1", "d3.pdf: new d3", "mine.txt: mine"}));
    QVERIFY(!QFile::exists(RestoreJournal::pathIn(h.home + QStringLiteral("/data"))));
}

void verifyOld(Household &h)
{
    QCOMPARE(h.store.bills().size(), 1);
    QCOMPARE(h.store.bills()[0].name, QStringLiteral("Old bill"));
    QCOMPARE(h.store.documents().size(), 2);
    QCOMPARE(h.vaultTree(), oldVault);
    QVERIFY(!QFile::exists(RestoreJournal::pathIn(h.home + QStringLiteral("/data"))));
}

int stopAt = -1;

// The child: restores the backup into the household and dies at the step it was told.
int runChild()
{
    test::initTestSupport();
    stopAt = qEnvironmentVariableIntValue("RESTORE_CHILD_STEP");
    Household h(qEnvironmentVariable("RESTORE_HOME"));
    h.load();
    setRestoreStepHookForTesting([](RestoreStep step) {
        if (int(step) == stopAt)
            ::_exit(9);  // as kill -9: nothing more reaches the disk
    });
    const QString failed =
        QCoro::waitFor(failureOf(Backups::of(h.store).restorePortableBackupArchive(qEnvironmentVariable("RESTORE_ARCHIVE"))));
    return failed.isEmpty() ? 3 : 2;
}

// Hooks that throw, for failures in process.
void failAtUnpacked(RestoreStep step)
{
    if (step == RestoreStep::Unpacked)
        throw BackupError(QStringLiteral("failed after unpacking"));
}
void failAtPrepared(RestoreStep step)
{
    if (step == RestoreStep::Prepared)
        throw BackupError(QStringLiteral("failed after the plan"));
}

}  // namespace

class TestRestoreTransaction : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }
    void cleanup() { setRestoreStepHookForTesting(nullptr); }

    // The whole restore, then the same again: only Orbitra's own files were ever removed.
    void restoreKeepsTheUsersFiles()
    {
        QTemporaryDir dir;
        const QString archive = makeBackup(dir.path());
        seedOld(dir.filePath(QStringLiteral("home")));
        Household h(dir.filePath(QStringLiteral("home")));
        h.load();

        QCOMPARE(QCoro::waitFor(failureOf(Backups::of(h.store).restorePortableBackupArchive(archive))), QString());
        verifyNew(h);
        QVERIFY2(Backups::of(h.store).restoreNote().startsWith(
                         QStringLiteral("1 file of your own was in the way; it is in the vault's "
                                        "folder \u201cKept aside by a restore 2025-03-05 12.00.00\u201d")),
                 qPrintable(Backups::of(h.store).restoreNote()));
        QCOMPARE(QFileInfo(h.vault() + QStringLiteral("/d1.pdf")).permissions() & 0x0077, QFileDevice::Permissions());
        // The backup's switch holds, with the schedule replaced and delivery while closed on.
        QVERIFY(h.store.notificationsEnabled());
        QCOMPARE(h.notifications.background, QList<bool>{true});

        // Restoring the same backup again replaces Orbitra's files and nothing else.
        const QStringList before = h.vaultTree();
        QCOMPARE(QCoro::waitFor(failureOf(Backups::of(h.store).restorePortableBackupArchive(archive))), QString());
        QCOMPARE(h.vaultTree(), before);
        QCOMPARE(Backups::of(h.store).restoreNote(), QString());
    }

    // The vault moved to another disk and linked back: the linked folder's other files stay.
    void restoreIntoALinkedVault()
    {
        QTemporaryDir dir;
        const QString archive = makeBackup(dir.path());
        const QString elsewhere = dir.filePath(QStringLiteral("other disk/vault"));
        write(elsewhere + QStringLiteral("/holiday.jpg"), "photo");
        Household h(dir.filePath(QStringLiteral("home")));
        QDir().mkpath(h.home + QStringLiteral("/Documents/Orbitra"));
        QVERIFY(QFile::link(elsewhere, h.vault()));
        h.load();

        QCOMPARE(QCoro::waitFor(failureOf(Backups::of(h.store).restorePortableBackupArchive(archive))), QString());
        QCOMPARE(treeOf(elsewhere), (QStringList{"d1.pdf: new d1", "d3.pdf: new d3", "holiday.jpg: photo"}));
        QVERIFY(QFileInfo(h.vault()).isSymLink());
    }

    void failedRestoreChangesNothing_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addRow("after unpacking") << 0;
        QTest::addRow("after the plan is written") << 1;
        QTest::addRow("the records cannot be saved (a full disk)") << 2;
    }

    // Whatever step fails before the commit point, records, files and schedule stay as they were.
    void failedRestoreChangesNothing()
    {
        QFETCH(int, failure);
        QTemporaryDir dir;
        const QString archive = makeBackup(dir.path());
        test::StoreFixture f;
        Backups::of(f.store).setDataFolder(dir.filePath(QStringLiteral("data")));
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(dir.filePath(QStringLiteral("home/Documents"))));
        const QString vault = dir.filePath(QStringLiteral("home/Documents/Orbitra/Documents"));
        StoreData data;
        data.bills = {{.id = QStringLiteral("b"), .name = QStringLiteral("Old bill"), .dueDate = DateTime(QDate(2025, 4, 1))}};
        data.documents = {document(QStringLiteral("d1"), write(vault + QStringLiteral("/d1.pdf"), "old d1"))};
        write(vault + QStringLiteral("/d3.pdf"), "user d3");
        f.load(data);
        const QVariant savedBefore = f.prefs.values.value(QString::fromLatin1(prefkeys::data));
        const QStringList before = treeOf(vault);
        if (failure == 0)
            setRestoreStepHookForTesting(failAtUnpacked);
        else if (failure == 1)
            setRestoreStepHookForTesting(failAtPrepared);
        else
            f.prefs.failWrites = true;

        QVERIFY(!QCoro::waitFor(failureOf(Backups::of(f.store).restorePortableBackupArchive(archive))).isEmpty());
        QCOMPARE(treeOf(vault), before);
        QCOMPARE(f.store.bills()[0].name, QStringLiteral("Old bill"));
        QCOMPARE(f.store.documents().size(), 1);
        QVERIFY(!f.store.notificationsEnabled());
        QCOMPARE(f.prefs.values.value(QString::fromLatin1(prefkeys::data)), savedBefore);
        QVERIFY(!f.prefs.values.contains(QString::fromLatin1(prefkeys::notificationsEnabled)));
        QCOMPARE(f.notifications.cancelledAll, 0);
        QVERIFY(!QFile::exists(RestoreJournal::pathIn(dir.filePath(QStringLiteral("data")))));
    }

    void killedRestore_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("committed");
        QTest::addRow("after unpacking") << int(RestoreStep::Unpacked) << false;
        QTest::addRow("after the plan is written") << int(RestoreStep::Prepared) << false;
        QTest::addRow("after the records are saved") << int(RestoreStep::PayloadWritten) << true;
        QTest::addRow("after the files are in place") << int(RestoreStep::Switched) << true;
        QTest::addRow("not killed") << -1 << true;
    }

    // kill -9 at any moment: the next start shows the old household whole or the new one whole.
    void killedRestore()
    {
        QFETCH(int, step);
        QFETCH(bool, committed);
        QTemporaryDir dir;
        const QString archive = makeBackup(dir.path());
        const QString home = dir.filePath(QStringLiteral("home"));
        seedOld(home);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RESTORE_CHILD_STEP"), QString::number(step));
        env.insert(QStringLiteral("RESTORE_HOME"), home);
        env.insert(QStringLiteral("RESTORE_ARCHIVE"), archive);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), step < 0 ? 3 : 9);

        Household next(home);
        next.load();
        if (committed)
            verifyNew(next);
        else
            verifyOld(next);
    }

    // A restore refuses, before writing anything, an archive that would unpack to far more
    // than it could honestly hold, and a backup that is no regular file.
    void refusedArchives()
    {
        QTemporaryDir dir;
        const QString bomb = dir.filePath(QStringLiteral("bomb.zip"));
        const QByteArray zeros(100 << 20, '\0');
        const QByteArray manifest = R"({"schemaVersion":2,"data":{"documents":[{"id":"z","name":"z","path":"/x/z.pdf","addedAt":"2025-01-02T09:00:00.000","category":"Other","managed":true}]},"vaultFiles":{"z":"vault/z.pdf"}})";
        int code = 0;
        zip_t *archive = zip_open(QFile::encodeName(bomb).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        zip_file_add(archive, "vault/z.pdf", zip_source_buffer(archive, zeros.constData(), zeros.size(), 0), 0);
        zip_file_add(archive, "orbitra.json", zip_source_buffer(archive, manifest.constData(), manifest.size(), 0), 0);
        QCOMPARE(zip_close(archive), 0);
        QVERIFY(QFileInfo(bomb).size() < (1 << 20));
        const QString fifo = dir.filePath(QStringLiteral("pipe.zip"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        for (const QString &path : {bomb, fifo}) {
            test::StoreFixture f;
            Backups::of(f.store).setDataFolder(dir.filePath(QStringLiteral("data")));
            qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(dir.filePath(QStringLiteral("Documents"))));
            f.load(StoreData{});
            const QString told = QCoro::waitFor(failureOf(Backups::of(f.store).restorePortableBackupArchive(path)));
            QVERIFY2(told.contains(path == bomb ? QLatin1String("far more than it can honestly hold")
                                                : QLatin1String("not a regular file")),
                     qPrintable(told));
            QCOMPARE(treeOf(dir.filePath(QStringLiteral("Documents/Orbitra/Documents"))), QStringList());
        }
    }

    // An export killed part way leaves its private work folder and its note; the next start
    // removes both. A finished export is the user's alone and leaves nothing beside it.
    void exportsLeaveNothingBehind()
    {
        QTemporaryDir dir;
        const QString archive = makeBackup(dir.path());
        QCOMPARE(QFileInfo(archive).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"backup.zip", "source"}));

        const QString data = dir.filePath(QStringLiteral("data"));
        QString error;
        const QString work = beginExportWork(data, dir.filePath(QStringLiteral("killed.zip")), &error);
        QVERIFY2(!work.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(work).permissions() & 0x0077, QFileDevice::Permissions());
        write(work + QStringLiteral("/orbitra.json"), "every record");
        write(work + QStringLiteral("/backup.zip.a1b2c3"), "half an archive");

        test::StoreFixture f;
        Backups::of(f.store).setDataFolder(data);
        f.load(StoreData{});
        QVERIFY(!QFileInfo::exists(work));
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("RESTORE_CHILD_STEP"))
        return runChild();
    TestRestoreTransaction test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restoretransaction.moc"
