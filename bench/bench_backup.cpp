// The portable backup over a large vault: writing the archive (writePortableBackupArchive)
// beside zip of the same files, and restoring it into a fresh profile
// (restorePortableBackupArchive) beside unzip of zip's archive. Each operation runs in a child
// process of its own, so that the peak RSS taken from wait4() is that operation's alone.
// Goals: each within 1.5x of zip or unzip, and peak RSS under 300 MB whatever the vault's size;
// a small vault is measured in the same run to show that the memory does not grow with it.
//
//   bench_backup [--files 1000] [--total-mb 2048] [--records 10000] [--runs 1]
//                [--small-files 100] [--small-mb 50]     (--small-files 0: no small vault)
//
// The child modes, which the program runs on itself:
//   bench_backup --load <profile>                 loads the records and nothing else
//   bench_backup --export <profile> <archive>
//   bench_backup --restore <archive> <profile>
// A profile is a folder holding records.json (the stored records) and Documents/, the
// documents folder whose Orbitra/Documents is the vault. Everything lives in one scratch
// folder under $TMPDIR (or /tmp), removed at the end; a full-size run needs about four times
// the vault's size free there (the vault, two archives and one unpacked copy at a time).
//
// The zip level compared: libzip deflates at level 9 (Z_BEST_COMPRESSION) when, as here, no
// level is asked for (the archive's entries carry the "maximum" deflate flag), so the
// baseline is zip -9. zip's own default, -6, is also timed, for scale only. zip is handed the
// same vault files and the records as one JSON file, which is what the archive holds besides
// the vault. A restore flushes every file to disk before it takes its name, which unzip does
// not: unzip is timed alone and followed by a sync of the files it wrote.

#include "core/appinit.h"
#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "documents/documentvault.h"
#include "notifications/notificationservice.h"
#include "profile/backupoperations.h"
#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbitra;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double rssGoalMb = 300;
constexpr double timeGoal = 1.5;
constexpr int historyPerRecord = 6;  // as the store benchmark's household

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// ---- The child modes ----

