// Times loading and saving a large household through OrbitraStore, each beside the bare
// JSON work it cannot avoid, measured in the same run on the same text.

#include "householdgenerator.h"
#include "memorypreferences.h"
#include "platform/atomicfile.h"

#include "core/appinit.h"
#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "money/moneyoperations.h"
#include "notifications/notificationservice.h"
#include "platform/filepreferencestore.h"
#include "profile/backupoperations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbitra;

namespace {

using SteadyClock = std::chrono::steady_clock;

const QString dataKey = QString::fromLatin1(prefkeys::data);
const QString onboardingKey = QString::fromLatin1(prefkeys::onboardingComplete);

class Stopwatch {
public:
    double ms() const { return std::chrono::duration<double, std::milli>(SteadyClock::now() - m_start).count(); }

private:
    SteadyClock::time_point m_start = SteadyClock::now();
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Gives the heap's free memory back to the system, as a freshly started program has none:
// otherwise memory an earlier step freed, already mapped, spares a timed step the page
// faults that dominate loading at start-up.
void freshHeap()
{
    malloc_trim(0);
}

// Runs body `runs` times, each on a fresh heap; body answers the milliseconds it timed, so
// that freeing what it built can stay outside the figure.
template <typename Body>
double medianOf(int runs, Body body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        freshHeap();
        times.push_back(body());
    }
    return median(times);
}

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "bench_store: %s\n", qPrintable(message));
    std::exit(1);
}

// QCoro::waitFor never returns when the task throws, so failures are caught in here.
QCoro::Task<QString> errorOf(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

void finish(QCoro::Task<> task, const char *what)
{
    const QString error = QCoro::waitFor(errorOf(std::move(task)));
    if (!error.isEmpty())
        fail(QStringLiteral("%1 failed: %2").arg(QLatin1StringView(what), error));
}

void writeWithSaveFile(const QString &path, std::initializer_list<QByteArrayView> parts)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    for (const QByteArrayView bytes : parts) {
        if (file.write(bytes.data(), bytes.size()) != bytes.size())
            fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    if (!file.commit())
        fail(QStringLiteral("cannot save %1: %2").arg(path, file.errorString()));
}

QByteArrayView viewOf(const std::string &text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// A figure of /proc/self/status in MB (VmHWM: peak resident memory, VmRSS: resident now).
double statusMb(const char *field)
{
    // /proc files report no size, so atEnd() cannot be trusted: read the whole text.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() * 1024 / 1e6;  // kB
    }
    return -1;
}

double peakRssMb()
{
    return statusMb("VmHWM:");
}

// The peak resident memory body adds to what is resident before it, in MB. Memory freed
// earlier is given back first, so that reusing it flatters no figure, and the peak is
// reset to what is resident now (Linux: /proc/self/clear_refs).
template <typename Body>
double peakGrowthMb(Body body)
{
    freshHeap();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const double before = statusMb("VmRSS:");
    body();
    return peakRssMb() - before;
}

void printFigure(const char *name, double ms, const char *baseline, double baselineMs, double goal)
{
    const QByteArray label = QByteArray("baseline (") + baseline + ')';
    std::printf("%-12s %9.1f ms   %-34s %9.1f ms   ratio %.2f   goal <= %.1f\n", name, ms, label.constData(),
                baselineMs, ms / baselineMs, goal);
    std::fflush(stdout);
}

void printStage(const char *name, double ms)
{
    std::printf("stage  %-64s %9.1f ms\n", name, ms);
    std::fflush(stdout);
}

void printMemory(const char *name, double mb)
{
    std::printf("memory %-64s %9.1f MB\n", name, mb);
    std::fflush(stdout);
}

// The whole file in one buffer of its size, as a bare read: what opening it cannot beat.
QByteArray readWhole(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        fail(QStringLiteral("cannot open %1").arg(path));
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n <= 0)
            fail(QStringLiteral("cannot read %1").arg(path));
        done += n;
    }
    ::close(fd);
    return bytes;
}

struct Options {
    int runs = 5;
    int records = 10000;
    int history = 6;
    bool stages = false;
    QString folder;
};

