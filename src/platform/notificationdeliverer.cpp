#include "platform/notificationdeliverer.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "platform/atomicfile.h"
#include "platform/desktopnotifications.h"

#include <QCoroFuture>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orbitra {

namespace {
constexpr qint64 retryMs = 60 * 1000;
// Due entries read in one look; more than this at once would flood the desktop anyway, and the
// rest follow straight after.
constexpr int batch = 100;
// QTimer counts in int milliseconds; a longer wait is measured again when it ends.
constexpr qint64 longestWaitMs = 24LL * 24 * 3600 * 1000;
// Asks the bus to refuse at once when the name is taken, instead of placing this process in a
// queue for it.
constexpr uint nameDoNotQueue = 4;
constexpr uint namePrimaryOwner = 1;
constexpr uint nameAlreadyOwner = 4;

// A wall-clock deadline far away that the kernel cancels whenever the clock is set or
// jumps, which is how a change of the clock (or a resume) is told without polling.
bool armClockWatch(int fd)
{
    itimerspec spec{};
    spec.it_value.tv_sec = std::time(nullptr) + 10LL * 365 * 24 * 3600;
    return ::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}
}  // namespace

NotificationDeliverer::NotificationDeliverer(const QString &schedulePath, const Clock *clock, QDBusConnection bus,
                                             QObject *parent)
    : QObject(parent), m_schedule(schedulePath), m_clock(clock), m_bus(std::move(bus))
{
    // One thread, so reads and updates of the schedule made here never overlap.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("notification delivery"));
    m_timer.setSingleShot(true);
    // A coarse timer may be off by 5%, which is three minutes on a wait of an hour.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &NotificationDeliverer::schedulePass);
    m_soon.setSingleShot(true);
    m_soon.setInterval(20);
    connect(&m_soon, &QTimer::timeout, this, [this] { passLogged(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &NotificationDeliverer::schedulePass);
}

NotificationDeliverer::~NotificationDeliverer()
{
    *m_alive = false;
    // Handed on at once to a deliverer that waits for it, rather than when the bus notices
    // this process has gone.
    if (m_delivering) {
        QDBusMessage message = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
        message << QString::fromLatin1(busName);
        m_bus.send(message);
    }
    // Jobs on the pool use m_schedule through a bare pointer, so they must end before the members
    // are destroyed.
    m_pool.waitForDone();
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

void NotificationDeliverer::start()
{
    prepareFolder();
    watchClock();
    if (!m_bus.isConnected()) {
        diagnostic(QStringLiteral("Orbitra cannot deliver notifications: no session bus"));
        return;
    }
    m_nameWatcher = new QDBusServiceWatcher(QLatin1String(busName), m_bus,
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_nameWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (!m_delivering)
            requestName();
    });
    requestName();
}

QCoro::Task<> NotificationDeliverer::prepareFolder()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QString folder = QFileInfo(m_schedule.path()).absolutePath();
    // Off the caller's thread: the app calls start() from its UI thread.
    QFuture<bool> making = QtConcurrent::run(&m_pool, [folder] { return makePrivateFolder(folder); });
    const bool made = co_await making;
    if (*alive && made)
        m_watcher.addPath(folder);  // the file is replaced by rename, so its folder is watched
}

void NotificationDeliverer::requestName()
{
    QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    message << QString::fromLatin1(busName) << nameDoNotQueue;
    auto *watcher = new QDBusPendingCallWatcher(
            m_bus.asyncCall(message, int(desktopnotify::callTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<uint> reply = *call;
        call->deleteLater();
        const bool held = !reply.isError() && (reply.value() == namePrimaryOwner || reply.value() == nameAlreadyOwner);
        if (held && !m_delivering) {
            m_delivering = true;
            emit deliveringChanged();
            // Entries may have come due before the name was held, and requests made until now were
            // dropped.
            schedulePass();
        }
        // Not held: another deliverer has it; the name watcher says when it is free.
    });
}

void NotificationDeliverer::watchClock()
{
    m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockFd < 0 || !armClockWatch(m_clockFd)) {
        diagnostic(QStringLiteral("Orbitra cannot follow changes of the clock; notifications may come late after one"));
        return;
    }
    m_clockNotifier = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
    connect(m_clockNotifier, &QSocketNotifier::activated, this, [this] {
        quint64 expirations = 0;
        // A clock that was set makes the read fail with ECANCELED; a read that succeeds only means
        // the deadline was reached.
        if (::read(m_clockFd, &expirations, sizeof expirations) < 0 && errno == ECANCELED)
            clockChanged();
        // The deadline is absolute, so it is worked out afresh from the new time.
        armClockWatch(m_clockFd);
    });
}

// The running timer counts elapsed time, so after a jump it would end at the wrong wall-clock
// moment. A new pass works out both what is due and the next wait.
void NotificationDeliverer::clockChanged()
{
    schedulePass();
}

// The timer's slot drops the task this returns, so an exception has to be caught and logged here
// or nobody would see it.
QCoro::Task<> NotificationDeliverer::passLogged()
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        co_await pass();
    } catch (const std::exception &error) {
        // An exception leaves pass() before it clears the flag, and every later pass would then
        // stop at the busy check.
        if (*alive)
            m_busy = false;
        diagnostic(QStringLiteral("Orbitra notification delivery failed: ") + QString::fromUtf8(error.what()));
    }
}

