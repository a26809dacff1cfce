#include "core/categories.h"
#include "core/store.h"

#include <algorithm>
#include <charconv>

namespace orbitra {

namespace {

enum class Pass : quint8 { BillPayment, Expense, ServiceCost, IncomeReceipt, Contribution };

// Where one movement lives in the store. The activities themselves (with their joined
// texts) are made only for the entries that are kept, so asking for the newest 14 of
// 200,000 builds 14.
struct Ref {
    DateTime date;
    int sequence;  // gathering order: passes, then store order; breaks date ties
    Pass pass;
    int outer;
    int inner;
};

// Visits every money movement in pass order, each pass in store order.
template <typename Visit>
void forEachMovement(const StoreData &data, Visit visit)
{
    for (int b = 0; b < data.bills.size(); ++b) {
        const auto &payments = data.bills[b].paymentHistory;
        for (int p = 0; p < payments.size(); ++p)
            visit(payments[p].paidAt, Pass::BillPayment, b, p);
    }
    for (int e = 0; e < data.expenses.size(); ++e)
        visit(data.expenses[e].date, Pass::Expense, e, 0);
    for (int v = 0; v < data.vehicles.size(); ++v) {
        const auto &entries = data.vehicles[v].serviceEntries;
        for (int s = 0; s < entries.size(); ++s)
            visit(entries[s].date, Pass::ServiceCost, v, s);
    }
    for (int i = 0; i < data.incomeSources.size(); ++i) {
        const auto &receipts = data.incomeSources[i].receipts;
        for (int r = 0; r < receipts.size(); ++r)
            visit(receipts[r].receivedAt, Pass::IncomeReceipt, i, r);
    }
    for (int g = 0; g < data.savingsGoals.size(); ++g) {
        const auto &contributions = data.savingsGoals[g].contributions;
        for (int c = 0; c < contributions.size(); ++c)
            visit(contributions[c].date, Pass::Contribution, g, c);
    }
}

qsizetype movementCount(const StoreData &data)
{
    qsizetype count = data.expenses.size();
    for (const Bill &bill : data.bills)
        count += bill.paymentHistory.size();
    for (const Vehicle &vehicle : data.vehicles)
        count += vehicle.serviceEntries.size();
    for (const IncomeSource &source : data.incomeSources)
        count += source.receipts.size();
    for (const SavingsGoal &goal : data.savingsGoals)
        count += goal.contributions.size();
    return count;
}

// Newest first; equal dates keep gathering order, which is what a stable sort would give.
bool newerFirst(const Ref &a, const Ref &b)
{
    if (a.date != b.date)
        return a.date > b.date;
    return a.sequence < b.sequence;
}

// The `limit` newest movements, newest first, in the order a stable sort of all of them
// would give. A short list is kept in one pass without gathering everything.
std::vector<Ref> newest(const StoreData &data, int limit)
{
    const qsizetype total = movementCount(data);
    const size_t kept = size_t(std::clamp<qsizetype>(limit, 0, total));
    std::vector<Ref> refs;
    if (kept == 0)
        return refs;
    int sequence = 0;
    if (qsizetype(kept) * 8 < total) {
        // A heap whose front is the oldest of those kept so far.
        refs.reserve(kept);
        forEachMovement(data, [&](const DateTime &date, Pass pass, int outer, int inner) {
            const Ref ref{date, sequence++, pass, outer, inner};
            if (refs.size() < kept) {
                refs.push_back(ref);
                std::push_heap(refs.begin(), refs.end(), newerFirst);
            } else if (newerFirst(ref, refs.front())) {
                std::pop_heap(refs.begin(), refs.end(), newerFirst);
                refs.back() = ref;
                std::push_heap(refs.begin(), refs.end(), newerFirst);
            }
        });
        std::sort_heap(refs.begin(), refs.end(), newerFirst);
        return refs;
    }
    refs.reserve(size_t(total));
    forEachMovement(data, [&](const DateTime &date, Pass pass, int outer, int inner) {
        refs.push_back({date, sequence++, pass, outer, inner});
    });
    if (kept < refs.size()) {
        std::nth_element(refs.begin(), refs.begin() + qsizetype(kept), refs.end(), newerFirst);
        refs.resize(kept);
    }
    std::sort(refs.begin(), refs.end(), newerFirst);
    return refs;
}

MoneyActivity activityOf(const StoreData &data, const Ref &ref)
{
    switch (ref.pass) {
    case Pass::BillPayment: {
        const Bill &bill = data.bills[ref.outer];
        const BillPayment &payment = bill.paymentHistory[ref.inner];
        return {payment.paidAt, bill.name, payment.category.value_or(bill.category) + QStringLiteral(" • bill payment"),
                payment.amount, false, QStringLiteral("receipt_long")};
    }
    case Pass::Expense: {
        const DailyExpense &expense = data.expenses[ref.outer];
        return {expense.date, expense.description, expense.category + QStringLiteral(" • expense"), expense.amount,
                false, categoryIcon(expense.category)};
    }
    case Pass::ServiceCost: {
        const Vehicle &vehicle = data.vehicles[ref.outer];
        const ServiceEntry &entry = vehicle.serviceEntries[ref.inner];
        return {entry.date, vehicle.displayName() + QStringLiteral(" • ") + entry.description,
                QStringLiteral("Transport • vehicle cost"), entry.cost, false, QStringLiteral("car_repair")};
    }
    case Pass::IncomeReceipt: {
        const IncomeSource &source = data.incomeSources[ref.outer];
        const IncomeReceipt &receipt = source.receipts[ref.inner];
        return {receipt.receivedAt, source.name, source.category + QStringLiteral(" • income received"),
                receipt.amount, true, QStringLiteral("payments")};
    }
    case Pass::Contribution: {
        const SavingsGoal &goal = data.savingsGoals[ref.outer];
        const SavingsContribution &contribution = goal.contributions[ref.inner];
        return {contribution.date, goal.name, QStringLiteral("Savings • contribution"), contribution.amount, false,
                QStringLiteral("savings")};
    }
    }
    return {};
}


// Appends text with every double quote doubled.
void appendEscaped(QString &out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'"'); at >= 0; at = text.indexOf(u'"', from)) {
        out += text.mid(from, at + 1 - from);
        out += QLatin1Char('"');
        from = at + 1;
    }
    out += text.mid(from);
}