int wholeOption(const QCommandLineParser &parser, const QString &name, int low, int high)
{
    bool ok = false;
    const QString given = parser.value(name);
    const int value = given.toInt(&ok);
    if (!ok || value < low || value > high) {
        std::fprintf(stderr, "bench_store: --%s takes a whole number from %d to %d, not \"%s\"\n", qPrintable(name),
                     low, high, qPrintable(given));
        std::exit(2);
    }
    return value;
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Times OrbitraStore load and save of a generated household against bare JSON work."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs per figure; the median is shown."),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("Records in each of the seven lists."),
                      QStringLiteral("n"), QStringLiteral("10000")});
    parser.addOption({QStringLiteral("history"),
                      QStringLiteral("History entries per bill, income source, savings goal and vehicle."),
                      QStringLiteral("n"), QStringLiteral("6")});
    parser.addOption({QStringLiteral("stages"), QStringLiteral("Also time each step of load and save.")});
    parser.addOption({QStringLiteral("folder"),
                      QStringLiteral("Where the temporary preference files go (default: the system temp folder)."),
                      QStringLiteral("path")});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "bench_store: unexpected argument \"%s\"; see --help\n",
                     qPrintable(parser.positionalArguments().first()));
        std::exit(2);
    }
    Options o;
    o.runs = wholeOption(parser, QStringLiteral("runs"), 1, 1000);
    o.records = wholeOption(parser, QStringLiteral("records"), 0, 1000000);
    o.history = wholeOption(parser, QStringLiteral("history"), 0, 1000);
    o.stages = parser.isSet(QStringLiteral("stages"));
    o.folder = parser.value(QStringLiteral("folder"));
    return o;
}

// simdjson's on-demand parser visiting every value of the text, building nothing: the
// floor under any reader of the payload.
size_t visitAll(simdjson::ondemand::value value)
{
    using simdjson::ondemand::json_type;
    size_t seen = 1;
    switch (value.type().value()) {
    case json_type::object:
        for (auto field : value.get_object()) {
            seen += field.unescaped_key().value().size();
            seen += visitAll(field.value());
        }
        break;
    case json_type::array:
        for (auto element : value.get_array())
            seen += visitAll(element.value());
        break;
    case json_type::string: seen += value.get_string().value().size(); break;
    case json_type::number: seen += size_t(value.get_double().value() != 0); break;
    case json_type::boolean: seen += size_t(value.get_bool().value()); break;
    case json_type::null: seen += size_t(value.is_null().value()); break;
    }
    return seen;
}

size_t visitPayload(simdjson::ondemand::parser &parser, const simdjson::padded_string &text)
{
    simdjson::ondemand::document document = parser.iterate(text);
    size_t seen = 0;
    for (auto field : document.get_object()) {
        seen += field.unescaped_key().value().size();
        seen += visitAll(field.value());
    }
    return seen;
}

