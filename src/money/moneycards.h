#pragma once

#include "core/datetime.h"
#include "core/records.h"
#include "money/moneyfigures.h"
#include "money/moneyrowsmodel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace orbitra {

// What the budget card shows for a budget, the recurring commitments and the month's
// spending.
struct BudgetProgressView {
    double fill = 0;    // commitments ÷ budget, 0..1; 0 without a budget
    QString headroom;   // "£150.00 of budget left after commitments" or "Commitments £300.00 over budget"
    QString ratio;      // "£2,300.00 / £2,000.00"
    QString spentLine;  // "£412.00 recorded as paid/spent this month."

    QVariantMap toVariant() const;
};
BudgetProgressView budgetProgressView(double budget, double commitments, double spent);

// The month's figures the cash-flow card reads.
using CashFlowFigures = MonthMoney;

struct CashFlowRow {
    QString label;
    QString amount;  // signed: "+£1,500.00", "-£50.00", or unsigned "£0.00"
    QString icon;

    friend bool operator==(const CashFlowRow &, const CashFlowRow &) = default;
};

// The cash-flow card. `left` is the month's cashLeft(), also when there is no basis: the card
// shows what was spent against nothing.
struct CashFlowView {
    bool usingBudget = false;
    double basis = 0;
    double left = 0;
    QString pillText;  // "£1,100.00 cash left" or "-£50.00 cash left"
    bool pillUrgent = false;
    QList<CashFlowRow> rows;
    QString explanation;

    QVariantMap toVariant() const;
};
CashFlowView cashFlowView(const CashFlowFigures &figures);

// A savings goal card: title = name, line = "£750.00 to go • target 5 Mar" or "Goal
// reached", amount = "£250.00 of £1,000.00", percent = "25%", share = progress,
// done = reached, icon = tick or flag.
MoneyRow savingsGoalRow(const SavingsGoal &goal);

// A category line with its bar: share = amount ÷ total, 0 when the total is 0 or less,
// held to 0..1.
MoneyRow categorySpendRow(const QString &category, double amount, double total);

}  // namespace orbitra
