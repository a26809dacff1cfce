// What the screens read about a document's file: extension, kind, icon, the PDF marker, the
// size text and the expiry text.

#include "core/records.h"
#include "documents/documentfiles.h"
#include "fakes/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orbitra;

// Checks the free functions that turn a document's path, first bytes, size and expiry date into
// what the screens show. The path rows are plain strings naming files that need not exist, while
// the PDF and size tests make real files in one temporary folder that the whole class shares and
// that is removed with it. The expiry rows hand in the present moment as an argument, so no clock
// is needed. Optional dates travel through table columns, hence the meta type declared here.
Q_DECLARE_METATYPE(std::optional<orbitra::DateTime>)

class TestDocumentFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Makes or replaces a file in the shared folder and returns its full path. It stops the run
    // with qFatal on failure because QVERIFY cannot be used in a method that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // Rows reuse one file name, so the old content has to go: without Truncate, the 13-byte
        // text row would keep the tail of the 1027-byte row before it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        // The file is closed, and so flushed, as this method ends, before the caller can read the
        // path.
        return path;
    }

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        // A failure here keeps QTest from running the tests, which could not write their files.
        QVERIFY(m_dir.isValid());
    }

    void extensionKindAndIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("suffix");  // as a vault file name takes it
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("icon");
        // Backslashes separate folders as slashes do, and only what follows the last dot of the
        // name counts.
        QTest::addRow("windows path, two dots") << "C:\\a\\scan.final.pdf" << "PDF" << ".pdf" << false << "picture_as_pdf";
        // The two readings differ here: there is no extension to show, but the suffix is still the
        // dot itself.
        QTest::addRow("trailing dot") << "/x/notes." << "" << "." << false << "description";
        QTest::addRow("no dot") << "README" << "" << "" << false << "description";
        // The last dot of the whole path sits in a folder name, before the final separator, so it
        // must not give an extension of "2\scan".
        QTest::addRow("dot in a folder only") << "/home/u/v1.2\\scan" << "" << "" << false << "description";
        // The extension is raised to capitals for display, while the suffix keeps the letters as
        // they were.
        QTest::addRow("mixed separators") << "a/b\\Letter.DOCX" << "DOCX" << ".DOCX" << false << "article";
        QTest::addRow("image, any case") << "/p/Photo.JPeG" << "JPEG" << ".JPeG" << true << "image";
        QTest::addRow("webp") << "x.webp" << "WEBP" << ".webp" << true << "image";
        QTest::addRow("spreadsheet") << "x.csv" << "CSV" << ".csv" << false << "table_chart";
        QTest::addRow("archive") << "x.7z" << "7Z" << ".7z" << false << "folder_zip";
        QTest::addRow("unknown kind") << "x.tar.gz" << "GZ" << ".gz" << false << "description";
        // Nothing stands before the dot, and what follows it still counts as the extension.
        QTest::addRow("hidden file") << "/p/.profile" << "PROFILE" << ".profile" << false << "description";
    }

    void extensionKindAndIcon()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(documentExtension(path), extension);
        QFETCH(QString, suffix);
        QCOMPARE(documentFileSuffix(path), suffix);
        QFETCH(bool, image);
        QCOMPARE(documentIsImage(path), image);
        QFETCH(QString, icon);
        QCOMPARE(documentIconFor(path), icon);
    }

    void pdfMarker_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("pdf");
        // Fills `length` bytes with 'x' and overwrites five of them with the marker, so the file's
        // length does not change as long as the marker fits.
        const auto at = [](qsizetype offset, qsizetype length = 2048) {
            QByteArray bytes(length, 'x');
            bytes.replace(offset, 5, "%PDF-");
            return bytes;
        };
        // The row name is a printf format, so "%%" stands for one percent sign; the content itself
        // is written with one.
        QTest::addRow("four bytes %%PDF") << QByteArray("%PDF") << false;
        QTest::addRow("marker alone") << QByteArray("%PDF-") << true;
        QTest::addRow("at 0") << at(0) << true;
        QTest::addRow("at 100") << at(100) << true;
        // The marker fills bytes 1019 to 1023, the last five of the first 1024. Starting at 1022
        // it would reach byte 1026, beyond what counts.
        QTest::addRow("ends at byte 1024") << at(1019) << true;
        QTest::addRow("at 1022, ends past 1024") << at(1022) << false;
        // The marker is whole and ends exactly with the file, yet it still does not count: the
        // limit is the first 1024 bytes, however short the file is.
        QTest::addRow("at 1022 of a 1027-byte file") << at(1022, 1027) << false;
        QTest::addRow("plain text named .pdf") << QByteArray("hello, world\n") << false;
        QTest::addRow("empty") << QByteArray() << false;
    }

    void pdfMarker()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, pdf);
        // The name is doc.pdf in every row, so the answer can come only from the content.
        QCOMPARE(documentLooksLikePdf(write(QStringLiteral("doc.pdf"), content)), pdf);
    }

    // Nothing that is not a readable regular file is a PDF, and none of them blocks.
    void pdfMarkerOfWhatIsNotAFile()
    {
        QVERIFY(!documentLooksLikePdf(m_dir.filePath(QStringLiteral("missing.pdf"))));
        QVERIFY(!documentLooksLikePdf(m_dir.path()));
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.pdf"));
        // Opening a pipe for reading waits until someone writes to it, and nobody does here. A
        // check that opened it plainly would hang the test instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!documentLooksLikePdf(fifo));
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << qint64(0) << "0 B";
        QTest::addRow("1023") << qint64(1023) << "1023 B";
        QTest::addRow("1024") << qint64(1024) << "1.0 KB";
        // 1280 / 1024 is exactly 1.25. Formatting that rounds halves to even would give 1.2.
        QTest::addRow("half a tenth rounds up") << qint64(1280) << "1.3 KB";
        // The unit is chosen from the byte count before rounding: 1048575 is still below 1 MB, and
        // its 1023.999 KB rounds to 1024.0 KB.
        QTest::addRow("just under 1 MB") << qint64(1048575) << "1024.0 KB";
        QTest::addRow("1 MB") << qint64(1048576) << "1.0 MB";
        QTest::addRow("12.5 MB") << qint64(13107200) << "12.5 MB";
        QTest::addRow("1 GB") << qint64(1073741824) << "1.0 GB";
        // GB is the largest unit, so 5 TB reads as 5 x 1024 GB. The 5 is widened first because
        // shifting a 32-bit int by 40 is undefined.
        QTest::addRow("5 TB") << (qint64(5) << 40) << "5120.0 GB";
    }

    // Sparse files: the size is all that is read.
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        const QString path = m_dir.filePath(QStringLiteral("sized"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The 5 TB row needs a file system that allows a file of that size; otherwise the resize
        // fails here.
        QVERIFY(file.resize(bytes));
        file.close();
        QCOMPARE(formatDocumentSize(path), text);
    }

    void sizeTextOfNoFile()
    {
        QCOMPARE(formatDocumentSize(m_dir.filePath(QStringLiteral("gone.pdf"))), QStringLiteral("File missing"));
        QCOMPARE(formatDocumentSize(QString()), QStringLiteral("File missing"));
        // A path through something that is not a folder: no such file either.
        const QString file = write(QStringLiteral("plain"), "x");
        QCOMPARE(formatDocumentSize(file + QStringLiteral("/inside")), QStringLiteral("File missing"));
        // A name of 5000 characters is beyond what the system accepts, so the lookup fails for a
        // reason other than absence and the text must not claim that the file is missing.
        QCOMPARE(formatDocumentSize(QString(5000, QLatin1Char('a'))), QStringLiteral("Size unavailable"));
    }

    void expiryText_data()
    {
        QTest::addColumn<std::optional<DateTime>>("expiry");
        QTest::addColumn<QString>("text");
        QTest::addRow("none") << std::optional<DateTime>() << "No expiry date";
        // Calendar days decide, not hours: against noon, 23:59 is nearly twelve hours ahead and
        // 0:01 nearly twelve behind, and both are today.
        QTest::addRow("later today") << std::optional(DateTime(QDate(2025, 3, 5), 23, 59)) << "Expires today";
        QTest::addRow("earlier today") << std::optional(DateTime(QDate(2025, 3, 5), 0, 1)) << "Expires today";
        // Only twelve hours ahead of noon, but already the next calendar day.
        QTest::addRow("tomorrow at midnight") << std::optional(DateTime(QDate(2025, 3, 6))) << "Expires tomorrow";
        QTest::addRow("in 12 days") << std::optional(DateTime(QDate(2025, 3, 17))) << "Expires in 12d";
        // From 5 March to 1 April is 27 days. In a zone where the clocks go forward in between,
        // the span is an hour short, and dividing hours by 24 could give 26.
        QTest::addRow("across the clocks going forward") << std::optional(DateTime(QDate(2025, 4, 1))) << "Expires in 27d";
        QTest::addRow("yesterday") << std::optional(DateTime(QDate(2025, 3, 4), 23, 59)) << "Expired 1d ago";
        QTest::addRow("two days ago") << std::optional(DateTime(QDate(2025, 3, 3))) << "Expired 2d ago";
    }

    void expiryText()
    {
        QFETCH(std::optional<DateTime>, expiry);
        QFETCH(QString, text);
        OrbitraDocument document;
        document.expiryDate = expiry;
        QCOMPARE(documentExpiryText(document, DateTime(QDate(2025, 3, 5), 12)), text);
    }
};

QTEST_GUILESS_MAIN(TestDocumentFiles)
#include "tst_documentfiles.moc"
