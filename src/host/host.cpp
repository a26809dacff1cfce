#include "host.h"

#include "core/appinit.h"
#include "core/startup.h"
#include "platform/desktopcolourscheme.h"
#include "windowhost.h"
#include "x11window.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace orbitra {

namespace {

QtMessageHandler qtMessages = nullptr;

// Qt ends the process with qFatal() when no platform plugin can start, as without a
// display: an abort, a core dump and, on some desktops, a crash report. Not being able to
// open a window is a failed start, which leaves quietly with 1 like the others.
void platformMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qtMessages)
        qtMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        std::_Exit(1);
    }
}

}  // namespace

int runHost(int &argc, char **argv, std::unique_ptr<PreferenceStore> preferences,
            const std::function<void(QQmlEngine &)> &prepareEngine)
{
    qtMessages = qInstallMessageHandler(platformMessages);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(qtMessages);

    initLibrary();
    QGuiApplication::setApplicationDisplayName(QCoreApplication::applicationName());
    // Matches orbitra.desktop; on X11 WM_CLASS already follows the application name.
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
    // The host ends the event loop itself, with the exit code start-up decided.
    QGuiApplication::setQuitOnLastWindowClosed(false);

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
    WindowHost host(application, colourScheme ? &*colourScheme : nullptr);
    // exit() does nothing before the event loop runs.
    QTimer::singleShot(0, &host, [&host] { host.start(); });
    return app.exec();
}

}  // namespace orbitra