// Points every folder the store may touch into the profile, so that nothing of the user's is
// read or written.
void enterProfile(const QString &profile)
{
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(profile + QStringLiteral("/Documents")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(profile + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(profile + QStringLiteral("/cache")));
}

QCoro::Task<QString> exportTo(OrbitraStore &store, QString archive, int &files)
{
    try {
        files = co_await Backups::of(store).writePortableBackupArchive(archive);
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

QCoro::Task<QString> restoreFrom(OrbitraStore &store, QString archive)
{
    try {
        co_await Backups::of(store).restorePortableBackupArchive(archive);
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Prints "<milliseconds of the operation itself> <files>" for the parent.
int childMain(const QStringList &args)
{
    const QString mode = args.value(1);
    const bool restoring = mode == QLatin1String("--restore");
    const QString profile = restoring ? args.value(3) : args.value(2);
    if (profile.isEmpty() || (mode != QLatin1String("--load") && args.size() < 4))
        return 2;
    enterProfile(profile);

    SystemClock clock;
    MemoryPreferenceStore prefs;
    if (restoring) {
        prefs.values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
    } else {
        QFile records(profile + QStringLiteral("/records.json"));
        if (!records.open(QIODevice::ReadOnly))
            return 3;
        MemoryPreferenceStore::holdHousehold(prefs, records.readAll().toStdString());
    }
    OrbitraNotificationService notifications;
    OrbitraStore store(&notifications, &prefs, &clock);
    const auto loading = SteadyClock::now();
    QCoro::waitFor(store.load());
    if (mode == QLatin1String("--load")) {
        std::printf("%.3f %lld\n", msSince(loading), qlonglong(store.documents().size()));
        return 0;
    }

    const auto start = SteadyClock::now();
    int files = 0;
    const QString error = restoring ? QCoro::waitFor(restoreFrom(store, args.value(2)))
                                    : QCoro::waitFor(exportTo(store, args.value(3), files));
    const double ms = msSince(start);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_backup %s: %s\n", qPrintable(mode), qPrintable(error));
        return 1;
    }
    if (restoring) {
        const QString vault = documentVaultFolder() + QLatin1Char('/');
        for (const OrbitraDocument &document : store.documents())
            files += document.managed && document.path.startsWith(vault) && QFileInfo(document.path).isFile();
    }
    std::printf("%.3f %d\n", ms, files);
    return 0;
}

// ---- The parent ----

struct Measured {
    double wallMs = 0;   // the whole child process
    double peakMb = 0;   // its ru_maxrss, and that of the children it waited for
    double innerMs = 0;  // the operation alone, as the child timed it (our own children only)
    int files = 0;
};

// Children are started by a small process forked at the very start, before the benchmark
// holds anything: the peak RSS that wait4() gives counts what a child held between fork and
// exec, which is its parent's memory, so a child of the benchmark itself would never show less
// than the generated household. What that small process holds, about 4 MB, is still the least
// any child shows: unzip and zip sit at that floor. Requests and answers go over two pipes.
struct Spawner {
    int requests = -1;
    int answers = -1;
};
Spawner spawner;

bool readFull(int fd, void *data, size_t size)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

bool writeFull(int fd, const void *data, size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= size_t(put);
    }
    return true;
}

struct Answer {
    int status = -1;
    long maxRssKb = 0;
    double ms = 0;
};

// A request: NUL-separated folder, file for the child's output, program, arguments.
[[noreturn]] void serveSpawns(int requests, int answers)
{
    for (;;) {
        quint32 length = 0;
        if (!readFull(requests, &length, sizeof length))
            ::_exit(0);
        std::vector<char> request(length + 1, '\0');
        if (!readFull(requests, request.data(), length))
            ::_exit(0);
        std::vector<char *> parts;
        for (size_t at = 0; at < length; at += std::strlen(request.data() + at) + 1)
            parts.push_back(request.data() + at);
        if (parts.size() < 3)
            ::_exit(1);
        std::vector<char *> argv(parts.begin() + 2, parts.end());
        argv.push_back(nullptr);
        const auto start = SteadyClock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(parts[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || (*parts[0] && ::chdir(parts[0]) != 0))
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        Answer answer;
        rusage usage{};
        if (pid > 0) {
            while (::wait4(pid, &answer.status, 0, &usage) < 0 && errno == EINTR) {
            }
        }
        answer.maxRssKb = usage.ru_maxrss;
        answer.ms = msSince(start);
        if (!writeFull(answers, &answer, sizeof answer))
            ::_exit(0);
    }
}

void startSpawner()
{
    int requests[2], answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0)
        std::exit(1);
    const pid_t pid = ::fork();
    if (pid < 0)
        std::exit(1);
    if (pid == 0) {
        ::close(requests[1]);
        ::close(answers[0]);
        serveSpawns(requests[0], answers[1]);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    spawner = {requests[1], answers[0]};
}

// Runs `program` with `args` in `folder`, and takes its wall time and peak RSS from wait4().
// Exits the benchmark when it fails: a figure of a failed run means nothing.
Measured measure(const QString &scratch, const QString &program, const QStringList &args,
                 const QString &folder = QString())
{
    ::sync();  // each operation starts without the previous one's writes still going out
    const QString path = QDir::isAbsolutePath(program) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        std::fprintf(stderr, "bench_backup: %s is not installed (tools/setup test installs it)\n", qPrintable(program));
        std::exit(1);
    }
    const QString output = scratch + QStringLiteral("/child-output");
    QByteArray request;
    for (const QString &part : QStringList{folder, output, path} + args)
        request += QFile::encodeName(part) + '\0';
    const quint32 length = quint32(request.size());
    Answer answer;
    if (!writeFull(spawner.requests, &length, sizeof length) || !writeFull(spawner.requests, request.constData(), length)
        || !readFull(spawner.answers, &answer, sizeof answer)) {
        std::fprintf(stderr, "bench_backup: the process that starts the measured ones is gone\n");
        std::exit(1);
    }
    if (!WIFEXITED(answer.status) || WEXITSTATUS(answer.status) != 0) {
        std::fprintf(stderr, "bench_backup: %s %s failed (status %d)\n", qPrintable(program),
                     qPrintable(args.join(u' ')), answer.status);
        std::exit(1);
    }
    Measured measured;
    measured.wallMs = answer.ms;
    measured.peakMb = double(answer.maxRssKb) / 1024;
    QFile file(output);
    const QList<QByteArray> fields = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split(' ')
                                                                    : QList<QByteArray>();
    if (fields.size() == 2) {
        measured.innerMs = fields[0].toDouble();
        measured.files = fields[1].toInt();
    }
    return measured;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void note(const char *what, double ms, const char *baselineWhat, double baselineMs)
{
    std::printf("%-34s %9.3f ms   %-30s %9.3f ms   ratio %5.2fx   (for scale)\n", what, ms, baselineWhat, baselineMs,
                baselineMs > 0 ? ms / baselineMs : 0.0);
}

void reportMb(const char *what, double mb, const char *baselineWhat, double baselineMb)
{
    std::printf("%-34s %9.1f MB   %-30s %9.1f MB   goal under %.0f MB: %s\n", what, mb, baselineWhat, baselineMb,
                rssGoalMb, mb < rssGoalMb ? "met" : "MISSED");
}

struct Options {
    int files = 1000;
    qint64 totalMb = 2048;
    int records = 10000;
    int runs = 1;
    int smallFiles = 100;
    qint64 smallMb = 50;
};

// Words of the bank statements, letters and receipts the compressible files stand for.
QByteArray textPool(QRandomGenerator &random)
{
    static const char *const words[] = {
        "invoice", "policy",   "renewal", "premium", "account", "statement", "payment",  "direct",  "debit",
        "council", "tax",      "water",   "energy",  "mortgage", "insurance", "vehicle", "service", "receipt",
        "warranty", "amount",  "due",     "balance", "reference", "customer", "number",  "total",   "period",
        "annual",  "monthly",  "Tesco",   "Octopus", "Nationwide", "DVLA",    "Aviva",   "boiler",  "contents"};
    constexpr qsizetype poolBytes = 4 << 20;
    QByteArray pool;
    pool.reserve(poolBytes + 256);
    while (pool.size() < poolBytes) {
        pool += QByteArray::number(2020 + random.bounded(6)) + '-' + QByteArray::number(1 + random.bounded(12)) + '-'
                + QByteArray::number(1 + random.bounded(28)) + ' ';
        for (int n = 3 + random.bounded(6); n > 0; --n)
            pool += QByteArray(words[random.bounded(int(std::size(words)))]) + ' ';
        pool += QByteArray::number(random.bounded(5000)) + '.' + QByteArray::number(10 + random.bounded(90)) + " GBP\n";
    }
    return pool;
}

struct Vault {
    int files = 0;
    qint64 bytes = 0;
    qint64 randomBytes = 0;  // of them incompressible
};

// Writes the vault: sizes spread around the mean, every hundredth file a large scan forty
// times the weight; three files in four (and every large one) random bytes, as photos and
// PDFs already compressed are, the rest text. The documents get these files; the others link
// files elsewhere.
Vault writeVault(const QString &vault, StoreData &data, int files, qint64 totalBytes)
{
    QDir().mkpath(vault);
    std::vector<double> weights;
    for (int i = 0; i < files; ++i)
        weights.push_back(i % 100 == 99 ? 40.0 : 0.2 + double(i * 37 % 101) / 50);
    double sum = 0;
    for (double w : weights)
        sum += w;
    QRandomGenerator random(20250305);
    const QByteArray pool = textPool(random);
    QByteArray block(1 << 20, Qt::Uninitialized);
    Vault made;
    for (int i = 0; i < files; ++i) {
        const qint64 size = i + 1 == files ? totalBytes - made.bytes : qint64(double(totalBytes) * weights[i] / sum);
        const bool text = i % 4 == 1 && weights[i] < 40;
        OrbitraDocument &document = data.documents[i];
        document.managed = true;
        document.path = vault + QLatin1Char('/') + document.id
                        + (text ? QStringLiteral(".txt") : i % 2 ? QStringLiteral(".jpg") : QStringLiteral(".pdf"));
        QFile file(document.path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        qint64 at = random.bounded(pool.size());
        for (qint64 left = size; left > 0;) {
            const qint64 piece = std::min<qint64>(left, block.size());
            if (text) {
                const qint64 run = std::min<qint64>(piece, pool.size() - at);
                if (file.write(pool.constData() + at, run) != run)
                    return {};
                at = (at + run) % pool.size();
                left -= run;
            } else {
                random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
                if (file.write(block.constData(), piece) != piece)
                    return {};
                left -= piece;
            }
        }
        made.files += 1;
        made.bytes += size;
        made.randomBytes += text ? 0 : size;
    }
    for (qsizetype i = files; i < data.documents.size(); ++i)
        data.documents[i].managed = false;
    return made;
}

qint64 folderBytes(const QString &folder, int *count = nullptr)
{
    qint64 total = 0;
    int files = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
        ++files;
    }
    if (count)
        *count = files;
    return total;
}

struct Figures {
    double exportRss = 0;
    double restoreRss = 0;
};

Figures runSize(const QString &scratch, const StoreData &household, const Options &o, int files, qint64 totalMb)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString root = scratch + QStringLiteral("/vault-%1").arg(totalMb);
    const QString source = root + QStringLiteral("/source");
    StoreData data = household;
    const Vault vault = writeVault(source + QStringLiteral("/Documents/Orbitra/Documents"), data, files, totalMb << 20);
    if (vault.files != files) {
        std::fprintf(stderr, "bench_backup: cannot write the vault under %s\n", qPrintable(source));
        std::exit(1);
    }
    {
        QFile records(source + QStringLiteral("/records.json"));
        const std::string text = encodePayload(data);
        if (!records.open(QIODevice::WriteOnly) || records.write(text.data(), qint64(text.size())) != qint64(text.size()))
            std::exit(1);
    }
    std::printf("\nbench_backup: %d vault files, %lld MB (%.0f%% random bytes), %d records of each kind; median of "
                "%d run%s\n",
                files, totalMb, 100.0 * double(vault.randomBytes) / double(std::max<qint64>(vault.bytes, 1)), o.records,
                o.runs, o.runs == 1 ? "" : "s");

    const QString ours = root + QStringLiteral("/backup.zip");
    const QString theirs = root + QStringLiteral("/zip.zip");
    const QString unpacked = root + QStringLiteral("/unzip");
    const QString fresh = root + QStringLiteral("/restore");
    const QStringList zipInput{QStringLiteral("records.json"), QStringLiteral("Documents")};
    std::vector<double> zip9, zip6, exportMs, exportWall, unzipMs, unzipSyncMs, restoreMs, restoreWall;
    std::vector<double> zipRss, exportRss, unzipRss, restoreRss;
    qint64 oursBytes = 0, theirsBytes = 0;
    for (int run = 0; run < o.runs; ++run) {
        QFile::remove(theirs);
        const Measured z6 = measure(scratch, QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-6"),
                                                                       QStringLiteral("-r"), theirs} + zipInput, source);
        QFile::remove(theirs);
        const Measured z9 = measure(scratch, QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-9"),
                                                                       QStringLiteral("-r"), theirs} + zipInput, source);
        QFile::remove(ours);
        const Measured exported = measure(scratch, self, {QStringLiteral("--export"), source, ours});
        if (exported.files != files) {
            std::fprintf(stderr, "bench_backup: the archive holds %d vault files, not %d\n", exported.files, files);
            std::exit(1);
        }
        oursBytes = QFileInfo(ours).size();
        theirsBytes = QFileInfo(theirs).size();

        QDir(unpacked).removeRecursively();
        const Measured unzipped = measure(scratch, QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), theirs,
                                                                    QStringLiteral("-d"), unpacked});
        QDir(unpacked).removeRecursively();
        const Measured unzippedSynced = measure(
                scratch, QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("unzip -q -o \"$0\" -d \"$1\" && find \"$1\" -type f -exec sync {} +"),
                 theirs, unpacked});
        QDir(unpacked).removeRecursively();

        QDir(fresh).removeRecursively();
        const Measured restored = measure(scratch, self, {QStringLiteral("--restore"), ours, fresh});
        int restoredFiles = 0;
        const qint64 restoredBytes =
                folderBytes(fresh + QStringLiteral("/Documents/Orbitra/Documents"), &restoredFiles);
        if (restored.files != files || restoredFiles != files || restoredBytes != vault.bytes) {
            std::fprintf(stderr, "bench_backup: the restore gave %d files of %lld bytes, not %d of %lld\n",
                         restoredFiles, restoredBytes, files, vault.bytes);
            std::exit(1);
        }
        QDir(fresh).removeRecursively();

        zip6.push_back(z6.wallMs);
        zip9.push_back(z9.wallMs);
        zipRss.push_back(z9.peakMb);
        exportMs.push_back(exported.innerMs);
        exportWall.push_back(exported.wallMs);
        exportRss.push_back(exported.peakMb);
        unzipMs.push_back(unzipped.wallMs);
        unzipSyncMs.push_back(unzippedSynced.wallMs);
        unzipRss.push_back(unzipped.peakMb);
        restoreMs.push_back(restored.innerMs);
        restoreWall.push_back(restored.wallMs);
        restoreRss.push_back(restored.peakMb);
    }
    const Measured loaded = measure(scratch, self, {QStringLiteral("--load"), source});
    QFile::remove(ours);
    QFile::remove(theirs);

    bench::report("writePortableBackupArchive", medianOf(exportMs), "zip -9 -q -r of the same files",
                  medianOf(zip9), timeGoal);
    note("export, whole child process", medianOf(exportWall), "zip -9 -q -r of the same files", medianOf(zip9));
    note("writePortableBackupArchive", medianOf(exportMs), "zip -q -r (its default, -6)", medianOf(zip6));
    std::printf("%-34s %9.1f MB   %-30s %9.1f MB\n", "archive size", double(oursBytes) / (1 << 20),
                "zip -9's archive", double(theirsBytes) / (1 << 20));
    bench::report("restorePortableBackupArchive", medianOf(restoreMs), "unzip -q -o -d of zip's archive",
                  medianOf(unzipMs), timeGoal);
    bench::report("restorePortableBackupArchive", medianOf(restoreMs), "unzip, then sync of its files",
                  medianOf(unzipSyncMs), timeGoal);
    note("restore, whole child process", medianOf(restoreWall), "unzip, then sync of its files", medianOf(unzipSyncMs));
    reportMb("peak RSS, export", medianOf(exportRss), "zip -9", medianOf(zipRss));
    reportMb("peak RSS, restore", medianOf(restoreRss), "unzip", medianOf(unzipRss));
    std::printf("%-34s %9.1f MB   (loading the records alone, in %.0f ms: what either starts from)\n",
                "peak RSS, the household loaded", loaded.peakMb, loaded.innerMs);
    QDir(root).removeRecursively();
    return {medianOf(exportRss), medianOf(restoreRss)};
}

