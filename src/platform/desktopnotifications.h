#pragma once

#include "platform/notificationfacility.h"
#include "platform/notificationschedule.h"

#include <QDBusConnection>
#include <QThreadPool>

#include <chrono>

namespace orbitra {

// The freedesktop notification server on the session bus.
namespace desktopnotify {
inline constexpr char service[] = "org.freedesktop.Notifications";
inline constexpr char path[] = "/org/freedesktop/Notifications";
inline constexpr char interface[] = "org.freedesktop.Notifications";
// A server that has not answered by then is taken as missing; the next moment tries again.
inline constexpr std::chrono::milliseconds callTimeout{5000};

// Shows the notification at once: Notify with the application's name, its icon by name from
// the installed theme, its desktop entry and the server's default expiry. Never blocks; throws
// NotificationError when the server is missing, refuses or does not answer in time.
QCoro::Task<> show(QDBusConnection bus, ScheduledNotification notification);
// Succeeds when a notification server answers GetServerInformation.
QCoro::Task<> ping(QDBusConnection bus);
}  // namespace desktopnotify

// Notifications scheduled in a file of their own (NotificationSchedule) that a deliverer
// (the app, or the notifier agent while it runs) shows at their moments through the desktop's
// notification server. Changes of the schedule are written on a thread of their own, one
// after another, in the order they were made.
class DesktopNotificationFacility final : public NotificationFacility {
public:
    // With a notifier program, permission granted also turns the agent on (its autostart
    // entry written, and started now so that it delivers once the app is closed), and
    // setBackgroundDelivery follows the switch (off: the entry removed; the agent then leaves).
    // Emptying the schedule leaves the agent alone: new records schedule again.
    explicit DesktopNotificationFacility(const QString &schedulePath,
                                         QDBusConnection bus = QDBusConnection::sessionBus(),
                                         QString notifierProgram = QString());
    ~DesktopNotificationFacility() override;  // waits for the writes still queued

    QCoro::Task<> initialize() override;
    QCoro::Task<> apply(QList<ScheduleChange> changes) override;
    QCoro::Task<> show(ScheduledNotification notification) override;
    QCoro::Task<> requestPermission() override;
    QCoro::Task<> setBackgroundDelivery(bool on) override;

    QString schedulePath() const { return m_schedule.path(); }
    int scheduleWrites() const { return m_schedule.writeCount(); }

private:
    NotificationSchedule m_schedule;  // used only on m_pool's thread
    QDBusConnection m_bus;
    QString m_notifier;
    QThreadPool m_pool;
};

}  // namespace orbitra
