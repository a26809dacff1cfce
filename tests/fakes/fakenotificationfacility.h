#pragma once

#include "platform/notificationfacility.h"

#include <QMap>

namespace orbitra::test {

// The notification facility in memory: what is scheduled, by identifier, and every change
// it was handed (one per write of a real schedule).
class FakeNotificationFacility final : public NotificationFacility {
public:
    QMap<quint32, ScheduledNotification> scheduled;
    QList<QList<ScheduleChange>> changes;
    QList<ScheduledNotification> shown;
    QString failure;  // when set, every operation fails with it
    bool failInitialize = false;
    bool noService = false;  // requestPermission fails as when no notification server runs

    QCoro::Task<> initialize() override;
    QCoro::Task<> apply(QList<ScheduleChange> changes) override;
    QCoro::Task<> show(ScheduledNotification notification) override;
    QCoro::Task<> requestPermission() override;

    // The scheduled entries, soonest first.
    QList<ScheduledNotification> entries() const;
};

}  // namespace orbitra::test
