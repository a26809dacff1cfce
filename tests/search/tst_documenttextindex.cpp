// Search inside the vault's PDFs: text read on import and relink, found after the other
// results with a snippet, never twice, kept out of the data payload, and the index file
// rebuilt from the vault when it is missing or damaged.

#include "core/store.h"
#include "documents/documentdetails.h"
#include "documents/documenttextindex.h"
#include "documents/documentvault.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyoperations.h"
#include "search/search.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orbitra;

namespace {

// A store over fakes whose documents folder is a fresh folder, and an empty text index.
struct IndexFixture : test::StoreFixture {
    QTemporaryDir home;
    // One index shared by the whole process, so it outlives each fixture and carries text from one
    // test to the next unless the constructor clears it.
    DocumentTextIndex &index = DocumentTextIndex::shared();

    IndexFixture()
    {
        // The environment changes first, so that paths worked out from it in the lines below fall
        // inside the temporary folder.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("Documents"))));
        // The file goes before the reset: an index that starts again reads its file, and would
        // bring back the text of an earlier test.
        QFile::remove(index.filePath());
        index.reset();
        load();
    }

    // A one-page PDF holding these lines of text (none: a page with only a drawing).
    QString pdf(const QString &name, const QStringList &lines)
    {
        // At QPdfWriter's default of 1200 dots per inch, a 12-point font is 200 units high, so
        // baselines at 400, 800 and so on leave a clear gap and the lines do not overlap.
        const QString path = home.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Open Sans"), 12));
        int y = 400;
        for (const QString &line : lines) {
            painter.drawText(300, y, line);
            y += 400;
        }
        // Gives the page some content but no text, so the file is a valid PDF with nothing to
        // extract.
        if (lines.isEmpty())
            painter.drawRect(300, 300, 2000, 2000);
        // Ending the painter writes the rest of the document, so the file is complete before its
        // path is handed on.
        painter.end();
        return path;
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    bool settle() { return QTest::qWaitFor([this] { return index.pending() == 0; }, 60000); }

    // A picture of these lines of large black text on white, as a phone's photo of a letter.
    static QImage letter(const QStringList &lines)
    {
        QImage image(1400, 200 + 120 * int(lines.size()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Open Sans"), 40));
        painter.setPen(Qt::black);
        int y = 150;
        for (const QString &line : lines) {
            painter.drawText(80, y, line);
            y += 120;
        }
        painter.end();
        return image;
    }

    QString picture(const QString &name, const QStringList &lines)
    {
        const QString path = home.filePath(name);
        if (!letter(lines).save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A PDF whose pages are pictures only, as a scanner makes them: no text layer.
    QString scannedPdf(const QString &name, const QList<QStringList> &pages)
    {
        const QString path = home.filePath(name);
        QPdfWriter writer(path);
        writer.setResolution(150);
        QPainter painter(&writer);
        for (qsizetype page = 0; page < pages.size(); ++page) {
            if (page > 0)
                writer.newPage();
            const QImage image = letter(pages[page]);
            painter.drawImage(QRect(QPoint(0, 0), image.size().scaled(painter.viewport().size(), Qt::KeepAspectRatio)), image);
        }
        painter.end();
        return path;
    }

    // Reading scans on, with the reader built beside the tests.
    void readScans(std::chrono::milliseconds limit = std::chrono::minutes(3))
    {
        index.setScanReader(QStringLiteral(ORBITRA_SCAN_READER));
        index.setScanTimeLimit(limit);
        index.setReadScans(true);
    }

    ~IndexFixture() { index.setReadScans(false); }

    QString import(const QString &name, const QString &source)
    {
        const std::optional<OrbitraDocument> made = QCoro::waitFor(DocumentVault::of(store).importDocument(name, source));
        return made ? made->id : QString();
    }

    QList<OrbitraSearchItem> search(const QString &query, const QString &section = QStringLiteral("All"))
    {
        return searchOrbitra(store, query, section);
    }
};

}  // namespace

class TestDocumentTextIndex : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void extraction_data()
    {
        // A word and not a path, because the data function runs without a fixture; the test body
        // makes the file in its own folder.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("indexed");
        QTest::addRow("PDF with text") << "text" << true;
        QTest::addRow("PDF without text") << "drawing" << false;
        QTest::addRow("text file named .pdf") << "fake" << false;
        QTest::addRow("truncated PDF") << "truncated" << false;
        QTest::addRow("missing file") << "missing" << false;
    }
    void extraction()
    {
        QFETCH(QString, kind);
        QFETCH(bool, indexed);
        IndexFixture f;
        QString path;
        if (kind == "text")
            path = f.pdf("a.pdf", {"Policy  number ZX-4471", "renewal due"});
        else if (kind == "drawing")
            path = f.pdf("a.pdf", {});
        else if (kind == "fake")
            path = f.file("a.pdf", "just some words, no PDF at all");
        else if (kind == "truncated") {
            // The first 300 bytes keep the PDF header but lose the cross-reference table and
            // trailer, which stand at the end of the file.
            QFile whole(f.pdf("whole.pdf", {"Policy number ZX-4471"}));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            path = f.file("a.pdf", whole.readAll().left(300));
        } else
            path = f.home.filePath("gone.pdf");
        // An empty optional stands for a file that cannot be read as a PDF and also for a valid
        // one without text, so the last four rows expect the same result.
        const std::optional<QString> text = DocumentTextIndex::extractPdfText(path);
        QCOMPARE(bool(text), indexed);
        // The two spaces after "Policy" and the break between the two lines each become one space.
        if (text)  // white space collapsed
            QVERIFY2(text->contains("Policy number ZX-4471 renewal due"), qPrintable(*text));
    }

    void foundAfterTheOthersWithASnippet()
    {
        IndexFixture f;
        const QString id = f.import("Car insurance", f.pdf("policy.pdf", {"Policy number ZX-4471", "Insurer: Acme"}));
        QVERIFY(!id.isEmpty());
        QVERIFY(f.settle());

        // Found by content only: after every other kind, with the text around the match.
        QCoro::waitFor(upsertBill(f.store, {.id = "b1", .name = "Acme cover", .amount = 9, .dueDate = DateTime(QDate(2025, 3, 9))}));
        QList<OrbitraSearchItem> items = f.search("acme");
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].kind, QStringLiteral("bill"));
        QCOMPARE(items[1].kind, QStringLiteral("document"));
        QCOMPARE(items[1].recordId, id);
        QCOMPARE(items[1].section, QStringLiteral("Documents"));
        QCOMPARE(items[1].title, QStringLiteral("Car insurance"));
        QVERIFY2(items[1].subtitle.contains("Insurer: Acme"), qPrintable(items[1].subtitle));
        QCOMPARE(f.search("acme", "Documents").size(), 1);
        QCOMPARE(f.search("acme", "Money").size(), 1);

        // Matched by its name and its text: listed once, as a name match.
        items = f.search("insur");
        QCOMPARE(items.size(), 1);
        QVERIFY2(items[0].subtitle.endsWith("No expiry date"), qPrintable(items[0].subtitle));

        // The text stays out of the stored data, in a file of its own.
        QVERIFY(!QString::fromStdString(f.savedPayload().dump()).contains("ZX-4471"));
        QFile indexFile(f.index.filePath());
        QVERIFY(indexFile.open(QIODevice::ReadOnly));
        QVERIFY(indexFile.readAll().contains("ZX-4471"));
        QCOMPARE(QFileInfo(f.index.filePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void relinkReplacesTheText()
    {
        IndexFixture f;
        const QString id = f.import("Lease", f.pdf("old.pdf", {"Landlord Marsh"}));
        QVERIFY(f.settle());
        QCOMPARE(f.search("marsh").size(), 1);
        QCoro::waitFor(DocumentVault::of(f.store).replaceDocumentFile(id, f.pdf("new.pdf", {"Landlord Okafor"})));
        QVERIFY(f.settle());
        QCOMPARE(f.search("marsh").size(), 0);
        QCOMPARE(f.search("okafor").size(), 1);

        // A deleted document's text goes from the file too.
        QCoro::waitFor(DocumentVault::of(f.store).deleteDocument(id));
        QCOMPARE(f.search("okafor").size(), 0);
        QVERIFY(f.settle());
        QFile indexFile(f.index.filePath());
        QVERIFY(indexFile.open(QIODevice::ReadOnly));
        QVERIFY(!indexFile.readAll().contains("Okafor"));
    }

    void rebuiltWhenMissingOrDamaged_data()
    {
        QTest::addColumn<QByteArray>("replacement");  // empty: removed
        QTest::addRow("missing") << QByteArray();
        QTest::addRow("not JSON") << QByteArray("\x00\xff garbage");
        QTest::addRow("another format") << QByteArray(R"({"format":"something else","documents":[]})");
        // The format string is the expected one, so this passes a check of the format alone. The
        // number where a text id belongs must still count as damage.
        QTest::addRow("member of the wrong type") << QByteArray(R"({"format":"orbitra-document-text 1","documents":[{"id":1}]})");
    }
    void rebuiltWhenMissingOrDamaged()
    {
        QFETCH(QByteArray, replacement);
        IndexFixture f;
        f.import("Warranty", f.pdf("w.pdf", {"Serial QK-88"}));
        // Lets the index finish writing first; a save still pending could put the file back after
        // it is removed.
        QVERIFY(f.settle());
        QFile::remove(f.index.filePath());
        if (!replacement.isEmpty()) {
            QFile out(f.index.filePath());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(replacement);
        }
        f.index.reset();  // as at the next start
        // The result is ignored: this search makes the reset index load and start the rebuild, and
        // its text may not be ready until the wait is over.
        f.search("qk-88");
        QVERIFY(f.settle());
        QCOMPARE(f.search("qk-88").size(), 1);
        QFile indexFile(f.index.filePath());
        QVERIFY(indexFile.open(QIODevice::ReadOnly));
        QVERIFY(indexFile.readAll().contains("QK-88"));
    }

    // A pipe at the index's path is never opened: Search answers at once, the texts are
    // read again from the PDFs, and the next write puts a file in the pipe's place.
    void pipeAtTheIndexFile()
    {
        IndexFixture f;
        f.import("Warranty", f.pdf("w.pdf", {"Serial QK-88"}));
        QVERIFY(f.settle());
        QVERIFY(QFile::remove(f.index.filePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(f.index.filePath()).constData(), 0600), 0);
        QVERIFY(!readDocumentTextIndex(f.index.filePath()));
        f.index.reset();  // as at the next start

        f.search("qk-88");
        QVERIFY(f.settle());
        QCOMPARE(f.search("qk-88").size(), 1);
        QVERIFY(QFileInfo(f.index.filePath()).isFile());
        QVERIFY(readDocumentTextIndex(f.index.filePath()));
    }

    // The file is read off the UI thread: the first search answers before its texts are in,
    // and they come with changed().
    // Photos and scanned PDFs are read for their words in the background after import, and
    // search finds them like a PDF's own text; how many pages held words is kept.
    void scansAreReadForTheirWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pages");
        QTest::addRow("photo") << "photo" << 1;
        QTest::addRow("scanned PDF of two pages") << "scan" << 2;
    }
    void scansAreReadForTheirWords()
    {
        QFETCH(QString, kind);
        QFETCH(int, pages);
        IndexFixture f;
        f.readScans();
        const QString source = kind == "photo"
                                   ? f.picture("letter.png", {"Council Tax Bill", "Account 77342911"})
                                   : f.scannedPdf("letter.pdf", {{"Council Tax Bill"}, {"Account 77342911"}});
        const QString id = f.import("Letter", source);
        QVERIFY(f.settle());
        const QList<OrbitraSearchItem> found = f.search("77342911");
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].recordId, id);
        QCOMPARE(f.search("council tax").size(), 1);
        const OrbitraDocument document = f.store.documents().constFirst();
        QCOMPARE(f.index.find(id, document.path)->scanPages, std::optional<int>(pages));
        DocumentDetailsModel details;
        details.setStore(&f.store);
        details.setDocumentId(id);
        QVERIFY(QTest::qWaitFor([&] {
            return QJsonDocument::fromVariant(details.pills()).toJson().contains(
                pages == 1 ? "Text found on 1 page" : "Text found on 2 pages");
        }));

        // Kept in the index file, and not read again at the next start.
        f.index.reset();
        f.search("council");
        QVERIFY(f.settle());
        QCOMPARE(f.index.find(id, document.path)->scanPages, std::optional<int>(pages));
        QCOMPARE(f.search("council tax").size(), 1);
    }

    // What the reader cannot read, or cannot read in time, is skipped with one line, left
    // without words, and not read again at every start; switched off, nothing is read.
    void scansThatCannotBeReadAreSkipped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::addRow("not an image") << "garbage" << "neither an image nor a PDF";
        QTest::addRow("too slow") << "slow" << "it took too long";
        QTest::addRow("no reader") << "no reader" << "could not start";
    }
    void scansThatCannotBeReadAreSkipped()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        IndexFixture f;
        f.readScans(kind == "slow" ? std::chrono::milliseconds(1) : std::chrono::minutes(3));
        if (kind == "no reader")
            f.index.setScanReader(f.home.filePath("nowhere"));
        const QString source = kind == "garbage" ? f.file("photo.png", QByteArray(4000, '\x7f'))
                                                 : f.picture("photo.png", {"Receipt 5521"});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Orbitra skipped reading the text of a scanned document: .*" + logged));
        const QString id = f.import("Photo", source);
        QVERIFY(f.settle());
        const QString path = f.store.documents().constFirst().path;
        QCOMPARE(f.index.find(id, path)->scanPages, std::optional<int>(0));
        QCOMPARE(f.search("5521").size(), 0);
    }

