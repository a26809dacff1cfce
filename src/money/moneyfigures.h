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

// The monthly equivalent of one amount that repeats: weekly ×52÷12, fortnightly ×26÷12,
// monthly as it is, yearly ÷12, anything else 0. Multiplying first keeps £10 weekly at 520÷12.
double recurringMonthlyEquivalent(const QString &recurrence, double amount);

}  // namespace orbitra
