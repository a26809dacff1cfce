/*
 * Stands between the program and the platform's notification facility: schedule and cancel steps
 * are collected in a batch, turned into changes and passed on in one call. initialize() has to
 * succeed first, because the calls that reach the facility check the flag it sets and otherwise do
 * nothing, without queueing the request for later. Single schedules and cancels are batches of one
 * step, so apply() is where passed warnings are dropped, keys become ids and a failed change is
 * logged.
 */
#include "notifications/notificationservice.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "platform/notificationfacility.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace orbitra {

// FNV-1a over the UTF-16 units, cut to 31 bits so that the id of a non-empty key also fits a
// signed int. A cancel finds its entry by computing the id again, so the result must stay the same
// between runs; other constants would no longer match entries already scheduled.
quint32 notificationId(const QString &key)
{
    quint32 h = 0x811C9DC5u;
    for (const QChar unit : key) {
        // Unsigned overflow wraps by design. For the key "a" the product is 0xE40C292C, and the
        // mask leaves 0x640C292C.
        h = (h ^ unit.unicode()) * 16777619u;
        h &= 0x7FFFFFFFu;
    }
    return h;
}

// Accepts a moment in the past as well; the comparison with the clock waits until apply().
void NotificationBatch::schedule(QString key, QString title, QString body, QString payload, qint64 atUsec)
{
    m_steps.append({ScheduleChange::Schedule, std::move(key), std::move(title), std::move(body), std::move(payload), atUsec});
}

void NotificationBatch::cancel(QString key)
{
    m_steps.append({ScheduleChange::Cancel, std::move(key), {}, {}, {}, 0});
}

// Carries a payload and no key, so apply() computes no id for it.
void NotificationBatch::cancelRecord(QString payload)
{
    m_steps.append({ScheduleChange::CancelRecord, {}, {}, {}, std::move(payload), 0});
}

void NotificationBatch::cancelAll()
{
    m_steps.append({ScheduleChange::CancelAll, {}, {}, {}, {}, 0});
}

// America/New_York becomes "New York time", Etc/UTC becomes "UTC" and Etc/GMT-10 becomes "UTC+10".
// The universal names and fixed offsets have to be tested before the city rule, which would turn
// Etc/UTC into "UTC time".
QString friendlyZoneName(const QByteArray &zoneId)
{
    const QString id = QString::fromUtf8(zoneId).trimmed();
    if (id.isEmpty())
        return QStringLiteral("Device local time");
    // Lets the list below match both UTC and Etc/UTC; the untouched id is still needed for the
    // later tests.
    QString name = id.startsWith(QLatin1String("Etc/")) ? id.mid(4) : id;
    static const QStringList universal{QStringLiteral("UTC"),       QStringLiteral("UCT"),  QStringLiteral("Universal"),
                                       QStringLiteral("Zulu"),      QStringLiteral("GMT"),  QStringLiteral("GMT0"),
                                       QStringLiteral("GMT+0"),     QStringLiteral("GMT-0"), QStringLiteral("Greenwich")};
    if (universal.contains(name))
        return QStringLiteral("UTC");
    // Etc/GMT+5 is five hours behind UTC.
    static const QRegularExpression fixed(QStringLiteral("^GMT([+-])(\\d{1,2})$"));
    if (const QRegularExpressionMatch m = fixed.match(name); m.hasMatch() && id.startsWith(QLatin1String("Etc/")))
        return QStringLiteral("UTC") + (m.captured(1) == QLatin1String("+") ? QStringLiteral("−") : QStringLiteral("+"))
               + QString::number(m.captured(2).toInt());
    if (!id.contains(QLatin1Char('/')))
        return id;  // CET, EST5EDT: no city to name
    // The last section is the city, also in ids of three parts: America/Argentina/Buenos_Aires
    // gives "Buenos Aires time".
    name = id.section(QLatin1Char('/'), -1);
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name + QStringLiteral(" time");
}

OrbitraNotificationService::OrbitraNotificationService(QObject *parent) : QObject(parent) {}

OrbitraNotificationService::OrbitraNotificationService(NotificationFacility *facility, const Clock *clock,
                                                       QObject *parent)
    : QObject(parent), m_facility(facility), m_clock(clock)
{
}

QCoro::Task<> OrbitraNotificationService::initialize()
{
    // Set before the early return, so the label is there even without a facility.
    m_zoneLabel = friendlyZoneName(QTimeZone::systemTimeZoneId());
    if (!m_facility || !m_clock)
        co_return;  // no facility: inert for the run
    try {
        co_await m_facility->initialize();
        // Reached after the facility's setup has finished without an error. It also implies that
        // m_facility and m_clock are set, which the other methods rely on when they use both
        // unchecked.
        m_initialized = true;
    } catch (const NotificationError &error) {
        diagnostic(QStringLiteral("Orbitra notification setup failed: ") + error.reason());
        m_initialized = false;
    }
}

QCoro::Task<> OrbitraNotificationService::schedule(const QString &key, const QString &title, const QString &body,
                                                   const QString &payload, const DateTime &at)
{
    // The texts go into the batch before anything suspends, so the caller's references are not
    // used afterwards.
    NotificationBatch batch;
    batch.schedule(key, title, body, payload, at.toUsecSinceEpoch());
    co_await apply(std::move(batch));
}

QCoro::Task<> OrbitraNotificationService::cancel(const QString &key)
{
    NotificationBatch batch;
    batch.cancel(key);
    co_await apply(std::move(batch));
}

