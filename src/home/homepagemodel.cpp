/*
 * Condenses the store into the texts, counts and ready-made rows of a start page: today's entries,
 * what is coming up, what needs attention, money, and one card each for a vehicle, a document and
 * a savings goal. All of it runs through rebuild(), which gets the parts of the store that changed
 * and redoes only the sections that depend on them; the others keep their last values. The dated
 * sections are built together because they feed each other: the attention count and the first
 * entries found decide the headline, and the first expiring document becomes the document card.
 * Views are told once, at the end, by changed().
 */
#include "home/homepagemodel.h"

#include "calendar/calendarentries.h"
#include "calendar/calendarpagemodel.h"
#include "calendar/remindereditor.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "documents/documentvalue.h"
#include "money/categorybudgets.h"
#include "money/moneycards.h"
#include "money/moneyfigures.h"
#include "vehicles/vehicledeadlines.h"

#include <algorithm>

namespace orbitra {

namespace {

// These limit the rows that are built, not the counts: with seven entries today there are four
// tiles and the text "7 items".
constexpr int todayShown = 4;
constexpr int comingUpShown = 6;
constexpr int attentionShownPerKind = 2;

QString clock(const DateTime &when)
{
    // Hours and minutes both have two digits on a 24-hour clock: five past nine is "09:05".
    return appLocale().toString(QTime(when.hour(), when.minute()), QStringLiteral("HH:mm"));
}

QString plural(int count, const QString &one, const QString &many)
{
    // Only 1 takes the singular; 0 gives "0 items".
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// The shared calendar card with a time text added. An entry of today shows its hour or "All day",
// and one on another day shows its date.
QVariantMap tile(const CalendarEntry &entry, const DateTime &now)
{
    QVariantMap card = calendarCard(entry, now);
    QString time;
    const bool allDay = entry.reminder() && entry.reminder()->allDay;
    // An all-day stay from the 3rd to the 6th is still today's on the 5th. Without this test it
    // would show the date it began, since its start is not today.
    const bool goesOnToday = allDay && entry.when.date() < now.date() && now.date() <= calendarEntryLastDay(entry);
    if (sameCalendarDay(entry.when, now) || goesOnToday)
        time = allDay ? QStringLiteral("All day") : clock(entry.when);
    else
        time = homeEntryDate(entry.when, now);
    card.insert(QStringLiteral("time"), time);
    // The time is added to the spoken name as well, so a screen reader gives what the tile shows.
    card.insert(QStringLiteral("accessibleName"), card.value(QStringLiteral("accessibleName")).toString() + QStringLiteral(", ") + time);
    return card;
}

// Gives reminders, bills, vehicles and documents the same keys, with kind telling them apart. A
// vehicle row has an empty record and is known by its id alone.
QVariantMap attentionRow(const QString &kind, const QString &id, const QVariant &record, const QString &icon,
                         const QString &title, const QString &subtitle, const QString &trailing)
{
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("id"), id},
            {QStringLiteral("record"), record},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("trailing"), trailing},
            {QStringLiteral("accessibleName"), QStringList{title, subtitle, trailing}.join(QStringLiteral(", "))}};
}

// Takes a value that is already text, while inlineValue() below takes an amount and formats it
// itself.
QVariantMap metric(const QString &label, const QString &icon, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}, {QStringLiteral("value"), value}};
}

QVariantMap inlineValue(const QString &label, double amount)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), money(amount)}};
}

// Filters first and sorts after, so key may rely on what keep has checked. The result points into
// records and is good only while that list lives unchanged. Records with equal keys stay in the
// list's order. Because keep is a plain function pointer from which Record is deduced, callers put
// a + before their lambda to convert it.
template <typename Record, typename Key>
QList<const Record *> sortedBy(const QList<Record> &records, Key key, bool (*keep)(const Record &))
{
    QList<const Record *> kept;
    for (const Record &record : records) {
        if (keep(record))
            kept.append(&record);
    }
    std::stable_sort(kept.begin(), kept.end(), [&key](const Record *a, const Record *b) { return key(*a) < key(*b); });
    return kept;
}

}  // namespace

