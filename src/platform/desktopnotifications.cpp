/*
 * Talks to the desktop's notification server over D-Bus and keeps the schedule file and the
 * notifier agent's autostart entry in step with what the app asks for. Showing and pinging go
 * straight to the bus as asynchronous calls, while folder creation and schedule changes are queued
 * on a pool with a single thread. Failures from either side reach the caller as a
 * NotificationError thrown out of the awaited task.
 */
#include "platform/desktopnotifications.h"

#include "platform/atomicfile.h"
#include "platform/notifierautostart.h"

#include <QProcess>
#include <algorithm>

#include <QCoroDBus>
#include <QCoroFuture>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

namespace orbitra {

namespace desktopnotify {

namespace {
QDBusMessage call(const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                          QLatin1String(method));
}

// Gives "name: message", so the D-Bus error name stays visible even when the server sends an empty
// message.
QString errorText(const QDBusError &error)
{
    return error.name() + QStringLiteral(": ") + error.message();
}
}  // namespace

// Both parameters are taken by value because the coroutine goes on using its own copies after the
// caller's arguments may be gone.
QCoro::Task<> show(QDBusConnection bus, ScheduledNotification notification)
{
    if (!bus.isConnected())
        throw NotificationError(QStringLiteral("no session bus"));
    QDBusMessage message = call("Notify");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("orbitra")}};
    // D-Bus builds the signature from the C++ types, so the order and the explicit uint and qint32
    // matter. The 0 replaces no earlier notification, the empty list offers no actions, and -1
    // leaves the expiry to the server.
    message << QStringLiteral("Orbitra") << uint(0) << QStringLiteral("orbitra") << notification.title
            << notification.body << QStringList() << hints << qint32(-1);
    const QDBusPendingCall pending = bus.asyncCall(message, int(callTimeout.count()));
    co_await pending;
    // The typed reply also turns an answer that does not carry a uint into an error, so a
    // malformed reply throws as well.
    const QDBusPendingReply<uint> reply = pending;
    if (reply.isError())
        throw NotificationError(errorText(reply.error()));
}

QCoro::Task<> ping(QDBusConnection bus)
{
    // Whatever stops the question (no bus, no owner of the name, no reply in time), nobody
    // answered for notifications.
    if (!bus.isConnected())
        throw NotificationError(QStringLiteral("no session bus"), NotificationError::Cause::NoService);
    // Only the arrival of a reply counts; the server's details are not read.
    const QDBusPendingCall pending = bus.asyncCall(call("GetServerInformation"), int(callTimeout.count()));
    co_await pending;
    if (pending.isError())
        throw NotificationError(errorText(pending.error()), NotificationError::Cause::NoService);
}

}  // namespace desktopnotify

DesktopNotificationFacility::DesktopNotificationFacility(const QString &schedulePath, QDBusConnection bus,
                                                         QString notifierProgram)
    : m_schedule(schedulePath), m_bus(std::move(bus)), m_notifier(std::move(notifierProgram))
{
    m_pool.setMaxThreadCount(1);  // changes land in the order they were made
    m_pool.setObjectName(QStringLiteral("notification schedule"));
}

DesktopNotificationFacility::~DesktopNotificationFacility()
{
    // Queued jobs hold a plain pointer to m_schedule, so they must end before the members are
    // destroyed.
    m_pool.waitForDone();
}

QCoro::Task<> DesktopNotificationFacility::initialize()
{
    const QString folder = QFileInfo(m_schedule.path()).absolutePath();
    // Run on the same single thread as the writes, so changes applied after this call find the
    // folder already handled.
    QFuture<bool> making = QtConcurrent::run(&m_pool, [folder] { return makePrivateFolder(folder); });
    if (!co_await making)
        throw NotificationError(QStringLiteral("cannot create the folder %1").arg(folder));
}

QCoro::Task<> DesktopNotificationFacility::apply(QList<ScheduleChange> changes)
{
    // GCC 12 destroys a lambda made inside a co_await expression twice: started on its own.
    QFuture<QString> writing =
        QtConcurrent::run(&m_pool, [schedule = &m_schedule, changes = std::move(changes)]() mutable {
            return schedule->apply(std::move(changes));
        });
    // The job reports failure as text, and an empty text means the changes were applied.
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw NotificationError(error);
}

// Never suspends: the entry is checked, written or removed on the calling thread.
QCoro::Task<> DesktopNotificationFacility::setBackgroundDelivery(bool on)
{
    if (m_notifier.isEmpty())
        co_return;
    if (!on) {
        if (const QString removing = removeNotifierAutostart(); !removing.isEmpty())
            throw NotificationError(QStringLiteral("the notifier's autostart entry stays: ") + removing);
        co_return;
    }
    // An entry already there means an agent already runs (it leaves only once the entry goes).
    if (QFileInfo::exists(notifierAutostartPath()))
        co_return;
    if (const QString error = writeNotifierAutostart(m_notifier); !error.isEmpty())
        throw NotificationError(QStringLiteral("the notifier's autostart entry cannot be written: ") + error);
    // Started after the entry is written, since the agent stays only while the entry exists.
    // Detached, it outlives the app.
    QProcess::startDetached(m_notifier, {});
}

QCoro::Task<> DesktopNotificationFacility::show(ScheduledNotification notification)
{
    co_await desktopnotify::show(m_bus, std::move(notification));
}

QCoro::Task<> DesktopNotificationFacility::requestPermission()
{
    // Asked first, so that without a notification server this throws before any autostart entry is
    // written or agent started.
    co_await desktopnotify::ping(m_bus);
    if (m_notifier.isEmpty())
        co_return;
    // Unlike setBackgroundDelivery(true), this does not stop at an existing entry: it writes it
    // again and starts the program each time.
    if (const QString error = writeNotifierAutostart(m_notifier); !error.isEmpty())
        throw NotificationError(QStringLiteral("the notifier's autostart entry cannot be written: ") + error);
    // It waits for the deliverer's name while this window holds it.
    QProcess::startDetached(m_notifier, {});
}

}  // namespace orbitra
