#pragma once

#include "core/datetime.h"
#include "core/records.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orbitra {

class OrbitraStore;
struct StoreData;

// A limited category in one month: its limit and what the month's spending in it is by the
// rules of the Money screen's "Spent this month" (bill payments, daily expenses, vehicle
// costs as "Transport").
struct CategoryBudgetFigure {
    QString category;
    double limit = 0;  // always above zero
    double spent = 0;

    double left() const { return limit - spent; }  // negative once over
    double fraction() const { return spent / limit; }
    bool over() const { return spent > limit; }
};

// Every limited category, in the order the limits were set.
QList<CategoryBudgetFigure> categoryBudgetFigures(const StoreData &data, const DateTime &month);
// The limited categories whose month's spending is past their limit, in that order.
QStringList categoriesOverBudget(const StoreData &data, const DateTime &month);
// "Over budget: Food & Dining, Shopping", or empty when none is over.
QString overBudgetLine(const QStringList &categories);

// The categories a limit can be set for: the spending categories the dialogs offer, then any
// other category that has a limit already.
QStringList budgetCategories(const StoreData &data);

// Notes this month's crossings of 80% and of 100% of each limit in its warned moments (a
// moment from an earlier month is dropped first), so that each warning is planned once;
// answers whether a crossing was noted. The store runs it before each save while
// notifications are on (OrbitraStore::setOnceWarnings).
bool noteCategoryBudgetWarnings(StoreData &data, const DateTime &now);

// Replaces the category limits by these (category, limit above zero), in this order, as one
// undoable step. A category whose limit stays the same keeps its warnings; one whose limit
// changes or goes has its warnings cancelled and counts again from nothing.
QCoro::Task<> setCategoryBudgets(OrbitraStore &store, QList<QPair<QString, double>> limits);

}  // namespace orbitra
