// Backups: the portable archive written from a household with vault files and read back into
// a fresh profile; restores that must fail and then leave the records and the vault exactly
// as they were; and hostile archives, whose unsafe parts are refused or skipped without a
// byte written outside the vault.

#include "core/jsonform.h"
#include "core/payload.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "profile/backup.h"
#include "profile/backupoperations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zip.h>

#include <sys/stat.h>

using namespace orbitra;

namespace {

OrbitraDocument document(const QString &id, const QString &path, bool managed)
{
    return {.id = id, .name = id + QStringLiteral(" file"), .path = path, .addedAt = DateTime(QDate(2025, 1, 2), 9),
            .category = QStringLiteral("Insurance"), .managed = managed};
}

// A store whose documents folder is a fresh folder of its own.
struct Profile : test::StoreFixture {
    QTemporaryDir home;

    Profile()
    {
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("Documents"))));
        QDir().mkpath(vault());
    }

    QString vault() const { return home.filePath(QStringLiteral("Documents/Orbitra/Documents")); }

    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Every file under home with a hash of its bytes, to show that nothing changed.
    QStringList tree() const
    {
        QStringList files;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files.append(QDir(home.path()).relativeFilePath(path) + u' '
                         + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));
        }
        files.sort();
        return files;
    }

    // The records as saved, as text.
    std::string saved() const { return savedPayload().dump(); }

    // A bill and one vault file of the user's own, which a failed restore must leave as they
    // are; answers the records loaded.
    StoreData loadHousehold()
    {
        StoreData data;
        data.bills = {{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .amount = 950,
                       .dueDate = DateTime(QDate(2025, 3, 31))}};
        data.documents = {document(QStringLiteral("d1"), write(QStringLiteral("Documents/Orbitra/Documents/d1.pdf"), "mine"), true)};
        load(data);
        return data;
    }
};

// An archive made by hand: (name, content) entries in order, and symlinks by name.
QString makeArchive(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries,
                    const QList<QByteArray> &symlinks = {})
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto &[name, content] : entries) {
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (symlinks.contains(name))
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    if (zip_close(archive) != 0)
        qFatal("cannot write the archive %s", qPrintable(path));
    return path;
}

// A test table's flat (name, content, name, content…) list as pairs.
QList<std::pair<QByteArray, QByteArray>> pairsOf(const QList<QByteArray> &flat)
{
    QList<std::pair<QByteArray, QByteArray>> pairs;
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        pairs.append({flat[i], flat[i + 1]});
    return pairs;
}

QStringList entriesOf(const QString &path)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    QStringList names;
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)));
    if (archive)
        zip_discard(archive);
    return names;
}

QByteArray manifestWith(const QByteArray &vaultFiles, const QByteArray &documents)
{
    return R"({"orbitraBackup":true,"schemaVersion":2,"data":{"documents":)" + documents + R"(},"vaultFiles":)" + vaultFiles + "}";
}

QByteArray documentJson(const QString &id)
{
    return QByteArray::fromStdString(document(id, QStringLiteral("/elsewhere/") + id, true).toJson().dump());
}

// An archive's headers changed in place. libzip writes neither a size that lies nor a second
// entry of one name, so those are patched into an archive it wrote.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Sets the uncompressed size that entry `name` declares, in its local header and in the
// central directory alike, so that both agree on the lie.
void declareSize(const QString &path, const QByteArray &name, quint32 size)
{
    QByteArray bytes = readAll(path);
    int patched = 0;
    // (signature, offset of the name's length, of the name, of the uncompressed size)
    const struct { const char *signature; int nameLength, name, size; } headers[] = {
        {"PK\x03\x04", 26, 30, 22}, {"PK\x01\x02", 28, 46, 24}};
    for (const auto &header : headers) {
        for (qsizetype at = bytes.indexOf(header.signature); at >= 0; at = bytes.indexOf(header.signature, at + 1)) {
            const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + header.nameLength);
            if (bytes.mid(at + header.name, length) != name)
                continue;
            qToLittleEndian(size, bytes.data() + at + header.size);
            ++patched;
        }
    }
    if (patched != 2)
        qFatal("%s has %d headers, not 2", name.constData(), patched);
    writeAll(path, bytes);
}

