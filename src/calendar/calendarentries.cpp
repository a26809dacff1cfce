#include "calendar/calendarentries.h"

#include "core/format.h"
#include "core/repeatrule.h"
#include "core/store.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

namespace orbitra {

namespace {

const QString separator = QStringLiteral(" • ");

// Compared exactly: a category typed "health" is not the Health category.
QString reminderIcon(const QString &category)
{
    static const QString health = QStringLiteral("health_and_safety"), work = QStringLiteral("work"),
                         flight = QStringLiteral("flight"), task = QStringLiteral("task_alt"),
                         event = QStringLiteral("event");
    if (category == QLatin1String("Health"))
        return health;
    if (category == QLatin1String("Work"))
        return work;
    if (category == QLatin1String("Travel"))
        return flight;
    if (category == QLatin1String("Task"))
        return task;
    return event;
}

QString reminderSubtitle(const OrbitraReminder &reminder)
{
    const QString time = reminderTimeText(reminder);
    const QString location = reminder.location.trimmed();
    const QString repeats = reminderRepeatText(reminder);
    QString text;
    text.reserve(time.size() + reminder.category.size() + location.size() + repeats.size() + 9);
    text += time;
    text += separator;
    text += reminder.category;
    if (!location.isEmpty()) {
        text += separator;
        text += location;
    }
    if (!repeats.isEmpty()) {
        text += separator;
        text += repeats;
    }
    return text;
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

QString clockText(const DateTime &when)
{
    const int hour = when.hour();
    const int minute = when.minute();
    const QChar text[] = {QChar(u'0' + hour / 10), QChar(u'0' + hour % 10), QChar(u':'), QChar(u'0' + minute / 10),
                          QChar(u'0' + minute % 10)};
    return QString(text, 5);
}

QString reminderTimeText(const OrbitraReminder &reminder)
{
    static const QString dash = QStringLiteral("–");
    if (reminder.allDay) {
        if (!reminder.end || !(reminder.when.date() < reminder.end->date()))
            return QStringLiteral("All day");
        const QDate first = reminder.when.date();
        const QDate last = reminder.end->date();
        const QLocale &locale = appLocale();
        if (first.year() != last.year())
            return locale.toString(first, QStringLiteral("d MMM yyyy")) + dash
                   + locale.toString(last, QStringLiteral("d MMM yyyy"));
        if (first.month() != last.month())
            return locale.toString(first, QStringLiteral("d MMM")) + dash + locale.toString(last, QStringLiteral("d MMM"));
        return QString::number(first.day()) + dash + locale.toString(last, QStringLiteral("d MMM"));
    }
    const QString start = clockText(reminder.when);
    if (!reminder.end || !(reminder.when < *reminder.end))
        return start;
    if (reminder.end->date() == reminder.when.date())
        return start + dash + clockText(*reminder.end);
    return start + dash + appLocale().toString(reminder.end->date(), QStringLiteral("d MMM ")) + clockText(*reminder.end);
}

QString reminderRepeatText(const OrbitraReminder &reminder)
{
    if (!reminder.repeat.isEmpty()) {
        // A household has a handful of distinct rules among thousands of items: each one's
        // summary is worked out once per thread (the export builds entries on a worker).
        thread_local QHash<QString, QString> summaries;
        if (const auto found = summaries.constFind(reminder.repeat); found != summaries.cend())
            return *found;
        if (summaries.size() > 512)
            summaries.clear();
        const std::optional<RepeatRule> rule = parseRepeatText(reminder.repeat);
        if (rule)
            return summaries.insert(reminder.repeat, repeatSummary(*rule)).value();
    }
    if (reminder.recurrence == QLatin1String("none"))
        return {};
    static const QString daily = recurrenceLabel(QStringLiteral("daily")), weekly = recurrenceLabel(QStringLiteral("weekly")),
                         monthly = recurrenceLabel(QStringLiteral("monthly"));
    if (reminder.recurrence == QLatin1String("daily"))
        return daily;
    if (reminder.recurrence == QLatin1String("weekly"))
        return weekly;
    if (reminder.recurrence == QLatin1String("monthly"))
        return monthly;
    return recurrenceLabel(reminder.recurrence);
}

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
    entries.reserve(reminders.size() + bills.size() + incomeSources.size() + 4 * vehicles.size() + documents.size());
    for (qsizetype i = 0; i < reminders.size(); ++i) {
        const OrbitraReminder &reminder = reminders.at(i);
        if (reminder.done)
            continue;  // the Calendar screen lists completed items on their own
        CalendarEntry added = entry(QStringLiteral("Events"), reminder.title, reminderSubtitle(reminder), reminder.when,
                                    reminderIcon(reminder.category));
        added.reminder = {reminders, i};
        entries.append(std::move(added));
    }
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const Bill &bill = bills.at(i);
        if (bill.paid)
            continue;
        CalendarEntry added = entry(QStringLiteral("Bills"), bill.name,
                                    money(bill.amount) + QStringLiteral(" due • ") + bill.category, atTime(bill.dueDate),
                                    QStringLiteral("receipt_long"));
        added.bill = {bills, i};
        entries.append(std::move(added));
    }
    for (qsizetype i = 0; i < incomeSources.size(); ++i) {
        const IncomeSource &income = incomeSources.at(i);
        if (!income.active)
            continue;
        CalendarEntry added = entry(QStringLiteral("Paydays"), income.name,
                                    money(income.amount) + QStringLiteral(" expected • ") + income.category,
                                    atTime(income.nextDate), QStringLiteral("payments"));
        added.income = {incomeSources, i};
        entries.append(std::move(added));
    }
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        const Vehicle &vehicle = vehicles.at(i);
        const QString name = vehicle.displayName() + separator;
        const QString registration = vehicle.registration.toUpper();
        for (const VehicleDeadline &deadline : vehicle.deadlines()) {
            CalendarEntry added = entry(QStringLiteral("Vehicles"), name + deadline.label, registration,
                                        atTime(deadline.date), deadline.icon);
            added.vehicle = {vehicles, i};
            added.deadline = deadline.label;
            entries.append(std::move(added));
        }
    }
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const OrbitraDocument &document = documents.at(i);
        if (!document.expiryDate)
            continue;
        CalendarEntry added = entry(QStringLiteral("Documents"), document.name,
                                    document.category + QStringLiteral(" • document expiry"), atTime(*document.expiryDate),
                                    QStringLiteral("file_copy"));
        added.document = {documents, i};
        entries.append(std::move(added));
    }
    // Stable: equal times keep the order collected above. The positions are sorted rather
    // than the entries, which would be moved many times over.
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&entries](qsizetype a, qsizetype b) { return entries.at(a).when < entries.at(b).when; });
    QList<CalendarEntry> sorted;
    sorted.reserve(entries.size());
    for (qsizetype index : order)
        sorted.append(std::move(entries[index]));
    return sorted;
}

QList<CalendarEntry> calendarEntries(const OrbitraStore &store)
{
    return calendarEntries(store.reminders(), store.bills(), store.incomeSources(), store.vehicles(),
                           store.documents());
}

}  // namespace orbitra
