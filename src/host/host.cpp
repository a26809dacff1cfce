#include "host.h"

#include "core/appinit.h"
#include "core/diagnostics.h"
#include "platform/atomicfile.h"
#include "platform/desktopcolourscheme.h"
#include "platform/desktopnotifications.h"
#include "platform/notificationdeliverer.h"
#include "core/clock.h"
#include "platform/filepreferencestore.h"
#include "platform/singleinstance.h"
#include "application.h"
#include "windowhost.h"
#include "x11window.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace orbitra {

namespace {

// How long the end of the process waits for writes already on their way to the disk.
constexpr int writeBoundMs = 10'000;

QtMessageHandler qtMessages = nullptr;
OrbitraApplication *running = nullptr;

// Qt ends the process with qFatal() when no platform plugin can start, as without a
// display, or when the display goes away at the end of a session: an abort, a core dump
// and, on some desktops, a crash report. It leaves quietly with 1 instead, once the
// writes already queued are on disk.
void platformMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qtMessages)
        qtMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        if (running)
            running->finishWrites(writeBoundMs);
        std::fflush(stderr);
        std::_Exit(1);
    }
}

// Termination signals (logout, kill, Ctrl+C) become an ordinary close on the event loop,
// which lets the pending write finish; the handler itself only writes a byte.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void catchTerminationSignals(QObject *context, const std::function<void()> &quit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

}  // namespace

int runHost(int &argc, char **argv, std::unique_ptr<PreferenceStore> preferences,
            const std::function<void(QQmlEngine &)> &prepareEngine)
{
    ignoreFileSizeSignal();
    qtMessages = qInstallMessageHandler(platformMessages);
    // Qt Charts draws its QML charts through the Graphics View framework, which needs the
    // widgets' application object; everything else here would do with QGuiApplication.
    QApplication app(argc, argv);
    qInstallMessageHandler(qtMessages);

    initLibrary();
    QGuiApplication::setApplicationDisplayName(QCoreApplication::applicationName());
    // Matches orbitra.desktop; on X11 WM_CLASS already follows the application name.
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
    // The installed theme's icon, so that it follows the desktop's scaling; the bundled one
    // when Orbitra runs from its build folder.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orbitra"), QIcon(QStringLiteral(":/icons/orbitra.svg"))));
    // The host ends the event loop itself, with the exit code start-up decided.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // One process per data folder: a second start shows the first one's window and leaves.
    std::optional<SingleInstance> instance;
    // The user's own data gets the user's own notification schedule; a host over other
    // preferences (a tool, a sample household) schedules nothing.
    std::unique_ptr<NotificationFacility> notifications;
    if (!preferences) {
        // The agent is installed beside the program; run from elsewhere, there is none.
        const QString notifier = QCoreApplication::applicationDirPath() + QStringLiteral("/orbitra-notifier");
        notifications = std::make_unique<DesktopNotificationFacility>(
                NotificationSchedule::defaultPath(), QDBusConnection::sessionBus(),
                QFileInfo(notifier).isExecutable() ? notifier : QString());
        const QString path = FilePreferenceStore::defaultPath();
        instance.emplace(QFileInfo(path).absolutePath());
        if (instance->claim() == SingleInstance::Claim::Taken) {
            if (!instance->activateOther(5000))
                diagnostic(QStringLiteral("Orbitra is already running with the data in %1 (process %2)")
                                   .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
                                   .arg(instance->otherProcess()));
            return 0;
        }
        preferences = std::make_unique<FilePreferenceStore>(path);
    }

    // The title bar's hint exists only for X11 window managers; on Wayland the compositor or
    // Qt's own decorations choose the frame's colours and there is nothing to set. Asked for
    // now, the portal's answer usually arrives before the window is shown.
    std::optional<DesktopColourScheme> colourScheme;
    if (x11::available()) {
        colourScheme.emplace(QDBusConnection::sessionBus());
        colourScheme->start(std::chrono::seconds(2));
    }

    QQmlEngine engine;
    if (prepareEngine)
        prepareEngine(engine);
    OrbitraApplication application(&engine, std::move(preferences));
    // Shows the schedule's notifications while this window is open and no notifier agent
    // holds the deliverer's name.
    std::optional<NotificationDeliverer> deliverer;
    if (notifications) {
        application.useNotificationFacility(std::move(notifications));
        deliverer.emplace(NotificationSchedule::defaultPath(), &appClock(), QDBusConnection::sessionBus());
        deliverer->start();
    }
    running = &application;
    WindowHost host(application, colourScheme ? &*colourScheme : nullptr);
    if (instance)
        QObject::connect(&*instance, &SingleInstance::activationRequested, &host, &WindowHost::activate);
    catchTerminationSignals(&host, [&host] { host.close(); });
    // exit() does nothing before the event loop runs.
    QTimer::singleShot(0, &host, [&host] { host.start(); });
    const int code = app.exec();

    // Everything the user did is on its way to the disk; once it is there, nothing is left to
    // do but free memory, which for a large household takes seconds the user would see as a
    // process that will not go away.
    if (!application.finishWrites(writeBoundMs))
        diagnostic(QStringLiteral("Orbitra ended before its last change reached the disk"));
    instance.reset();  // the lock and the socket go with the process
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace orbitra
