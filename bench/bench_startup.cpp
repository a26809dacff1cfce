// Time from process start to the first frame on screen, for Orbitra over an empty profile
// and over a sample household, each beside a bare Qt Quick window with one rectangle started
// the same way in the same run; with the peak memory of each. Needs an X server (tools/bench
// runs it under Xvfb).

#include "householdgenerator.h"

#include "core/appinit.h"
#include "core/payload.h"
#include "core/startup.h"
#include "platform/filepreferencestore.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// In the child: report the first frame of `window` and leave.
void reportFirstFrame(QQuickWindow *window)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        std::printf("frame %lld rss %.1f\n", static_cast<long long>(nowNs()), peakRssMb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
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

// What the program does at start, up to its first frame.
int runOrbitra(QGuiApplication &app)
{
    initLibrary();
    QQmlEngine engine;
    OrbitraApplication application(&engine);
    auto starting = [](OrbitraApplication &orbitra) -> QCoro::Task<> {
        QQuickWindow *window = co_await orbitra.start();
        if (!window) {
            QCoreApplication::exit(1);
            co_return;
        }
        reportFirstFrame(window);
        window->show();
    }(application);
    return app.exec();
}

// A profile folder: empty, or a household with a few years of history.
void writeProfile(const QString &dataHome, bool sample)
{
    if (!sample)
        return;
    const QString path = dataHome + QStringLiteral("/orbitra/preferences.json");
    QDir().mkpath(QFileInfo(path).absolutePath());
    FilePreferenceStore prefs(path);
    QCoro::waitFor(prefs.open());
    QCoro::waitFor(prefs.setFlag(QStringLiteral("orbitra_onboarding_complete_v1"), true));
    const StoreData data = generateHousehold(25, 24, 7, DateTime(QDate::currentDate(), 9));
    QCoro::waitFor(prefs.setText(QStringLiteral("orbitra_data_v1"), fromStd(encodePayload(data))));
}

struct Figures {
    double ms = 0;
    double rssMb = 0;
};

Figures measure(const QString &mode, bool sample, int runs)
{
    std::vector<double> times, memory;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        writeProfile(home.filePath(QStringLiteral("data")), sample);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(env);
        const qint64 started = nowNs();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_startup: the %s child failed: %s\n", qPrintable(mode),
                         child.readAllStandardError().constData());
            std::exit(1);
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        times.push_back(double(words.value(1).toLongLong() - started) / 1e6);
        memory.push_back(words.value(3).toDouble());
    }
    std::sort(times.begin(), times.end());
    std::sort(memory.begin(), memory.end());
    return {times[times.size() / 2], memory[memory.size() / 2]};
}

}  // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--child") {
            QGuiApplication app(argc, argv);
            return QByteArray(argv[i + 1]) == "bare" ? runBare(app) : runOrbitra(app);
        }
    }

    QGuiApplication app(argc, argv);
    initLibrary();
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Starts of each program (median)."), QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("Ignored here.")});
    parser.parse(app.arguments());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_startup: needs an X server (DISPLAY); run it through tools/bench\n");
        return 1;
    }

    const Figures bare = measure(QStringLiteral("bare"), false, runs);
    const Figures empty = measure(QStringLiteral("orbitra"), false, runs);
    const Figures sample = measure(QStringLiteral("orbitra"), true, runs);
    for (const auto &[name, f] : {std::pair{"first frame, empty profile ", empty}, std::pair{"first frame, sample household", sample}}) {
        std::printf("%s %8.1f ms   baseline (bare Qt Quick window) %8.1f ms   ratio %.2f   goal <= 1.5\n", name, f.ms,
                    bare.ms, f.ms / bare.ms);
        std::printf("%s %8.1f MB   peak RSS of the bare window     %8.1f MB\n", "  peak RSS                   ", f.rssMb,
                    bare.rssMb);
    }
    return 0;
}