QString greetingFor(const DateTime &now)
{
    // The bounds belong to the later greeting: 11:59 is still morning, 12:00 is afternoon and
    // 18:00 is evening. The hours after midnight count as morning.
    if (now.hour() < 12)
        return QStringLiteral("Good morning");
    if (now.hour() < 18)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QString homeSubtitle(const DateTime &now)
{
    return greetingFor(now) + QStringLiteral(" • ") + appLocale().toString(now.date(), QStringLiteral("dddd, d MMMM"));
}

// A short label for a tile. Today and past days have no word here and get the date, as do days
// from the seventh on.
QString homeEntryDate(const DateTime &date, const DateTime &now)
{
    const int days = daysBetween(now, date);
    if (days == 1)
        return QStringLiteral("Tomorrow");
    // Stops at 6 because on day 7 the weekday comes round again: on a Monday, "Sun" is six days
    // off, while "Mon" could be read as today.
    if (days >= 2 && days <= 6)
        return appLocale().toString(date.date(), QStringLiteral("ddd"));
    return shortDate(date);
}

// The wording for use within a sentence, with full weekday names and a word for today.
// rebuildDated() passes it a date after today, so the last line there covers days 2 to 6.
QString friendlyWhen(const DateTime &date, const DateTime &now)
{
    const int days = daysBetween(now, date);
    if (days == 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("tomorrow");
    if (days > 6)
        return shortDate(date);
    return appLocale().toString(date.date(), QStringLiteral("dddd"));
}

HomePageModel::HomePageModel(QObject *parent) : StoreFollower(parent) {}

// Looks in the store itself, not in the card built last, so the answer is current even between
// rebuilds. Without a store it is false.
bool HomePageModel::hasVehicle(const QString &id) const
{
    if (!store())
        return false;
    const QList<Vehicle> &vehicles = store()->vehicles();
    return std::any_of(vehicles.begin(), vehicles.end(), [&id](const Vehicle &v) { return v.id == id; });
}

void HomePageModel::recompute()
{
    rebuild(everyStorePart);
}

void HomePageModel::recomputeFor(StoreParts parts)
{
    rebuild(parts);
}

void HomePageModel::rebuild(StoreParts parts)
{
    // Without a store every result is emptied, so nothing of the previous one stays on the page,
    // and views are still told.
    if (!store()) {
        m_today.clear();
        m_attention.clear();
        m_comingUp.clear();
        m_moneyStrip.clear();
        m_moneySummary.clear();
        m_vehicleCard.clear();
        m_documentCard.clear();
        m_savingsCard.clear();
        m_todayCount = 0;
        m_attentionCount = 0;
        m_subtitle = m_headline = m_subline = m_heroIcon = m_todayCountText = QString();
        emit changed();
        return;
    }
    const OrbitraStore &s = *store();
    // The time is read once and handed down, so all sections agree on what today is even if
    // midnight passes during the rebuild.
    const DateTime now = s.clock().now();
    // Redone whatever changed, as it depends on the time alone.
    m_subtitle = homeSubtitle(now);
    if (parts & datedParts)
        rebuildDated(s, now);
    if (parts & moneyParts)
        rebuildMoney(s, now);
    if (parts & StorePart::SavingsGoals) {
        // Cleared before the test, so that removing the last goal also removes the card. Only the
        // first goal in the store's order is shown.
        m_savingsCard.clear();
        if (!s.savingsGoals().isEmpty())
            m_savingsCard = rowValues(savingsGoalRow(s.savingsGoals().first()));
    }
    emit changed();
}

void HomePageModel::rebuildDated(const OrbitraStore &s, const DateTime &now)
{
    // The lists and counts below are added to step by step, so they must start empty or each
    // rebuild would double them.
    m_today.clear();
    m_attention.clear();
    m_comingUp.clear();
    m_vehicleCard.clear();
    m_documentCard.clear();
    m_todayCount = 0;
    m_attentionCount = 0;

    // Today's and the upcoming entries: in time order, counted without being made, and made
    // only for the few tiles shown. The stretch starts early enough for an all-day stay that
    // began on an earlier day and goes on today, which is today's too.
    const CalendarTimeline timeline(s, DateTime(now.date().addDays(-calendarLongestSpanDays)), DateTime());
    // Kept apart from the tiles because the hero card needs the entry itself, for its title and
    // time.
    std::optional<CalendarEntry> firstToday;
    std::optional<CalendarEntry> firstUpcoming;
    // Splits the timeline: entries before this index began on an earlier day, and those from it on
    // begin today or later.
    const qsizetype fromToday = timeline.firstFrom(now.startOfDay());
    for (qsizetype i = 0; i < fromToday; ++i) {
        // The source is asked first since it does not need the entry to be made; of the earlier
        // entries only reminders are considered.
        if (timeline.source(i) != CalendarEntry::Source::Reminder)
            continue;
        const CalendarEntry entry = timeline.entry(i);
        // On the 5th, a stay from the 3rd to the 4th is over and skipped, while one from the 3rd
        // to the 5th counts. Such stays come before the entries that begin today.
        if (calendarEntryLastDay(entry) < now.date())
            continue;
        if (!firstToday)
            firstToday = entry;
        if (m_todayCount < todayShown)
            m_today.append(tile(entry, now));
        ++m_todayCount;
    }
    for (qsizetype i = fromToday; i < timeline.size(); ++i) {
        const int days = daysBetween(now, timeline.when(i));
        if (days == 0) {
            // Past the fourth tile an entry is no longer made, only counted.
            if (m_todayCount < todayShown || !firstToday) {
                const CalendarEntry entry = timeline.entry(i);
                if (!firstToday)
                    firstToday = entry;
                if (m_todayCount < todayShown)
                    m_today.append(tile(entry, now));
            }
            ++m_todayCount;
        } else if (days > 0) {
            // The timeline was given no end, so this is what stops the walk once six tiles are
            // filled. It relies on time order, which also means that today's entries have all been
            // counted by then.
            if (m_comingUp.size() == comingUpShown)
                break;  // the rest are later still
            const CalendarEntry entry = timeline.entry(i);
            if (!firstUpcoming)
                firstUpcoming = entry;
            m_comingUp.append(tile(entry, now));
        }
    }
    // Nothing today gives an empty text rather than "0 items".
    m_todayCountText = m_todayCount > 0 ? plural(m_todayCount, QStringLiteral("item"), QStringLiteral("items")) : QString();

    // What needs attention: counted in full, at most two of each kind shown.
    const QList<const OrbitraReminder *> overdue = sortedBy(
        s.reminders(), [](const OrbitraReminder &r) { return r.when; },
        +[](const OrbitraReminder &) { return true; });
    // Paid bills are left out here, so the loop further down has only the due date to judge.
    const QList<const Bill *> bills =
        sortedBy(s.bills(), [](const Bill &b) { return b.dueDate; }, +[](const Bill &b) { return !b.paid; });
    const QList<VehicleAlert> alerts = vehicleAlerts(s.vehicles(), now, 30);
    const QList<const OrbitraDocument *> expiring = sortedBy(
        s.documents(), [](const OrbitraDocument &d) { return *d.expiryDate; },
        +[](const OrbitraDocument &d) { return d.expiryDate.has_value(); });

    // Counts the rows of one kind and starts again at 0 for the next, while m_attentionCount runs
    // on through all four. Five overdue reminders add 5 to the count but only two rows, the
    // earliest two, as the list is sorted by time.
    int shown = 0;
    for (const OrbitraReminder *r : overdue) {
        if (!reminderOverdue(*r, now))
            continue;
        ++m_attentionCount;
        if (shown++ < attentionShownPerKind)
            m_attention.append(attentionRow(QStringLiteral("reminder"), r->id, reminderValue(*r), QStringLiteral("warning"),
                                            r->title,
                                            QStringLiteral("Overdue • ") + shortDate(r->when) + QStringLiteral(" • ")
                                                + clock(r->when),
                                            QStringLiteral("Overdue")));
    }
    shown = 0;
    for (const Bill *b : bills) {
        const int days = daysBetween(now, b->dueDate);
        // A bill due in 3 days is listed and one due in 4 is not. There is no lower bound, so
        // unpaid bills from the past, with negative days, are listed too.
        if (days >= 4)
            continue;
        ++m_attentionCount;
        if (shown++ < attentionShownPerKind)
            m_attention.append(attentionRow(QStringLiteral("bill"), b->id, QVariant::fromValue(*b),
                                            QStringLiteral("receipt_long"), b->name,
                                            b->category + QStringLiteral(" • Due ") + shortDate(b->dueDate),
                                            billOverdue(*b, now) ? QStringLiteral("Overdue") : money(b->amount)));
    }
    // The alerts are added as a whole, since none is filtered out here; the loop only picks the
    // first two for show.
    m_attentionCount += int(alerts.size());
    for (qsizetype i = 0; i < alerts.size() && i < attentionShownPerKind; ++i) {
        const VehicleAlert &a = alerts.at(i);
        m_attention.append(attentionRow(QStringLiteral("vehicle"), a.vehicleId, QVariant(), a.icon,
                                        a.vehicleName + QStringLiteral(" • ") + a.label, longDate(a.date),
                                        a.statusText()));
    }
    shown = 0;
    const OrbitraDocument *firstExpiring = nullptr;
    for (const OrbitraDocument *d : expiring) {
        // 30 days ahead is still in and 31 is out. A document that has already expired has
        // negative days and stays in.
        if (daysBetween(now, *d->expiryDate) > 30)
            continue;
        // The list is sorted by expiry, so this is the earliest date of all. The document card
        // below uses the same one.
        if (!firstExpiring)
            firstExpiring = d;
        ++m_attentionCount;
        if (shown++ < attentionShownPerKind)
            m_attention.append(attentionRow(QStringLiteral("document"), d->id, documentValue(*d),
                                            documentIconFor(d->path), d->name,
                                            d->category + QStringLiteral(" • ") + longDate(*d->expiryDate),
                                            documentExpiryText(*d, now)));
    }

    // The hero card.
    if (m_attentionCount > 0) {
        // Gives "1 thing needs your attention." or "3 things need your attention."; the noun and
        // the verb change together.
        m_headline = QString::number(m_attentionCount)
                     + (m_attentionCount == 1 ? QStringLiteral(" thing needs") : QStringLiteral(" things need"))
                     + QStringLiteral(" your attention.");
        m_subline = QStringLiteral("Orbitra has pulled the most important items to the top.");
        m_heroIcon = QStringLiteral("priority_high");
    } else if (firstToday) {
        m_headline = QStringLiteral("You have ") + plural(m_todayCount, QStringLiteral("thing"), QStringLiteral("things"))
                     + QStringLiteral(" today.");
        m_heroIcon = QStringLiteral("today");
    } else {
        // Tells a free day with something still ahead from a calendar with nothing to come.
        m_headline = firstUpcoming ? QStringLiteral("Everything looks good today.") : QStringLiteral("You are all caught up.");
        m_heroIcon = QStringLiteral("auto_awesome");
    }
    // The attention case has set its second line already; the other two get theirs here.
    if (m_attentionCount == 0) {
        if (firstToday) {
            // An entry that is no reminder has none to ask, so the pointer is tested before allDay
            // is read.
            const bool allDay = firstToday->reminder() && firstToday->reminder()->allDay;
            m_subline = firstToday->title() + (allDay ? QStringLiteral(" • All day") : QStringLiteral(" • ") + clock(firstToday->when));
        } else if (firstUpcoming) {
            // Reads like "Next up: Dentist • tomorrow".
            m_subline = QStringLiteral("Next up: ") + firstUpcoming->title() + QStringLiteral(" • ")
                        + friendlyWhen(firstUpcoming->when, now);
        } else {
            m_subline = QStringLiteral("No urgent bills, appointments, renewals or document expiries.");
        }
    }

    // The vehicle that needs looking at first.
    const QList<Vehicle> &vehicles = s.vehicles();
    // Without a vehicle the card stays empty, as cleared at the start.
    if (!vehicles.isEmpty()) {
        const QList<VehicleAlert> urgent = vehicleAlerts(s.vehicles(), now, 60);
        // The first vehicle is the fallback, both when there are no alerts and when the alert's id
        // matches none in the list. Otherwise the vehicle of the first alert is taken.
        const Vehicle *chosen = &vehicles.first();
        if (!urgent.isEmpty()) {
            const auto found = std::find_if(vehicles.begin(), vehicles.end(),
                                            [&urgent](const Vehicle &v) { return v.id == urgent.first().vehicleId; });
            if (found != vehicles.end())
                chosen = &*found;
        }
        // A vehicle may have no deadline; both deadline texts are then empty, but their keys are
        // still there.
        const std::optional<VehicleDeadline> next = chosen->nextDeadline();
        m_vehicleCard = {{QStringLiteral("vehicleId"), chosen->id},
                         {QStringLiteral("name"), chosen->displayName()},
                         {QStringLiteral("line"), chosen->registration.toUpper() + QStringLiteral(" • ")
                                                      + wholeNumber(chosen->mileage) + QStringLiteral(" mi")},
                         {QStringLiteral("deadlineLabel"), next ? next->label : QString()},
                         {QStringLiteral("deadlineWhen"), next ? homeEntryDate(next->date, now) : QString()}};
    }

    // The document most worth a look: the first expiring one, else the last opened.
    const OrbitraDocument *document = firstExpiring;
    if (!document) {
        for (const OrbitraDocument &d : s.documents()) {
            // Documents never opened are passed over. The comparison is strict, so of two opened
            // at the same moment the earlier in the list stays. If none was ever opened, there is
            // no card.
            if (d.lastOpenedAt && (!document || *document->lastOpenedAt < *d.lastOpenedAt))
                document = &d;
        }
    }
    if (document) {
        // True only for the document picked by its expiry, which surely has a date; the line below
        // reads expiryDate on the strength of this.
        const bool expiring = document == firstExpiring;
        m_documentCard = {{QStringLiteral("record"), documentValue(*document)},
                          {QStringLiteral("name"), document->name},
                          {QStringLiteral("icon"), documentIconFor(document->path)},
                          {QStringLiteral("line"), document->category
                                                       + (expiring ? QStringLiteral(" • Expires ") + shortDate(*document->expiryDate)
                                                                   : QStringLiteral(" • Recently opened"))},
                          {QStringLiteral("trailing"), expiring ? documentExpiryText(*document, now) : QString()},
                          {QStringLiteral("expiring"), expiring}};
    }
}

// Builds the strip of four figures and the summary card from one month's totals, so the two cannot
// disagree. Both are assigned whole and need no clearing first.
void HomePageModel::rebuildMoney(const OrbitraStore &s, const DateTime &now)
{
    // Money for the month of now.
    const MonthMoney month = monthMoney(s, now);
    const double income = month.income;
    const double spent = month.spent();
    const double saved = month.saved;
    const double commitments = monthlyRecurringCommitments(s.data());
    const double budget = s.monthlyBudget();
    const bool hasBasis = month.hasBasis();
    // A budget by itself does not count as data; there must be a basis, a commitment, or something
    // spent or saved.
    const bool hasData = hasBasis || commitments > 0 || spent > 0 || saved > 0;
    const bool hasBudget = budget > 0;
    m_moneyStrip = {metric(cashLeftLabel(), QStringLiteral("account_balance_wallet"), cashLeftText(month)),
                    metric(QStringLiteral("Income"), QStringLiteral("south_west"), money(income)),
                    metric(QStringLiteral("Spent"), QStringLiteral("north_east"), money(spent)),
                    metric(QStringLiteral("Saved"), QStringLiteral("savings"), money(saved))};
    QVariantList values{inlineValue(QStringLiteral("Commitments"), commitments),
                        inlineValue(QStringLiteral("Spent"), spent), inlineValue(QStringLiteral("Saved"), saved)};
    // The budget is listed only when one is set, so the list has three or four values.
    if (hasBudget)
        values.append(inlineValue(QStringLiteral("Budget"), budget));
    // With a budget the headline tells what is left, and without one what has been spent.
    const QString summaryHeadline =
        hasBudget ? money(month.cashLeft()) + QStringLiteral(" cash left this month") : money(spent) + QStringLiteral(" spent this month");
    // Savings count towards the progress as spending does: 600 spent and 100 saved of a budget of
    // 1000 give 0.7. Going over is held at 1.0, and without a budget it is 0, which also avoids
    // dividing by zero.
    m_moneySummary = {{QStringLiteral("hasData"), hasData},
                      {QStringLiteral("hasBudget"), hasBudget},
                      {QStringLiteral("headline"), summaryHeadline},
                      {QStringLiteral("progress"), hasBudget ? std::clamp((spent + saved) / budget, 0.0, 1.0) : 0.0},
                      {QStringLiteral("values"), values},
                      {QStringLiteral("overBudget"), overBudgetLine(categoriesOverBudget(s.data(), now))}};
}

}  // namespace orbitra