    void switchedOffNothingIsRead()
    {
        IndexFixture f;
        f.readScans();
        f.index.setReadScans(false);
        const QString id = f.import("Photo", f.picture("photo.png", {"Receipt 5521"}));
        QVERIFY(f.settle());
        QVERIFY(!f.index.find(id, f.store.documents().constFirst().path));

        // Switched on again, the unread scan is read at the next look.
        f.readScans();
        f.search("5521");
        QVERIFY(f.settle());
        QCOMPARE(f.search("5521").size(), 1);
    }

    void fileIsReadInTheBackground()
    {
        IndexFixture f;
        const QString id = f.import("Lease", f.pdf("lease.pdf", {"Landlord Marsh"}));
        QVERIFY(f.settle());
        f.index.reset();
        QSignalSpy changed(&f.index, &DocumentTextIndex::changed);
        QCOMPARE(f.search("marsh").size(), 0);
        QVERIFY(f.index.pending() > 0);
        QVERIFY(f.settle());
        QVERIFY(changed.size() >= 1);
        QCOMPARE(f.search("marsh").size(), 1);
        QCOMPARE(f.search("marsh")[0].recordId, id);
    }
};

// Needs a GUI application, since the fixture draws text with fonts.
QTEST_MAIN(TestDocumentTextIndex)
#include "tst_documenttextindex.moc"
