// Thumbnails drawn by worker processes: this test program is its own worker (run with
// --thumbnail-worker), as the orbitra program is.

#include "documents/thumbnailer.h"
#include "documents/thumbnailservice.h"
#include "fakes/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/stat.h>

using namespace orbitra;

namespace {

// main tests its first argument against the same literal, so the two spellings must change
// together; otherwise a started worker would run the tests instead.
const QString workerArgument = QStringLiteral("--thumbnail-worker");

// One A4 page with its top third painted black. The rectangle is measured from the writer, whose
// width and height depend on its resolution and margins.
QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 3), Qt::black);
    // Ending the painter writes the closing part of the PDF into bytes. It has to happen before
    // the return, because the painter's destructor would run only after the result has been taken.
    painter.end();
    return bytes;
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name from which the format could be taken, so it is named here.
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The service tests write a source file under docs, ask a ThumbnailService for it through
// requested, and judge the path that comes back: empty stands for the icon, otherwise the file is
// loaded and measured. kindsFromTheBytes needs no service and calls thumbnailKindOf directly.
class TestThumbnails : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // QTest runs this before every test function and data row, so each starts without a cache.
        // Replacing the pointer deletes the previous folder.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void thumbnailsOfEachKind_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");  // invalid: the icon

        const QByteArray pdf = pdfBytes();
        // The longer side comes down to 256 and the other follows: A4 is 210 × 297 mm, and 256 ×
        // 210 / 297 is about 181.
        QTest::addRow("pdf's first page") << pdf << "scan.pdf" << QSize(181, 256);
        QTest::addRow("wide picture") << pngBytes(1000, 500) << "photo.png" << QSize(256, 128);
        QTest::addRow("small picture kept as it is") << pngBytes(40, 30) << "photo.png" << QSize(40, 30);
        // The bytes decide, not the name.
        QTest::addRow("picture named .pdf") << pngBytes(100, 100) << "odd.pdf" << QSize(100, 100);
        QTest::addRow("text named .pdf") << QByteArray("plain text") << "fake.pdf" << QSize();
        QTest::addRow("truncated pdf") << pdf.left(pdf.size() / 2) << "cut.pdf" << QSize();
        QTest::addRow("pdf marker and nothing else") << QByteArray("%PDF-1.7\n1 0 obj << /Type /Catalog") << "bad.pdf" << QSize();
        // Sixty bytes take in the 8-byte signature and the 25-byte IHDR chunk, so the size is
        // still readable while the pixel data is cut off.
        QTest::addRow("truncated png") << pngBytes(300, 300).left(60) << "cut.png" << QSize();
        QTest::addRow("png claiming a huge size") << hugePngHeader() << "huge.png" << QSize();
        QTest::addRow("empty file") << QByteArray() << "empty.png" << QSize();
    }

    void thumbnailsOfEachKind()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString source = write(name, bytes);
        ThumbnailService service(QCoreApplication::applicationFilePath(), {workerArgument}, cache(), 2);

        const QString path = requested(service, source);

        if (!size.isValid()) {
            QCOMPARE(path, QString());
            return;
        }
        QVERIFY(!path.isEmpty());
        const QImage image(path);
        QCOMPARE(image.size(), size);
        // Owner-only, and nowhere near the document.
        QCOMPARE(modeOf(path), 0600);
        // Nothing in the test creates these folders, so the modes are those the service gave to
        // the thumbnail folder and its parent.
        QCOMPARE(modeOf(cache()), 0700);
        QCOMPARE(modeOf(QFileInfo(cache()).absolutePath()), 0700);
        QVERIFY(path.startsWith(cache() + QLatin1Char('/')));
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("docs"))).entryList(QDir::Files), QStringList{name});
    }

    void cacheRebuiltAndFollowsTheFile()
    {
        const QString source = write(QStringLiteral("photo.png"), pngBytes(600, 600));
        ThumbnailService service(QCoreApplication::applicationFilePath(), {workerArgument}, cache(), 1);
        const QString first = requested(service, source);
        QCOMPARE(QImage(first).size(), QSize(256, 256));

        // With the folder gone, a path merely remembered from the first request would name a
        // missing file. The service has to create the folder and draw again, under the same path.
        QVERIFY(QDir(cache()).removeRecursively());
        const QString again = requested(service, source);
        QCOMPARE(again, first);
        QCOMPARE(QImage(again).size(), QSize(256, 256));

        // A changed file is a new thumbnail.
        QTest::qWait(20);
        // The source keeps its path and only its contents change, so a cache keyed by path alone
        // would return the old square thumbnail and fail both checks below.
        write(QStringLiteral("photo.png"), pngBytes(600, 300));
        const QString changed = requested(service, source);
        QVERIFY(changed != first);
        QCOMPARE(QImage(changed).size(), QSize(256, 128));
    }

    // A worker that never answers is stopped at the limit, and the file gets the icon; the
    // next file is drawn by a new worker.
    void hungWorkerIsStopped()
    {
        const QString source = write(QStringLiteral("photo.png"), pngBytes(50, 50));
        ThumbnailService hung(QStringLiteral("sleep"), {QStringLiteral("60")}, cache(), 1, std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(requested(hung, source), QString());
        // requested also returns an empty string when its own 20-second wait runs out, so the
        // clock is what shows that the 300 ms limit ended the request.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        // A program that cannot be started has to give the same empty answer as one that hangs.
        ThumbnailService missing(m_folder->filePath(QStringLiteral("no-such-program")), {}, cache(), 1);
        const QString other = write(QStringLiteral("other.png"), pngBytes(50, 50));
        QCOMPARE(requested(missing, other), QString());
    }

    void kindsFromTheBytes_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("kind");
        QTest::addRow("pdf") << QByteArray("%PDF-1.4\n") << int(ThumbnailKind::Pdf);
        // The marker starts at offset 1000, so a look at the very first bytes alone would fail
        // this row.
        QTest::addRow("pdf marker after junk") << QByteArray(1000, ' ') + "%PDF-" << int(ThumbnailKind::Pdf);
        QTest::addRow("png") << pngBytes(2, 2) << int(ThumbnailKind::Image);
        QTest::addRow("svg is not drawn") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << int(ThumbnailKind::None);
        QTest::addRow("text") << QByteArray("hello") << int(ThumbnailKind::None);
    }

    void kindsFromTheBytes()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, kind);
        QCOMPARE(int(thumbnailKindOf(head)), kind);
    }

