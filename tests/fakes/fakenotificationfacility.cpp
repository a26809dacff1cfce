/*
 * Keeps notifications in memory, so that a test can read the resulting schedule as well as the
 * batches that led to it. Each operation checks its failure setting before touching any state, so
 * a failed call leaves no trace in the lists.
 */
#include "fakes/fakenotificationfacility.h"

#include <algorithm>

namespace orbitra::test {

QCoro::Task<> FakeNotificationFacility::initialize()
{
    if (failInitialize)
        throw NotificationError(QStringLiteral("no notification facility"));
    co_return;
}

QCoro::Task<> FakeNotificationFacility::apply(QList<ScheduleChange> list)
{
    if (!failure.isEmpty())
        throw NotificationError(failure);
    // The batch is kept whole as one element, even when it is empty.
    changes.append(list);
    for (const ScheduleChange &change : list) {
        switch (change.kind) {
        case ScheduleChange::Schedule:
            // An entry with an identifier already in use replaces the earlier one.
            scheduled.insert(change.entry.id, change.entry);
            break;
        case ScheduleChange::Cancel:
            scheduled.remove(change.entry.id);
            break;
        case ScheduleChange::CancelRecord:
            // Matches by payload, so one change can remove several entries with different
            // identifiers.
            scheduled.removeIf([&](const auto &it) { return it.value().payload == change.entry.payload; });
            break;
        case ScheduleChange::CancelAll:
            scheduled.clear();
            break;
        }
    }
    co_return;
}

QCoro::Task<> FakeNotificationFacility::show(ScheduledNotification notification)
{
    if (!failure.isEmpty())
        throw NotificationError(failure);
    shown.append(notification);
    co_return;
}

QCoro::Task<> FakeNotificationFacility::requestPermission()
{
    // noService only selects the cause; without a failure text the request succeeds.
    if (!failure.isEmpty())
        throw NotificationError(failure, noService ? NotificationError::Cause::NoService : NotificationError::Cause::Failed);
    co_return;
}

QList<ScheduledNotification> FakeNotificationFacility::entries() const
{
    // The map yields values by ascending identifier, and the stable sort keeps that order among
    // entries with equal times.
    QList<ScheduledNotification> list = scheduled.values();
    std::stable_sort(list.begin(), list.end(),
                     [](const ScheduledNotification &a, const ScheduledNotification &b) { return a.atMs < b.atMs; });
    return list;
}

}  // namespace orbitra::test
