#include "core/clock.h"
#include "core/format.h"
#include "core/recordlists.h"
#include "core/store.h"
#include "notifications/notificationplan.h"
#include "notifications/notificationservice.h"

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

QCoro::Task<> OrbitraStore::addReminder(QString title, DateTime when, QList<int> warningMinutes, bool allDay,
                                        QString category, QString location, QString notes, QString recurrence)
{
    OrbitraReminder reminder;
    reminder.id = newId(*m_clock);
    reminder.title = std::move(title);
    reminder.when = when;
    reminder.warningMinutes = std::move(warningMinutes);
    reminder.done = false;
    reminder.category = std::move(category);
    reminder.location = std::move(location);
    reminder.notes = std::move(notes);
    reminder.allDay = allDay;
    reminder.recurrence = std::move(recurrence);
    m_data.reminders.append(std::move(reminder));
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::upsertReminder(OrbitraReminder reminder)
{
    const qsizetype found = indexOfId(m_data.reminders, reminder.id);
    if (found < 0) {
        m_data.reminders.append(std::move(reminder));
    } else {
        const OrbitraReminder old = m_data.reminders[found];
        co_await m_planner->cancelNotifications(old);
        // Other operations ran during the wait: find the record again. An item deleted in the
        // meantime stays deleted; the delete was asked for after this edit began.
        const qsizetype now = indexOfId(m_data.reminders, reminder.id);
        if (now < 0)
            co_return;
        m_data.reminders[now] = std::move(reminder);
    }
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::deleteReminder(QString id)
{
    const qsizetype found = indexOfId(m_data.reminders, id);
    if (found >= 0) {
        const OrbitraReminder old = m_data.reminders[found];
        co_await m_planner->cancelNotifications(old);
    }
    removeId(m_data.reminders, id);
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::completeReminder(QString id)
{
    const qsizetype found = indexOfId(m_data.reminders, id);
    if (found < 0)
        co_return;
    const OrbitraReminder old = m_data.reminders[found];
    co_await m_planner->cancelNotifications(old);
    // Completed as it stands after the wait: an edit that landed meanwhile is what moves on.
    // One deleted meanwhile stays deleted (its delete saved and re-planned).
    const qsizetype now = indexOfId(m_data.reminders, id);
    if (now < 0)
        co_return;
    const OrbitraReminder &current = m_data.reminders[now];
    if (current.recurrence != QLatin1String("none")) {
        const DateTime next = nextOccurrence(current.when, current.recurrence, m_clock->now());
        m_data.reminders[now] = current.copyWith({.when = next, .done = false});
    } else {
        m_data.reminders[now] = current.copyWith({.done = true});
    }
    co_await commit(Replan::Yes);
}

}  // namespace orbitra