private:
    // Offsets used below: chunk length at 8, chunk type at 12, width at 16, height at 20, five
    // more header bytes from 24, CRC at 29.
    static QByteArray hugePngHeader()
    {
        QByteArray bytes = pngBytes(1, 1);
        // IHDR's width and height, 60000 × 60000, with its CRC made right again: only the
        // size limit stops it.
        const char side[4] = {0, 0, char(0xEA), 0x60};
        bytes.replace(16, 4, QByteArray(side, 4));
        bytes.replace(20, 4, QByteArray(side, 4));
        quint32 crc = 0xFFFFFFFFu;
        // The CRC covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
        // offset 12.
        for (const char byte : bytes.mid(12, 17)) {
            crc ^= quint8(byte);
            // CRC-32 taken low bit first: 0 - (crc & 1) is all ones when the low bit is set and
            // zero otherwise, so the polynomial is mixed in only for a set bit.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        // PNG stores its numbers highest byte first, as in side above, where 0xEA60 is 60000.
        const char sum[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        bytes.replace(29, 4, QByteArray(sum, 4));
        return bytes;
    }

    // Permission bits without the file type, or -1 when stat fails, which matches no expected
    // mode.
    static int modeOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    QString cache() const { return m_folder->filePath(QStringLiteral("cache/orbitra/thumbnails")); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(m_folder->filePath(QStringLiteral("docs")));
        const QString path = m_folder->filePath(QStringLiteral("docs/") + name);
        QFile file(path);
        // Opening for writing truncates, so a second write under one name replaces the contents. A
        // failure here aborts the whole run, since the checks would mean nothing without the
        // source file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Turns the callback into a return value by running the event loop until the answer arrives. A
    // timeout logs a warning and returns an empty string.
    static QString requested(ThumbnailService &service, const QString &source)
    {
        bool done = false;
        QString answer;
        service.request(source, [&](const QString &path) {
            answer = path;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 20'000))
            qWarning("no answer for %s", qPrintable(source));
        return answer;
    }

    std::unique_ptr<QTemporaryDir> m_folder;
};

int main(int argc, char **argv)
{
    // Decided before QGuiApplication and the test setup, so a worker process goes through neither
    // and exits with the worker's own result.
    if (argc == 2 && std::strcmp(argv[1], "--thumbnail-worker") == 0)
        return runThumbnailWorker(argc, argv);
    QGuiApplication app(argc, argv);
    test::initTestSupport();
    TestThumbnails test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_thumbnails.moc"
