/*
 * Changes the money records through the store, as coroutines that finish when the store's own task
 * does. An operation hands the store a finished record, an id to delete, or a function that turns
 * the record it finds into a changed copy, so a change builds on that record and not on a copy the
 * caller held. Such a function answers std::nullopt to leave the record alone. Corrections of
 * history entries share correctedHistory(), and one helper per record kind serves both its update
 * and its delete. The store is held by reference, so it has to outlive each task.
 */
#include "money/moneyoperations.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/historyentries.h"
#include "core/store.h"

#include <cmath>

namespace orbitra {

// Each task is named before it is awaited: GCC 12 mishandles a temporary task (or one built
// from a lambda) inside co_await.

QCoro::Task<> addBill(OrbitraStore &store, QString name, double amount, DateTime dueDate, QString recurrence,
                      QList<int> warningDays, QString category)
{
    Bill bill;
    // A fresh id makes this a new record, where upsertBill() works with the id its bill already
    // carries. Fields not set here, such as the payment history, keep the defaults of Bill.
    bill.id = newId(store.clock());
    bill.name = std::move(name);
    bill.amount = amount;
    bill.dueDate = dueDate;
    bill.recurrence = std::move(recurrence);
    bill.warningDays = std::move(warningDays);
    bill.category = std::move(category);
    QCoro::Task<> append = store.appendRecord(std::move(bill), Replan::Yes);
    co_await append;
}

QCoro::Task<> upsertBill(OrbitraStore &store, Bill bill)
{
    QCoro::Task<> upsert = store.upsertRecord(std::move(bill), Replan::Yes);
    co_await upsert;
}

QCoro::Task<> deleteBill(OrbitraStore &store, QString id)
{
    QCoro::Task<std::optional<Bill>> removal =
            store.deleteRecord<Bill>(std::move(id), Replan::Yes, OrbitraStore::IfMissing::Commit);
    co_await removal;
}

QCoro::Task<> toggleBill(OrbitraStore &store, QString id)
{
    const Clock &clock = store.clock();
    // The bill as it stands after the wait: another operation may have paid or edited it.
    const auto toggled = [&clock](const Bill &bill) -> std::optional<Bill> {
        // Marking a paid bill unpaid returns before the history is touched: it adds no payment and
        // does not move the due date.
        if (bill.paid)
            return bill.copyWith(false);
        QList<BillPayment> history = bill.paymentHistory;
        // The entry copies the due date, amount and category as they are now, so later edits of
        // the bill do not rewrite what was paid. It is built before the date advances: a bill due
        // 5 March records a payment for 5 March, even though the bill itself then carries the
        // following date.
        history.append({clock.now(), bill.dueDate, bill.amount, bill.category});
        if (bill.recurring())
            return bill.copyWith(false, {.dueDate = advanceRecurringDate(bill.dueDate, bill.recurrence),
                                         .paymentHistory = std::move(history)});
        return bill.copyWith(true, {.paymentHistory = std::move(history)});
    };
    // The position is looked up here because the id is moved into changeRecord() below and cannot
    // be read after that. It serves only to word the step; whether the bill gets paid or unpaid is
    // decided inside the function above.
    const qsizetype found = indexOfId(store.bills(), id);
    const QString step = found >= 0 && store.bills()[found].paid ? QStringLiteral("Bill marked unpaid")
                                                                 : QStringLiteral("Bill paid");
    QCoro::Task<bool> change = store.changeRecord<Bill>(std::move(id), toggled, Replan::Yes, step);
    co_await change;
}

QCoro::Task<> upsertIncome(OrbitraStore &store, IncomeSource income)
{
    QCoro::Task<> upsert = store.upsertRecord(std::move(income), Replan::Yes);
    co_await upsert;
}

QCoro::Task<> deleteIncome(OrbitraStore &store, QString id)
{
    QCoro::Task<std::optional<IncomeSource>> removal =
            store.deleteRecord<IncomeSource>(std::move(id), Replan::Yes, OrbitraStore::IfMissing::Commit);
    co_await removal;
}

QCoro::Task<> receiveIncome(OrbitraStore &store, QString id)
{
    const Clock &clock = store.clock();
    const auto received = [&clock](const IncomeSource &source) -> std::optional<IncomeSource> {
        QList<IncomeReceipt> receipts = source.receipts;
        // The receipt is written from the source before its date moves on, so nextDate in it is
        // the payday being received, while clock.now() is the moment it was recorded. It has an id
        // of its own, separate from the income's.
        receipts.append({newId(clock), clock.now(), source.nextDate, source.amount, source.category});
        // One flag settles both outcomes: a repeating income stays active with an advanced date,
        // and a one-off becomes inactive with its date unchanged. Being inactive is what takes it
        // off the money page's income list.
        const bool recurring = source.recurring();
        return source.copyWith(
                {.active = recurring,
                 .nextDate = recurring ? advanceRecurringDate(source.nextDate, source.recurrence) : source.nextDate,
                 .receipts = std::move(receipts)});
    };
    QCoro::Task<bool> change = store.changeRecord<IncomeSource>(std::move(id), received, Replan::Yes,
                                                                   QStringLiteral("Income received"));
    co_await change;
}

QCoro::Task<> upsertExpense(OrbitraStore &store, DailyExpense expense)
{
    QCoro::Task<> upsert = store.upsertRecord(std::move(expense), Replan::No);
    co_await upsert;
}

QCoro::Task<> deleteExpense(OrbitraStore &store, QString id)
{
    QCoro::Task<std::optional<DailyExpense>> removal =
            store.deleteRecord<DailyExpense>(std::move(id), Replan::No, OrbitraStore::IfMissing::Commit);
    co_await removal;
}

QCoro::Task<> upsertSavingsGoal(OrbitraStore &store, SavingsGoal goal)
{
    // The goal is stored as given, currentAmount included; nothing here adds up its contributions.
    // A caller that edits the contributions itself has to bring a matching currentAmount.
    QCoro::Task<> upsert = store.upsertRecord(std::move(goal), Replan::No);
    co_await upsert;
}

QCoro::Task<> deleteSavingsGoal(OrbitraStore &store, QString id)
{
    QCoro::Task<std::optional<SavingsGoal>> removal =
            store.deleteRecord<SavingsGoal>(std::move(id), Replan::No, OrbitraStore::IfMissing::Commit);
    co_await removal;
}

QCoro::Task<> addSavingsContribution(OrbitraStore &store, QString goalId, SavingsContribution contribution)
{
    // The contribution is moved into the function, which therefore owns it for as long as the
    // store keeps the function, whatever happens to the caller's copy.
    const auto contributed = [contribution = std::move(contribution)](const SavingsGoal &goal) -> std::optional<SavingsGoal> {
        QList<SavingsContribution> contributions = goal.contributions;
        contributions.append(contribution);
        // The entry and the running amount change in the same copy, so one is not saved without
        // the other. A goal at 200 that receives 50 is stored with the new entry and 250.
        return goal.copyWith({.contributions = std::move(contributions),
                              .currentAmount = goal.currentAmount + contribution.amount});
    };
    QCoro::Task<bool> change = store.changeRecord<SavingsGoal>(std::move(goalId), contributed, Replan::No,
                                                                  QStringLiteral("Contribution added"));
    co_await change;
}

QCoro::Task<> setMonthlyBudget(OrbitraStore &store, double amount)
{
    // Only finite amounts can be stored; a negative one means no budget.
    const double budget = std::isfinite(amount) && amount > 0 ? amount : 0;
    // The budget is a single value and not a record with an id, hence changeData(). A stored 0 is
    // not higher than an income of 0 or more, so MonthMoney then takes the income as its basis.
    QCoro::Task<> change = store.changeData([budget](StoreData &data) { data.monthlyBudget = budget; }, Replan::No,
                                          QStringLiteral("Budget changed"));
    co_await change;
}

namespace {

// Replaces (or, without a replacement, removes) the entry of `list` that was seen at `index`;
// none when it is no longer there.
template <typename Entry>
std::optional<QList<Entry>> correctedHistory(const QList<Entry> &list, qsizetype index, const Entry &seen,
                                             const std::optional<Entry> &replacement)
{
    // The entry is found by the caller's position together with its content, and the position
    // found is the one used from here on, not `index`.
    const qsizetype at = historyPosition(list, index, seen);
    if (at < 0)
        return std::nullopt;
    // The records are const for the functions that call this, so the change is made on a copy of
    // the list. A replacement takes the old entry's place and leaves the order alone; nothing is
    // sorted again when its date differs.
    QList<Entry> corrected = list;
    if (replacement)
        corrected[at] = *replacement;
    else
        corrected.removeAt(at);
    return corrected;
}

// Bills and incomes keep their schedules: a history correction moves no notification.
QCoro::Task<bool> correctBillPayment(OrbitraStore &store, QString billId, qsizetype index, BillPayment seen,
                                     std::optional<BillPayment> payment)
{
    // The position, the entry as seen and the replacement are all owned by the function, since it
    // is matched against the bill only when the store calls it.
    QCoro::Task<bool> change = store.changeRecord<Bill>(
            std::move(billId),
            [index, seen = std::move(seen), payment = std::move(payment)](const Bill &bill) -> std::optional<Bill> {
                std::optional<QList<BillPayment>> history = correctedHistory(bill.paymentHistory, index, seen, payment);
                if (!history)
                    return std::nullopt;
                // copyWith() takes the paid flag as its first argument, so the present one is
                // passed on. Removing the payment of a paid bill therefore does not mark the bill
                // unpaid.
                return bill.copyWith(bill.paid, {.paymentHistory = std::move(*history)});
            },
            Replan::No);
    co_return co_await change;
}

QCoro::Task<bool> correctIncomeReceipt(OrbitraStore &store, QString incomeId, qsizetype index, IncomeReceipt seen,
                                       std::optional<IncomeReceipt> receipt)
{
    QCoro::Task<bool> change = store.changeRecord<IncomeSource>(
            std::move(incomeId),
            [index, seen = std::move(seen),
             receipt = std::move(receipt)](const IncomeSource &source) -> std::optional<IncomeSource> {
                std::optional<QList<IncomeReceipt>> receipts = correctedHistory(source.receipts, index, seen, receipt);
                if (!receipts)
                    return std::nullopt;
                // Only the receipts are replaced: a corrected receipt does not turn an income
                // active again or move its next date back.
                return source.copyWith({.receipts = std::move(*receipts)});
            },
            Replan::No);
    co_return co_await change;
}

QCoro::Task<bool> correctContribution(OrbitraStore &store, QString goalId, qsizetype index, SavingsContribution seen,
                                      std::optional<SavingsContribution> contribution)
{
    QCoro::Task<bool> change = store.changeRecord<SavingsGoal>(
            std::move(goalId),
            [index, seen = std::move(seen),
             contribution = std::move(contribution)](const SavingsGoal &goal) -> std::optional<SavingsGoal> {
                std::optional<QList<SavingsContribution>> contributions =
                        correctedHistory(goal.contributions, index, seen, contribution);
                if (!contributions)
                    return std::nullopt;
                // The running amount moves by new less old, with 0 as the new amount for a delete.
                // Correcting 50 to 80 adds 30, and deleting the 50 takes 50 away. A contribution
                // changed only in its date or other fields gives 0.
                const double difference = (contribution ? contribution->amount : 0) - seen.amount;
                return goal.copyWith({.contributions = std::move(*contributions),
                                      .currentAmount = goal.currentAmount + difference});
            },
            Replan::No);
    co_return co_await change;
}

}  // namespace

QCoro::Task<bool> updateBillPayment(OrbitraStore &store, QString billId, qsizetype index, BillPayment seen,
                                    BillPayment payment)
{
    QCoro::Task<bool> change = correctBillPayment(store, std::move(billId), index, std::move(seen), std::move(payment));
    co_return co_await change;
}

QCoro::Task<bool> deleteBillPayment(OrbitraStore &store, QString billId, qsizetype index, BillPayment seen)
{
    // Passing std::nullopt as the payment is what asks the shared helper to remove the entry
    // instead of replacing it; the receipt and contribution deletes work the same way.
    QCoro::Task<bool> change = correctBillPayment(store, std::move(billId), index, std::move(seen), std::nullopt);
    co_return co_await change;
}

QCoro::Task<bool> updateIncomeReceipt(OrbitraStore &store, QString incomeId, qsizetype index, IncomeReceipt seen,
                                      IncomeReceipt receipt)
{
    QCoro::Task<bool> change =
            correctIncomeReceipt(store, std::move(incomeId), index, std::move(seen), std::move(receipt));
    co_return co_await change;
}

QCoro::Task<bool> deleteIncomeReceipt(OrbitraStore &store, QString incomeId, qsizetype index, IncomeReceipt seen)
{
    QCoro::Task<bool> change = correctIncomeReceipt(store, std::move(incomeId), index, std::move(seen), std::nullopt);
    co_return co_await change;
}

QCoro::Task<bool> updateSavingsContribution(OrbitraStore &store, QString goalId, qsizetype index,
                                            SavingsContribution seen, SavingsContribution contribution)
{
    QCoro::Task<bool> change =
            correctContribution(store, std::move(goalId), index, std::move(seen), std::move(contribution));
    co_return co_await change;
}

QCoro::Task<bool> deleteSavingsContribution(OrbitraStore &store, QString goalId, qsizetype index,
                                            SavingsContribution seen)
{
    QCoro::Task<bool> change = correctContribution(store, std::move(goalId), index, std::move(seen), std::nullopt);
    co_return co_await change;
}

}  // namespace orbitra
