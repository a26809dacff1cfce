// Time from process start to the first frame on screen, for Orbitra over an empty profile
// and over households of 1,000, 3,000 and 10,000 records per list, each beside a bare Qt
// Quick window with one rectangle started the same way in the same run; with the peak memory
// of each, the time until the event loop is idle after that frame, and the empty profile
// started over QGuiApplication beside the QApplication the program makes. Then the longest frame while the whole expenses list of the largest household
// scrolls from top to bottom, beside a bare ListView of as many plain rows scrolled the same
// way. Needs an X server (tools/bench runs it under Xvfb).

#include "householdgenerator.h"

#include "core/appinit.h"
#include "core/payload.h"
#include "host/application.h"
#include "platform/filepreferencestore.h"

#include <QCommandLineParser>
#include <QDirIterator>
#include <QQuickItem>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace orbitra;

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// After the first frame: the event loop counts as idle once a timer of no interval has come
// round at least every `busyMs` for `quietMs`. Reports when that began, and the longest the
// loop was kept busy before it (what an input or a second frame would have waited).
constexpr qint64 busyMs = 3;
constexpr qint64 quietMs = 100;

struct IdleWatch {
    qint64 last = 0;
    qint64 quietSince = 0;
    qint64 longestBusy = 0;
};

void watchForIdle(const std::function<void(qint64 idle, double longestBusyMs)> &done)
{
    auto watch = std::make_shared<IdleWatch>();
    watch->last = watch->quietSince = nowNs();
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, watch, done] {
        const qint64 now = nowNs();
        const qint64 gap = now - watch->last;
        watch->last = now;
        if (gap > busyMs * 1'000'000) {
            watch->longestBusy = std::max(watch->longestBusy, gap);
            watch->quietSince = now;
        } else if (now - watch->quietSince >= quietMs * 1'000'000) {
            timer->stop();
            done(watch->quietSince, double(watch->longestBusy) / 1e6);
        }
    });
    timer->start();
}

// In the child: report the first frame of `window`, when its root was made, when the event
// loop went idle after it, and leave.
void reportFirstFrame(QQuickWindow *window)
{
    const qint64 root = nowNs();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [root] {
        const qint64 frame = nowNs();
        const double rss = peakRssMb();
        watchForIdle([frame, rss, root](qint64 idle, double longestBusyMs) {
            std::printf("frame %lld rss %.1f root %lld idle %lld busy %.2f\n", static_cast<long long>(frame), rss,
                        static_cast<long long>(root), static_cast<long long>(idle), longestBusyMs);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }, Qt::SingleShotConnection);
}

int runBare(QGuiApplication &app)
{
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 1280; height: 720; visible: true\n"
                    "  Rectangle { anchors.fill: parent; color: \"#F2F2F2\" } }\n");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    reportFirstFrame(window);
    return app.exec();
}

// Scrolling: after the first frame, `list` moves down by `step` pixels a frame until its
// end; the child prints the longest and the median time between frames, and `visitMs`.
constexpr qreal scrollStep = 600;

void scrollToEnd(QQuickWindow *window, QQuickItem *list, double visitMs = 0)
{
    auto times = std::make_shared<std::vector<double>>();
    auto last = std::make_shared<qint64>(0);
    QObject::connect(window, &QQuickWindow::frameSwapped, list, [window, list, times, last, visitMs] {
        const qint64 now = nowNs();
        if (*last)
            times->push_back(double(now - *last) / 1e6);
        *last = now;
        if (list->property("atYEnd").toBool() && !times->empty()) {
            std::vector<double> sorted = *times;
            std::sort(sorted.begin(), sorted.end());
            std::printf("scroll %.2f %.2f %zu %d %.2f %.2f\n", sorted.back(), sorted[sorted.size() / 2], sorted.size(),
                        list->property("count").toInt(), sorted[sorted.size() * 99 / 100], visitMs);
            std::fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        list->setProperty("contentY", list->property("contentY").toReal() + scrollStep);
        window->update();
    });
    window->update();
}

int runBareScroll(QGuiApplication &app, int rows)
{
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("rows"), rows}});
    engine.loadData("import QtQuick\n"
                    "Window { required property int rows; width: 1280; height: 720; visible: true; color: \"#F2F2F2\"\n"
                    "  ListView { objectName: \"list\"; anchors.fill: parent; spacing: 8; model: rows\n"
                    "    delegate: Rectangle { required property int index; width: ListView.view.width; height: 72\n"
                    "      radius: 22; color: \"white\"\n"
                    "      Text { x: 16; y: 14; text: \"Row \" + index; font.pixelSize: 15; font.bold: true }\n"
                    "      Text { x: 16; y: 38; text: \"Shopping • 5 Mar\"; font.pixelSize: 13 } } } }\n");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    auto *list = window->findChild<QQuickItem *>(QStringLiteral("list"));
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, list] { scrollToEnd(window, list); },
                     Qt::SingleShotConnection);
    return app.exec();
}

