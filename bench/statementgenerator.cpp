/*
 * Builds each line from a base date and one draw that picks its kind, then sorts the lines by
 * date. Bill, income and expense lines replace the base date with one taken from their record,
 * while shop lines keep it. All draws come from one seeded generator in loop order, so an added or
 * removed draw changes the lines after it.
 */
#include "statementgenerator.h"

#include <QRandomGenerator>

#include <algorithm>

namespace orbitra {

StatementAccount generateStatement(const StoreData &household, int lines, quint32 seed, const DateTime &today,
                                   bool ids)
{
    static const char *const shops[] = {"TESCO STORES %1", "SAINSBURYS S/MKTS %1", "SHELL %1 FUEL",
                                        "AMAZON UK*%1",     "PRET A MANGER %1",    "TFL TRAVEL CH %1",
                                        "BOOTS %1",         "COSTA COFFEE %1",     "DELIVEROO %1",
                                        "GREGGS %1",        "ARGOS LTD %1",        "WICKES %1"};
    QRandomGenerator random(seed);
    const auto pennies = [&](double low, double high) {
        // The upper bound of bounded() is exclusive, hence the + 1: pennies(1.2, 120) draws 120 to
        // 12000 and gives 1.20 to 120.00.
        return double(random.bounded(qRound64(low * 100), qRound64(high * 100) + 1)) / 100;
    };
    StatementAccount account{QStringLiteral("401234:11223344"), QStringLiteral("Current account ••3344"),
                             QStringLiteral("OFX"), {}};
    account.lines.reserve(lines);
    const QDate last = today.date();
    // The statement covers a day per 20 lines, at least four weeks.
    const int span = std::max(28, lines / 20);
    for (int i = 0; i < lines; ++i) {
        StatementLine line;
        line.date = last.addDays(-span + qint64(i) * span / std::max(1, lines));
        // Of 20 equal values, 0 and 1 pick a bill, 2 an income, 3 an expense; the rest, or an
        // empty list, fall through to a shop.
        const int kind = random.bounded(20);
        if (kind < 2 && !household.bills.isEmpty()) {
            const Bill &bill = household.bills[random.bounded(int(household.bills.size()))];
            line.name = bill.name.toUpper() + QStringLiteral(" DD");
            // The floor keeps the line a debit: a 0.50 bill with -1.00 drawn would otherwise turn
            // into a credit, and becomes -0.01 instead.
            line.amount = -std::max(0.01, bill.amount + pennies(-1, 1));
            line.date = bill.dueDate.date().addDays(random.bounded(-2, 3));
            line.type = QStringLiteral("DIRECTDEBIT");
        } else if (kind == 2 && !household.incomeSources.isEmpty()) {
            const IncomeSource &source = household.incomeSources[random.bounded(int(household.incomeSources.size()))];
            line.name = source.name.toUpper() + QStringLiteral(" BGC");
            line.amount = std::max(0.01, source.amount);
            line.date = source.nextDate.date().addDays(random.bounded(-1, 2));
            line.type = QStringLiteral("CREDIT");
        } else if (kind == 3 && !household.expenses.isEmpty()) {
            const DailyExpense &expense = household.expenses[random.bounded(int(household.expenses.size()))];
            line.name = expense.description.toUpper();
            line.amount = -expense.amount;
            line.date = expense.date.date().addDays(1);
            line.type = QStringLiteral("POS");
        } else {
            line.name = QString::fromLatin1(shops[random.bounded(int(std::size(shops)))])
                                .arg(random.bounded(1000, 10000));
            line.amount = -pennies(1.2, 120);
            line.type = QStringLiteral("POS");
        }
        if (ids)
            line.transactionId = QStringLiteral("%1%2").arg(seed).arg(i, 8, 10, QLatin1Char('0'));
        line.sourceLine = i + 1;
        account.lines.append(std::move(line));
    }
    // Needed because record dates break the rising base dates; being stable, it keeps lines of one
    // day in generated order.
    std::stable_sort(account.lines.begin(), account.lines.end(),
                     [](const StatementLine &a, const StatementLine &b) { return a.date < b.date; });
    return account;
}

}  // namespace orbitra
