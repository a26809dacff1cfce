// The document vault: importing a 200 MB file through the store beside cp of the same file,
// the longest the UI thread's event loop goes unserved during that import beside the same
// loop left idle, and the file lookups a Documents screen makes over 10,000 documents beside
// a bare pass that stats the same files. Goals: the import within 1.5x of cp, the loop never
// blocked for a 60 Hz frame (16.7 ms), the lookups within 2x of the stat pass. Then the
// thumbnails of 1,000 vault PDFs through the worker processes beside drawing the same first
// pages with Qt PDF alone in this process (goal 2x), and the UI thread's longest gap while the
// workers draw.

#include "benchsupport.h"

#include "core/appinit.h"
#include "core/clock.h"
#include "core/store.h"
#include "core/payload.h"
#include "documents/documentfiles.h"
#include "documents/documentspagemodel.h"
#include "documents/documentvault.h"
#include "documents/thumbnailer.h"
#include "documents/thumbnailservice.h"
#include "notifications/notificationservice.h"
#include "platform/preferencestore.h"
#include "memorypreferences.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QThread>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace orbitra;
using bench::medianMs;

namespace {

// 200 << 20 is 209,715,200 bytes, exactly 25 blocks of the 8 MB that main writes. Keep it a
// multiple of that block: the writing loop only writes whole blocks, and the size check after each
// import compares with this figure.
constexpr qint64 bigFileBytes = 200ll << 20;
constexpr int documentCount = 10000;
// Both run counts are odd, so each median is a time that was really measured.
constexpr int importRuns = 3;
constexpr int lookupRuns = 11;
constexpr double frameMs = 1000.0 / 60;

// Takes the vector by value, so sorting leaves the caller's times in run order. It needs at least
// one value; of three, it returns index 1 once sorted.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *what, double value, const char *baselineWhat, double baseline, double goalRatio)
{
    const double ratio = baseline > 0 ? value / baseline : 0;
    std::printf("%-40s %9.2f ms   %-34s %9.2f ms   ratio %5.2fx   goal %.1fx: %s\n", what, value, baselineWhat,
                baseline, ratio, goalRatio, ratio <= goalRatio ? "met" : "MISSED");
}

// The longest gap between the ticks of a 1 ms repeating timer while the loop runs.
class GapMeter {
public:
    // The handler captures this, so a meter has to stay where it was built. The connection ends
    // with m_timer, which is a member.
    GapMeter()
    {
        m_timer.setInterval(1);
        // A precise timer aims at millisecond accuracy, which keeps the timer's own slack out of
        // the gaps as far as possible.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // This runs only when the event loop gets round to the timer, so a loop blocked for 40
            // ms shows up as one gap of at least 40 ms.
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        // Zero matches the clock just restarted, so the wait for the first tick counts as a gap
        // too.
        m_last = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        // Counts the stretch since the last tick. Without it, a block that lasted right up to the
        // stop would go unseen.
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Wraps the sleep in a task for waitFor, which keeps the event loop running meanwhile, so a
// running GapMeter goes on ticking.
QCoro::Task<> idleFor(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Volatile, so the compiler has to store each result and cannot drop the measured work as unused.
volatile qint64 sink = 0;

}  // namespace

struct ThumbnailRun {
    double ms = 0;        // until the last is answered
    double submitMs = 0;  // the requests themselves, on the UI thread (the workers start then)
    double gapMs = 0;     // the UI thread's longest gap while the workers draw
};

// The thumbnails of every file, through a service of `workers` worker processes (this program
// in its worker mode), with an empty cache.
ThumbnailRun thumbnailRun(const QStringList &files, const QString &cache, int workers)
{
    QDir(cache).removeRecursively();
    ThumbnailService service(QCoreApplication::applicationFilePath(), {QStringLiteral("--thumbnail-worker")}, cache,
                             workers);
    int answered = 0;
    int drawn = 0;
    GapMeter meter;
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files)
        service.request(file, [&](const QString &path) {
            ++answered;
            drawn += path.isEmpty() ? 0 : 1;
        });
    const double submitted = double(timer.nsecsElapsed()) / 1e6;
    meter.start();
    while (answered < files.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double gap = meter.stopMs();
    if (drawn != files.size())
        std::printf("only %d of %lld thumbnails drawn\n", drawn, qsizetype(files.size()));
    return {ms, submitted, gap};
}

int benchThumbnails(const QString &folder)
{
    constexpr int count = 1000;
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // A letter-like page: a header band, lines of "text", a table.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        const int w = writer.width();
        const int h = writer.height();
        painter.fillRect(QRect(0, 0, w, h / 10), QColor::fromHsv((i * 37) % 360, 160, 200));
        for (int line = 0; line < 40; ++line)
            painter.fillRect(QRect(w / 12, h / 8 + line * h / 60, w * (60 + (line * 7 + i) % 30) / 100, h / 160), Qt::darkGray);
        painter.drawRect(QRect(w / 12, h * 3 / 4, w * 5 / 6, h / 8));
        painter.end();
        const QString path = folder + QStringLiteral("/%1.pdf").arg(i);
        if (!writeFile(path, bytes))
            return 1;
        files.append(path);
    }
    // Qt PDF alone, in this process, one page after the other.
    const auto direct = [&] {
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : std::as_const(files)) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            QPdfDocument document;
            document.load(&file);
            const QSize size = document.pagePointSize(0).scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio).toSize();
            sink = document.render(0, size).sizeInBytes();
        }
        return double(timer.nsecsElapsed()) / 1e6;
    };
    direct();  // the files in the page cache for both
    const double alone = direct();
    const QString cache = folder + QStringLiteral("-cache");
    // As the application runs them: one per core, at most four.
    const int cores = std::min(QThread::idealThreadCount(), 4);
    const ThumbnailRun all = thumbnailRun(files, cache, cores);
    const ThumbnailRun one = thumbnailRun(files, cache, 1);
    std::printf("thumbnails of %d vault PDFs (first page, %d px, into the cache), %d workers\n", count, thumbnailSide, cores);
    report("thumbnails, the application's workers", all.ms, "Qt PDF alone, one after another", alone, 2.0);
    report("thumbnails, one worker", one.ms, "Qt PDF alone, one after another", alone, 2.0);
    const double gap = std::max(all.gapMs, one.gapMs);
    std::printf("%-40s %9.2f ms   goal under one frame (%.1f ms): %s\n", "longest UI-thread gap while drawing", gap,
                frameMs, gap < frameMs ? "met" : "MISSED");
    std::printf("%-40s %9.2f ms   (%d workers started)\n", "1,000 requests on the UI thread", all.submitMs, cores);
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--thumbnail-worker") == 0)
        return runThumbnailWorker(argc, argv);
    QGuiApplication app(argc, argv);
    initLibrary();

    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("Documents"))));

    SystemClock clock;
    MemoryPreferenceStore prefs;
    prefs.values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
    OrbitraNotificationService notifications;
    OrbitraStore store(&notifications, &prefs, &clock);
    QCoro::waitFor(store.load());

    // --- Import of one large file ---
    const QString source = home.filePath(QStringLiteral("big.bin"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(8 << 20, Qt::Uninitialized);
        QRandomGenerator random(42);
        for (qint64 written = 0; written < bigFileBytes; written += block.size()) {
            random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            file.write(block);
        }
    }
    std::printf("bench_documents: import of a %lld MB file, median of %d runs; %d documents, median of %d runs\n",
                bigFileBytes >> 20, importRuns, documentCount, lookupRuns);

    const QString cpTarget = home.filePath(QStringLiteral("cp-copy.bin"));
    const auto runCp = [&](bool sync) {
        QFile::remove(cpTarget);
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("cp"), {source, cpTarget});
        if (sync)
            QProcess::execute(QStringLiteral("sync"), {cpTarget});
        return double(timer.nsecsElapsed()) / 1e6;
    };
    runCp(false);  // both start from a source in the page cache
    std::vector<double> cpTimes, cpSyncTimes, importTimes, importGaps, idleGaps;
    GapMeter meter;
    for (int i = 0; i < importRuns; ++i) {
        cpTimes.push_back(runCp(false));
        cpSyncTimes.push_back(runCp(true));
        QFile::remove(cpTarget);

        meter.start();
        QCoro::waitFor(idleFor(std::chrono::milliseconds(300)));
        idleGaps.push_back(meter.stopMs());

        QElapsedTimer timer;
        meter.start();
        timer.start();
        const std::optional<OrbitraDocument> made =
                QCoro::waitFor(DocumentVault::of(store).importDocument(QStringLiteral("big.bin"), source));
        importTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        importGaps.push_back(meter.stopMs());
        if (!made || QFileInfo(made->path).size() != bigFileBytes) {
            std::printf("import failed\n");
            return 1;
        }
        QCoro::waitFor(DocumentVault::of(store).deleteDocument(made->id));
    }
    report("importDocument (copy, fsync, rename)", median(importTimes), "cp of the same file", median(cpTimes), 1.5);
    report("importDocument (copy, fsync, rename)", median(importTimes), "cp, then sync of the copy",
           median(cpSyncTimes), 1.5);
    std::printf("%-40s %9.2f ms   %-34s %9.2f ms   goal under one frame (%.1f ms): %s\n",
                "longest UI-thread gap during import", median(importGaps), "same 1 ms timer, loop idle",
                median(idleGaps), frameMs, median(importGaps) < frameMs ? "met" : "MISSED");

    // --- 10,000 documents with files on disk ---
    const QString vault = documentVaultFolder();
    QDir().mkpath(vault);
    QList<OrbitraDocument> documents;
    documents.reserve(documentCount);
    const QByteArray pdfLike = QByteArray("%PDF-1.7\n") + QByteArray(2000, 'p');
    const QByteArray other = QByteArray(3000, 'o');
    static const char *const categories[] = {"Insurance", "Receipt", "Warranty", "Identity", "Finance", "Housing"};
    const QDate today = clock.now().date();
    for (int i = 0; i < documentCount; ++i) {
        OrbitraDocument d;
        d.id = QString::number(1700000000000000ll + i);
        d.name = QStringLiteral("Document %1 policy scan").arg(i);
        d.category = QString::fromLatin1(categories[i % 6]);
        d.notes = i % 3 ? QStringLiteral("Original in the filing cabinet") : QString();
        d.tags = {QStringLiteral("home"), QStringLiteral("renewal")};
        d.addedAt = DateTime(today.addDays(-(i % 2000)), 9);
        d.favorite = i % 40 == 0;
        d.managed = true;
        if (i % 4 == 0)
            d.expiryDate = DateTime(today.addDays(i % 400 - 100));
        if (i % 7 == 0)
            d.lastOpenedAt = DateTime(today.addDays(-(i % 90)), 12);
        d.path = vault + QLatin1Char('/') + d.id + (i % 2 ? QStringLiteral(".pdf") : QStringLiteral(".jpg"));
        if (i % 50 != 0 && !writeFile(d.path, i % 2 ? pdfLike : other))  // every 50th is missing
            return 1;
        documents.append(d);
    }
    const double statPass = medianMs(lookupRuns, [&] {
        qint64 total = 0;
        for (const OrbitraDocument &d : documents) {
            struct stat st {};
            if (::stat(QFile::encodeName(d.path).constData(), &st) == 0)
                total += st.st_size;
        }
        sink = total;
    });
    const double sizes = medianMs(lookupRuns, [&] {
        qint64 total = 0;
        for (const OrbitraDocument &d : documents)
            total += formatDocumentSize(d.path).size();
        sink = total;
    });
    const double pdfChecks = medianMs(lookupRuns, [&] {
        qint64 total = 0;
        for (const OrbitraDocument &d : documents)
            total += documentLooksLikePdf(d.path);
        sink = total;
    });
    const double both = medianMs(lookupRuns, [&] {
        qint64 total = 0;
        for (const OrbitraDocument &d : documents)
            total += formatDocumentSize(d.path).size() + documentLooksLikePdf(d.path);
        sink = total;
    });
    // The least a look at the first bytes can cost: open, read 1024 bytes, close.
    const double readPass = medianMs(lookupRuns, [&] {
        qint64 total = 0;
        char head[1024];
        for (const OrbitraDocument &d : documents) {
            const int fd = ::open(QFile::encodeName(d.path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                total += ::pread(fd, head, sizeof head, 0);
                ::close(fd);
            }
        }
        sink = total;
    });
    report("formatDocumentSize x 10,000", sizes, "stat of the same files", statPass, 2.0);
    report("documentLooksLikePdf x 10,000", pdfChecks, "stat of the same files", statPass, 2.0);
    report("documentLooksLikePdf x 10,000", pdfChecks, "open, read 1 KB, close", readPass, 2.0);
    report("size and PDF check x 10,000", both, "stat of the same files", statPass, 2.0);

    // The Documents screen over the same household: each recompute looks at every file, and
    // the screen then builds its first eight cards.
    MemoryPreferenceStore householdPrefs;
    StoreData household;
    household.documents = documents;
    MemoryPreferenceStore::holdHousehold(householdPrefs, encodePayload(household));
    OrbitraStore screenStore(&notifications, &householdPrefs, &clock);
    QCoro::waitFor(screenStore.load());
    DocumentsPageModel model;
    model.setStore(&screenStore);
    const auto screenPass = [&](const QString &search) {
        model.setSearchText(search);
        return medianMs(lookupRuns, [&] {
            model.recompute();
            for (int row = 0; row < 8 && row < model.documents()->count(); ++row)
                sink = model.documents()->row(row).modelData.size();
        });
    };
    const double screen = screenPass(QString());
    const double searched = screenPass(QStringLiteral("cabinet"));
    report("Documents screen recompute x 10,000", screen, "stat of the same files", statPass, 2.0);
    report("the same, searching \"cabinet\"", searched, "stat of the same files", statPass, 2.0);

    return benchThumbnails(home.filePath(QStringLiteral("thumbnails")));
}
