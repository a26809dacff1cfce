/*
 * Holds the bodies of the store's templated record operations: append, upsert, change, delete, and
 * the put that undo and redo run. They reach their list through RecordSlot, change it in memory
 * and finish in commit() with that list's part. Where a record already exists, its notifications
 * are cancelled first; that may wait, so the record is looked up by id again before it is touched.
 * The four operations other than the put hand recordStep() the record before and after, and the
 * closures it builds lead back to putRecord(), which records no step itself.
 */
#pragma once

// The store's commit step, written once for every kind of record; included by core/store.h.

#include "core/store.h"
#include "core/undohistory.h"

#include <algorithm>

namespace orbitra {

// Where the generic step finds each kind of record, and whether it has warnings to cancel.
template <> struct RecordSlot<Bill> { static constexpr StorePart part = StorePart::Bills; static constexpr auto list = &StoreData::bills; static constexpr bool planned = true; static constexpr char noun[] = "Bill"; };
template <> struct RecordSlot<IncomeSource> { static constexpr StorePart part = StorePart::IncomeSources; static constexpr auto list = &StoreData::incomeSources; static constexpr bool planned = true; static constexpr char noun[] = "Income"; };
template <> struct RecordSlot<Vehicle> { static constexpr StorePart part = StorePart::Vehicles; static constexpr auto list = &StoreData::vehicles; static constexpr bool planned = true; static constexpr char noun[] = "Vehicle"; };
template <> struct RecordSlot<OrbitraDocument> { static constexpr StorePart part = StorePart::Documents; static constexpr auto list = &StoreData::documents; static constexpr bool planned = true; static constexpr char noun[] = "Document"; };
template <> struct RecordSlot<OrbitraReminder> { static constexpr StorePart part = StorePart::Reminders; static constexpr auto list = &StoreData::reminders; static constexpr bool planned = true; static constexpr char noun[] = "Reminder"; };
// With planned false, the cancel call in cancelBeforeChange is discarded at compile time, so the
// planner needs no overload for this type, and putRecord commits with Replan::No.
template <> struct RecordSlot<DailyExpense> { static constexpr StorePart part = StorePart::Expenses; static constexpr auto list = &StoreData::expenses; static constexpr bool planned = false; static constexpr char noun[] = "Expense"; };
// The noun begins the default step text, as in "Savings goal added".
template <> struct RecordSlot<SavingsGoal> { static constexpr StorePart part = StorePart::SavingsGoals; static constexpr auto list = &StoreData::savingsGoals; static constexpr bool planned = false; static constexpr char noun[] = "Savings goal"; };

// The reference must stay valid across the wait, so callers pass a copy held in their own frame:
// an element of the list could move or vanish meanwhile.
template <typename Record>
QCoro::Task<> OrbitraStore::cancelBeforeChange(const Record &record, Replan replan)
{
    if constexpr (RecordSlot<Record>::planned) {
        if (replan == Replan::Yes)
            co_await m_planner->cancelNotifications(record);
    }
}

template <typename Record>
void OrbitraStore::recordStep(QString text, const QString &id, std::optional<Record> before,
                              std::optional<Record> after, qsizetype position)
{
    const auto put = [id, position](std::optional<Record> target) {
        return [id, position, target](OrbitraStore &store) -> QCoro::Task<> {
            // Returned, not awaited, so this lambda is no coroutine itself: putRecord takes id and
            // target by value, and the running task needs nothing from the closure. target is
            // copied, so the same step can run more than once.
            QCoro::Task<> putting = store.putRecord<Record>(id, target, position);
            return putting;
        };
    };
    history().record({.text = std::move(text), .recordId = id, .undo = put(std::move(before)),
                      .redo = put(std::move(after)), .files = {}});
}

template <typename Record>
QCoro::Task<> OrbitraStore::putRecord(QString id, std::optional<Record> target, qsizetype position)
{
    const Replan replan = RecordSlot<Record>::planned ? Replan::Yes : Replan::No;
    if (const qsizetype found = indexOfId(listOf<Record>(), id); found >= 0) {
        const Record old = listOf<Record>()[found];
        co_await cancelBeforeChange(old, replan);
    }
    // The list and the index are taken after the wait, and nothing waits between here and the
    // change, so both hold.
    QList<Record> &list = listOf<Record>();
    const qsizetype again = indexOfId(list, id);
    // A record still present is overwritten where it stands and position is ignored. A missing one
    // goes back at position, clamped to the list: position 5 in a list now holding 3 records
    // inserts at 3, the end.
    if (target) {
        if (again >= 0)
            list[again] = std::move(*target);
        else
            list.insert(std::clamp<qsizetype>(position, 0, list.size()), std::move(*target));
    } else if (again >= 0) {
        list.removeAt(again);
    }
    co_await commit(replan, RecordSlot<Record>::part);
}

template <typename Record>
QCoro::Task<> OrbitraStore::appendRecord(Record record, Replan replan, std::optional<QString> step)
{
    // Copied first, because the record is moved from on the next line.
    const QString id = record.id;
    listOf<Record>().append(std::move(record));
    // No step name gives the default text, an empty one records nothing, and any other is used as
    // it is.
    if (!step || !step->isEmpty())
        recordStep<Record>(step.value_or(QString::fromUtf8(RecordSlot<Record>::noun) + QStringLiteral(" added")), id,
                           std::nullopt, listOf<Record>().last(), listOf<Record>().size() - 1);
    co_await commit(replan, RecordSlot<Record>::part);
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
        // Taken after the wait, so undo returns to the record as it stood just before this edit,
        // including changes that landed during the wait.
        const Record before = stored;
        stored = merge ? merge(stored, std::move(record)) : std::move(record);
        recordStep<Record>(QString::fromUtf8(RecordSlot<Record>::noun) + QStringLiteral(" changed"), stored.id, before,
                           stored, again);
    } else {
        // Nothing waits between the failed lookup and the append, so no other operation can add
        // the same id in between.
        const QString id = record.id;
        listOf<Record>().append(std::move(record));
        recordStep<Record>(QString::fromUtf8(RecordSlot<Record>::noun) + QStringLiteral(" added"), id, std::nullopt,
                           listOf<Record>().last(), listOf<Record>().size() - 1);
    }
    co_await commit(replan, RecordSlot<Record>::part);
}