// Renames entries in both their headers; `from` and `to` are of one length.
void renameEntry(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = readAll(path);
    if (bytes.count(from) != 2 || from.size() != to.size())
        qFatal("cannot rename %s", from.constData());
    writeAll(path, bytes.replace(from, to));
}

// What a failing operation says. (Waiting on a task that throws never returns here.)
QCoro::Task<QString> failureOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const BackupError &error) {
        co_return error.message();
    } catch (const RecordError &error) {
        co_return error.message();
    }
    co_return QString();
}

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void archiveRoundTrip();
    void failedRestoresChangeNothing_data();
    void failedRestoresChangeNothing();
    void hostileArchivesWriteOnlyIntoTheVault();
    void lyingSizes_data();
    void lyingSizes();
    void duplicateEntriesTakeTheFirst_data();
    void duplicateEntriesTakeTheFirst();
    void legacyPayloadKeepsTheSettings();
    void manifestIsPrettyPrinted();
};

void TestBackup::archiveRoundTrip()
{
    Profile source;
    const QByteArray pdf = "%PDF-1.4 policy", photo(300000, 'x');
    StoreData data;
    data.bills = {{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .amount = 950,
                   .dueDate = DateTime(QDate(2025, 3, 31))}};
    // Imported movements keep where they came from, and what imports learnt goes along.
    data.bills[0].paymentHistory = {{DateTime(QDate(2025, 2, 28)), DateTime(QDate(2025, 2, 28)), 950, QStringLiteral("Housing"),
                                     {QStringLiteral("FIT-1"), QStringLiteral("401234:1")}}};
    data.expenses = {{QStringLiteral("e1"), QStringLiteral("TESCO STORES 3297"), 23.4, DateTime(QDate(2025, 3, 3)),
                      QStringLiteral("Food & Dining"), {}, {QStringLiteral("hash:0f3a"), QStringLiteral("401234:1")}}};
    data.incomeSources = {{.id = QStringLiteral("i1"), .name = QStringLiteral("Pay"), .nextDate = DateTime(QDate(2025, 3, 28)),
                           .receipts = {{QStringLiteral("r1"), DateTime(QDate(2025, 2, 28)), DateTime(QDate(2025, 2, 28)), 2000,
                                         QStringLiteral("Salary"), {QStringLiteral("FIT-2"), {}}}}}};
    data.extra = Json{{"statementPayees", {{"categories", {{"tesco stores", "Food & Dining"}}}}}};
    data.monthlyBudget = 1200;
    // A calendar item's end and rule cross in the archive and load again as they were.
    OrbitraReminder classes;
    classes.id = QStringLiteral("m1");
    classes.title = QStringLiteral("Swimming");
    classes.when = DateTime(QDate(2025, 3, 5), 18, 30);
    classes.end = DateTime(QDate(2025, 3, 5), 19, 15);
    classes.recurrence = QStringLiteral("custom");
    classes.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE;COUNT=12");
    data.reminders = {classes};
    data.categoryBudgets = {{.category = QStringLiteral("Food & Dining"), .limit = 250,
                             .warned80At = DateTime(QDate(2025, 3, 2), 9), .warned100At = {}}};
    data.documents = {document(QStringLiteral("d1"), source.write(QStringLiteral("Documents/Orbitra/Documents/old1.PDF"), pdf), true),
                      document(QStringLiteral("d2"), source.write(QStringLiteral("Documents/Orbitra/Documents/noext"), photo), true),
                      document(QStringLiteral("d3"), source.vault() + QStringLiteral("/gone.pdf"), true),
                      document(QStringLiteral("d4"), QStringLiteral("/media/stick/lease.pdf"), false)};
    source.load(data);
    QCoro::waitFor(source.store.setDarkMode(true));

    const QString archive = source.home.filePath(QStringLiteral("backup.zip"));
    QCOMPARE(QCoro::waitFor(Backups::of(source.store).writePortableBackupArchive(archive)), 2);
    QCOMPARE(entriesOf(archive), (QStringList{"vault/d1.pdf", "vault/d2", "orbitra.json"}));
    const ArchiveContents read = readBackupArchive(archive);
    QCOMPARE(read.vault.size(), 2);

    // Into another computer's profile, which had records and vault files of its own.
    Profile target;
    target.write(QStringLiteral("Documents/Orbitra/Documents/stale.pdf"), "old");
    StoreData before;
    before.bills = {{.id = QStringLiteral("old"), .name = QStringLiteral("Old bill"), .dueDate = DateTime(QDate(2025, 3, 1))}};
    target.load(before);
    QCOMPARE(QCoro::waitFor(failureOf(Backups::of(target.store).restorePortableBackupArchive(archive))), QString());

    const QList<OrbitraDocument> &restored = target.store.documents();
    QCOMPARE(restored.size(), 4);
    QCOMPARE(restored[0].path, target.vault() + QStringLiteral("/d1.pdf"));
    QCOMPARE(restored[1].path, target.vault() + QStringLiteral("/d2"));
    QCOMPARE(restored[2].path, source.vault() + QStringLiteral("/gone.pdf"));  // missing: kept as it was
    QVERIFY(restored[2].managed);
    QCOMPARE(restored[3].path, QStringLiteral("/media/stick/lease.pdf"));
    QVERIFY(!restored[3].managed);
    QFile d1(restored[0].path), d2(restored[1].path);
    QVERIFY(d1.open(QIODevice::ReadOnly) && d2.open(QIODevice::ReadOnly));
    QCOMPARE(d1.readAll(), pdf);
    QCOMPARE(d2.readAll(), photo);
    // The vault holds the restored files and no temporary; stale.pdf belonged to no record of
    // Orbitra's, so it is the user's own and stays.
    QCOMPARE(QDir(target.vault()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"d1.pdf", "d2", "stale.pdf"}));
    QCOMPARE(QFileInfo(restored[0].path).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(target.store.bills().size(), 1);
    QCOMPARE(target.store.bills()[0].name, QStringLiteral("Rent"));
    QCOMPARE(target.store.monthlyBudget(), 1200.0);
    QCOMPARE(target.store.bills()[0].paymentHistory, data.bills[0].paymentHistory);
    QCOMPARE(target.store.expenses(), data.expenses);
    QCOMPARE(target.store.incomeSources(), data.incomeSources);
    QCOMPARE(target.store.data().extra, data.extra);
    QCOMPARE(target.store.reminders(), QList<OrbitraReminder>{classes});
    QCOMPARE(target.store.categoryBudgets(), data.categoryBudgets);
    QVERIFY(target.store.darkMode());
    QVERIFY(QString::fromStdString(target.saved()).contains(QStringLiteral("Rent")));
}

