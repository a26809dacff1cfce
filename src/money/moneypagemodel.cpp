/*
 * Turns the store's money records into the rows, cards and sentences of the money page. The free
 * row functions each format one record, while rebuild() gathers the month's figures, refreshes
 * sorted copies of the records and then resets the row lists from those copies. Rows and sort keys
 * are looked up by position in the copies, so a copy has to be filled before its list is reset,
 * and the two must stay in step. The cards and banner read the figures kept by the last rebuild
 * and do not touch the store. User actions go the other way, to the money operations as background
 * tasks.
 */
#include "money/moneypagemodel.h"

#include "core/background.h"
#include "core/categories.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"
#include "money/moneyfigures.h"
#include "money/moneyoperations.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace orbitra {

namespace {

// Positions of the records that pass `keep`, stably sorted by `date`, earliest first.
template <typename Record, typename Keep, typename DateOf>
QList<Record> sortedByDate(const QList<Record> &records, Keep keep, DateOf dateOf)
{
    // Positions are sorted instead of records, so a whole bill or income is copied just once, into
    // its final place. What the function returns is the records themselves.
    std::vector<int> order;
    order.reserve(size_t(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        if (keep(records[i]))
            order.push_back(i);
    }
    // Being stable, the sort leaves records with equal dates in store order, so their rows do not
    // swap places between rebuilds.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return dateOf(records[a]) < dateOf(records[b]); });
    QList<Record> sorted;
    sorted.reserve(qsizetype(order.size()));
    for (int i : order)
        sorted.append(records[i]);
    return sorted;
}

// Every expense, newest first; equal dates keep store order.
QList<DailyExpense> newestFirst(const QList<DailyExpense> &expenses)
{
    // Starts as 0, 1, 2 and so on; sorting with > puts later dates first without reversing the
    // expenses that share a date.
    std::vector<int> order(size_t(expenses.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return expenses[a].date > expenses[b].date; });
    QList<DailyExpense> sorted;
    sorted.reserve(expenses.size());
    for (int i : order)
        sorted.append(expenses[i]);
    return sorted;
}

// The ids come out in the order of the records, so the id at position i belongs to row i. Build
// them from the same list the rows are made from.
template <typename Record>
QStringList idsOf(const QList<Record> &records)
{
    QStringList ids;
    ids.reserve(records.size());
    for (const Record &record : records)
        ids.append(record.id);
    return ids;
}

}  // namespace

// The line grows from optional parts: the recurrence only for a repeating bill, and the number of
// payments only once there is one. The status stays unset unless the bill is overdue at `now`,
// which the caller passes in so that rows of one rebuild are judged at the same moment.
MoneyRow upcomingBillRow(const Bill &bill, const DateTime &now)
{
    MoneyRow row;
    row.rowId = bill.id;
    row.icon = categoryIcon(bill.category);
    row.title = bill.name;
    row.line = bill.category + QStringLiteral(" • Due ") + longDate(bill.dueDate);
    if (bill.recurring())
        row.line += QStringLiteral(" • ") + recurrenceLabel(bill.recurrence);
    row.line += QStringLiteral(" • ") + warningDaysSummary(bill.warningDays);
    if (!bill.paymentHistory.isEmpty())
        row.line += QStringLiteral(" • %1 paid").arg(bill.paymentHistory.size());
    row.amount = money(bill.amount);
    row.actionText = bill.recurring() ? QStringLiteral("Paid & advance") : QStringLiteral("Mark paid");
    if (billOverdue(bill, now))
        row.status = QStringLiteral("Overdue");
    return row;
}

// No action text is set here. Since toggleBill() leaves a repeating bill unpaid after each
// payment, paying through it brings only one-off bills to this row.
MoneyRow paidBillRow(const Bill &bill)
{
    MoneyRow row;
    row.rowId = bill.id;
    row.icon = QStringLiteral("check_circle");
    row.title = bill.name;
    // The due date, not the day it was paid: the cycle the payment settled.
    row.line = bill.category + QStringLiteral(" • Paid • ") + shortDate(bill.dueDate);
    row.amount = money(bill.amount);
    return row;
}

// Unlike a bill's row, this one names the recurrence for one-off incomes too; only the action text
// tells the two apart.
MoneyRow incomeSourceRow(const IncomeSource &income)
{
    MoneyRow row;
    row.rowId = income.id;
    row.icon = QStringLiteral("payments");
    row.title = income.name;
    row.line = income.category + QStringLiteral(" • Next ") + longDate(income.nextDate) + QStringLiteral(" • ")
               + recurrenceLabel(income.recurrence);
    if (!income.receipts.isEmpty())
        row.line += QStringLiteral(" • %1 received").arg(income.receipts.size());
    row.amount = money(income.amount);
    row.actionText = income.recurring() ? QStringLiteral("Received & advance") : QStringLiteral("Mark received");
    return row;
}

MoneyRow expenseRow(const DailyExpense &expense)
{
    MoneyRow row;
    row.rowId = expense.id;
    row.icon = categoryIcon(expense.category);
    row.title = expense.description;
    row.line = expense.category + QStringLiteral(" • ") + shortDate(expense.date);
    // Notes are optional, and the test keeps a line without them from ending in a bare separator.
    if (!expense.notes.isEmpty())
        row.line += QStringLiteral(" • ") + expense.notes;
    row.amount = money(expense.amount);
    return row;
}

// The row id is that of the record holding the entry, so two payments of one bill give rows with
// the same id; kind and entry are passed along to tell them apart.
MoneyRow activityRow(const MoneyActivity &activity)
{
    static const QHash<QString, QString> editors{
        {QStringLiteral("payment"), QStringLiteral("Edit payment")},
        {QStringLiteral("expense"), QStringLiteral("Edit expense")},
        {QStringLiteral("service"), QStringLiteral("Edit maintenance")},
        {QStringLiteral("receipt"), QStringLiteral("Edit receipt")},
        {QStringLiteral("contribution"), QStringLiteral("Edit contribution")},
    };
    MoneyRow row;
    row.rowId = activity.recordId;
    row.kind = activity.kind;
    row.entry = activity.entry;
    // A kind missing from the table gives an empty string, so a new kind of activity needs its
    // line above before its rows name an editor.
    row.opens = editors.value(activity.kind);
    row.icon = activity.icon;
    row.title = activity.title;
    row.line = activity.subtitle + QStringLiteral(" • ") + shortDate(activity.date);
    row.amount = (activity.isIncome ? QStringLiteral("+") : QStringLiteral("-")) + money(activity.amount);
    return row;
}

namespace {

// A moment as one sortable number: days and the time within the day.
double sortKey(const DateTime &date)
{
    // The result is in seconds: noon adds 43200 to the day's share. At present-day dates a double
    // resolves steps of about 30 microseconds here, so moments closer than that can compare equal.
    return double(date.date().toJulianDay()) * 86400.0 + double(date.usecOfDay()) / 1e6;
}

}  // namespace

MoneyPageModel::MoneyPageModel(QObject *parent) : StoreFollower(parent)
{
    // The orders a full list offers beside the page's own. Each reads the list as it is at
    // the time, so it is set once.
    const auto amountSorts = [](auto amountOf) {
        // A sort holds its label, a number to sort by, a text to sort by and whether the order is
        // descending. The entry with a label alone stands for the order the list already has.
        return QList<RowSort>{{QStringLiteral("Largest amount"), amountOf, {}, true},
                              {QStringLiteral("Smallest amount"), amountOf, {}, false}};
    };
    // The functions capture `this` and index m_expenseList at the time of the call, so they follow
    // each refill of the list without being set again. The same holds for the other lists below.
    m_expenses.setSorts(QList<RowSort>{{QStringLiteral("Newest first")},
                                       {QStringLiteral("Oldest first"),
                                        [this](int i) { return sortKey(m_expenseList[i].date); }, {}, false}}
                        + amountSorts([this](int i) { return m_expenseList[i].amount; })
                        + QList<RowSort>{{QStringLiteral("Description A\u2013Z"), {},
                                          [this](int i) { return m_expenseList[i].description; }}});
    m_upcoming.setSorts(QList<RowSort>{{QStringLiteral("Due soonest")},
                                       {QStringLiteral("Due latest"),
                                        [this](int i) { return sortKey(m_upcomingList[i].dueDate); }, {}, true}}
                        + amountSorts([this](int i) { return m_upcomingList[i].amount; })
                        + QList<RowSort>{{QStringLiteral("Name A\u2013Z"), {},
                                          [this](int i) { return m_upcomingList[i].name; }}});
    // Paid bills are kept in store order, so the list's own order is named for that and no date
    // sort is offered.
    m_paid.setSorts(QList<RowSort>{{QStringLiteral("As added")}}
                    + amountSorts([this](int i) { return m_paidList[i].amount; })
                    + QList<RowSort>{{QStringLiteral("Name A\u2013Z"), {}, [this](int i) { return m_paidList[i].name; }}});
    m_incomes.setSorts(QList<RowSort>{{QStringLiteral("Next payday first")}}
                       + amountSorts([this](int i) { return m_incomeList[i].amount; })
                       + QList<RowSort>{{QStringLiteral("Name A\u2013Z"), {},
                                         [this](int i) { return m_incomeList[i].name; }}});
    m_goals.setSorts(QList<RowSort>{{QStringLiteral("As added")},
                                    {QStringLiteral("Name A\u2013Z"), {}, [this](int i) { return m_goalList[i].name; }}});
}

void MoneyPageModel::recompute()
{
    rebuild(everyStorePart);
}

void MoneyPageModel::recomputeFor(StoreParts parts)
{
    rebuild(parts);
}

void MoneyPageModel::rebuild(StoreParts parts)
{
    // Without a store all parts count as changed, so that each row list below is reset to empty
    // and no row of an earlier store stays behind. The budget and cash-flow views are built from
    // zeros and not left as they were.
    if (!store()) {
        parts = everyStorePart;
        m_now = DateTime();
        m_figures = {};
        m_budget = budgetProgressView(0, 0, 0);
        m_cashFlow = orbitra::cashFlowView(CashFlowFigures{});
        m_dailyLine.clear();
        m_upcomingList.clear();
        m_paidList.clear();
        m_incomeList.clear();
        m_expenseList.clear();
        m_goalList.clear();
        m_activityList.clear();
        m_recurringList.clear();
        m_spendingList.clear();
        m_commitments = 0;
    } else {
        // The local name hides the store() method, which is why the call goes through this->.
        const OrbitraStore &store = *this->store();
        // The time is read once per rebuild, so the month's sums, the spending per category and
        // the overdue marks cannot fall on different sides of midnight.
        m_now = store.clock().now();

        // Each sum once; the totals follow the store's own order of additions.
        MoneyMonthFigures &f = m_figures;
        // The cast assigns just the MonthMoney part of the figures. totalSpent lies outside it and
        // would keep its old value, so it has to be set right after.
        static_cast<MonthMoney &>(f) = monthMoney(store, m_now);
        f.totalSpent = f.spent();

        // This comes before the budget view, which takes it, and it is also the total that the
        // recurring category rows are measured against further down.
        m_commitments = monthlyRecurringCommitments(store.data());
        m_budget = budgetProgressView(f.budget, m_commitments, f.totalSpent);
        m_cashFlow = orbitra::cashFlowView(f);
        m_dailyLine = f.daily > 0 ? money(f.daily) + QStringLiteral(" in daily expenses this month.") : QString();

        // Only the copies of changed records are refilled, whereas the sums above are worked out
        // on every rebuild because they draw on several kinds of record and on the current month.
        if (parts & StorePart::Bills) {
            m_upcomingList = sortedByDate(
                store.bills(), [](const Bill &b) { return !b.paid; },
                [](const Bill &b) -> const DateTime & { return b.dueDate; });
            m_paidList.clear();
            for (const Bill &bill : store.bills()) {
                if (bill.paid)
                    m_paidList.append(bill);
            }
        }
        // Inactive incomes are left out, so a one-off income disappears from the list once
        // receiveIncome() has recorded it.
        if (parts & StorePart::IncomeSources)
            m_incomeList = sortedByDate(
                store.incomeSources(), [](const IncomeSource &s) { return s.active; },
                [](const IncomeSource &s) -> const DateTime & { return s.nextDate; });
        if (parts & StorePart::Expenses)
            m_expenseList = newestFirst(store.expenses());
        if (parts & StorePart::SavingsGoals)
            m_goalList = store.savingsGoals();
        // These three depend on more than their own record kind or on the current month, so they
        // are rebuilt whatever `parts` says. Recent activity, for one, mixes payments, expenses,
        // services, receipts and contributions.
        m_activityList = moneyActivities(store.data(), shownActivities);
        m_recurringList = recurringByCategory(store.data());
        m_spendingList = spendingByCategoryForMonth(store.data(), m_now);
    }

    // A list whose records did not change keeps its rows, and the views over it their place.
    if (parts & StorePart::SavingsGoals)
        m_goals.reset(int(m_goalList.size()), [this](int i) { return savingsGoalRow(m_goalList[i]); },
                      idsOf(m_goalList));
    if (parts & StorePart::IncomeSources)
        m_incomes.reset(int(m_incomeList.size()), [this](int i) { return incomeSourceRow(m_incomeList[i]); },
                        idsOf(m_incomeList));
    if (parts & StorePart::Expenses)
        m_expenses.reset(int(m_expenseList.size()), [this](int i) { return expenseRow(m_expenseList[i]); },
                         idsOf(m_expenseList));
    // Each category is shown against the sum of all repeating bills, and in the spending list
    // below against the month's total spending. These rows stand for categories and not records,
    // so no ids are passed.
    m_recurring.reset(int(m_recurringList.size()), [this](int i) {
        return categorySpendRow(m_recurringList[i].first, m_recurringList[i].second, m_commitments);
    });
    m_spending.reset(int(m_spendingList.size()), [this](int i) {
        return categorySpendRow(m_spendingList[i].first, m_spendingList[i].second, m_figures.totalSpent);
    });
    if (parts & StorePart::Bills) {
        m_upcoming.reset(int(m_upcomingList.size()),
                         [this](int i) { return upcomingBillRow(m_upcomingList[i], m_now); }, idsOf(m_upcomingList));
        m_paid.reset(int(m_paidList.size()), [this](int i) { return paidBillRow(m_paidList[i]); },
                     idsOf(m_paidList));
    }
    m_activities.reset(int(m_activityList.size()), [this](int i) { return activityRow(m_activityList[i]); });
    // Sent once, after the figures and all lists are in place, so a listener that reads the cards
    // and rows in response finds them from the same rebuild.
    emit changed();
}

// Reads the kept figures alone, so it also works without a store, where they are zero and the
// first card shows a dash for want of a basis. Savings have a card of their own because they are
// not part of the spending total.
QVariantList MoneyPageModel::statCards() const
{
    const auto card = [](const QString &label, const QString &value, const QString &icon) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("icon"), icon}};
    };
    const MoneyMonthFigures &f = m_figures;
    return {
        card(cashLeftLabel(), cashLeftText(f), QStringLiteral("account_balance_wallet")),
        card(QStringLiteral("Income received"), money(f.income), QStringLiteral("south_west")),
        card(QStringLiteral("Spent this month"), money(f.totalSpent), QStringLiteral("north_east")),
        card(QStringLiteral("Saved this month"), money(f.saved), QStringLiteral("savings")),
    };
}

