#pragma once

#include "platform/notificationschedule.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace orbitra {

// Why the notification facility could not do what it was asked.
class NotificationError : public std::runtime_error {
public:
    explicit NotificationError(const QString &reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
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
    // Succeeds when notifications can be shown on this desktop.
    virtual QCoro::Task<> requestPermission() = 0;
    // Whether notifications are delivered while the app is closed; follows the user's switch.
    virtual QCoro::Task<> setBackgroundDelivery(bool on)
    {
        Q_UNUSED(on)
        co_return;
    }
};

}  // namespace orbitra