void TestBackup::failedRestoresChangeNothing_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");  // name, content, name, content...
    QTest::addColumn<QString>("message");            // empty: any message

    const auto pairs = [](std::initializer_list<QByteArray> list) { return QList<QByteArray>(list); };
    QTest::addRow("no manifest") << pairs({"vault/d1.pdf", "x"}) << QString::fromLatin1(backuptexts::noManifest);
    QTest::addRow("manifest in a folder") << pairs({"backup/orbitra.json", "{}"}) << QString::fromLatin1(backuptexts::noManifest);
    QTest::addRow("empty manifest") << pairs({"orbitra.json", ""}) << QString::fromLatin1(backuptexts::emptyManifest);
    QTest::addRow("manifest is a list") << pairs({"orbitra.json", "[1,2]"}) << QString::fromLatin1(backuptexts::invalidManifest);
    QTest::addRow("data is not an object") << pairs({"orbitra.json", R"({"schemaVersion":2,"data":[]})"})
                                           << QString::fromLatin1(backuptexts::dataMissing);
    // An empty household is restored only from a backup that says it is one.
    const QString incomplete = QString::fromLatin1(backuptexts::incompleteManifest);
    QTest::addRow("an empty manifest object") << pairs({"orbitra.json", "{}"}) << incomplete;
    QTest::addRow("no records") << pairs({"orbitra.json", R"({"schemaVersion":2,"settings":{}})"}) << incomplete;
    QTest::addRow("no version") << pairs({"orbitra.json", R"({"data":{"bills":[]}})"}) << incomplete;
    QTest::addRow("not JSON") << pairs({"orbitra.json", "{\"data\": "}) << QString();
    QTest::addRow("a list that is no list") << pairs({"orbitra.json", R"({"schemaVersion":2,"data":{"bills":{}}})"}) << QString();
    QTest::addRow("an unreadable record, after good ones")
        << pairs({"orbitra.json",
                  R"({"schemaVersion":2,"data":{"reminders":[],"bills":[{"id":"b","name":"Rent","amount":"nine"}]}})"})
        << QString();
    QTest::addRow("a budget that is no number")
        << pairs({"orbitra.json", R"({"schemaVersion":2,"data":{"monthlyBudget":"lots"}})"}) << QString();
    QTest::addRow("a setting that is no flag")
        << pairs({"orbitra.json", R"({"schemaVersion":2,"data":{},"settings":{"darkMode":"yes"}})"}) << QString();
}