QString MoneyPageModel::spentTotal() const
{
    return money(m_figures.totalSpent);
}

// Counts the activities held for the page, not all the entries in the store.
QString MoneyPageModel::historyCount() const
{
    return QStringLiteral("%1 recent").arg(m_activityList.size());
}

QString MoneyPageModel::bannerTitle() const
{
    return QStringLiteral("Tracked spending: ") + money(m_figures.totalSpent);
}

// The three amounts are the parts of the total in bannerTitle(): with 600 in bills, 150 in daily
// expenses and 50 in vehicle costs, the title names 800. A new kind of spending added to
// MonthMoney::spent() would need a place here too.
QString MoneyPageModel::bannerText() const
{
    return money(m_figures.bills) + QStringLiteral(" bills • ") + money(m_figures.daily)
           + QStringLiteral(" daily expenses • ") + money(m_figures.vehicle) + QStringLiteral(" vehicle costs this month.");
}

// The orbitra:: prefix is needed: inside the class the plain name finds this method and hides the
// free function. The operation takes the id by value, so the background task does not depend on
// the caller's string. Without a store the call does nothing.
void MoneyPageModel::toggleBill(const QString &id)
{
    if (store())
        runInBackground(orbitra::toggleBill(*store(), id), QStringLiteral("bill payment"));
}

void MoneyPageModel::deleteBill(const QString &id)
{
    if (store())
        runInBackground(orbitra::deleteBill(*store(), id), QStringLiteral("bill delete"));
}

// As with the bill actions, the method returns without the outcome; the text passed along names
// the task for runInBackground().
void MoneyPageModel::receiveIncome(const QString &id)
{
    if (store())
        runInBackground(orbitra::receiveIncome(*store(), id), QStringLiteral("income receipt"));
}

void MoneyPageModel::deleteExpense(const QString &id)
{
    if (store())
        runInBackground(orbitra::deleteExpense(*store(), id), QStringLiteral("expense delete"));
}

}  // namespace orbitra