// The Money tab's first visit (built then, not at start), timed to its first frame; then its
// "Show all" list of expenses, scrolled from its first row to its last.
void scrollExpenses(QQuickWindow *window)
{
    auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell"));
    if (!shell) {
        QCoreApplication::exit(1);
        return;
    }
    const qint64 visiting = nowNs();
    shell->setProperty("index", 1);
    auto *page = shell->findChild<QQuickItem *>(QStringLiteral("moneyPage"));
    auto *preview = page ? page->findChild<QQuickItem *>(QStringLiteral("expensesPreview")) : nullptr;
    auto *button = preview ? preview->findChild<QObject *>(QStringLiteral("showAllButton")) : nullptr;
    if (!button) {
        QCoreApplication::exit(1);
        return;
    }
    QObject::connect(window, &QQuickWindow::frameSwapped, page, [window, page, button, visiting] {
        const double visitMs = double(nowNs() - visiting) / 1e6;
        QMetaObject::invokeMethod(button, "clicked");
        auto *list = page->findChild<QQuickItem *>(QStringLiteral("fullList"));
        if (!list) {
            QCoreApplication::exit(1);
            return;
        }
        // From the list's own first frame on.
        QObject::connect(window, &QQuickWindow::frameSwapped, list,
                         [window, list, visitMs] { scrollToEnd(window, list, visitMs); }, Qt::SingleShotConnection);
    }, Qt::SingleShotConnection);
}

// What the program does at start, up to its first frame; with `scroll`, then the expenses.
int runOrbitra(QGuiApplication &app, bool scroll)
{
    initLibrary();
    QQmlEngine engine;
    OrbitraApplication application(&engine);
    auto starting = [](OrbitraApplication &orbitra, bool scroll) -> QCoro::Task<> {
        QQuickWindow *window = co_await orbitra.start();
        if (!window) {
            QCoreApplication::exit(1);
            co_return;
        }
        if (scroll)
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] { scrollExpenses(window); },
                             Qt::SingleShotConnection);
        else
            reportFirstFrame(window);
        window->show();
    }(application, scroll);
    return app.exec();
}

// A profile folder holding a household of `records` per list, none for an empty profile.
// Answers the size of its data file in MB.
double writeData(const QString &dataHome, const StoreData &data)
{
    const QString path = dataHome + QStringLiteral("/orbitra/preferences.dat");
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        FilePreferenceStore prefs(path);
        QCoro::waitFor(prefs.open());
        QCoro::waitFor(prefs.setFlag(QStringLiteral("orbitra_onboarding_complete_v1"), true));
        QCoro::waitFor(prefs.setText(QStringLiteral("orbitra_data_v1"), fromStd(encodePayload(data))));
    }
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

double writeProfile(const QString &dataHome, int records)
{
    if (records <= 0)
        return 0;
    return writeData(dataHome, generateHousehold(records, 24, 7, DateTime(QDate::currentDate(), 9)));
}

// Money alone over two years: 600 bills paid monthly (12,000 payments) and 600 expenses.
double writeMoneyProfile(const QString &dataHome)
{
    StoreData data = generateHousehold(600, 20, 7, DateTime(QDate::currentDate(), 9));
    data.reminders.clear();
    data.documents.clear();
    data.vehicles.clear();
    data.incomeSources.clear();
    data.savingsGoals.clear();
    return writeData(dataHome, data);
}

