#pragma once

#include "core/datetime.h"
#include "core/records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace orbitra {

class OrbitraStore;

// The money operations, each one change through the store's commit step: it announces, saves
// and, for bills and income, re-plans notifications; a failed save is thrown to the caller.
// Arguments are taken by value: the operations outlive their callers' statements at every
// wait, and after each wait they find their record again by id.
QCoro::Task<> addBill(OrbitraStore &store, QString name, double amount, DateTime dueDate, QString recurrence,
                      QList<int> warningDays, QString category);
QCoro::Task<> upsertBill(OrbitraStore &store, Bill bill);
// Saves and re-plans even when no bill has this id.
QCoro::Task<> deleteBill(OrbitraStore &store, QString id);
// Pays the bill's cycle (a repeating bill moves on to its next due date and stays unpaid), or
// marks a paid one unpaid again. Nothing happens for an unknown id.
QCoro::Task<> toggleBill(OrbitraStore &store, QString id);
QCoro::Task<> upsertIncome(OrbitraStore &store, IncomeSource income);
// Saves and re-plans even when no income has this id.
QCoro::Task<> deleteIncome(OrbitraStore &store, QString id);
// Records the payday received; a repeating income moves to its next date, a one-off one
// stops. Nothing happens for an unknown id.
QCoro::Task<> receiveIncome(OrbitraStore &store, QString id);
// Expenses, goals and the budget have no notifications: these never re-plan. The deletes
// save even when nothing has the id.
QCoro::Task<> upsertExpense(OrbitraStore &store, DailyExpense expense);
QCoro::Task<> deleteExpense(OrbitraStore &store, QString id);
QCoro::Task<> upsertSavingsGoal(OrbitraStore &store, SavingsGoal goal);
QCoro::Task<> deleteSavingsGoal(OrbitraStore &store, QString id);
// Nothing happens for an unknown goal.
QCoro::Task<> addSavingsContribution(OrbitraStore &store, QString goalId, SavingsContribution contribution);
QCoro::Task<> setMonthlyBudget(OrbitraStore &store, double amount);  // negative amounts become 0

// Corrections of one history entry, named by its position and the entry as the caller saw
// it (core/historyentries.h). Each answers whether it changed something: false when the
// record or the entry is gone or was changed meanwhile, and then nothing is saved. The
// bill's and the income's own fields and notifications stay as they are.
QCoro::Task<bool> updateBillPayment(OrbitraStore &store, QString billId, qsizetype index, BillPayment seen,
                                    BillPayment payment);
QCoro::Task<bool> deleteBillPayment(OrbitraStore &store, QString billId, qsizetype index, BillPayment seen);
QCoro::Task<bool> updateIncomeReceipt(OrbitraStore &store, QString incomeId, qsizetype index, IncomeReceipt seen,
                                      IncomeReceipt receipt);
QCoro::Task<bool> deleteIncomeReceipt(OrbitraStore &store, QString incomeId, qsizetype index, IncomeReceipt seen);
// The goal's currentAmount moves by the difference the correction makes (by the whole
// amount for a delete), so that it keeps agreeing with what was put in.
QCoro::Task<bool> updateSavingsContribution(OrbitraStore &store, QString goalId, qsizetype index,
                                            SavingsContribution seen, SavingsContribution contribution);
QCoro::Task<bool> deleteSavingsContribution(OrbitraStore &store, QString goalId, qsizetype index,
                                            SavingsContribution seen);

}  // namespace orbitra
