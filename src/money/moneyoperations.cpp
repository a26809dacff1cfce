#include "money/moneyoperations.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"

#include <cmath>

namespace orbitra {

// Each task is named before it is awaited: GCC 12 mishandles a temporary task (or one built
// from a lambda) inside co_await.

QCoro::Task<> addBill(OrbitraStore &store, QString name, double amount, DateTime dueDate, QString recurrence,
                      QList<int> warningDays, QString category)
{
    Bill bill;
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
        if (bill.paid)
            return bill.copyWith(false);
        QList<BillPayment> history = bill.paymentHistory;
        history.append({clock.now(), bill.dueDate, bill.amount, bill.category});
        if (bill.recurring())
            return bill.copyWith(false, {.dueDate = advanceRecurringDate(bill.dueDate, bill.recurrence),
                                         .paymentHistory = std::move(history)});
        return bill.copyWith(true, {.paymentHistory = std::move(history)});
    };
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
        receipts.append({newId(clock), clock.now(), source.nextDate, source.amount, source.category});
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
    const auto contributed = [contribution = std::move(contribution)](const SavingsGoal &goal) -> std::optional<SavingsGoal> {
        QList<SavingsContribution> contributions = goal.contributions;
        contributions.append(contribution);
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
    QCoro::Task<> change = store.changeData([budget](StoreData &data) { data.monthlyBudget = budget; }, Replan::No,
                                          QStringLiteral("Budget changed"));
    co_await change;
}

}  // namespace orbitra