// Each step OrbitraStore::load and save take, in their order, with the preference file's
// own steps as FilePreferenceStore takes them.
void printStages(const Options &o, const StoreData &data, const std::string &payload, const QString &folder,
                 const QString &savedPreferences)
{
    printStage("open: preference file read and checked", medianOf(o.runs, [&] {
                   FilePreferenceStore prefs(savedPreferences);
                   Stopwatch watch;
                   finish(prefs.open(), "opening the saved preferences");
                   return watch.ms();
               }));
    printStage("  baseline: the file's bytes read(2) into one buffer", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   const QByteArray bytes = readWhole(savedPreferences);
                   return watch.ms();
               }));
    printStage("  baseline: UTF-8 check of the payload", medianOf(o.runs, [&] {
                   const QByteArrayView view(payload.data(), qsizetype(payload.size()));
                   Stopwatch watch;
                   if (!view.isValidUtf8())
                       fail(QStringLiteral("the payload is not UTF-8"));
                   return watch.ms();
               }));
    printStage("load: records made as each object closes (readPayload)", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   const StoreData read = readPayload(payload);
                   return watch.ms();
               }));
    printStage("  baseline: the same through each record's tree (readPayloadWithTrees)", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   const StoreData read = readPayloadWithTrees(payload);
                   return watch.ms();
               }));
    printStage("  baseline: simdjson's on-demand visit of every value", medianOf(o.runs, [&] {
                   const simdjson::padded_string padded(payload);
                   simdjson::ondemand::parser parser;
                   Stopwatch watch;
                   if (visitPayload(parser, padded) == 0)
                       fail(QStringLiteral("simdjson visited nothing"));
                   return watch.ms();
               }));
    printStage("  baseline: JSON parse alone, nothing built (Json::accept)", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   if (!Json::accept(payload))
                       fail(QStringLiteral("the payload is not JSON"));
                   return watch.ms();
               }));
    // The way load read the payload before: the whole tree, then the records from it.
    printStage("  baseline: whole tree with depth check (parseJsonText)", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   const Json tree = parseJsonText(payload);
                   return watch.ms();
               }));
    {
        const Json tree = parseJsonText(payload);
        printStage("  baseline: records from the whole tree (readPayloadObject)", medianOf(o.runs, [&] {
                       Stopwatch watch;
                       const StoreData read = readPayloadObject(tree);
                       return watch.ms();
                   }));
        printStage("  baseline: freeing the whole tree", medianOf(o.runs, [&] {
                       auto copy = std::make_unique<Json>(tree);
                       Stopwatch watch;
                       copy.reset();
                       return watch.ms();
                   }));
    }
    printStage("  baseline: all three, as one (readPayloadObject(parseJsonText))", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   { const StoreData read = readPayloadObject(parseJsonText(payload)); }
                   return watch.ms();
               }));

    // Peak memory of opening the file and reading its payload, each way.
    printMemory("open + readPayload: peak memory added", peakGrowthMb([&] {
                    FilePreferenceStore prefs(savedPreferences);
                    finish(prefs.open(), "opening the saved preferences");
                    const std::optional<QByteArray> text = prefs.utf8Text(dataKey);
                    const StoreData read = readPayload(std::string_view(text->constData(), size_t(text->size())));
                }));
    printMemory("  baseline: open + whole tree, then records", peakGrowthMb([&] {
                    FilePreferenceStore prefs(savedPreferences);
                    finish(prefs.open(), "opening the saved preferences");
                    const std::optional<QByteArray> text = prefs.utf8Text(dataKey);
                    const StoreData read = readPayloadObject(
                            parseJsonText(std::string_view(text->constData(), size_t(text->size()))));
                }));

    printStage("save: JSON text of the records (encodePayload)", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   const std::string text = encodePayload(data);
                   return watch.ms();
               }));
    printStage("save: copy into a QByteArray", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   const QByteArray bytes(payload.data(), qsizetype(payload.size()));
                   return watch.ms();
               }));
    const QByteArray bytes(payload.data(), qsizetype(payload.size()));
    printStage("save: UTF-8 check in the preference store", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   if (!QByteArrayView(bytes).isValidUtf8())
                       fail(QStringLiteral("the payload is not UTF-8"));
                   return watch.ms();
               }));
    const QString target = folder + QStringLiteral("/stage.dat");
    printStage("save: QSaveFile write and commit of the file's bytes", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   writeWithSaveFile(target, {QByteArrayView("header line\n"), QByteArrayView(bytes)});
                   return watch.ms();
               }));
    printStage("save: fsync of the folder", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   syncFolder(folder);
                   return watch.ms();
               }));
    printStage("for comparison: JSON tree of the records (dataPayload)", medianOf(o.runs, [&] {
                   Stopwatch watch;
                   const Json built = dataPayload(data);
                   return watch.ms();
               }));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initLibrary();
    const Options o = parseOptions(app);

    const QString base = o.folder.isEmpty() ? QDir::tempPath() : o.folder;
    QTemporaryDir folder(base + QStringLiteral("/bench_store-XXXXXX"));
    if (!folder.isValid())
        fail(QStringLiteral("cannot make a temporary folder in %1: %2").arg(base, folder.errorString()));

    std::printf("bench_store: %d records per list, %d history entries, median of %d runs, files in %s\n",
                o.records, o.history, o.runs, qPrintable(folder.path()));
    const DateTime today(QDate(2025, 3, 5), 9);
    const StoreData data = generateHousehold(o.records, o.history, 20250305, today);
    const std::string payload = encodePayload(data);
    std::printf("payload      %9.2f MB\n", double(payload.size()) / 1e6);
    std::fflush(stdout);

    OrbitraNotificationService notifications;
    SystemClock clock;

    double loadedStateMb = 0;
    // Memory: what the loaded state holds resident (the preference store and the records, on
    // a copy of the file), and the peak a save or a flag write adds on top of it. Goal: no
    // write above 1.3 times the loaded state.
    {
        // Measured first, before the timed loads leave freed memory resident for it to reuse.
        const QString copyPath = folder.filePath(QStringLiteral("memory.dat"));
        {
            FilePreferenceStore writer(copyPath);
            finish(writer.open(), "opening the preferences");
            finish(writer.setFlag(onboardingKey, true), "storing the onboarding flag");
            finish(writer.setUtf8Text(dataKey, QByteArray::fromStdString(payload)), "storing the payload");
        }
        freshHeap();
        const double before = statusMb("VmRSS:");
        auto held = std::make_unique<FilePreferenceStore>(copyPath);
        auto loaded = std::make_unique<OrbitraStore>(&notifications, held.get(), &clock);
        finish(loadStore(*loaded), "loading the copy");
        // The loaded text is let go on the writer's thread: the state is what is left after.
        held->waitForWrites(-1);
        freshHeap();
        const double state = statusMb("VmRSS:") - before;
        // The first save may reuse memory the load freed, which would hide what a save holds.
        finish(loaded->save(), "save");
        const double saving = peakGrowthMb([&] { finish(loaded->save(), "save"); });
        const double flagging = peakGrowthMb([&] { finish(loaded->setDarkMode(true), "a flag write"); });
        printMemory("loaded state resident (preference store + records)", state);
        loadedStateMb = state;
        std::printf("memory %-64s %9.1f MB   ratio %.2f   goal <= 1.3\n", "save: peak added on the loaded state",
                    saving, (state + saving) / state);
        std::printf("memory %-64s %9.1f MB   ratio %.2f   goal <= 1.3\n", "flag write: peak added on the loaded state",
                    flagging, (state + flagging) / state);
        std::fflush(stdout);
    }


    // load: stored text -> records, against parsing the same text alone.
    MemoryPreferenceStore memory;
    memory.values.insert(dataKey, MemoryPreferenceStore::paddedText(payload));
    memory.values.insert(onboardingKey, true);
    std::vector<double> loadMs, parseMs, visitMs;
    const simdjson::padded_string padded(payload);
    simdjson::ondemand::parser onDemand;
    size_t visited = 0;
    for (int run = 0; run < o.runs; ++run) {
        auto store = std::make_unique<OrbitraStore>(&notifications, &memory, &clock);
        freshHeap();
        Stopwatch loadWatch;
        finish(loadStore(*store), "load");
        loadMs.push_back(loadWatch.ms());
        // A payload the store refuses loads in no time and would flatter the figure.
        if (run == 0 && store->data() != data)
            fail(QStringLiteral("the generated household did not load back as it was generated"));
        store.reset();

        freshHeap();
        Stopwatch parseWatch;
        const Json tree = Json::parse(payload);
        parseMs.push_back(parseWatch.ms());

        freshHeap();
        Stopwatch visitWatch;
        visited += visitPayload(onDemand, padded);
        visitMs.push_back(visitWatch.ms());
    }
    if (visited == 0)
        fail(QStringLiteral("simdjson visited nothing"));
    printFigure("load", median(loadMs), "JSON parse", median(parseMs), 2.0);
    printFigure("load", median(loadMs), "simdjson on-demand visit", median(visitMs), 1.5);
    // What a reader that makes the records cannot avoid whatever its parser: fresh memory of
    // their size, written once (one block here, where the records are many small ones).
    {
        const size_t bytes = size_t(std::max(0.0, loadedStateMb) * 1e6);
        const double touchMs = medianOf(o.runs, [&] {
            Stopwatch watch;
            std::unique_ptr<char[]> block(new char[bytes]);
            std::memset(block.get(), 1, bytes);
            // Read back, so that the compiler cannot leave the block out.
            asm volatile("" : : "r"(block.get()) : "memory");
            const double ms = watch.ms();
            block.reset();
            return ms;
        });
        std::printf("%-12s %9.1f ms   %-34s %9.1f ms   ratio %.2f   (%.1f MB, the loaded records' memory)\n",
                    "fresh memory", touchMs, "baseline (simdjson on-demand visit)", median(visitMs),
                    touchMs / median(visitMs), loadedStateMb);
        std::fflush(stdout);
    }

    // save: records -> preference file on disk, against dumping a JSON tree of the same
    // records, built beforehand, and writing the bytes with QSaveFile.
    const QString prefsPath = folder.filePath(QStringLiteral("preferences.dat"));
    const QString baselinePath = folder.filePath(QStringLiteral("baseline.json"));
    FilePreferenceStore prefs(prefsPath);
    finish(prefs.open(), "opening the preferences");
    finish(prefs.setFlag(onboardingKey, true), "storing the onboarding flag");
    finish(prefs.setUtf8Text(dataKey, QByteArray::fromStdString(payload)), "storing the payload");
    OrbitraStore store(&notifications, &prefs, &clock);
    finish(loadStore(store), "loading from the preference file");
    if (store.data() != data)
        fail(QStringLiteral("the preference file did not give back the generated household"));
    const Json tree = dataPayload(store.data());
    std::vector<double> saveMs, dumpWriteMs;
    for (int run = 0; run < o.runs; ++run) {
        Stopwatch saveWatch;
        finish(store.save(), "save");
        saveMs.push_back(saveWatch.ms());

        Stopwatch dumpWatch;
        const std::string bytes = tree.dump();
        writeWithSaveFile(baselinePath, {viewOf(bytes)});
        dumpWriteMs.push_back(dumpWatch.ms());
    }
    printFigure("save", median(saveMs), "dump + QSaveFile", median(dumpWriteMs), 2.0);

    // The same save against writing the same text without the checks the save gained (a file
    // changed behind its back, owner-only modes, the failure shown): what the safety costs.
    const QString uncheckedPath = folder.filePath(QStringLiteral("unchecked.dat"));
    std::vector<double> uncheckedMs;
    for (int run = 0; run < o.runs; ++run) {
        Stopwatch watch;
        const std::string text = encodePayload(store.data());
        const QByteArray bytes(text.data(), qsizetype(text.size()));
        // The store checked the text was UTF-8 before these checks came; that stays in both.
        if (!QByteArrayView(bytes).isValidUtf8())
            fail(QStringLiteral("the payload is not UTF-8"));
        QSaveFile file(uncheckedPath);
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly) || file.write("header line\n") < 0 || file.write(bytes) != bytes.size()
            || !file.flush() || !file.commit())
            fail(QStringLiteral("cannot write %1").arg(uncheckedPath));
        syncFolder(folder.path());
        uncheckedMs.push_back(watch.ms());
    }
    printFigure("checked save", median(saveMs), "same write, no new checks", median(uncheckedMs), 1.1);

    // From a change to its bytes on disk, while the screens take their time over the
    // announcement (here 500 ms of busy work stands in for them): the write must not wait
    // for them. Goal: one save plus 50 ms.
    std::vector<double> landedMs;
    QMetaObject::Connection screens = QObject::connect(&store, &OrbitraStore::changed, [] {
        Stopwatch busy;
        while (busy.ms() < 500) {
        }
    });
    for (int run = 0; run < o.runs; ++run) {
        const std::optional<FileIdentity> before = identityOf(prefsPath);
        std::atomic<double> landed{-1};
        Stopwatch watch;
        std::thread watcher([&] {
            while (watch.ms() < 30'000) {
                if (identityOf(prefsPath) != before) {
                    landed = watch.ms();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        finish(setMonthlyBudget(store, 1000 + run), "a change");
        watcher.join();
        if (landed < 0)
            fail(QStringLiteral("the change never reached the disk"));
        landedMs.push_back(landed);
    }
    QObject::disconnect(screens);
    std::printf("%-12s %9.1f ms   %-34s %9.1f ms   goal <= save + 50 ms\n", "change->disk", median(landedMs),
                "one save", median(saveMs));
    // From a change to its announcement, on which the screens recompute: the save must not
    // come first. Baseline: encoding the payload, which is what a change used to wait for.
    std::vector<double> announcedMs, encodeMs;
    {
        const Stopwatch *current = nullptr;
        double seen = -1;
        const QMetaObject::Connection heard = QObject::connect(&store, &OrbitraStore::changed, [&] {
            if (current && seen < 0)
                seen = current->ms();
        });
        for (int run = 0; run < o.runs; ++run) {
            freshHeap();
            seen = -1;
            const Stopwatch watch;
            current = &watch;
            finish(setMonthlyBudget(store, 2000 + run), "a change");
            current = nullptr;
            if (seen < 0)
                fail(QStringLiteral("the change was never announced"));
            announcedMs.push_back(seen);

            const Stopwatch encodeWatch;
            const QByteArray bytes = payloadBytesOf(store.data());
            encodeMs.push_back(encodeWatch.ms());
        }
        QObject::disconnect(heard);
    }
    printFigure("change->told", median(announcedMs), "encoding the payload", median(encodeMs), 0.1);
    // A restore's write of the records it brings: what the caller's thread spends before the
    // write goes to the writer, against encoding the same payload there.
    std::vector<double> handedMs;
    for (int run = 0; run < o.runs; ++run) {
        StoreReplacement replacement{store.data(), std::nullopt, std::nullopt, QStringLiteral("bench-%1").arg(run)};
        freshHeap();
        const Stopwatch watch;
        QCoro::Task<> writing = store.saveReplacement(replacement);
        handedMs.push_back(watch.ms());
        finish(std::move(writing), "a restore's write");
    }
    printFigure("restore->writer", median(handedMs), "encoding the payload", median(encodeMs), 0.1);

    std::printf("prefs file   %9.2f MB\n", double(QFileInfo(prefsPath).size()) / 1e6);
    // Before the stages, which hold copies of their own.
    std::printf("peak RSS     %9.1f MB\n", peakRssMb());
    std::fflush(stdout);

    if (o.stages)
        printStages(o, data, payload, folder.path(), prefsPath);
    return 0;
}
