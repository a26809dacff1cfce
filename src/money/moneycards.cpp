/*
 * Turns money figures and records into the texts, bar shares and flags shown for the budget, the
 * cash flow, savings goals and category spending. The functions hold no state: each builds a fresh
 * view or row from its arguments, so they can be called in any order. The budget and cash-flow
 * views are then converted to string-keyed maps by toVariant(), while goals and categories come
 * back as MoneyRow values. One helper sets the length of every bar, so zero, oversized and
 * non-finite inputs are treated alike.
 */
#include "money/moneycards.h"

#include "core/categories.h"
#include "core/format.h"

#include <algorithm>
#include <cmath>

namespace orbitra {

namespace {

double clampedShare(double part, double whole)
{
    // Written as a negation so that a NaN whole is turned away along with zero and negative ones.
    if (!(whole > 0))
        return 0;
    const double share = part / whole;
    // 2,300 of 2,000 gives 1.15 and is held to 1. The finite test comes first because clamping
    // does not remove a NaN.
    return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0;
}

// "+" for money coming in; otherwise "-" only for an amount above 0, so £0.00 shows unsigned.
QString signedAmount(double amount, bool incoming)
{
    const QString sign = incoming ? QStringLiteral("+") : amount > 0 ? QStringLiteral("-") : QString();
    return sign + money(std::abs(amount));
}

}  // namespace

QVariantMap BudgetProgressView::toVariant() const
{
    return {{QStringLiteral("fill"), fill},
            {QStringLiteral("headroom"), headroom},
            {QStringLiteral("ratio"), ratio},
            {QStringLiteral("spentLine"), spentLine}};
}

// Spending reaches only spentLine; the bar and the headroom compare commitments with the budget.
// Commitments of 2,300 against 2,000 leave -300, negated for the text, and a full bar. A headroom
// of exactly 0 still reads as budget left.
BudgetProgressView budgetProgressView(double budget, double commitments, double spent)
{
    BudgetProgressView view;
    view.fill = clampedShare(commitments, budget);
    const double headroom = budget - commitments;
    // Budget less the bills that repeat: not the month's cash left, so it says "of budget".
    view.headroom = headroom >= 0 ? money(headroom) + QStringLiteral(" of budget left after commitments")
                                  : QStringLiteral("Commitments ") + money(-headroom) + QStringLiteral(" over budget");
    view.ratio = money(commitments) + QStringLiteral(" / ") + money(budget);
    view.spentLine = money(spent) + QStringLiteral(" recorded as paid/spent this month.");
    return view;
}

// Rows become maps as well, so their parts can be read by key. usingBudget, basis and left are not
// exported; the texts already reflect them.
QVariantMap CashFlowView::toVariant() const
{
    QVariantList rowList;
    for (const CashFlowRow &row : rows) {
        rowList.append(QVariantMap{{QStringLiteral("label"), row.label},
                                   {QStringLiteral("amount"), row.amount},
                                   {QStringLiteral("icon"), row.icon}});
    }
    return {{QStringLiteral("pillText"), pillText},
            {QStringLiteral("pillUrgent"), pillUrgent},
            {QStringLiteral("rows"), rowList},
            {QStringLiteral("explanation"), explanation}};
}

CashFlowView cashFlowView(const CashFlowFigures &f)
{
    CashFlowView view;
    view.usingBudget = f.usingBudget();
    view.basis = f.basis();
    view.left = f.cashLeft();
    // Exactly 0 left is not urgent. At -50 the minus is put in front of the formatted size, giving
    // "-£50.00 cash left".
    view.pillUrgent = view.left < 0;
    view.pillText = (view.left < 0 ? QStringLiteral("-") : QString()) + money(std::abs(view.left))
                    + QStringLiteral(" cash left");
    view.rows = {
        {view.usingBudget ? QStringLiteral("Starting cash • monthly budget") : QStringLiteral("Starting cash • income received"),
         signedAmount(view.basis, true),
         view.usingBudget ? QStringLiteral("account_balance_wallet") : QStringLiteral("south_west")},
        {QStringLiteral("Bills"), signedAmount(f.bills, false), QStringLiteral("receipt_long")},
        {QStringLiteral("Daily expenses"), signedAmount(f.daily, false), QStringLiteral("shopping_cart")},
        {QStringLiteral("Vehicle costs"), signedAmount(f.vehicle, false), QStringLiteral("car_repair")},
        {QStringLiteral("Moved to savings"), signedAmount(f.saved, false), QStringLiteral("savings")},
    };
    if (view.basis > 0) {
        view.explanation = view.usingBudget
                               ? QStringLiteral("Orbitra is using your ") + money(f.budget)
                                     + QStringLiteral(" monthly budget as the cash-flow basis because it is higher "
                                                      "than the income recorded so far this month.")
                               : QStringLiteral("Cash left = income received − spending − savings contributions.");
    } else {
        view.explanation = QStringLiteral("Record a payday or set a monthly budget to calculate your cash flow.");
    }
    return view;
}

MoneyRow savingsGoalRow(const SavingsGoal &goal)
{
    const double target = goal.targetAmount;
    const double current = goal.currentAmount;
    MoneyRow row;
    row.rowId = goal.id;
    row.title = goal.name;
    row.share = clampedShare(current, target);
    // Without the target > 0 test a goal with a zero target would count as reached at once.
    row.done = target > 0 && current >= target;
    row.icon = row.done ? QStringLiteral("check_circle") : QStringLiteral("flag");
    if (row.done) {
        row.line = QStringLiteral("Goal reached");
    } else {
        // The floor of 0 matters for a target of 0 or less, which is never done: 0 less 50 saved
        // would otherwise be a negative amount to go.
        row.line = money(std::max(0.0, target - current)) + QStringLiteral(" to go");
        if (goal.targetDate)
            row.line += QStringLiteral(" • target ") + shortDate(*goal.targetDate);
    }
    row.amount = money(current) + QStringLiteral(" of ") + money(target);
    // std::round takes halves away from zero.
    row.percent = QString::number(qint64(std::round(row.share * 100))) + QStringLiteral("%");
    return row;
}

MoneyRow categorySpendRow(const QString &category, double amount, double total)
{
    MoneyRow row;
    row.icon = categoryIcon(category);
    row.title = category;
    row.amount = money(amount);
    row.share = clampedShare(amount, total);
    return row;
}

}  // namespace orbitra
