#pragma once

#include "core/datetime.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace orbitra {

struct StoreData;

// One recorded money movement, built on demand and never stored.
struct MoneyActivity {
    DateTime date;
    QString title;
    QString subtitle;
    double amount = 0;  // as recorded; outflows are not negated
    bool isIncome = false;
    QString icon;  // Material icon name
    // What opens the movement for correction: "payment", "expense", "service", "receipt" or
    // "contribution"; the record it belongs to; its position in that record's history (-1
    // for an expense, which is a record of its own).
    QString kind;
    QString recordId;
    int entry = -1;

    friend bool operator==(const MoneyActivity &, const MoneyActivity &) = default;
};

// The `limit` newest money movements, newest first; equal dates keep the order bill
// payments, expenses, vehicle costs, receipts, contributions, each in store order.
QList<MoneyActivity> moneyActivities(const StoreData &data, int limit);
// Which of a month's figures a movement counts in.
enum class MovementFigure { Spending, Income, Saving };
// The movements dated on or after `from` and before `until` that keep(figure, category)
// accepts, newest first with ties as above. The category is the one the movement counts
// under in spending by category: a payment's own, else its bill's; "Transport" for a vehicle
// cost; an expense's or a receipt's own; "Savings" for a contribution.
QList<MoneyActivity> movementsBetween(const StoreData &data, const QDate &from, const QDate &until,
                                      const std::function<bool(MovementFigure, const QString &category)> &keep);
// One CSV text cell as the money history writes it: quoted, quotes doubled, and an
// apostrophe first where a spreadsheet would run the text as a formula.
QString csvTextCell(QStringView text);
// The newest 100,000 movements as CSV in UTF-8 without a byte-order mark: the file the
// export writes.
QByteArray moneyCsvUtf8(const StoreData &data);
// The same text decoded.
QString moneyCsv(const StoreData &data);

}  // namespace orbitra