QCoro::Task<> OrbitraNotificationService::cancelAll()
{
    NotificationBatch batch;
    batch.cancelAll();
    co_await apply(std::move(batch));
}

// Takes the batch by value so that the coroutine owns it across the suspension. A facility error
// ends in a diagnostic, and the awaiting caller does not learn of it.
QCoro::Task<> OrbitraNotificationService::apply(NotificationBatch batch)
{
    if (!m_initialized)
        co_return;
    // Read once, so the whole batch is measured against one moment. It is later than the planner's
    // now, so a warning that fell due in between is dropped here.
    const qint64 now = m_clock->nowUsecSinceEpoch();
    QList<ScheduleChange> changes;
    changes.reserve(batch.steps().size());
    QString firstScheduled, firstCancelled;
    qsizetype scheduled = 0;
    bool cancelsAll = false;
    // The batch is this call's own: its texts move into the changes rather than being copied.
    for (NotificationBatch::Step &step : batch.takeSteps()) {
        ScheduleChange change;
        change.kind = step.kind;
        switch (step.kind) {
        case ScheduleChange::Schedule:
            // This continue belongs to the for loop, so the step skips the append below and does
            // not count as scheduled.
            if (step.atUsec <= now)
                continue;  // never shown late, and no message
            // The key is copied for the error message before the next statement moves it away.
            if (scheduled++ == 0)
                firstScheduled = step.key;
            // Braced initializers are evaluated left to right, so the id is hashed before the key
            // is moved from. The entry takes milliseconds, and the division drops the rest:
            // 1,500,999 microseconds become 1500.
            change.entry = {notificationId(step.key), std::move(step.key), std::move(step.title), std::move(step.body),
                            std::move(step.payload), step.atUsec / 1000};
            break;
        case ScheduleChange::Cancel:
            change.entry.id = notificationId(step.key);
            change.entry.key = step.key;
            if (firstCancelled.isEmpty())
                firstCancelled = step.key;
            break;
        case ScheduleChange::CancelRecord:
            // Names the record in the message when no key came first, as with a budget's cancel.
            if (firstCancelled.isEmpty())
                firstCancelled = step.payload;
            change.entry.payload = std::move(step.payload);
            break;
        case ScheduleChange::CancelAll:
            cancelsAll = true;
            break;
        }
        changes.append(std::move(change));
    }
    // Every step may have been a passed warning; the facility is then not called.
    if (changes.isEmpty())
        co_return;
    try {
        co_await m_facility->apply(std::move(changes));
    } catch (const NotificationError &error) {
        // Lost warnings take precedence in the message: a batch that cancels everything and
        // schedules three names the first and "2 more", and leaves the cancel unmentioned.
        if (scheduled == 1)
            diagnostic(QStringLiteral("Orbitra could not schedule %1: %2").arg(firstScheduled, error.reason()));
        else if (scheduled > 1)
            diagnostic(QStringLiteral("Orbitra could not schedule %1 and %2 more: %3")
                               .arg(firstScheduled).arg(scheduled - 1).arg(error.reason()));
        else if (cancelsAll)
            diagnostic(QStringLiteral("Orbitra could not cancel notifications: ") + error.reason());
        else
            diagnostic(QStringLiteral("Orbitra could not cancel %1: %2").arg(firstCancelled, error.reason()));
    }
}

// Goes straight to show(), past the batch and its time check, under a fixed id and without a key.
// Its payload has none of the record prefixes, so no record's cancel matches it.
QCoro::Task<> OrbitraNotificationService::showTest()
{
    if (!m_initialized)
        co_return;
    co_await m_facility->show({testNotificationId, QString(), QStringLiteral("Orbitra notifications are ready"),
                               QStringLiteral("You will now get reminders for bills, calendar items, paydays and "
                                              "vehicle renewals."),
                               QStringLiteral("orbitra:test"), m_clock->nowUsecSinceEpoch() / 1000});
}

// On false, m_refusal holds a text for the user; the paths through here set or clear it to match
// the result.
QCoro::Task<bool> OrbitraNotificationService::requestPermissions()
{
    const QString setupFailed = QStringLiteral("Orbitra could not set up notifications on this computer.");
    if (!m_initialized) {
        m_refusal = setupFailed;
        co_return false;
    }
    try {
        co_await m_facility->requestPermission();
    } catch (const NotificationError &error) {
        diagnostic(QStringLiteral("Orbitra notification permission failed: ") + error.reason());
        // A missing service gets its own text because the user can start one; other causes get the
        // general message, with the reason going to the diagnostics.
        m_refusal = error.cause() == NotificationError::Cause::NoService
                            ? QStringLiteral("No notification service answered. Start your desktop's "
                                             "notification service, then switch notifications on again.")
                            : setupFailed;
        co_return false;
    }
    // Removes the text of an earlier refusal, which would otherwise outlast the success.
    m_refusal.clear();
    co_return true;
}

// Before a successful initialize() the choice is dropped and not remembered, so it has to be made
// again afterwards. A failure is logged and not returned to the caller.
QCoro::Task<> OrbitraNotificationService::setBackgroundDelivery(bool on)
{
    if (!m_initialized)
        co_return;
    try {
        co_await m_facility->setBackgroundDelivery(on);
    } catch (const NotificationError &error) {
        diagnostic(QStringLiteral("Orbitra could not switch background notifications %1: %2")
                           .arg(on ? QStringLiteral("on") : QStringLiteral("off"), error.reason()));
    }
}

}  // namespace orbitra