// Spreadsheets run a text cell that starts with one of these as a formula; a leading
// apostrophe makes them show it as the text it is.
bool readsAsFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

// One quoted text cell made of the parts joined.
void appendCell(QString &out, QStringView first, QStringView second = {}, QStringView third = {})
{
    out += QLatin1Char('"');
    if (readsAsFormula(!first.isEmpty() ? first : !second.isEmpty() ? second : third))
        out += QLatin1Char('\'');
    appendEscaped(out, first);
    appendEscaped(out, second);
    appendEscaped(out, third);
    out += QLatin1Char('"');
}

// The shortest decimal that reads back as the same double, never in exponent form, with
// at least one digit after the point: 12 is "12.0", -45.5 is "-45.5".
void appendAmount(QString &out, double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string_view text(buffer, result.ptr - buffer);
    out += QLatin1Char('"');
    out += QLatin1String(text.data(), qsizetype(text.size()));
    if (text.find('.') == std::string_view::npos && text.find_first_of("0123456789") != std::string_view::npos)
        out += QLatin1String(".0");
    out += QLatin1Char('"');
}

void appendDate(QString &out, const DateTime &date)
{
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    date.date().getDate(&year, &month, &dayOfMonth);  // one calendar conversion, not three
    if (year < 0 || year > 9999) {
        char buffer[48];
        const int length = std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d", year, month, dayOfMonth,
                                         date.hour(), date.minute());
        out += QLatin1String(buffer, length);
        return;
    }
    const auto digit = [](int value) { return char16_t(u'0' + value); };
    const int hour = date.hour();
    const int minute = date.minute();
    const char16_t text[16] = {digit(year / 1000), digit(year / 100 % 10), digit(year / 10 % 10), digit(year % 10),
                               u'-', digit(month / 10), digit(month % 10), u'-', digit(dayOfMonth / 10),
                               digit(dayOfMonth % 10), u' ', digit(hour / 10), digit(hour % 10), u':',
                               digit(minute / 10), digit(minute % 10)};
    out += QStringView(text, 16);
}

}  // namespace

QList<MoneyActivity> OrbitraStore::moneyActivities(int limit) const
{
    const std::vector<Ref> refs = newest(m_data, limit);
    QList<MoneyActivity> activities;
    activities.reserve(qsizetype(refs.size()));
    for (const Ref &ref : refs)
        activities.append(activityOf(m_data, ref));
    return activities;
}

QString OrbitraStore::moneyCsv() const
{
    QString csv = QStringLiteral("\"Date\",\"Type\",\"Title\",\"Details\",\"Amount GBP\"");
    const std::vector<Ref> refs = newest(m_data, 100000);
    csv.reserve(csv.size() + qsizetype(refs.size()) * 100);
    // Each row is written from the records themselves: the same cells as the activity's
    // fields, without making the activity's joined texts first.
    for (const Ref &ref : refs) {
        csv += QLatin1String("\r\n\"");
        appendDate(csv, ref.date);
        switch (ref.pass) {
        case Pass::BillPayment: {
            const Bill &bill = m_data.bills[ref.outer];
            const BillPayment &payment = bill.paymentHistory[ref.inner];
            csv += QLatin1String("\",\"Outflow\",");
            appendCell(csv, bill.name);
            csv += QLatin1Char(',');
            appendCell(csv, payment.category.value_or(bill.category), u" • bill payment");
            csv += QLatin1Char(',');
            appendAmount(csv, -payment.amount);
            break;
        }
        case Pass::Expense: {
            const DailyExpense &expense = m_data.expenses[ref.outer];
            csv += QLatin1String("\",\"Outflow\",");
            appendCell(csv, expense.description);
            csv += QLatin1Char(',');
            appendCell(csv, expense.category, u" • expense");
            csv += QLatin1Char(',');
            appendAmount(csv, -expense.amount);
            break;
        }
        case Pass::ServiceCost: {
            const Vehicle &vehicle = m_data.vehicles[ref.outer];
            const ServiceEntry &entry = vehicle.serviceEntries[ref.inner];
            csv += QLatin1String("\",\"Outflow\",");
            appendCell(csv, vehicle.displayName(), u" • ", entry.description);
            csv += QStringView(u",\"Transport • vehicle cost\",");
            appendAmount(csv, -entry.cost);
            break;
        }
        case Pass::IncomeReceipt: {
            const IncomeSource &source = m_data.incomeSources[ref.outer];
            csv += QLatin1String("\",\"Income\",");
            appendCell(csv, source.name);
            csv += QLatin1Char(',');
            appendCell(csv, source.category, u" • income received");
            csv += QLatin1Char(',');
            appendAmount(csv, source.receipts[ref.inner].amount);
            break;
        }
        case Pass::Contribution: {
            const SavingsGoal &goal = m_data.savingsGoals[ref.outer];
            csv += QLatin1String("\",\"Outflow\",");
            appendCell(csv, goal.name);
            csv += QStringView(u",\"Savings • contribution\",");
            appendAmount(csv, -goal.contributions[ref.inner].amount);
            break;
        }
        }
    }
    return csv;
}

}  // namespace orbitra
