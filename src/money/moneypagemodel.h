#pragma once

#include "core/datetime.h"
#include "core/store.h"
#include "core/storefollower.h"
#include "money/moneyactivity.h"
#include "money/moneycards.h"
#include "money/moneyrowsmodel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// The month's headline figures, each summed once per rebuild.
struct MoneyMonthFigures : MonthMoney {
    double totalSpent = 0;  // spent()
};

// Everything the Money tab shows, recomputed from the store and its clock on every
// announcement. QML lays the figures and lists out and forwards taps to the methods below.
class MoneyPageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool hasBudget READ hasBudget NOTIFY changed)
    Q_PROPERTY(QVariantMap budgetCard READ budgetCard NOTIFY changed)
    Q_PROPERTY(QVariantList statCards READ statCards NOTIFY changed)
    Q_PROPERTY(QVariantMap cashFlow READ cashFlow NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *goals READ goals CONSTANT)
    Q_PROPERTY(orbitra::RowValuesModel *incomes READ incomes CONSTANT)
    Q_PROPERTY(orbitra::RowValuesModel *expenses READ expenses CONSTANT)
    Q_PROPERTY(QString dailyExpensesLine READ dailyExpensesLine NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *recurringCategories READ recurringCategories CONSTANT)
    Q_PROPERTY(orbitra::RowValuesModel *spendingCategories READ spendingCategories CONSTANT)
    Q_PROPERTY(QString spentTotal READ spentTotal NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *upcomingBills READ upcomingBills CONSTANT)
    Q_PROPERTY(orbitra::RowValuesModel *paidBills READ paidBills CONSTANT)
    Q_PROPERTY(orbitra::RowValuesModel *activities READ activities CONSTANT)
    Q_PROPERTY(QString historyCount READ historyCount NOTIFY changed)
    Q_PROPERTY(bool showBanner READ showBanner NOTIFY changed)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)

public:
    static constexpr int shownActivities = 14;

    explicit MoneyPageModel(QObject *parent = nullptr);


    DateTime now() const { return m_now; }
    const MoneyMonthFigures &figures() const { return m_figures; }
    bool hasBudget() const { return m_figures.budget > 0; }
    const BudgetProgressView &budgetView() const { return m_budget; }
    QVariantMap budgetCard() const { return m_budget.toVariant(); }
    QVariantList statCards() const;
    const CashFlowView &cashFlowView() const { return m_cashFlow; }
    QVariantMap cashFlow() const { return m_cashFlow.toVariant(); }
    MoneyRowsModel *goals() { return &m_goals; }
    MoneyRowsModel *incomes() { return &m_incomes; }
    MoneyRowsModel *expenses() { return &m_expenses; }
    QString dailyExpensesLine() const { return m_dailyLine; }
    MoneyRowsModel *recurringCategories() { return &m_recurring; }
    MoneyRowsModel *spendingCategories() { return &m_spending; }
    QString spentTotal() const;
    MoneyRowsModel *upcomingBills() { return &m_upcoming; }
    MoneyRowsModel *paidBills() { return &m_paid; }
    MoneyRowsModel *activities() { return &m_activities; }
    QString historyCount() const;
    bool showBanner() const { return m_figures.bills + m_figures.vehicle > 0; }
    QString bannerTitle() const;
    QString bannerText() const;

    // The store's operations, started without waiting: the screen rebuilds when they announce.
    Q_INVOKABLE void toggleBill(const QString &id);
    Q_INVOKABLE void deleteBill(const QString &id);
    Q_INVOKABLE void receiveIncome(const QString &id);
    Q_INVOKABLE void deleteExpense(const QString &id);

    void recompute() override;

protected:
    StoreParts reads() const override
    {
        return StorePart::Bills | StorePart::IncomeSources | StorePart::Expenses | StorePart::SavingsGoals
               | StorePart::Vehicles | StorePart::Budget;
    }
    // The month's figures and the activity read every money list; each list of rows only its own.
    void recomputeFor(StoreParts parts) override;

private:
    void rebuild(StoreParts parts);

    DateTime m_now;
    MoneyMonthFigures m_figures;
    BudgetProgressView m_budget;
    CashFlowView m_cashFlow;
    QString m_dailyLine;

    // Copies of what the rows need, in screen order; the rows' texts are made when read.
    QList<Bill> m_upcomingList;
    QList<Bill> m_paidList;
    QList<IncomeSource> m_incomeList;
    QList<DailyExpense> m_expenseList;
    QList<SavingsGoal> m_goalList;
    QList<MoneyActivity> m_activityList;
    CategoryAmounts m_recurringList;
    CategoryAmounts m_spendingList;
    double m_commitments = 0;

    MoneyRowsModel m_goals;
    MoneyRowsModel m_incomes;
    MoneyRowsModel m_expenses;
    MoneyRowsModel m_recurring;
    MoneyRowsModel m_spending;
    MoneyRowsModel m_upcoming;
    MoneyRowsModel m_paid;
    MoneyRowsModel m_activities;
};

// The rows' texts, shared with any other screen that lists the same records.
MoneyRow upcomingBillRow(const Bill &bill, const DateTime &now);
MoneyRow paidBillRow(const Bill &bill);
MoneyRow incomeSourceRow(const IncomeSource &income);
MoneyRow expenseRow(const DailyExpense &expense);
MoneyRow activityRow(const MoneyActivity &activity);

}  // namespace orbitra
