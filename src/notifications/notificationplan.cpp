/*
 * Turns stored records into timed warnings and builds the matching cancels. planNotifications
 * walks the record lists, computes a moment for each offset and appends a schedule step to the
 * batch when that moment is still ahead. The payload names the record and the key adds the offset
 * to it; planning and cancelling must build both alike, or a cancel misses what a plan scheduled.
 * The service methods at the end hand the finished batch to apply(), so a planning run or a
 * record's cancel reaches the schedule as one change.
 */
#include "notifications/notificationplan.h"

#include "core/format.h"
#include "core/repeatrule.h"

namespace orbitra {

namespace {

// Being qint64, it makes offset products 64-bit: a week's 10080 minutes is 604,800,000,000
// microseconds, far beyond an int.
constexpr qint64 usecPerMinute = 60 * DateTime::usecPerSecond;

// Each value once, in the order first seen; offset lists are a handful long.
QList<int> once(const QList<int> &values)
{
    QList<int> result;
    result.reserve(values.size());
    // A repeat would put the same key into one batch twice, so {7, 1, 7} becomes {7, 1}.
    for (const int value : values)
        if (!result.contains(value))
            result.append(value);
    return result;
}

// Picks the largest unit that divides the offset without remainder, so the tests must run from
// week down to hour: 10080 gives 1w, 2880 gives 2d, 120 gives 2h, and 90 stays 90m. Zero divides
// by everything and would read 0w, so the planner words a zero offset separately.
QString shortOffset(int minutes)
{
    if (minutes % 10080 == 0)
        return QString::number(minutes / 10080) + QLatin1Char('w');
    if (minutes % 1440 == 0)
        return QString::number(minutes / 1440) + QLatin1Char('d');
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QLatin1Char('h');
    return QString::number(minutes) + QLatin1Char('m');
}

// "in 1 day", "in 3 days".
QString inDays(int days)
{
    return (days == 1 ? QStringLiteral("in %1 day") : QStringLiteral("in %1 days")).arg(days);
}

// Handles zero itself, since inDays would say "in 0 days"; 3 gives "due in 3 days".
QString duePhrase(int days)
{
    return days == 0 ? QStringLiteral("due today") : QStringLiteral("due ") + inDays(days);
}

// 09:00 on the date, as an instant.
qint64 nineOClock(const DateTime &date)
{
    return atTime(date).toUsecSinceEpoch();
}

// Calls each before returning and does not keep it, so the lambdas passed in may capture the
// caller's locals by reference.
template <typename Each>
void eachDayWarning(const QList<int> &warningDays, qint64 nineUsec, qint64 nowUsec, Each each)
{
    for (const int days : once(warningDays)) {
        const qint64 at = nineUsec - qint64(days) * DateTime::usecPerDay;
        // Planned at 08:59 on the day itself, offsets {1, 0} drop yesterday's 09:00 and keep
        // today's; planned at exactly 09:00, both are dropped.
        if (at > nowUsec)
            each(days, at);
    }
}

}  // namespace

// Appends to out and leaves steps already in it in front. Finished, paid or inactive records are
// passed over without a cancel step, so warnings scheduled for them earlier have to go through
// cancelNotifications or a plan that replaces everything.
void planNotifications(const StoreData &data, qint64 nowUsec, NotificationBatch &out)
{
    for (const OrbitraReminder &reminder : data.reminders) {
        if (reminder.done || reminder.warningMinutes.isEmpty())
            continue;
        // An all-day item has no time of its own: its warnings count back from 09:00.
        const auto baseOf = [&reminder](const DateTime &when) {
            return reminder.allDay ? nineOClock(when) : when.toUsecSinceEpoch();
        };
        const qint64 base = baseOf(reminder.when);
        // Zero-padded for the body text, so five past nine reads 09:05. It comes from the stored
        // start even when a warning below moves to a later occurrence.
        const QString clock = reminder.allDay ? QStringLiteral("all day")
                                              : QStringLiteral("%1:%2")
                                                        .arg(reminder.when.hour(), 2, 10, QLatin1Char('0'))
                                                        .arg(reminder.when.minute(), 2, 10, QLatin1Char('0'));
        const QString payload = QStringLiteral("reminder:") + reminder.id;
        // A repeating item whose warning has passed warns for its next occurrence by its rule,
        // and not past the rule's end.
        std::optional<RepeatRule> rule;
        // An empty rule is a valid answer for an item that does not repeat, so a separate flag
        // records that it was read. Reading waits until some warning has passed, and the result
        // then serves the remaining offsets too.
        bool ruleRead = false;
        for (const int minutes : once(reminder.warningMinutes)) {
            const qint64 before = qint64(minutes) * usecPerMinute;
            qint64 at = base - before;
            // Take a daily item at 10:00 with a 60 minute warning, planned at 09:30. Today's
            // warning time, 09:00, has passed; the threshold becomes 10:30, the next occurrence
            // after it is tomorrow at 10:00, and the warning lands tomorrow at 09:00. A 15 minute
            // warning of the same item is still ahead, at 09:45, and stays with today.
            if (at <= nowUsec) {
                if (!ruleRead) {
                    rule = reminderRule(reminder);
                    ruleRead = true;
                }
                if (!rule)
                    continue;
                // The first occurrence whose warning is after now: its start after now + the offset.
                const DateTime threshold = DateTime::fromUsecSinceEpoch(nowUsec + before);
                // An all-day occurrence is judged by its 09:00, not by the time stored in it. With
                // midnight stored, a zero offset and now at 08:00, today's occurrence lies before
                // the threshold although its warning is an hour away, so the search starts a day
                // earlier to keep it in reach.
                const DateTime from = reminder.allDay ? DateTime::fromWallClock(threshold.date().addDays(-1), threshold.usecOfDay()) : threshold;
                std::optional<RepeatAdvance> next = advanceRule(*rule, reminder.when, from);
                // Starting early can turn up an occurrence whose warning has passed as well; step
                // on until one lies strictly ahead or the rule runs out.
                while (next && baseOf(next->when) - before <= nowUsec) {
                    RepeatRule left = *rule;
                    // Goes on with the count the last advance handed back, so an item limited to a
                    // number of repeats does not get its full count again at every step.
                    left.count = next->count;
                    next = advanceRule(left, next->when, next->when);
                }
                // The rule has ended for this offset, but a shorter offset may still be ahead, so
                // the loop goes on.
                if (!next)
                    continue;
                at = baseOf(next->when) - before;
            }
            // The key carries the offset but no occurrence, so one run plans at most one warning
            // per offset and later occurrences wait for a later run. An offset of 120 on an item
            // at 14:30 gives the body "Coming up 2h before • 14:30".
            out.schedule(payload + QLatin1Char(':') + QString::number(minutes), reminder.title,
                         minutes == 0 ? QStringLiteral("Your Orbitra reminder is due now.")
                                      : QStringLiteral("Coming up ") + shortOffset(minutes) + QStringLiteral(" before • ")
                                                + clock,
                         payload, at);
        }
    }

    for (const Bill &bill : data.bills) {
        if (bill.paid)
            continue;
        const QString payload = QStringLiteral("bill:") + bill.id;
        eachDayWarning(bill.warningDays, nineOClock(bill.dueDate), nowUsec, [&](int days, qint64 at) {
            // Offset 0 says "due today" in title and body alike; offset 3 has "is due soon" in the
            // title and "due in 3 days" in the body.
            out.schedule(payload + QLatin1Char(':') + QString::number(days),
                         bill.name + (days == 0 ? QStringLiteral(" is due today") : QStringLiteral(" is due soon")),
                         money(bill.amount) + QStringLiteral(" is ") + duePhrase(days) + QLatin1Char('.'), payload, at);
        });
    }

    for (const IncomeSource &income : data.incomeSources) {
        if (!income.active)
            continue;
        const QString payload = QStringLiteral("income:") + income.id;
        // A passed payday is not moved on here, as a repeating reminder is: nextDate itself has to
        // advance before new warnings appear.
        eachDayWarning(income.warningDays, nineOClock(income.nextDate), nowUsec, [&](int days, qint64 at) {
            out.schedule(payload + QLatin1Char(':') + QString::number(days),
                         income.name + (days == 0 ? QStringLiteral(" payday") : QStringLiteral(" is due soon")),
                         money(income.amount) + QStringLiteral(" is ") + duePhrase(days) + QLatin1Char('.'), payload,
                         at);
        });
    }

    for (const Vehicle &vehicle : data.vehicles) {
        const QString payload = QStringLiteral("vehicle:") + vehicle.id;
        const QString name = vehicle.displayName();
        for (const VehicleDeadline &deadline : vehicle.deadlines()) {
            const QString date = longDate(deadline.date);
            eachDayWarning(vehicle.warningDays, nineOClock(deadline.date), nowUsec, [&](int days, qint64 at) {
                // The label belongs in the key because a vehicle's deadlines share one payload and
                // one list of offsets; without it, the 7-day warnings of two deadlines would have
                // the same key.
                out.schedule(payload + QLatin1Char(':') + deadline.label + QLatin1Char(':') + QString::number(days),
                             name + QStringLiteral(" • ") + deadline.label,
                             deadline.label + QStringLiteral(" is ") + duePhrase(days) + QStringLiteral(" • ") + date,
                             payload, at);
            });
        }
    }

    for (const OrbitraDocument &document : data.documents) {
        // Also guards the dereferences of expiryDate below.
        if (!document.expiryDate)
            continue;
        const QString payload = QStringLiteral("document:") + document.id;
        const QString date = longDate(*document.expiryDate);
        eachDayWarning(document.warningDays, nineOClock(*document.expiryDate), nowUsec, [&](int days, qint64 at) {
            out.schedule(payload + QLatin1Char(':') + QString::number(days),
                         document.name
                                 + (days == 0 ? QStringLiteral(" expires today") : QStringLiteral(" expires soon")),
                         document.category + QStringLiteral(" document ")
                                 + (days == 0 ? QStringLiteral("expires today")
                                              : QStringLiteral("expires ") + inDays(days))
                                 + QStringLiteral(" • ") + date,
                         payload, at);
        });
    }

    for (const CategoryBudget &budget : data.categoryBudgets) {
        // Built from the category name, so a cancel after a rename needs the budget under its old
        // name to match these entries.
        const QString payload = QStringLiteral("budget:") + budget.category;
        // An empty moment means there is no crossing to warn about. When one expense takes the
        // budget from 70% to 100%, both moments can be equal, and the 80% warning then gives way.
        const auto warn = [&](const std::optional<DateTime> &seen, int percent, const QString &title,
                              const QString &body) {
            // Past all of it at once: the one warning says so.
            if (!seen || (percent == 80 && budget.warned100At == seen))
                return;
            // With a crossing at 12:00:00 the warning is due at 12:00:10. A plan at 12:00:02
            // schedules it; one at 12:00:10 or later adds nothing, so later runs do not announce
            // the same crossing again.
            const qint64 at = seen->toUsecSinceEpoch() + categoryBudgetWarningDelayUsec;
            if (at > nowUsec)
                out.schedule(categoryBudgetNotificationKey(budget, *seen, percent), title, body, payload, at);
        };
        warn(budget.warned80At, 80, budget.category + QStringLiteral(" budget is 80% spent"),
             QStringLiteral("80% of your ") + money(budget.limit) + QStringLiteral(" monthly limit is spent."));
        warn(budget.warned100At, 100, budget.category + QStringLiteral(" budget is spent"),
             QStringLiteral("All of your ") + money(budget.limit) + QStringLiteral(" monthly limit is spent."));
    }
}

QString categoryBudgetNotificationKey(const CategoryBudget &budget, const DateTime &month, int percent)
{
    return QStringLiteral("budget:") + budget.category + QLatin1Char(':') + month.date().toString(u"yyyy-MM")
           + QLatin1Char(':') + QString::number(percent);
}

namespace {
// The prefix must already end in its separator: "bill:x:" with {3, 1} gives "bill:x:3" and
// "bill:x:1".
QStringList numbered(const QString &prefix, std::initializer_list<int> offsets)
{
    QStringList keys;
    for (const int offset : offsets)
        keys.append(prefix + QString::number(offset));
    return keys;
}
}  // namespace

QStringList reminderNotificationKeys(const OrbitraReminder &reminder)
{
    const QString prefix = QStringLiteral("reminder:") + reminder.id;
    // These offsets are minutes, as in the planner; the lists for the other records count days.
    QStringList keys = numbered(prefix + QLatin1Char(':'), {10080, 1440, 120, 60, 30, 15, 0});
    keys.append(prefix);
    return keys;
}

QStringList billNotificationKeys(const Bill &bill)
{
    const QString prefix = QStringLiteral("bill:") + bill.id + QLatin1Char(':');
    QStringList keys = numbered(prefix, {60, 30, 14, 7, 3, 1, 0});
    // Two keys with a word in place of the offset; planNotifications writes neither of them.
    keys << prefix + QStringLiteral("early") << prefix + QStringLiteral("due");
    return keys;
}

QStringList incomeNotificationKeys(const IncomeSource &income)
{
    return numbered(QStringLiteral("income:") + income.id + QLatin1Char(':'), {7, 3, 1, 0});
}

// Labels come from the vehicle as it is now. A deadline since removed or relabelled yields no key
// here and is reached through the payload step of recordCancel.
QStringList vehicleNotificationKeys(const Vehicle &vehicle)
{
    QStringList keys;
    for (const VehicleDeadline &deadline : vehicle.deadlines())
        keys += numbered(QStringLiteral("vehicle:") + vehicle.id + QLatin1Char(':') + deadline.label + QLatin1Char(':'),
                         {60, 30, 14, 7, 1, 0});
    return keys;
}

QStringList documentNotificationKeys(const OrbitraDocument &document)
{
    return numbered(QStringLiteral("document:") + document.id + QLatin1Char(':'), {60, 30, 14, 7, 3, 1, 0});
}

namespace {
// A record's fixed cancel list, then every entry still scheduled under its payload (an offset
// outside that list, from older data), as one change of the schedule. The cancels below hand
// apply()'s task straight back, so no batch waits inside a co_await of theirs.
NotificationBatch recordCancel(QStringList keys, QString payload)
{
    NotificationBatch batch;
    for (QString &key : keys)
        batch.cancel(std::move(key));
    batch.cancelRecord(std::move(payload));
    return batch;
}
}  // namespace

// The records are read in full before the co_await, so data is not touched after a suspension.
// Planning runs even if the service is not initialized; apply() then drops the batch.
QCoro::Task<> OrbitraNotificationService::planAll(const StoreData &data, qint64 nowUsec, bool replaceAll)
{
    NotificationBatch batch;
    // Must come before the planned steps: steps keep their order, and a later cancelAll would
    // sweep away the new warnings too.
    if (replaceAll)
        batch.cancelAll();
    planNotifications(data, nowUsec, batch);
    // One change of the schedule for the whole run, however many warnings it holds.
    co_await apply(std::move(batch));
}

// A plain function rather than a coroutine: the batch is complete before apply() is entered, so
// the returned task holds no reference to the bill. The overloads below work the same way.
QCoro::Task<> OrbitraNotificationService::cancelNotifications(const Bill &bill)
{
    return apply(recordCancel(billNotificationKeys(bill), QStringLiteral("bill:") + bill.id));
}

QCoro::Task<> OrbitraNotificationService::cancelNotifications(const IncomeSource &income)
{
    return apply(recordCancel(incomeNotificationKeys(income), QStringLiteral("income:") + income.id));
}

QCoro::Task<> OrbitraNotificationService::cancelNotifications(const Vehicle &vehicle)
{
    return apply(recordCancel(vehicleNotificationKeys(vehicle), QStringLiteral("vehicle:") + vehicle.id));
}

QCoro::Task<> OrbitraNotificationService::cancelNotifications(const OrbitraDocument &document)
{
    return apply(recordCancel(documentNotificationKeys(document), QStringLiteral("document:") + document.id));
}

QCoro::Task<> OrbitraNotificationService::cancelNotifications(const CategoryBudget &budget)
{
    // The keys contain a month, so no fixed list can name them all; the payload alone finds them.
    return apply(recordCancel({}, QStringLiteral("budget:") + budget.category));
}

QCoro::Task<> OrbitraNotificationService::cancelNotifications(const OrbitraReminder &reminder)
{
    return apply(recordCancel(reminderNotificationKeys(reminder), QStringLiteral("reminder:") + reminder.id));
}

}  // namespace orbitra