void NotificationDeliverer::schedulePass()
{
    // A running timer is not restarted: changes within 20 ms share one pass, and a steady stream
    // of them cannot put it off.
    if (m_delivering && !m_soon.isActive())
        m_soon.start();
}

QCoro::Task<> NotificationDeliverer::pass()
{
    if (!m_delivering)
        co_return;
    if (m_busy) {
        m_again = true;
        co_return;
    }
    m_busy = true;
    const std::shared_ptr<bool> alive = m_alive;
    do {
        m_again = false;
        const qint64 now = m_clock->nowUsecSinceEpoch() / 1000;
        const qint64 oldest = now - NotificationSchedule::missedWindowMs;
        // Older than a day: never due again, so no longer worth remembering.
        m_shown.removeIf([oldest](const auto &shown) { return shown.second < oldest; });
        m_unrecorded.removeIf([oldest](const ScheduledNotification &entry) { return entry.atMs < oldest; });
        QFuture<std::pair<UpcomingNotifications, QString>> reading =
                QtConcurrent::run(&m_pool, [schedule = &m_schedule, now, skip = m_shown] {
                    QString error;
                    UpcomingNotifications upcoming = schedule->upcoming(now, skip, batch, &error);
                    return std::pair(std::move(upcoming), error);
                });
        const auto [upcoming, readError] = co_await reading;
        if (!*alive)
            co_return;
        // Said once, not at every change of the folder.
        if (readError != m_loggedReadError && !readError.isEmpty())
            diagnostic(QStringLiteral("Orbitra could not read the notification schedule: ") + readError);
        m_loggedReadError = readError;

        bool failed = false;
        bool showed = false;
        for (const ScheduledNotification &entry : upcoming.due) {
            try {
                co_await desktopnotify::show(m_bus, entry);
                if (!*alive)
                    co_return;
            } catch (const NotificationError &error) {
                if (!*alive)
                    co_return;
                // The server is missing or stuck: the rest would fail the same way.
                diagnostic(QStringLiteral("Orbitra could not show %1: %2").arg(entry.key, error.reason()));
                failed = true;
                break;
            }
            m_shown.insert({entry.id, entry.atMs});
            m_unrecorded.append({entry.id, {}, {}, {}, {}, entry.atMs});  // all that recording it needs
            showed = true;
            emit shown(entry);
        }

        // A record that failed is tried again a minute later, not at every change of the folder
        // (a failed write changes the folder too).
        const bool record = (!m_unrecorded.isEmpty() || upcoming.stale) && (showed || now >= m_recordAgainMs);
        if (record) {
            QFuture<QString> writing = QtConcurrent::run(&m_pool, [schedule = &m_schedule, shown = m_unrecorded, now] {
                return schedule->markDelivered(shown, now);
            });
            const QString error = co_await writing;
            if (!*alive)
                co_return;
            if (error.isEmpty()) {
                m_unrecorded.clear();
                m_recordAgainMs = 0;
                m_loggedRecordError = false;
            } else {
                if (!m_loggedRecordError)
                    diagnostic(QStringLiteral("Orbitra cannot take shown notifications out of the schedule; each is "
                                              "shown once while this runs: ")
                               + error);
                m_loggedRecordError = true;
                m_recordAgainMs = now + retryMs;
            }
        }

        qint64 next = upcoming.nextMs;
        const auto sooner = [&next](qint64 at) { next = next == 0 ? at : std::min(next, at); };
        if (failed)
            sooner(now + retryMs);
        else if (upcoming.moreDue)
            sooner(now);
        if (m_recordAgainMs != 0 && !m_unrecorded.isEmpty())
            sooner(m_recordAgainMs);
        arm(next, now);
    } while (m_again);
    m_busy = false;
    emit settled();
}

void NotificationDeliverer::arm(qint64 nextMs, qint64 nowMs)
{
    m_nextMs = nextMs;
    if (nextMs == 0) {
        m_timer.stop();  // nothing scheduled: no wake-ups until the file or the clock changes
        return;
    }
    // A time already past gives 0 and fires at once. For an entry 30 days ahead the timer ends
    // after 24, and the pass it starts arms it for the remaining 6.
    m_timer.start(int(std::clamp(nextMs - nowMs, qint64(0), longestWaitMs)));
}

}  // namespace orbitra