void TestBackup::failedRestoresChangeNothing()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QString, message);
    Profile profile;
    const StoreData data = profile.loadHousehold();
    const std::string savedBefore = profile.saved();
    const QString archive = makeArchive(profile.home.filePath(QStringLiteral("bad.zip")), pairsOf(entries));
    const QStringList treeBefore = profile.tree();

    const QString told = QCoro::waitFor(failureOf(Backups::of(profile.store).restorePortableBackupArchive(archive)));
    QVERIFY2(!told.isEmpty(), "the restore should fail");
    if (!message.isEmpty())
        QCOMPARE(told, message);
    QCOMPARE(profile.saved(), savedBefore);
    QCOMPARE(profile.store.bills().size(), 1);
    QCOMPARE(profile.store.documents().constFirst().path, data.documents[0].path);
    QCOMPARE(profile.tree(), treeBefore);
}

void TestBackup::hostileArchivesWriteOnlyIntoTheVault()
{
    Profile profile;
    profile.load(StoreData{});
    const QByteArray documents = "[" + documentJson(QStringLiteral("good")) + "," + documentJson(QStringLiteral("Twin"))
                                 + "," + documentJson(QStringLiteral("twin")) + "]";
    const QByteArray vaultFiles = R"({
        "good": "vault/good.pdf",
        "../../escape": "vault/good.pdf",
        "a/b": "vault/good.pdf",
        "c:d": "vault/good.pdf",
        "climb": "vault/../../outside.pdf",
        "root": "/etc/passwd",
        "link": "vault/link.pdf",
        "Twin": "vault/twin.PDF",
        "twin": "vault/twin2.pdf",
        "odd": "vault/odd.p$f",
        "none": "vault/none.pdf"
    })";
    const QString archive = makeArchive(profile.home.filePath(QStringLiteral("hostile.zip")),
                                        {{"vault/good.pdf", "good bytes"},
                                         {"vault/../../outside.pdf", "escaped"},
                                         {"/etc/passwd", "root"},
                                         {"vault/link.pdf", "/etc/shadow"},
                                         {"vault/twin.PDF", "first"},
                                         {"vault/twin2.pdf", "second"},
                                         {"vault/odd.p$f", "odd"},
                                         {"orbitra.json", manifestWith(vaultFiles, documents)}},
                                        {"vault/link.pdf"});
    const QStringList outside = [&] {
        QStringList files = profile.tree();
        files.removeIf([](const QString &f) { return f.startsWith(QLatin1String("Documents/Orbitra/Documents/")); });
        return files;
    }();

    QCOMPARE(QCoro::waitFor(failureOf(Backups::of(profile.store).restorePortableBackupArchive(archive))), QString());

    // Only the good file and the first of the twins (whose names meet without case) land.
    QCOMPARE(QDir(profile.vault()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"Twin.pdf", "good.pdf"}));
    QStringList after = profile.tree();
    after.removeIf([](const QString &f) { return f.startsWith(QLatin1String("Documents/Orbitra/Documents/")); });
    QCOMPARE(after, outside);
    QCOMPARE(profile.store.documents().size(), 3);
    QCOMPARE(profile.store.documents()[0].path, profile.vault() + QStringLiteral("/good.pdf"));
    QCOMPARE(profile.store.documents()[2].path, QStringLiteral("/elsewhere/twin"));
}

