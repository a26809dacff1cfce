#pragma once

#include "core/datetime.h"
#include "core/records.h"

#include <QList>
#include <QString>

#include <optional>

namespace orbitra {

class OrbitraStore;

// One record of a store list, held by sharing the list itself: the store's lists are
// copy-on-write, so this costs no copy of the record, and the record stays as it was when the
// list was built even after the store changes. Compares by the record's value.
template <typename Record>
class RecordRef {
public:
    RecordRef() = default;
    RecordRef(const QList<Record> &list, qsizetype index) : m_list(list), m_index(index) {}

    explicit operator bool() const { return m_index >= 0; }
    const Record &operator*() const { return m_list.at(m_index); }
    const Record *operator->() const { return &m_list.at(m_index); }

    friend bool operator==(const RecordRef &a, const RecordRef &b)
    {
        return bool(a) == bool(b) && (!a || *a == *b);
    }

private:
    QList<Record> m_list;
    qsizetype m_index = -1;
};

// One dated thing of the calendar: a reminder, an unpaid bill, an expected payday, a vehicle
// deadline or a document expiry. Derived on demand and never stored. The source record is
// held through its list, not by pointer: the store's lists move whenever it changes, and a
// screen may still hold an entry built before the change.
struct CalendarEntry {
    enum class Source { Reminder, Bill, Income, Vehicle, Document };

    QString group;  // "Events", "Bills", "Paydays", "Vehicles" or "Documents"
    QString title;
    QString subtitle;
    DateTime when;
    QString icon;  // Material icon name
    QString deadline;  // a vehicle entry's deadline label ("MOT", "Tax", ...); empty otherwise

    // Exactly one is set: the source record as it was when the list was built.
    RecordRef<OrbitraReminder> reminder;
    RecordRef<Bill> bill;
    RecordRef<IncomeSource> income;
    RecordRef<Vehicle> vehicle;
    RecordRef<OrbitraDocument> document;

    Source source() const;
    // The id of the source record, to find it again in the store.
    QString sourceId() const;

    friend bool operator==(const CalendarEntry &, const CalendarEntry &) = default;
};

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
// first; equal times keep that order of kinds and each list's own order. Nothing is filtered
// by date.
QList<CalendarEntry> calendarEntries(const QList<OrbitraReminder> &reminders, const QList<Bill> &bills,
                                     const QList<IncomeSource> &incomeSources, const QList<Vehicle> &vehicles,
                                     const QList<OrbitraDocument> &documents);
QList<CalendarEntry> calendarEntries(const OrbitraStore &store);

}  // namespace orbitra