bool readOption(const QStringList &args, qsizetype &i, const char *name, qint64 &value, qint64 low, qint64 high)
{
    if (args[i] != QLatin1String(name))
        return false;
    bool ok = false;
    value = args.value(++i).toLongLong(&ok);
    if (!ok || value < low || value > high) {
        std::fprintf(stderr, "bench_backup: %s takes a whole number from %lld to %lld\n", name, low, high);
        std::exit(2);
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    const bool child = argc > 1 && (!std::strcmp(argv[1], "--load") || !std::strcmp(argv[1], "--export")
                                    || !std::strcmp(argv[1], "--restore"));
    if (!child)
        startSpawner();
    QCoreApplication app(argc, argv);
    initLibrary();
    const QStringList args = QCoreApplication::arguments();
    if (child)
        return childMain(args);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes: a full run takes minutes

    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        qint64 value = 0;
        if (readOption(args, i, "--files", value, 1, 1000000))
            o.files = int(value);
        else if (readOption(args, i, "--total-mb", value, 1, 1 << 20))
            o.totalMb = value;
        else if (readOption(args, i, "--records", value, 1, 1000000))
            o.records = int(value);
        else if (readOption(args, i, "--runs", value, 1, 99))
            o.runs = int(value);
        else if (readOption(args, i, "--small-files", value, 0, 1000000))
            o.smallFiles = int(value);
        else if (readOption(args, i, "--small-mb", value, 1, 1 << 20))
            o.smallMb = value;
        else
            std::fprintf(stderr, "bench_backup: %s ignored\n", qPrintable(args[i]));
    }
    if (o.files > o.records || o.smallFiles > o.records) {
        std::fprintf(stderr, "bench_backup: every vault file needs a document: --files is at most --records\n");
        return 2;
    }

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/bench_backup-XXXXXX"));
    if (!scratch.isValid())
        return 1;
    // The source vault, zip's archive and ours, and one unpacked copy at a time.
    const qint64 needed = (o.totalMb << 20) * 4 + (256ll << 20);
    if (QStorageInfo(scratch.path()).bytesAvailable() < needed) {
        std::fprintf(stderr, "bench_backup: %s needs %lld MB free\n", qPrintable(scratch.path()), needed >> 20);
        return 1;
    }
    const StoreData household = generateHousehold(o.records, historyPerRecord, 2025, DateTime(QDate(2025, 3, 5), 9));

    Figures small;
    const bool twoSizes = o.smallFiles > 0 && o.smallMb < o.totalMb;
    if (twoSizes)
        small = runSize(scratch.path(), household, o, o.smallFiles, o.smallMb);
    const Figures full = runSize(scratch.path(), household, o, o.files, o.totalMb);
    if (twoSizes) {
        std::printf("\n%-34s %9.1f MB   %-30s %9.1f MB   grows %.1f MB with %lld MB more vault\n",
                    "peak RSS, export", full.exportRss, "the same, small vault", small.exportRss,
                    full.exportRss - small.exportRss, o.totalMb - o.smallMb);
        std::printf("%-34s %9.1f MB   %-30s %9.1f MB   grows %.1f MB with %lld MB more vault\n", "peak RSS, restore",
                    full.restoreRss, "the same, small vault", small.restoreRss, full.restoreRss - small.restoreRss,
                    o.totalMb - o.smallMb);
    }
    return 0;
}