void TestBackup::lyingSizes_data()
{
    QTest::addColumn<QByteArray>("entry");    // whose declared size is patched
    QTest::addColumn<QByteArray>("content");  // of vault/bomb.pdf
    QTest::addColumn<quint32>("claim");
    QTest::addColumn<bool>("skipped");        // the restore goes ahead without the entry
    QTest::addColumn<QString>("message");     // of a restore refused; empty: any message

    const QByteArray zeros(8 << 20, '\0');  // deflates to a few KB
    QByteArray noise(64 << 10, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const QString tooLarge = QStringLiteral("The backup's manifest is too large to be a real one.");

    QTest::addRow("a vault file claiming 3 GB from a few KB")
        << QByteArray("vault/bomb.pdf") << zeros << quint32(3'000'000'000u) << true << QString();
    QTest::addRow("a vault file inflating far past its claim")
        << QByteArray("vault/bomb.pdf") << zeros << quint32(1 << 20) << false
        << QStringLiteral("A vault file of the backup is larger than it says.");
    QTest::addRow("a vault file ending before its claim")
        << QByteArray("vault/bomb.pdf") << noise << quint32(noise.size() * 2) << false << QString();
    QTest::addRow("a manifest claiming 1 GB")
        << QByteArray("orbitra.json") << QByteArray("bomb") << quint32(1u << 30) << false << tooLarge;
    QTest::addRow("a manifest claiming 100 MB from a small archive")
        << QByteArray("orbitra.json") << QByteArray("bomb") << quint32(100u << 20) << false << tooLarge;
}

// A size an entry declares is believed only as far as the archive could hold it, and then
// only while the bytes bear it out: a lie found while unpacking stops the restore with every
// file written so far removed, the good one before it included.
void TestBackup::lyingSizes()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, content);
    QFETCH(quint32, claim);
    QFETCH(bool, skipped);
    QFETCH(QString, message);
    Profile profile;
    const StoreData data = profile.loadHousehold();
    const std::string savedBefore = profile.saved();
    const QByteArray documents = "[" + documentJson(QStringLiteral("good")) + "," + documentJson(QStringLiteral("bomb")) + "]";
    const QString archive = makeArchive(
            profile.home.filePath(QStringLiteral("bomb.zip")),
            {{"vault/good.pdf", "good bytes"},
             {"vault/bomb.pdf", content},
             {"orbitra.json", manifestWith(R"({"good": "vault/good.pdf", "bomb": "vault/bomb.pdf"})", documents)}});
    declareSize(archive, entry, claim);
    const QStringList treeBefore = profile.tree();
    const auto outsideTheVault = [](QStringList files) {
        files.removeIf([](const QString &f) { return f.startsWith(QLatin1String("Documents/Orbitra/Documents/")); });
        return files;
    };

    const QString told = QCoro::waitFor(failureOf(Backups::of(profile.store).restorePortableBackupArchive(archive)));
    if (skipped) {
        QCOMPARE(told, QString());
        QCOMPARE(QDir(profile.vault()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList{"good.pdf"});
        QCOMPARE(outsideTheVault(profile.tree()), outsideTheVault(treeBefore));
        QCOMPARE(profile.store.documents().size(), 2);
        QCOMPARE(profile.store.documents()[1].path, QStringLiteral("/elsewhere/bomb"));
        return;
    }
    QVERIFY2(!told.isEmpty(), "the restore should fail");
    if (!message.isEmpty())
        QCOMPARE(told, message);
    QCOMPARE(profile.saved(), savedBefore);
    QCOMPARE(profile.store.bills().size(), 1);
    QCOMPARE(profile.store.documents().constFirst().path, data.documents[0].path);
    QCOMPARE(profile.tree(), treeBefore);  // the vault too: no file, no temporary left
}

void TestBackup::duplicateEntriesTakeTheFirst_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");  // name, content, name, content...
    QTest::addColumn<QByteArray>("standIn");         // renamed into the name after it
    QTest::addColumn<QByteArray>("name");

    const auto manifest = [](const char *bill, const char *file) {
        return R"({"schemaVersion":2,"data":{"bills":[{"id":"b","name":")" + QByteArray(bill)
               + R"(","amount":40,"dueDate":"2025-03-10T09:00:00.000"}],"documents":[)"
               + documentJson(QStringLiteral("good")) + R"(]},"vaultFiles":{"good":")" + file + R"("}})";
    };
    QTest::addRow("two manifests") << QList<QByteArray>{"orbitra.json", manifest("First", "vault/good.pdf"),
                                                        "vault/good.pdf", "first",
                                                        "orbitra.jsoX", manifest("Second", "vault/evil.pdf"),
                                                        "vault/evil.pdf", "second"}
                                   << QByteArray("orbitra.jsoX") << QByteArray("orbitra.json");
    QTest::addRow("two vault files of one name") << QList<QByteArray>{"vault/good.pdf", "first",
                                                                      "vault/good.pdX", "second",
                                                                      "orbitra.json", manifest("First", "vault/good.pdf")}
                                                 << QByteArray("vault/good.pdX") << QByteArray("vault/good.pdf");
}

