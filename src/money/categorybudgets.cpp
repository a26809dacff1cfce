/*
 * Compares monthly spending with the category limits, records when a limit's warning levels are
 * reached, and replaces the limits on a save. The figures come from categoryBudgetFigures(), which
 * the over-budget list and the warnings both build on. The warning marks live inside each stored
 * budget, so setCategoryBudgets() must carry them over for limits that stay the same.
 */
#include "money/categorybudgets.h"

#include "core/format.h"
#include "core/payload.h"
#include "core/store.h"
#include "money/moneyeditors.h"
#include "money/moneyfigures.h"

#include <algorithm>

namespace orbitra {

namespace {

// A category absent from the month's spending counts as 0, so its limit still gets a figure.
double amountOf(const CategoryAmounts &spending, const QString &category)
{
    for (const auto &entry : spending)
        if (entry.first == category)
            return entry.second;
    return 0;
}

}  // namespace

QList<CategoryBudgetFigure> categoryBudgetFigures(const StoreData &data, const DateTime &month)
{
    QList<CategoryBudgetFigure> figures;
    if (data.categoryBudgets.isEmpty())
        return figures;
    const CategoryAmounts spending = spendingByCategoryForMonth(data, month);
    figures.reserve(data.categoryBudgets.size());
    // One figure per budget, in stored order; noteCategoryBudgetWarnings() pairs the two lists by
    // index and breaks if an entry is skipped here.
    for (const CategoryBudget &budget : data.categoryBudgets)
        figures.append({budget.category, budget.limit, amountOf(spending, budget.category)});
    return figures;
}

QStringList categoriesOverBudget(const StoreData &data, const DateTime &month)
{
    QStringList over;
    for (const CategoryBudgetFigure &figure : categoryBudgetFigures(data, month))
        if (figure.over())
            over.append(figure.category);
    return over;
}

QString overBudgetLine(const QStringList &categories)
{
    return categories.isEmpty() ? QString() : QStringLiteral("Over budget: ") + categories.join(QStringLiteral(", "));
}

QStringList budgetCategories(const StoreData &data)
{
    QStringList categories = moneyCategories();
    // Categories outside the standard list still appear if they have a limit, or the editor would
    // have no row for them and a save would drop it.
    for (const CategoryBudget &budget : data.categoryBudgets)
        if (!categories.contains(budget.category))
            categories.append(budget.category);
    return categories;
}

// Changes the marks in data directly and returns true only when a new one was set for this month.
bool noteCategoryBudgetWarnings(StoreData &data, const DateTime &now)
{
    if (data.categoryBudgets.isEmpty())
        return false;
    const QList<CategoryBudgetFigure> figures = categoryBudgetFigures(data, now);
    bool noted = false;
    for (qsizetype i = 0; i < data.categoryBudgets.size(); ++i) {
        CategoryBudget &budget = data.categoryBudgets[i];
        const double fraction = figures[i].fraction();
        // With a £100 limit, £85 spent marks the 80% level and a later £105 marks the 100% one; a
        // jump from £50 to £120 marks both at once. A mark already set this month keeps its time.
        const auto note = [&](std::optional<DateTime> &seen, double share) {
            if (seen && !sameMonth(*seen, now))
                seen.reset();  // last month's: this month counts from nothing
            if (!seen && fraction >= share) {
                seen = now;
                noted = true;
            }
        };
        note(budget.warned80At, 0.8);
        note(budget.warned100At, 1.0);
    }
    return noted;
}

// The limits are taken by value because the coroutine may be suspended; the store is a reference
// and must outlive it.
QCoro::Task<> setCategoryBudgets(OrbitraStore &store, QList<QPair<QString, double>> limits)
{
    QList<CategoryBudget> next;
    next.reserve(limits.size());
    for (const auto &[category, limit] : limits) {
        // Written as a negated comparison so that NaN is dropped along with zero and negative
        // limits.
        if (!(limit > 0) || category.isEmpty())
            continue;
        const auto same = std::find_if(store.categoryBudgets().begin(), store.categoryBudgets().end(),
                                       [&](const CategoryBudget &b) { return b.category == category; });
        // An unchanged limit is copied whole with its marks, so saving the form does not repeat
        // this month's warnings. Going from £100 to £120 starts again with no marks.
        if (same != store.categoryBudgets().end() && same->limit == limit)
            next.append(*same);
        else
            next.append({.category = category, .limit = limit, .warned80At = {}, .warned100At = {}});
    }
    // Saving the same limits stops here, before any notification is cancelled or change recorded.
    if (next == store.categoryBudgets())
        co_return;
    // The warnings of a limit that changes or goes are about a limit the user no longer has.
    const QList<CategoryBudget> before = store.categoryBudgets();
    // The loop runs over a copy, as the store's own list could change while a cancellation is
    // awaited. Budgets that were kept are equal to their old entry and keep their notifications.
    for (const CategoryBudget &old : before) {
        if (!next.contains(old)) {
            QCoro::Task<> cancelling = store.planner().cancelNotifications(old);
            co_await std::move(cancelling);
        }
    }
    // The whole list is replaced in a single change, with next captured by value so the function
    // does not depend on this coroutine's locals.
    QCoro::Task<> change = store.changeData(
            [next](StoreData &data) {
                data.categoryBudgets = next;
                // A member kept as unreadable gives way to limits of the user's own.
                if (data.extra.is_object()) {
                    data.extra.erase("categoryBudgets");
                    if (data.extra.empty())
                        data.extra = Json();
                }
            },
            Replan::Yes, QStringLiteral("Category budgets changed"));
    co_await std::move(change);
}

}  // namespace orbitra
