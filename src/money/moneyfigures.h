#pragma once

#include "core/datetime.h"

#include <QList>
#include <QPair>
#include <QString>

namespace orbitra {

// An ordered map from category to amount: callers list the entries in this order.
using CategoryAmounts = QList<QPair<QString, double>>;

// One recorded money movement, built on demand and never stored.
struct MoneyActivity {
    DateTime date;
    QString title;
    QString subtitle;
    double amount = 0;  // as recorded; outflows are not negated
    bool isIncome = false;
    QString icon;  // Material icon name

    friend bool operator==(const MoneyActivity &, const MoneyActivity &) = default;
};

struct StoreData;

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
// The one name of cashLeft() wherever it stands as a label.
inline QString cashLeftLabel() { return QStringLiteral("Cash left this month"); }

// The monthly equivalent of one amount that repeats: weekly ×52÷12, fortnightly ×26÷12,
// monthly as it is, yearly ÷12, anything else 0. Multiplying first keeps £10 weekly at 520÷12.
double recurringMonthlyEquivalent(const QString &recurrence, double amount);

}  // namespace orbitra