// A fresh copy of `from` for one start, since the program may write to its profile.
void copyProfile(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

struct Figures {
    double ms = 0;
    double rssMb = 0;
    double afterRootMs = 0;  // from the root made (the store loaded) to the first frame
    double idleMs = 0;       // from the start to the event loop idle after the first frame
    double busyMs = 0;       // the longest the loop was busy between the two
};

// Starts the child `runs` times in a profile copied from `profile`; answers the words of each
// run's last output line.
std::vector<QList<QByteArray>> runChild(const QStringList &arguments, const QString &profile, int runs)
{
    std::vector<QList<QByteArray>> outputs;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        if (!profile.isEmpty())
            copyProfile(profile, home.filePath(QStringLiteral("data")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(env);
        const qint64 started = nowNs();
        child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_startup: the %s child failed: %s\n", qPrintable(arguments.join(' ')),
                         child.readAllStandardError().constData());
            std::exit(1);
        }
        QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        words.prepend(QByteArray::number(started));
        outputs.push_back(words);
    }
    return outputs;
}

Figures measure(const QString &mode, const QString &profile, int runs)
{
    std::vector<double> times, memory, afterRoot, idle, busy;
    for (const QList<QByteArray> &words : runChild({mode}, profile, runs)) {
        // started, "frame", ns, "rss", MB, "root", ns, "idle", ns, "busy", ms
        times.push_back(double(words.value(2).toLongLong() - words.value(0).toLongLong()) / 1e6);
        memory.push_back(words.value(4).toDouble());
        afterRoot.push_back(double(words.value(2).toLongLong() - words.value(6).toLongLong()) / 1e6);
        idle.push_back(double(words.value(8).toLongLong() - words.value(0).toLongLong()) / 1e6);
        busy.push_back(words.value(10).toDouble());
    }
    const auto median = [](std::vector<double> &values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {median(times), median(memory), median(afterRoot), median(idle), median(busy)};
}

struct Scroll {
    double longestMs = 0;
    double medianMs = 0;
    int frames = 0;
    int rows = 0;
    double p99Ms = 0;
    double visitMs = 0;  // the Money tab's first visit, to its first frame
};

// The run whose longest frame is the median of the runs' longest frames.
Scroll measureScroll(const QStringList &arguments, const QString &profile, int runs)
{
    std::vector<Scroll> all;
    for (const QList<QByteArray> &words : runChild(arguments, profile, runs))
        all.push_back({words.value(2).toDouble(), words.value(3).toDouble(), words.value(4).toInt(), words.value(5).toInt(),
                       words.value(6).toDouble(), words.value(7).toDouble()});
    std::sort(all.begin(), all.end(), [](const Scroll &a, const Scroll &b) { return a.longestMs < b.longestMs; });
    return all[all.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--child") {
            const QByteArray mode = argv[i + 1];
            // The program makes a QApplication (its charts need one); "orbitra-gui" starts it
            // over the plain QGuiApplication, to show what that costs.
            if (mode == "bare" || mode == "orbitra-gui") {
                QGuiApplication app(argc, argv);
                return mode == "bare" ? runBare(app) : runOrbitra(app, false);
            }
            QApplication app(argc, argv);
            // A household written to $XDG_DATA_HOME, for starting and profiling the program by hand;
            // "write-money" writes the one of money movements alone.
            if (mode == "write")
                return writeProfile(qEnvironmentVariable("XDG_DATA_HOME"), i + 2 < argc ? QByteArray(argv[i + 2]).toInt() : 0) > 0 ? 0 : 1;
            if (mode == "write-money")
                return writeMoneyProfile(qEnvironmentVariable("XDG_DATA_HOME")) > 0 ? 0 : 1;
            if (mode == "bare-scroll")
                return runBareScroll(app, i + 2 < argc ? QByteArray(argv[i + 2]).toInt() : 0);
            return runOrbitra(app, mode == "scroll");
        }
    }

    QGuiApplication app(argc, argv);
    initLibrary();
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Starts of each program (median)."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("Ignored here.")});
    parser.parse(app.arguments());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_startup: needs an X server (DISPLAY); run it through tools/bench\n");
        return 1;
    }

    QTemporaryDir profiles;
    const Figures bare = measure(QStringLiteral("bare"), {}, runs);
    std::printf("bench_startup: median of %d starts; households get 24 history entries per record\n", runs);
    std::printf("first frame, bare Qt Quick window                %8.1f ms   peak RSS %7.1f MB   "
                "root made to first frame %6.1f ms   idle after it at %6.1f ms (longest busy %5.1f ms)\n",
                bare.ms, bare.rssMb, bare.afterRootMs, bare.idleMs, bare.busyMs);
    {
        const Figures gui = measure(QStringLiteral("orbitra-gui"), {}, runs);
        const Figures widgets = measure(QStringLiteral("orbitra"), {}, runs);
        std::printf("first frame, empty profile, QApplication         %8.1f ms   peak RSS %7.1f MB   "
                    "baseline: over QGuiApplication %8.1f ms, peak RSS %7.1f MB   ratio: time %.2f, memory %.2f\n",
                    widgets.ms, widgets.rssMb, gui.ms, gui.rssMb, widgets.ms / gui.ms, widgets.rssMb / gui.rssMb);
    }
    QString largest;
    int largestRecords = 0;
    // Goals, as ratios to the bare window: time, then memory (0: none).
    const auto goals = [](int records) -> std::pair<double, double> {
        switch (records) {
        case 1000: return {2.0, 0};
        case 10000: return {6.0, 2.2};
        default: return {0, 0};
        }
    };
    const auto print = [&](const char *what, double mb, const Figures &f, std::pair<double, double> goal) {
        std::printf("first frame, %-30s (%6.1f MB) %8.1f ms   peak RSS %7.1f MB   "
                    "root made to first frame %6.1f ms   ratio to bare: time %.2f, memory %.2f   "
                    "idle after it at %6.1f ms (longest busy %5.1f ms), ratio to bare %.2f",
                    what, mb, f.ms, f.rssMb, f.afterRootMs, f.ms / bare.ms, f.rssMb / bare.rssMb, f.idleMs, f.busyMs,
                    f.idleMs / bare.idleMs);
        QStringList goals;
        if (goal.first > 0)
            goals.append(QStringLiteral("time <= %1").arg(goal.first, 0, 'f', 1));
        if (goal.second > 0)
            goals.append(QStringLiteral("memory <= %1").arg(goal.second, 0, 'f', 1));
        if (!goals.isEmpty())
            std::printf("   goal: %s", qPrintable(goals.join(QStringLiteral(", "))));
        std::printf("\n");
        std::fflush(stdout);
    };
    {
        const QString profile = profiles.filePath(QStringLiteral("money"));
        const double mb = writeMoneyProfile(profile);
        print("12,600 money movements", mb, measure(QStringLiteral("orbitra"), profile, runs), {1.8, 1.8});
    }
    for (const int records : {0, 1000, 3000, 10000}) {
        const QString profile = profiles.filePath(QString::number(records));
        const double mb = writeProfile(profile, records);
        const Figures f = measure(QStringLiteral("orbitra"), records ? profile : QString(), runs);
        print(qPrintable(QStringLiteral("%1 records per list").arg(records)), mb, f, goals(records));
        if (records > largestRecords) {
            largest = profile;
            largestRecords = records;
        }
    }

    const Scroll orbitra = measureScroll({QStringLiteral("scroll")}, largest, runs);
    const Scroll plain = measureScroll({QStringLiteral("bare-scroll"), QString::number(orbitra.rows)}, {}, runs);
    std::printf("first visit of the Money tab, %d records per list: %8.1f ms to its first frame   "
                "baseline: first frame of the bare window (process start included) %8.1f ms\n",
                largestRecords, orbitra.visitMs, bare.ms);
    std::printf("scrolling %d expenses top to bottom, %.0f px a frame, %d frames: longest frame %6.2f ms, 99th percentile "
                "%6.2f ms, median %6.2f ms   goal: longest <= 16.7 ms\n",
                orbitra.rows, scrollStep, orbitra.frames, orbitra.longestMs, orbitra.p99Ms, orbitra.medianMs);
    std::printf("  baseline: bare ListView of %d plain rows, %d frames:     longest frame %6.2f ms, 99th percentile "
                "%6.2f ms, median %6.2f ms\n",
                plain.rows, plain.frames, plain.longestMs, plain.p99Ms, plain.medianMs);
    return 0;
}
