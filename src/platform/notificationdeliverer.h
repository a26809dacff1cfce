#pragma once

#include "platform/notificationschedule.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class QDBusServiceWatcher;
class QSocketNotifier;

namespace orbitra {

class Clock;

// Shows the schedule's notifications at their moments through the desktop's notification
// server, then takes them out of the schedule. One deliverer at a time per session: whoever
// holds the bus name delivers (the app, or the notifier agent), the others wait for it to be
// free. A notification whose moment passed while nothing could show it is shown once if that
// was within a day, else dropped.
//
// It sleeps until the next moment: a single timer, re-armed when the schedule file changes,
// when the wall clock is set or jumps (a resume from suspend), and after each delivery. A
// server that is missing or does not answer is tried again a minute later, without blocking.
//
// It keeps only what it needs of the schedule (the due entries, a few at a time, and the next
// moment), and remembers what it has shown for as long as that could be due: a schedule that
// cannot record a delivery (its lock or file unusable) never gets a notification shown twice
// by the same deliverer.
class NotificationDeliverer : public QObject {
    Q_OBJECT

public:
    static constexpr char busName[] = "org.orbitra.Notifier";

    // The clock is not owned and outlives the deliverer.
    NotificationDeliverer(const QString &schedulePath, const Clock *clock, QDBusConnection bus,
                          QObject *parent = nullptr);
    ~NotificationDeliverer() override;

    // Asks for the bus name; delivers once it holds it.
    void start();
    bool delivering() const { return m_delivering; }
    // When the timer is set to go off next, in the clock's milliseconds; 0 when it is not set.
    qint64 nextWakeMs() const { return m_timer.isActive() ? m_nextMs : 0; }

public slots:
    // The wall clock moved other than by ticking: every wait is measured again.
    void clockChanged();

signals:
    void deliveringChanged();
    void shown(const orbitra::ScheduledNotification &notification);
    // A look at the schedule ended; the timer is armed for what remains.
    void settled();

private:
    QCoro::Task<> prepareFolder();
    void requestName();
    void watchClock();
    void schedulePass();
    QCoro::Task<> pass();
    QCoro::Task<> passLogged();
    void arm(qint64 nextMs, qint64 nowMs);

    NotificationSchedule m_schedule;  // used only on m_pool's thread
    const Clock *m_clock;
    QDBusConnection m_bus;
    QThreadPool m_pool;
    QTimer m_timer;
    QTimer m_soon;  // gathers bursts of file events into one look
    QFileSystemWatcher m_watcher;
    QDBusServiceWatcher *m_nameWatcher = nullptr;
    QSocketNotifier *m_clockNotifier = nullptr;
    int m_clockFd = -1;
    qint64 m_nextMs = 0;
    // Shown by this deliverer and still within the day they could be due in.
    ShownMoments m_shown;
    // Shown, but not yet taken out of the schedule file.
    QList<ScheduledNotification> m_unrecorded;
    qint64 m_recordAgainMs = 0;  // after a failed record, when to try again
    QString m_loggedReadError;
    bool m_loggedRecordError = false;
    bool m_delivering = false;
    bool m_busy = false;
    bool m_again = false;
    // Cleared when the deliverer goes: a look under way finds out at its next wait and stops
    // there without touching it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace orbitra
