#pragma once

#include "platform/notificationschedule.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace orbitra {

// Why the notification facility could not do what it was asked. NoService: nothing on the
// desktop answered for notifications at all (no notification server running), which the
// user can put right, unlike a failure of Orbitra's own part.
class NotificationError : public std::runtime_error {
public:
    enum class Cause { Failed, NoService };
    explicit NotificationError(const QString &reason, Cause cause = Cause::Failed)
        : std::runtime_error(reason.toStdString()), m_reason(reason), m_cause(cause)
    {
    }
    QString reason() const { return m_reason; }
    Cause cause() const { return m_cause; }

private:
    QString m_reason;
    Cause m_cause;
};

// The desktop's notification facility: a schedule kept by identifier that shows each
// notification at its moment, and a way to show one at once. Every operation throws
// NotificationError on failure.
class NotificationFacility {
public:
    virtual ~NotificationFacility() = default;
    virtual QCoro::Task<> initialize() = 0;
    // Applies the steps in order, as one change of the schedule.
    virtual QCoro::Task<> apply(QList<ScheduleChange> changes) = 0;
    virtual QCoro::Task<> show(ScheduledNotification notification) = 0;
    // Succeeds when notifications can be shown on this desktop; throws with Cause::NoService
    // when no notification service answers.
    virtual QCoro::Task<> requestPermission() = 0;
    // Whether notifications are delivered while the app is closed; follows the user's switch.
    virtual QCoro::Task<> setBackgroundDelivery(bool on)
    {
        Q_UNUSED(on)
        co_return;
    }
};

}  // namespace orbitra
