/*
 * Writes the lines of a matched bank statement into the store's data as expenses, bill payments
 * and income receipts. importStatement counts the lines it expects to land, names the change with
 * that count and hands applyStatement to the store's changeData. applyStatement indexes bills and
 * incomes by id, walks the dated lines oldest first and handles each by its fate. Payee lessons
 * gathered on the way are written back once, after the last line.
 */
#include "money/statementimport.h"

#include "core/categories.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/recordlists.h"
#include "core/store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orbitra {

namespace {

// Teaches the payee's choice, or forgets a lesson the rules now give anyway.
void learn(QHash<QString, QString> &lessons, const QString &key, const QString &choice, bool obvious)
{
    if (key.isEmpty())
        return;
    // The last line of a payee decides: if an older line teaches Food and a newer one Travel,
    // Travel is kept, and a newer line that agrees with the rules removes the lesson altogether.
    if (obvious)
        lessons.remove(key);
    else
        lessons.insert(key, choice);
}


}  // namespace

int applyStatement(StoreData &data, const StatementMatch &match, const Clock &clock)
{
    LearntPayees lessons = learntPayees(data);
    QHash<QString, qsizetype> billAt;
    QHash<QString, qsizetype> incomeAt;
    // Where two bills share an id, the first keeps it. Positions stay good through the loop below
    // because bills are replaced in place and new incomes go only at the end.
    for (qsizetype i = 0; i < data.bills.size(); ++i)
        if (!billAt.contains(data.bills[i].id))
            billAt.insert(data.bills[i].id, i);
    for (qsizetype i = 0; i < data.incomeSources.size(); ++i)
        if (!incomeAt.contains(data.incomeSources[i].id))
            incomeAt.insert(data.incomeSources[i].id, i);

    // Oldest first, so that a bill's cycles are paid in their order.
    std::vector<const MatchedLine *> lines;
    lines.reserve(size_t(match.lines.size()));
    for (const MatchedLine &line : match.lines)
        if (line.fate != LineFate::Skip && line.line.date.isValid())
            lines.push_back(&line);
    // Stable, so lines of the same day keep the order they have in the match.
    std::stable_sort(lines.begin(), lines.end(), [](const MatchedLine *a, const MatchedLine *b) {
        return a->line.date < b->line.date;
    });

    int imported = 0;
    for (const MatchedLine *matched : lines) {
        const StatementLine &line = matched->line;
        const DateTime day(line.date);
        // The sign is dropped: -12.50 and 12.50 both become 12.50, and the fate alone says which
        // way the money went.
        const double amount = std::abs(line.amount);
        const ImportOrigin origin{matched->originId, match.account};
        const QString key = payeeKey(line.name);
        const QString name = line.name.trimmed();
        switch (matched->fate) {
        case LineFate::NewExpense: {
            DailyExpense expense;
            expense.id = newId(clock);
            expense.description = name;
            expense.amount = amount;
            expense.date = day;
            expense.category = matched->category.isEmpty() ? QStringLiteral("Other") : matched->category;
            expense.notes = line.memo.trimmed() == name ? QString() : line.memo.trimmed();
            expense.origin = origin;
            learn(lessons.categories, key, expense.category, expense.category == lineCategory(line));
            data.expenses.append(std::move(expense));
            break;
        }
        case LineFate::PaysBill: {
            const auto at = billAt.constFind(matched->recordId);
            // The bill is not in the data, so the line is passed over; this continue also skips
            // the count at the loop's end.
            if (at == billAt.cend())
                continue;
            const Bill &bill = data.bills[*at];
            // As "Paid & advance" records it, dated the day the bank paid it, at what was paid.
            QList<BillPayment> history = bill.paymentHistory;
            history.append({day, bill.dueDate, amount, bill.category, origin});
            learn(lessons.bills, key, bill.id, similarPayees(payeeKey(bill.name), key));
            // The payment above holds the due date from before this advance, so two lines for one
            // bill fall in separate cycles: if the first moves it from 1 January to 1 February,
            // the second is recorded against 1 February. A bill that does not recur keeps its due
            // date.
            data.bills[*at] = bill.recurring()
                    ? bill.copyWith(false, {.dueDate = advanceRecurringDate(bill.dueDate, bill.recurrence),
                                            .paymentHistory = std::move(history)})
                    : bill.copyWith(true, {.paymentHistory = std::move(history)});
            break;
        }
        case LineFate::Income: {
            const auto at = incomeAt.constFind(matched->recordId);
            if (at == incomeAt.cend())
                continue;
            const IncomeSource &source = data.incomeSources[*at];
            QList<IncomeReceipt> receipts = source.receipts;
            receipts.append({newId(clock), day, source.nextDate, amount, source.category, origin});
            learn(lessons.incomes, key, source.id, similarPayees(payeeKey(source.name), key));
            const bool recurring = source.recurring();
            // A source that does not recur is retired by its receipt and keeps its date; a
            // recurring one is set active and its date advances.
            data.incomeSources[*at] = source.copyWith(
                    {.active = recurring,
                     .nextDate = recurring ? advanceRecurringDate(source.nextDate, source.recurrence) : source.nextDate,
                     .receipts = std::move(receipts)});
            break;
        }
        case LineFate::OneOffIncome: {
            // Shown on the money screens as a one-off income already received: retired at once,
            // its receipt in the month it came.
            IncomeSource source;
            source.id = newId(clock);
            source.name = name;
            source.amount = amount;
            source.nextDate = day;
            source.recurrence = QStringLiteral("none");
            source.warningDays = {};
            source.active = false;
            source.receipts = {{newId(clock), day, day, amount, source.category, origin}};
            data.incomeSources.append(std::move(source));
            break;
        }
        case LineFate::Skip:
            continue;
        }
        ++imported;
    }
    setLearntPayees(data, lessons);
    return imported;
}

QString importedText(int count)
{
    return count == 1 ? QStringLiteral("Imported 1 transaction")
                      : QStringLiteral("Imported %1 transactions").arg(count);
}

// The match is taken by value so that it lives in the coroutine's frame while the change is
// awaited; the store is only referred to and must outlive the task.
QCoro::Task<int> importStatement(OrbitraStore &store, StatementMatch match)
{
    int imported = 0;
    const Clock &clock = store.clock();
    // The count names the step, so it is known before the change is made: the same rule.
    QSet<QString> records;
    for (const Bill &bill : store.bills())
        records.insert(bill.id);
    for (const IncomeSource &source : store.incomeSources())
        records.insert(source.id);
    int expected = 0;
    for (const MatchedLine &line : match.lines) {
        const bool onRecord = line.fate == LineFate::PaysBill || line.fate == LineFate::Income;
        if (line.fate != LineFate::Skip && line.line.date.isValid() && (!onRecord || records.contains(line.recordId)))
            ++expected;
    }
    // The lambda writes into this frame, which stays alive across the await, so imported holds
    // applyStatement's own count when it is returned.
    QCoro::Task<> change = store.changeData(
            [&imported, &match, &clock](StoreData &data) { imported = applyStatement(data, match, clock); },
            Replan::Yes, importedText(expected));
    co_await change;
    co_return imported;
}

}  // namespace orbitra
