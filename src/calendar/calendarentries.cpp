#include "calendar/calendarentries.h"

#include "core/format.h"
#include "core/store.h"

#include <QStringList>

#include <algorithm>

namespace orbitra {

namespace {

const QString separator = QStringLiteral(" • ");

// Compared exactly: a category typed "health" is not the Health category.
QString reminderIcon(const QString &category)
{
    if (category == QLatin1String("Health"))
        return QStringLiteral("health_and_safety");
    if (category == QLatin1String("Work"))
        return QStringLiteral("work");
    if (category == QLatin1String("Travel"))
        return QStringLiteral("flight");
    if (category == QLatin1String("Task"))
        return QStringLiteral("task_alt");
    return QStringLiteral("event");
}

QString reminderSubtitle(const OrbitraReminder &reminder)
{
    QStringList parts;
    parts.append(reminder.allDay ? QStringLiteral("All day")
                                 : QStringLiteral("%1:%2")
                                           .arg(reminder.when.hour(), 2, 10, QLatin1Char('0'))
                                           .arg(reminder.when.minute(), 2, 10, QLatin1Char('0')));
    parts.append(reminder.category);
    const QString location = reminder.location.trimmed();
    if (!location.isEmpty())
        parts.append(location);
    if (reminder.recurrence != QLatin1String("none"))
        parts.append(recurrenceLabel(reminder.recurrence));
    return parts.join(separator);
}

CalendarEntry entry(const QString &group, const QString &title, const QString &subtitle, const DateTime &when,
                    const QString &icon)
{
    CalendarEntry e;
    e.group = group;
    e.title = title;
    e.subtitle = subtitle;
    e.when = when;
    e.icon = icon;
    return e;
}

}  // namespace

CalendarEntry::Source CalendarEntry::source() const
{
    if (reminder)
        return Source::Reminder;
    if (bill)
        return Source::Bill;
    if (income)
        return Source::Income;
    if (vehicle)
        return Source::Vehicle;
    return Source::Document;
}

QString CalendarEntry::sourceId() const
{
    if (reminder)
        return reminder->id;
    if (bill)
        return bill->id;
    if (income)
        return income->id;
    if (vehicle)
        return vehicle->id;
    return document ? document->id : QString();
}

QList<CalendarEntry> calendarEntries(const QList<OrbitraReminder> &reminders, const QList<Bill> &bills,
                                     const QList<IncomeSource> &incomeSources, const QList<Vehicle> &vehicles,
                                     const QList<OrbitraDocument> &documents)
{
    QList<CalendarEntry> entries;
    for (const OrbitraReminder &reminder : reminders) {
        if (reminder.done)
            continue;  // the Calendar screen lists completed items on their own
        CalendarEntry added = entry(QStringLiteral("Events"), reminder.title, reminderSubtitle(reminder), reminder.when,
                                    reminderIcon(reminder.category));
        added.reminder = reminder;
        entries.append(std::move(added));
    }
    for (const Bill &bill : bills) {
        if (bill.paid)
            continue;
        CalendarEntry added = entry(QStringLiteral("Bills"), bill.name,
                                    money(bill.amount) + QStringLiteral(" due • ") + bill.category, atTime(bill.dueDate),
                                    QStringLiteral("receipt_long"));
        added.bill = bill;
        entries.append(std::move(added));
    }
    for (const IncomeSource &income : incomeSources) {
        if (!income.active)
            continue;
        CalendarEntry added = entry(QStringLiteral("Paydays"), income.name,
                                    money(income.amount) + QStringLiteral(" expected • ") + income.category,
                                    atTime(income.nextDate), QStringLiteral("payments"));
        added.income = income;
        entries.append(std::move(added));
    }
    for (const Vehicle &vehicle : vehicles) {
        const QString name = vehicle.displayName();
        for (const VehicleDeadline &deadline : vehicle.deadlines()) {
            CalendarEntry added = entry(QStringLiteral("Vehicles"), name + separator + deadline.label,
                                        vehicle.registration.toUpper(), atTime(deadline.date), deadline.icon);
            added.vehicle = vehicle;
            added.deadline = deadline.label;
            entries.append(std::move(added));
        }
    }
    for (const OrbitraDocument &document : documents) {
        if (!document.expiryDate)
            continue;
        CalendarEntry added = entry(QStringLiteral("Documents"), document.name,
                                    document.category + QStringLiteral(" • document expiry"), atTime(*document.expiryDate),
                                    QStringLiteral("file_copy"));
        added.document = document;
        entries.append(std::move(added));
    }
    // Stable: equal times keep the order collected above.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CalendarEntry &a, const CalendarEntry &b) { return a.when < b.when; });
    return entries;
}

QList<CalendarEntry> calendarEntries(const OrbitraStore &store)
{
    return calendarEntries(store.reminders(), store.bills(), store.incomeSources(), store.vehicles(),
                           store.documents());
}

}  // namespace orbitra
