#include "calendar/reminderoperations.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"

namespace orbitra {

namespace {

// The first occurrence strictly after now, at least one step on. A recurrence that
// advanceRecurringDate does not know leaves the date where it is.
DateTime nextOccurrence(const DateTime &when, const QString &recurrence, const DateTime &now)
{
    DateTime candidate = advanceRecurringDate(when, recurrence);
    while (candidate <= now) {
        const DateTime next = advanceRecurringDate(candidate, recurrence);
        if (next == candidate)
            break;
        candidate = next;
    }
    return candidate;
}

}  // namespace

QCoro::Task<> addReminder(OrbitraStore &store, QString title, DateTime when, QList<int> warningMinutes,
                          bool allDay, QString category, QString location, QString notes, QString recurrence)
{
    OrbitraReminder reminder;
    reminder.id = newId(store.clock());
    reminder.title = std::move(title);
    reminder.when = when;
    reminder.warningMinutes = std::move(warningMinutes);
    reminder.done = false;
    reminder.category = std::move(category);
    reminder.location = std::move(location);
    reminder.notes = std::move(notes);
    reminder.allDay = allDay;
    reminder.recurrence = std::move(recurrence);
    QCoro::Task<> appending = store.appendRecord(std::move(reminder), Replan::Yes);
    co_await std::move(appending);
}

QCoro::Task<> upsertReminder(OrbitraStore &store, OrbitraReminder reminder)
{
    QCoro::Task<> upserting = store.upsertRecord(std::move(reminder), Replan::Yes);
    co_await std::move(upserting);
}

QCoro::Task<> deleteReminder(OrbitraStore &store, QString id)
{
    QCoro::Task<std::optional<OrbitraReminder>> deleting =
            store.deleteRecord<OrbitraReminder>(std::move(id), Replan::Yes, OrbitraStore::IfMissing::Commit);
    co_await std::move(deleting);
}

QCoro::Task<> completeReminder(OrbitraStore &store, QString id)
{
    // Completed as it stands after the cancel: an edit that landed meanwhile is what moves on.
    const Clock *clock = &store.clock();
    QCoro::Task<bool> changing = store.changeRecord<OrbitraReminder>(
            std::move(id),
            [clock](const OrbitraReminder &current) -> std::optional<OrbitraReminder> {
                if (current.recurrence != QLatin1String("none"))
                    return current.copyWith({.when = nextOccurrence(current.when, current.recurrence, clock->now()),
                                             .done = false});
                return current.copyWith({.done = true});
            },
            Replan::Yes, QStringLiteral("Reminder completed"));
    co_await std::move(changing);
}

}  // namespace orbitra
