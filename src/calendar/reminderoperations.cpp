#include "calendar/reminderoperations.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/repeatrule.h"
#include "core/store.h"

namespace orbitra {

namespace {

// Completing moves a repeating item to its first occurrence strictly after now, at least one
// step on, with its end and its count moving along; once its rule has ended it retires like a
// one-off. An old recurrence text this version does not know leaves it where it is.
OrbitraReminder completed(const OrbitraReminder &current, const DateTime &now)
{
    if (current.repeat.isEmpty() && current.recurrence == QLatin1String("none"))
        return current.copyWith({.done = true});
    const std::optional<RepeatRule> rule = reminderRule(current);
    if (!rule)
        return current.copyWith({.done = false});
    const std::optional<RepeatAdvance> next = advanceRule(*rule, current.when, now);
    if (!next)
        return current.copyWith({.done = true});
    OrbitraReminder moved = current.copyWith({.when = next->when, .done = false, .end = endMovedTo(current, next->when)});
    if (rule->count && !current.repeat.isEmpty()) {
        RepeatRule left = *rule;
        left.count = next->count;
        moved.repeat = repeatText(left);
    }
    return moved;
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

QCoro::Task<> addReminder(OrbitraStore &store, OrbitraReminder reminder)
{
    reminder.id = newId(store.clock());
    reminder.done = false;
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
                return completed(current, clock->now());
            },
            Replan::Yes, QStringLiteral("Reminder completed"));
    co_await std::move(changing);
}

}  // namespace orbitra
