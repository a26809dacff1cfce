#pragma once

#include "core/datetime.h"

#include <QList>
#include <QPair>
#include <QString>

namespace orbitra {

// An ordered map from category to amount: callers list the entries in this order.
using CategoryAmounts = QList<QPair<QString, double>>;

struct StoreData;

// A run of whole calendar months, `count` of them from the month of `first`: the months a
// figure is worked out for, each summed in one pass over the records.
struct MonthSpan {
    QDate first;  // the first day of the first month
    int count = 0;

    MonthSpan() = default;
    MonthSpan(const QDate &anyDayOfFirst, int months);
    static MonthSpan of(const DateTime &month) { return MonthSpan(month.date(), 1); }
    QDate month(int index) const { return first.addMonths(index); }  // its first day
    QDate last() const { return month(count - 1); }

    friend bool operator==(const MonthSpan &, const MonthSpan &) = default;
};

// One month's recorded money movements and the budget, and the one "cash left this month"
// figure worked out from them. Every card that shows what is left of the month's cash reads
// cashLeft() from here, so the Money tab, its cash-flow card and Home cannot disagree.
struct MonthMoney {
    double income = 0;   // receipts recorded in the month
    double bills = 0;    // bill payments made in the month
    double daily = 0;    // daily expenses dated in the month
    double vehicle = 0;  // vehicle service costs dated in the month
    double saved = 0;    // savings contributions dated in the month
    double budget = 0;   // the monthly budget, not dated

    double spent() const { return bills + vehicle + daily; }
    // The budget stands in for income only while it is strictly higher than what came in.
    bool usingBudget() const { return income < budget; }
    double basis() const { return usingBudget() ? budget : income; }
    // Without income or a budget there is nothing to be left of: screens show a dash.
    bool hasBasis() const { return basis() > 0; }
    // Basis less spending less savings; negative when the month is overspent.
    double cashLeft() const { return basis() - spent() - saved; }
};
MonthMoney monthMoney(const StoreData &data, const DateTime &month);
// monthMoney() of every month of the span, in order, in one pass: a month's figure is the
// same sum, added in the same order, as monthMoney() of that month alone.
QList<MonthMoney> monthMoneyByMonth(const StoreData &data, const MonthSpan &months);
// The month's cash remaining as a single figure: cashLeft(), and 0 when there is no basis
// (the cards show a dash then, and the cash-flow card its own unclamped figure).
double cashRemainingForMonth(const StoreData &data, const DateTime &month);
// The one name of cashLeft() wherever it stands as a label, and the value beside it: the
// amount, or a dash without a basis.
inline QString cashLeftLabel() { return QStringLiteral("Cash left this month"); }
QString cashLeftText(const MonthMoney &month);

// One figure of a month's money (a month is any date-time inside it): each is the same sum
// as its part of monthMoney().
double billPaymentsForMonth(const StoreData &data, const DateTime &month);
double incomeReceivedForMonth(const StoreData &data, const DateTime &month);
double savingsContributionsForMonth(const StoreData &data, const DateTime &month);
double vehicleSpendForMonth(const StoreData &data, const DateTime &month);
double manualExpensesForMonth(const StoreData &data, const DateTime &month);
double totalSpentForMonth(const StoreData &data, const DateTime &month);  // monthMoney().spent()

// What the repeating bills cost in a month, in all and per category (largest first; ties in
// the order first met).
double monthlyRecurringCommitments(const StoreData &data);
CategoryAmounts recurringByCategory(const StoreData &data);
// The month's bill payments, daily expenses and vehicle costs (as "Transport") per category,
// largest first.
CategoryAmounts spendingByCategoryForMonth(const StoreData &data, const DateTime &month);
// spendingByCategoryForMonth() of every month of the span, in order, in one pass.
QList<CategoryAmounts> spendingByCategoryByMonth(const StoreData &data, const MonthSpan &months);

// The monthly equivalent of one amount that repeats: weekly ×52÷12, fortnightly ×26÷12,
// monthly as it is, yearly ÷12, anything else 0. Multiplying first keeps £10 weekly at 520÷12.
double recurringMonthlyEquivalent(const QString &recurrence, double amount);

}  // namespace orbitra
