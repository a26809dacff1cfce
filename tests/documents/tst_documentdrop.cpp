// What a drop offers: each dropped URL checked before anything is read or copied.

#include "documents/documentdrop.h"
#include "fakes/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace orbitra;

// Runs checkDroppedFiles on one URL at a time and compares the DroppedFile that comes back: its
// name, category, refusal and path. A table covers what can be told from the URL and the kind and
// size of the file, and a separate test covers permissions. An empty refusal means the file is
// accepted. Each test works in its own temporary folder, so nothing is shared between rows.
class TestDocumentDrop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void droppedFilesAreChecked_data()
    {
        // {folder} is a scratch folder; sizes make sparse files, which take no disk.
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("size");  // -1: make nothing at the path
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("refusal");

        QTest::addRow("regular file") << "file://{folder}/Home insurance policy.pdf" << qint64(10)
                                      << "Home insurance policy.pdf" << "Insurance" << "";
        // The limit is inclusive: a file of exactly largestDroppedFile bytes is accepted, and one
        // byte more in the next row is refused.
        QTest::addRow("exactly 2 GB") << "file://{folder}/backup image.bin" << largestDroppedFile << "backup image.bin"
                                      << "General" << "";
        QTest::addRow("over 2 GB") << "file://{folder}/holiday video.mp4" << largestDroppedFile + 1
                                   << "holiday video.mp4" << "General" << "it is larger than 2 GB";
        // The scratch folder has a random name, so the row leaves the name empty and the test
        // fills it in.
        QTest::addRow("folder") << "file://{folder}" << qint64(-1) << QString() << "General" << "it is a folder";
        QTest::addRow("device") << "file:///dev/null" << qint64(-1) << "null" << "General" << "it is not a regular file";
        QTest::addRow("gone") << "file://{folder}/gone.pdf" << qint64(-1) << "gone.pdf" << "General"
                              << "the file was not found";
        QTest::addRow("another computer") << "sftp://server/receipt.pdf" << qint64(-1) << "receipt.pdf" << "Receipt"
                                          << "it is not a file on this computer";
        // %2F decodes to a slash, which would turn this single name into a path that climbs out of
        // the folder. The scheme is still file, so a look at the scheme alone would let it
        // through.
        QTest::addRow("encoded slash in the name") << "file://{folder}/..%2Fescaped.pdf" << qint64(-1)
                                                   << "escaped.pdf" << "General"
                                                   << "it is not a file on this computer";
    }

    void droppedFilesAreChecked()
    {
        QFETCH(QString, url);
        QFETCH(qint64, size);
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, refusal);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        url.replace(QLatin1String("{folder}"), scratch.path());
        const QUrl dropped(url);
        // Zero would still make an empty file; a negative size leaves the path as the row
        // describes it, be it a folder, a device or nothing.
        if (size >= 0) {
            QFile file(dropped.toLocalFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        }
        if (name.isEmpty())
            name = QFileInfo(scratch.path()).fileName();

        const QList<DroppedFile> checked = checkDroppedFiles({dropped});

        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked[0].name, name);
        QCOMPARE(checked[0].category, category);
        QCOMPARE(checked[0].refusal, refusal);
        // A refusal alone does not empty the path: the folder, the device, the missing file and
        // the oversized one keep theirs. It is empty just for the sftp URL and the encoded slash.
        QCOMPARE(checked[0].path.isEmpty(), !dropped.isLocalFile() || url.contains(QLatin1String("%2F")));
    }

    void unreadableFileIsRefused()
    {
        // Permission bits do not stop root from reading, so the refusal could not be provoked.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("secret.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Write permission for the owner and nothing else: the file exists and is regular, so the
        // refusal has to come from the read check.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        QCOMPARE(checkDroppedFiles({QUrl::fromLocalFile(path)})[0].refusal, QStringLiteral("Permission denied"));
    }
};

QTEST_GUILESS_MAIN(TestDocumentDrop)
#include "tst_documentdrop.moc"
