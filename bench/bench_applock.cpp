// The app lock's costs: the first frame of the lock screen beside the first frame of the same
// household without a PIN, both started as separate processes in the same run; and one PIN
// check (the slow hash, on a worker thread), with the longest the UI thread went without
// turning meanwhile. Needs an X server (tools/bench runs it under Xvfb).

#include "householdgenerator.h"

#include "core/appinit.h"
#include "core/payload.h"
#include "host/application.h"
#include "platform/deviceauthenticator.h"
#include "platform/filepreferencestore.h"
#include "platform/memorysecurestore.h"
#include "security/pinhash.h"
#include "security/securityservice.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// In the child: start the program over the profile in $XDG_DATA_HOME and a keyring holding
// $ORBITRA_BENCH_PIN (a hash) when it is set; print when the first frame was drawn and what
// it showed.
int runChild(QGuiApplication &app)
{
    initLibrary();
    QQmlEngine engine;
    OrbitraApplication application(&engine);
    auto keyring = std::make_unique<MemorySecureStore>();
    const QString hash = qEnvironmentVariable("ORBITRA_BENCH_PIN");
    if (!hash.isEmpty()) {
        keyring->values.insert(QString::fromLatin1(securekeys::pin), hash);
        keyring->values.insert(QString::fromLatin1(securekeys::lockEnabled), QStringLiteral("1"));
    }
    application.useSecurityPlatform(std::move(keyring), std::make_unique<NoDeviceAuthenticator>());
    [](OrbitraApplication &orbitra) -> QCoro::Task<> {
        QQuickWindow *window = co_await orbitra.start();
        if (!window) {
            QCoreApplication::exit(1);
            co_return;
        }
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] {
            const bool locked = window->findChild<QQuickItem *>(QStringLiteral("lockScreen")) != nullptr;
            std::printf("frame %lld %s\n", static_cast<long long>(nowNs()), locked ? "lock" : "shell");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }, Qt::SingleShotConnection);
        window->show();
    }(application);
    return app.exec();
}

// Starts the child once; answers the milliseconds to its first frame and what it showed.
std::pair<double, QByteArray> startOnce(const QString &profile, const QString &pinHash)
{
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("data/orbitra")));
    QFile::copy(profile, home.filePath(QStringLiteral("data/orbitra/preferences.dat")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ORBITRA_BENCH_PIN"), pinHash);
    QProcess child;
    child.setProcessEnvironment(env);
    const qint64 started = nowNs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_applock: the child failed: %s\n", child.readAllStandardError().constData());
        std::exit(1);
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    return {double(words.value(1).toLongLong() - started) / 1e6, words.value(2)};
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--child")))
        return runChild(app);
    initLibrary();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_applock: needs an X server (DISPLAY); run it through tools/bench\n");
        return 1;
    }
    const int runs = 7;

    // A household of 1,000 records per list, set up.
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("preferences.dat"));
    {
        FilePreferenceStore prefs(profile);
        QCoro::waitFor(prefs.open());
        QCoro::waitFor(prefs.setFlag(QStringLiteral("orbitra_onboarding_complete_v1"), true));
        const StoreData data = generateHousehold(1000, 24, 7, DateTime(QDate::currentDate(), 9));
        QCoro::waitFor(prefs.setText(QStringLiteral("orbitra_data_v1"), fromStd(encodePayload(data))));
    }
    const QString hash = pinhash::hash(QStringLiteral("2468"));

    // Interleaved, so that a busy machine weighs on both alike.
    std::vector<double> shell, lock;
    for (int run = 0; run < runs; ++run) {
        const auto [shellMs, shellShown] = startOnce(profile, QString());
        const auto [lockMs, lockShown] = startOnce(profile, hash);
        if (shellShown != "shell" || lockShown != "lock") {
            std::fprintf(stderr, "bench_applock: the starts showed %s and %s\n", shellShown.constData(), lockShown.constData());
            return 1;
        }
        shell.push_back(shellMs);
        lock.push_back(lockMs);
    }
    const double shellMs = median(shell), lockMs = median(lock);
    std::printf("bench_applock: median of %d starts, 1,000 records per list\n", runs);
    std::printf("first frame, lock screen (PIN set) %8.1f ms   baseline: first frame without a PIN %8.1f ms   "
                "ratio %.2f   goal <= 1.2\n", lockMs, shellMs, lockMs / shellMs);

    // One PIN check, and how long the UI thread went without turning while it ran.
    MemorySecureStore keyring;
    keyring.values = {{QString::fromLatin1(securekeys::pin), hash}, {QString::fromLatin1(securekeys::lockEnabled), QStringLiteral("1")}};
    OrbitraSecurityService service(&keyring);
    QCoro::waitFor(service.initialize());
    std::vector<double> checks, stalls;
    for (int run = 0; run < runs; ++run) {
        qint64 last = nowNs(), longest = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = nowNs();
            longest = std::max(longest, now - last);
            last = now;
        });
        ticker.start(1);
        QElapsedTimer timer;
        timer.start();
        const bool right = QCoro::waitFor(service.verifyPin(QStringLiteral("2468")));
        checks.push_back(double(timer.nsecsElapsed()) / 1e6);
        stalls.push_back(double(longest) / 1e6);
        if (!right)
            return 1;
    }
    std::printf("verifyPin, right PIN %8.1f ms   goal 50 to 500 ms   longest UI-thread stall meanwhile %6.2f ms   "
                "baseline: one frame at 60 Hz 16.7 ms\n", median(checks), median(stalls));
    return 0;
}