template <typename Record>
QCoro::Task<bool> OrbitraStore::changeRecord(QString id, std::function<std::optional<Record>(const Record &)> edit,
                                             Replan replan, std::optional<QString> step)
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
    // edit gets the current record, not old, which served only for the cancelling.
    std::optional<Record> next = edit(listOf<Record>()[again]);
    if (!next)
        co_return false;
    const Record before = listOf<Record>()[again];
    listOf<Record>()[again] = std::move(*next);
    if (!step || !step->isEmpty())
        recordStep<Record>(step.value_or(QString::fromUtf8(RecordSlot<Record>::noun) + QStringLiteral(" changed")), id,
                           before, listOf<Record>()[again], again);
    co_await commit(replan, RecordSlot<Record>::part);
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
    const qsizetype again = indexOfId(listOf<Record>(), id);
    if (again >= 0)
        removed = listOf<Record>()[again];
    // With IfMissing::Commit an absent record still goes on to the save and re-plan below;
    // removeId then has nothing to remove, no step is recorded and the answer is empty.
    if (!removed && missing == IfMissing::Skip)
        co_return std::nullopt;
    removeId(listOf<Record>(), id);
    // again is the index the record had before removal, so undoing a delete at index 2 asks for
    // index 2 again.
    if (removed)
        recordStep<Record>(QString::fromUtf8(RecordSlot<Record>::noun) + QStringLiteral(" deleted"), id, removed,
                           std::nullopt, again);
    co_await commit(replan, RecordSlot<Record>::part);
    co_return removed;
}

}  // namespace orbitra
