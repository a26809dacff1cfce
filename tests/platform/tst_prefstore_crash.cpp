/*
 * Kills a separate writer process again and again and checks what it leaves on disk. Each run
 * starts the writer on the same path, waits for its first output, kills it after a random delay
 * and then opens the file with a fresh store. The file and the highest generation seen carry over
 * between runs, so later runs also test reopening what an earlier kill left behind.
 */
#include "crashpayload.h"
#include "fakes/testsupport.h"
#include "platform/filepreferencestore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using orbitra::FilePreferenceStore;

class TestPrefStoreCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesAWholeGeneration();
};

// A writer of ~1 MB payload generations is killed at random moments; every time, the file
// must open cleanly and hold one whole generation, never older than the last one seen.
void TestPrefStoreCrash::killedWriterLeavesAWholeGeneration()
{
    // A store that recovers from a damaged file with only a warning would otherwise pass
    // unnoticed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("could not be read")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orbitra/preferences.json"));
    // ORBITRA_CRASH_SEED replays a failing run.
    bool seeded = false;
    // An unset or non-numeric value leaves seeded false, and a random seed is drawn; 0 is a valid
    // seed.
    quint32 seed = qEnvironmentVariable("ORBITRA_CRASH_SEED").toUInt(&seeded);
    if (!seeded)
        seed = QRandomGenerator::system()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);

    constexpr int runs = 30;
    quint64 seen = 0;
    int advanced = 0;
    for (int run = 0; run < runs; ++run) {
        // Local to the run: when a failed check returns early, the destructor kills a writer that
        // is still running.
        QProcess writer;
        writer.start(QStringLiteral(PREFSTORE_WRITER), {path});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // The first output is the sign that the writer has opened the store, so the delay counts
        // from there and not from process start.
        QVERIFY2(writer.waitForReadyRead(10'000),
                 qPrintable(QStringLiteral("run %1: the writer did not open: %2")
                                    .arg(run)
                                    .arg(QString::fromLocal8Bit(writer.readAllStandardError()))));
        // 0 to 150 ms, to spread the kills over different stages of a write.
        const int delay = int(random.bounded(151));
        // The writer never stops by itself; finishing within the delay means it failed.
        QVERIFY2(!writer.waitForFinished(delay),
                 qPrintable(QStringLiteral("run %1: the writer stopped: %2")
                                    .arg(run)
                                    .arg(QString::fromLocal8Bit(writer.readAllStandardError()))));
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        const QByteArray errors = writer.readAllStandardError();
        QVERIFY2(errors.isEmpty(), errors.constData());

        FilePreferenceStore store(path);
        QCoro::waitFor(store.open());
        const std::optional<QString> payload = store.text(QStringLiteral("payload"));
        if (!payload)
            continue;
        const std::optional<quint64> generation = orbitra::test::claimedGeneration(*payload);
        QVERIFY2(generation, qPrintable(QStringLiteral("run %1: the payload names no generation").arg(run)));
        // The payload is rebuilt from the number it claims and compared in full, so a cut-off text
        // or a mix of two generations fails even if its number reads well.
        QVERIFY2(*payload == orbitra::test::crashPayload(*generation),
                 qPrintable(QStringLiteral("run %1: generation %2 is not whole").arg(run).arg(*generation)));
        // Equal is allowed, as the kill may come before a new write is complete. After 12, another
        // 12 passes without counting as an advance, 15 passes and counts, and 11 fails.
        QVERIFY2(*generation >= seen,
                 qPrintable(QStringLiteral("run %1: generation %2 after %3").arg(run).arg(*generation).arg(seen)));
        if (*generation > seen)
            ++advanced;
        seen = *generation;
    }
    qInfo("%d of %d runs added generations, up to %llu", advanced, runs, seen);
    QVERIFY2(advanced > 0, "the writer was never seen to finish a write, which proves nothing");
    // Looks beside the preferences file for copies with the unreadable mark in their name; a
    // single one means some run found a damaged file.
    const QStringList keptAside = QDir(QFileInfo(path).absolutePath())
                                          .entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
    QCOMPARE(keptAside, QStringList());
}

int main(int argc, char *argv[])
{
    // The QTEST macros create the application object before any test code; with main written out,
    // this setup runs ahead of it.
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestPrefStoreCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_prefstore_crash.moc"
