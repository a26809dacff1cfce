#pragma once

#include "core/datetime.h"
#include "core/records.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>

#include <optional>
#include <vector>

namespace orbitra {

class OrbitraStore;

// The five lists a calendar was made from, as they were then. The store's lists are
// copy-on-write, so holding them costs no copy of a record, and the records stay as they were
// even after the store changes.
struct CalendarLists : QSharedData {
    QList<OrbitraReminder> reminders;
    QList<Bill> bills;
    QList<IncomeSource> incomeSources;
    QList<Vehicle> vehicles;
    QList<OrbitraDocument> documents;

    // The store's five lists as they stand.
    static CalendarLists of(const OrbitraStore &store);
};

// One dated thing of the calendar: a reminder, an unpaid bill, an expected payday, a vehicle
// deadline or a document expiry. Derived on demand and never stored. The entry holds the
// lists it was made from, not the store's: the store's lists move whenever it changes, and a
// screen may still hold an entry built before the change. Its texts are made when asked for,
// so a list that only counts or places entries formats none.
class CalendarEntry {
public:
    enum class Source : quint8 { Reminder, Bill, Income, Vehicle, Document };

    DateTime when;

    CalendarEntry() = default;

    Source source() const { return m_source; }
    // "Events", "Bills", "Paydays", "Vehicles" or "Documents".
    const QString &group() const { return groupOf(m_source); }
    static const QString &groupOf(Source source);
    QString title() const;
    QString subtitle() const;
    const QString &icon() const;  // Material icon name
    // A vehicle entry's deadline label ("MOT", "Tax", ...); empty otherwise.
    const QString &deadline() const;

    // The source record as it was when the list was built; null for the other kinds.
    const OrbitraReminder *reminder() const { return recordAs<OrbitraReminder>(Source::Reminder); }
    const Bill *bill() const { return recordAs<Bill>(Source::Bill); }
    const IncomeSource *income() const { return recordAs<IncomeSource>(Source::Income); }
    const Vehicle *vehicle() const { return recordAs<Vehicle>(Source::Vehicle); }
    const OrbitraDocument *document() const { return recordAs<OrbitraDocument>(Source::Document); }
    // The id of the source record, to find it again in the store.
    const QString &sourceId() const;

    // By the source record's value, the deadline and the time.
    friend bool operator==(const CalendarEntry &a, const CalendarEntry &b);

private:
    friend class CalendarTimeline;

    template <typename Record>
    const Record *recordAs(Source source) const
    {
        return m_source == source ? static_cast<const Record *>(m_record) : nullptr;
    }

    QExplicitlySharedDataPointer<CalendarLists> m_lists;  // keeps m_record alive
    const void *m_record = nullptr;  // into one of m_lists' lists
    Source m_source = Source::Document;
    quint8 m_deadline = 0;  // a vehicle entry's kind of deadline (Vehicle::deadlineDate)
};

// How far before a period an entry is looked for that may still reach into it (a long holiday).
constexpr int calendarLongestSpanDays = 62;
// The last day an all-day entry fills: its item's last day when it spans several, else its own.
QDate calendarEntryLastDay(const CalendarEntry &entry);

// "09:00", or 24-hour "HH:mm" of any time.
QString clockText(const DateTime &when);
// A calendar item's time as lists show it: "09:00", "09:00–10:30", "09:00–13 Mar 10:30",
// "All day", "12–14 Mar", "30 Mar–2 Apr".
QString reminderTimeText(const OrbitraReminder &reminder);
// How it repeats ("Weekly", "Every 2 weeks on Mon, Wed · until 30 Jun 2027"); empty for a
// one-off.
QString reminderRepeatText(const OrbitraReminder &reminder);

// Every open reminder, unpaid bill, active income, vehicle deadline and document expiry, one
// entry per record and date (recurring records appear once, at their stored date), earliest
// first; equal times keep that order of kinds and each list's own order. A timeline holds
// where each entry falls and makes the entries themselves only when asked, so a screen that
// shows a week or counts a day builds no more than that.
class CalendarTimeline {
public:
    // Only the entries that start at or after `from`, when it is not null, and before `until`,
    // when that is not null.
    explicit CalendarTimeline(const CalendarLists &lists, const DateTime &from = {}, const DateTime &until = {});
    explicit CalendarTimeline(const OrbitraStore &store, const DateTime &from = {}, const DateTime &until = {});
    CalendarTimeline(const QList<OrbitraReminder> &reminders, const QList<Bill> &bills,
                     const QList<IncomeSource> &incomeSources, const QList<Vehicle> &vehicles,
                     const QList<OrbitraDocument> &documents);

    qsizetype size() const { return qsizetype(m_keys.size()); }
    const DateTime &when(qsizetype index) const { return m_keys[size_t(index)].when; }
    CalendarEntry::Source source(qsizetype index) const { return m_keys[size_t(index)].source; }
    const QString &group(qsizetype index) const { return CalendarEntry::groupOf(source(index)); }
    // The first index whose entry starts at or after `at` (size() when none does).
    qsizetype firstFrom(const DateTime &at) const;
    // The first index whose entry starts after `at`.
    qsizetype firstAfter(const DateTime &at) const;

    CalendarEntry entry(qsizetype index) const;
    QList<CalendarEntry> entries(qsizetype from, qsizetype to) const;
    QList<CalendarEntry> entries() const { return entries(0, size()); }

private:
    struct Key {
        DateTime when;
        const void *record;
        quint32 order;  // where the entry was collected: ties keep it
        CalendarEntry::Source source;
        quint8 deadline;
    };
    void collect(const DateTime &from, const DateTime &until);

    QExplicitlySharedDataPointer<CalendarLists> m_lists;
    std::vector<Key> m_keys;
};

QList<CalendarEntry> calendarEntries(const QList<OrbitraReminder> &reminders, const QList<Bill> &bills,
                                     const QList<IncomeSource> &incomeSources, const QList<Vehicle> &vehicles,
                                     const QList<OrbitraDocument> &documents);
QList<CalendarEntry> calendarEntries(const OrbitraStore &store);

}  // namespace orbitra