// Two entries of one name are no way to slip a second manifest or file past the first: the
// first is the one read, every time the archive is read.
void TestBackup::duplicateEntriesTakeTheFirst()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, standIn);
    QFETCH(QByteArray, name);
    Profile profile;
    profile.load(StoreData{});
    const QString archive = makeArchive(profile.home.filePath(QStringLiteral("twice.zip")), pairsOf(entries));
    renameEntry(archive, standIn, name);
    QCOMPARE(entriesOf(archive).count(QString::fromLatin1(name)), 2);

    QCOMPARE(QCoro::waitFor(failureOf(Backups::of(profile.store).restorePortableBackupArchive(archive))), QString());
    QCOMPARE(profile.store.bills().size(), 1);
    QCOMPARE(profile.store.bills()[0].name, QStringLiteral("First"));
    QCOMPARE(QDir(profile.vault()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList{"good.pdf"});
    QFile good(profile.vault() + QStringLiteral("/good.pdf"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    QCOMPARE(good.readAll(), QByteArray("first"));
}

void TestBackup::legacyPayloadKeepsTheSettings()
{
    Profile profile;
    profile.load(StoreData{});
    QCoro::waitFor(profile.store.setDarkMode(true));
    QCOMPARE(QCoro::waitFor(failureOf(Backups::of(profile.store).restoreBackupJson(QStringLiteral(
                 R"({"bills":[{"id":"b","name":"Gas","amount":40,"dueDate":"2025-03-10T09:00:00.000"}]})")))),
             QString());
    QCOMPARE(profile.store.bills().size(), 1);
    QVERIFY(profile.store.darkMode());
    // Settings alone, or nothing at all, are no backup: they would empty the household.
    for (const char *text : {R"({"data":null,"settings":{"darkMode":false}})", "{}"}) {
        QCOMPARE(QCoro::waitFor(failureOf(Backups::of(profile.store).restoreBackupJson(QString::fromLatin1(text)))),
                 QString::fromLatin1(backuptexts::notABackup));
        QCOMPARE(profile.store.bills().size(), 1);
        QVERIFY(profile.store.darkMode());
    }
}

// The manifest is written from the saved payload's text, indented as it goes: it must be
// the very text a JSON library pretty-prints, whatever the records hold.
void TestBackup::manifestIsPrettyPrinted()
{
    StoreData data;
    data.bills = {{.id = QStringLiteral("b1"), .name = QStringLiteral("Quote \" back\\slash {[,:]} tab\t é 🚗"),
                   .amount = 12.5, .dueDate = DateTime(QDate(2025, 3, 31)), .warningDays = {}},
                  {.id = QStringLiteral("b2"), .name = QStringLiteral("\\"), .dueDate = DateTime(QDate(2025, 4, 1))}};
    data.vehicles = {{.id = QStringLiteral("v1"), .name = QStringLiteral("Car")}};
    data.monthlyBudget = 1200.75;
    const BackupManifest manifest = backupManifest(data, true, false, QStringLiteral("2025-03-05T10:30:00.000"),
                                                   {{QStringLiteral("d1"), QStringLiteral("vault/d1.pdf")}},
                                                   {QStringLiteral("d2")});
    const std::string text = manifestText(manifest);
    const Json parsed = Json::parse(text);
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(parsed.dump(2)));
    QCOMPARE(parsed["data"], Json::parse(manifest.payload));
    QStringList keys;
    for (const auto &[key, value] : parsed.items())
        keys.append(QString::fromStdString(key));
    QCOMPARE(keys, (QStringList{"orbitraBackup", "portableBackup", "schemaVersion", "appVersion", "exportedAt",
                                "settings", "data", "vaultFiles", "missingVaultFiles", "notes"}));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
