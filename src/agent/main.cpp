// orbitra-notifier: shows Orbitra's scheduled notifications while Orbitra is closed. Started at
// login by the autostart entry Orbitra writes when notifications are switched on; it leaves
// when that entry is removed (notifications switched off, or a reset). It sleeps until the
// next moment, and delivers only while it holds the deliverer's bus name, so an open Orbitra
// window and the agent never both show a notification.

#include "core/clock.h"
#include "platform/notificationdeliverer.h"
#include "platform/notificationschedule.h"
#include "platform/notifierautostart.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QFileSystemWatcher>

using namespace orbitra;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same data folder as the app's (AppDataLocation of "orbitra").
    QCoreApplication::setApplicationName(QStringLiteral("orbitra"));
    QCoreApplication::setOrganizationName(QString());

    const QString entry = notifierAutostartPath();
    if (!QFileInfo::exists(entry))
        return 0;  // switched off
    QFileSystemWatcher watcher({QFileInfo(entry).absolutePath()});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &app, [entry] {
        if (!QFileInfo::exists(entry))
            QCoreApplication::quit();
    });

    NotificationDeliverer deliverer(NotificationSchedule::defaultPath(), &appClock(), QDBusConnection::sessionBus());
    deliverer.start();
    return app.exec();
}
