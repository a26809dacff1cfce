#include "core/clock.h"
#include "core/format.h"
#include "core/recordlists.h"
#include "core/store.h"
#include "notifications/notificationplan.h"

#include <cmath>

namespace orbitra {

// Operations may interleave at their waits (screens start them without waiting), so a
// position found before a wait is found again by id after it; a record deleted meanwhile is
// neither changed nor brought back.

QCoro::Task<> OrbitraStore::addBill(QString name, double amount, DateTime dueDate, QString recurrence,
                                    QList<int> warningDays, QString category)
{
    Bill bill;
    bill.id = newId(*m_clock);
    bill.name = std::move(name);
    bill.amount = amount;
    bill.dueDate = dueDate;
    bill.recurrence = std::move(recurrence);
    bill.warningDays = std::move(warningDays);
    bill.category = std::move(category);
    m_data.bills.append(std::move(bill));
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::upsertBill(Bill bill)
{
    if (const qsizetype found = indexOfId(m_data.bills, bill.id); found >= 0) {
        const Bill old = m_data.bills[found];
        co_await m_planner->cancelNotifications(old);
        const qsizetype again = indexOfId(m_data.bills, bill.id);
        if (again < 0)
            co_return;
        m_data.bills[again] = std::move(bill);
    } else {
        m_data.bills.append(std::move(bill));
    }
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::deleteBill(QString id)
{
    if (const qsizetype found = indexOfId(m_data.bills, id); found >= 0) {
        const Bill old = m_data.bills[found];
        co_await m_planner->cancelNotifications(old);
    }
    removeId(m_data.bills, id);
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::toggleBill(QString id)
{
    const qsizetype found = indexOfId(m_data.bills, id);
    if (found < 0)
        co_return;
    const Bill before = m_data.bills[found];
    co_await m_planner->cancelNotifications(before);
    // The bill as it is now: another operation may have paid or edited it during the wait.
    const qsizetype index = indexOfId(m_data.bills, id);
    if (index < 0)
        co_return;
    const Bill &bill = m_data.bills[index];
    Bill next;
    if (bill.paid) {
        next = bill.copyWith(false);
    } else {
        QList<BillPayment> history = bill.paymentHistory;
        history.append({m_clock->now(), bill.dueDate, bill.amount, bill.category});
        if (bill.recurring())
            next = bill.copyWith(false, {.dueDate = advanceRecurringDate(bill.dueDate, bill.recurrence),
                                         .paymentHistory = std::move(history)});
        else
            next = bill.copyWith(true, {.paymentHistory = std::move(history)});
    }
    m_data.bills[index] = std::move(next);
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::upsertIncome(IncomeSource income)
{
    if (const qsizetype found = indexOfId(m_data.incomeSources, income.id); found >= 0) {
        const IncomeSource old = m_data.incomeSources[found];
        co_await m_planner->cancelNotifications(old);
        const qsizetype again = indexOfId(m_data.incomeSources, income.id);
        if (again < 0)
            co_return;
        m_data.incomeSources[again] = std::move(income);
    } else {
        m_data.incomeSources.append(std::move(income));
    }
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::deleteIncome(QString id)
{
    if (const qsizetype found = indexOfId(m_data.incomeSources, id); found >= 0) {
        const IncomeSource old = m_data.incomeSources[found];
        co_await m_planner->cancelNotifications(old);
    }
    removeId(m_data.incomeSources, id);
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::receiveIncome(QString id)
{
    const qsizetype found = indexOfId(m_data.incomeSources, id);
    if (found < 0)
        co_return;
    const IncomeSource before = m_data.incomeSources[found];
    co_await m_planner->cancelNotifications(before);
    const qsizetype index = indexOfId(m_data.incomeSources, id);
    if (index < 0)
        co_return;
    const IncomeSource &source = m_data.incomeSources[index];
    QList<IncomeReceipt> receipts = source.receipts;
    receipts.append({newId(*m_clock), m_clock->now(), source.nextDate, source.amount, source.category});
    const bool recurring = source.recurring();
    m_data.incomeSources[index] = source.copyWith(
            {.active = recurring,
             .nextDate = recurring ? advanceRecurringDate(source.nextDate, source.recurrence) : source.nextDate,
             .receipts = std::move(receipts)});
    co_await commit(Replan::Yes);
}

QCoro::Task<> OrbitraStore::upsertExpense(DailyExpense expense)
{
    if (const qsizetype found = indexOfId(m_data.expenses, expense.id); found >= 0)
        m_data.expenses[found] = std::move(expense);
    else
        m_data.expenses.append(std::move(expense));
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::deleteExpense(QString id)
{
    removeId(m_data.expenses, id);
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::upsertSavingsGoal(SavingsGoal goal)
{
    if (const qsizetype found = indexOfId(m_data.savingsGoals, goal.id); found >= 0)
        m_data.savingsGoals[found] = std::move(goal);
    else
        m_data.savingsGoals.append(std::move(goal));
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::deleteSavingsGoal(QString id)
{
    removeId(m_data.savingsGoals, id);
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::addSavingsContribution(QString goalId, SavingsContribution contribution)
{
    const qsizetype index = indexOfId(m_data.savingsGoals, goalId);
    if (index < 0)
        co_return;
    const SavingsGoal &goal = m_data.savingsGoals[index];
    QList<SavingsContribution> contributions = goal.contributions;
    const double currentAmount = goal.currentAmount + contribution.amount;
    contributions.append(std::move(contribution));
    m_data.savingsGoals[index] =
            goal.copyWith({.contributions = std::move(contributions), .currentAmount = currentAmount});
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::setMonthlyBudget(double amount)
{
    // Only finite amounts can be stored; a negative one means no budget.
    m_data.monthlyBudget = std::isfinite(amount) && amount > 0 ? amount : 0;
    co_await commit(Replan::No);
}

}  // namespace orbitra
