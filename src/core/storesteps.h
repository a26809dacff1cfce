#pragma once

// The store's commit step, written once for every kind of record; included by core/store.h.

#include "core/store.h"

namespace orbitra {

// Where the generic step finds each kind of record, and whether it has warnings to cancel.
template <> struct RecordSlot<Bill> { static constexpr auto list = &StoreData::bills; static constexpr bool planned = true; };
template <> struct RecordSlot<IncomeSource> { static constexpr auto list = &StoreData::incomeSources; static constexpr bool planned = true; };
template <> struct RecordSlot<Vehicle> { static constexpr auto list = &StoreData::vehicles; static constexpr bool planned = true; };
template <> struct RecordSlot<OrbitraDocument> { static constexpr auto list = &StoreData::documents; static constexpr bool planned = true; };
template <> struct RecordSlot<OrbitraReminder> { static constexpr auto list = &StoreData::reminders; static constexpr bool planned = true; };
template <> struct RecordSlot<DailyExpense> { static constexpr auto list = &StoreData::expenses; static constexpr bool planned = false; };
template <> struct RecordSlot<SavingsGoal> { static constexpr auto list = &StoreData::savingsGoals; static constexpr bool planned = false; };

template <typename Record>
QCoro::Task<> OrbitraStore::cancelBeforeChange(const Record &record, Replan replan)
{
    if constexpr (RecordSlot<Record>::planned) {
        if (replan == Replan::Yes)
            co_await m_planner->cancelNotifications(record);
    }
}

template <typename Record>
QCoro::Task<> OrbitraStore::appendRecord(Record record, Replan replan)
{
    listOf<Record>().append(std::move(record));
    co_await commit(replan);
}

template <typename Record>
QCoro::Task<> OrbitraStore::upsertRecord(Record record, Replan replan,
                                         std::function<Record(const Record &, Record)> merge)
{
    if (const qsizetype found = indexOfId(listOf<Record>(), record.id); found >= 0) {
        const Record old = listOf<Record>()[found];
        co_await cancelBeforeChange(old, replan);
        const qsizetype again = indexOfId(listOf<Record>(), record.id);
        if (again < 0)
            co_return;  // deleted meanwhile: the delete was asked for after this edit began
        Record &stored = listOf<Record>()[again];
        stored = merge ? merge(stored, std::move(record)) : std::move(record);
    } else {
        listOf<Record>().append(std::move(record));
    }
    co_await commit(replan);
}

template <typename Record>
QCoro::Task<bool> OrbitraStore::changeRecord(QString id, std::function<std::optional<Record>(const Record &)> edit,
                                             Replan replan)
{
    const qsizetype found = indexOfId(listOf<Record>(), id);
    if (found < 0)
        co_return false;
    const Record old = listOf<Record>()[found];
    co_await cancelBeforeChange(old, replan);
    // As it stands after the wait: a change that landed meanwhile is the one changed again.
    const qsizetype again = indexOfId(listOf<Record>(), id);
    if (again < 0)
        co_return false;
    std::optional<Record> next = edit(listOf<Record>()[again]);
    if (!next)
        co_return false;
    listOf<Record>()[again] = std::move(*next);
    co_await commit(replan);
    co_return true;
}

template <typename Record>
QCoro::Task<std::optional<Record>> OrbitraStore::deleteRecord(QString id, Replan replan, IfMissing missing)
{
    if (const qsizetype found = indexOfId(listOf<Record>(), id); found >= 0) {
        const Record old = listOf<Record>()[found];
        co_await cancelBeforeChange(old, replan);
    }
    std::optional<Record> removed;
    if (const qsizetype again = indexOfId(listOf<Record>(), id); again >= 0)
        removed = listOf<Record>()[again];
    if (!removed && missing == IfMissing::Skip)
        co_return std::nullopt;
    removeId(listOf<Record>(), id);
    co_await commit(replan);
    co_return removed;
}

}  // namespace orbitra
