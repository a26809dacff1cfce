#include "money/moneyactivity.h"

#include "core/categories.h"
#include "core/payload.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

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
    // Field by field, as DateTime orders them: comparing the whole values would compare
    // twice per call, and the CSV sorts 100,000 of these.
    const qint64 aDay = a.date.date().toJulianDay();
    const qint64 bDay = b.date.date().toJulianDay();
    if (aDay != bDay)
        return aDay > bDay;
    if (a.date.usecOfDay() != b.date.usecOfDay())
        return a.date.usecOfDay() > b.date.usecOfDay();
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
                payment.amount, false, QStringLiteral("receipt_long"), QStringLiteral("payment"), bill.id, ref.inner};
    }
    case Pass::Expense: {
        const DailyExpense &expense = data.expenses[ref.outer];
        return {expense.date, expense.description, expense.category + QStringLiteral(" • expense"), expense.amount,
                false, categoryIcon(expense.category), QStringLiteral("expense"), expense.id, -1};
    }
    case Pass::ServiceCost: {
        const Vehicle &vehicle = data.vehicles[ref.outer];
        const ServiceEntry &entry = vehicle.serviceEntries[ref.inner];
        return {entry.date, vehicle.displayName() + QStringLiteral(" • ") + entry.description,
                QStringLiteral("Transport • vehicle cost"), entry.cost, false, QStringLiteral("car_repair"),
                QStringLiteral("service"), vehicle.id, ref.inner};
    }
    case Pass::IncomeReceipt: {
        const IncomeSource &source = data.incomeSources[ref.outer];
        const IncomeReceipt &receipt = source.receipts[ref.inner];
        return {receipt.receivedAt, source.name, source.category + QStringLiteral(" • income received"),
                receipt.amount, true, QStringLiteral("payments"), QStringLiteral("receipt"), source.id, ref.inner};
    }
    case Pass::Contribution: {
        const SavingsGoal &goal = data.savingsGoals[ref.outer];
        const SavingsContribution &contribution = goal.contributions[ref.inner];
        return {contribution.date, goal.name, QStringLiteral("Savings • contribution"), contribution.amount, false,
                QStringLiteral("savings"), QStringLiteral("contribution"), goal.id, ref.inner};
    }
    }
    return {};
}


// The CSV's bytes, written straight as UTF-8 into one buffer: no UTF-16 copy of the whole
// file and no allocation per cell.
class Utf8Writer {
public:
    explicit Utf8Writer(qsizetype capacity) { grow(capacity); }

    void reserve(qsizetype bytes)
    {
        if (m_end - m_at < bytes)
            grow(bytes);
    }
    // ASCII text, or a literal already in UTF-8.
    void append(std::string_view bytes)
    {
        reserve(qsizetype(bytes.size()));
        std::memcpy(m_at, bytes.data(), bytes.size());
        m_at += bytes.size();
    }
    void append(char byte)
    {
        reserve(1);
        *m_at++ = byte;
    }
    // Text with every double quote doubled. ASCII is copied as it is; a run of other
    // characters goes through QString's own encoder, so the bytes are what toUtf8() gives.
    void appendEscaped(QStringView text)
    {
        const char16_t *at = text.utf16();
        const char16_t *const end = at + text.size();
        reserve(2 * text.size());  // enough for any ASCII, a quote doubled
        while (at != end) {
            if (*at < 0x80) {
                if (*at == u'"')
                    *m_at++ = '"';
                *m_at++ = char(*at++);
                continue;
            }
            const char16_t *const run = at;
            while (at != end && *at >= 0x80)
                ++at;
            const QByteArray encoded = QStringView(run, at).toUtf8();
            // The rest of the text may still need its room.
            reserve(encoded.size() + 2 * (end - at));
            std::memcpy(m_at, encoded.constData(), size_t(encoded.size()));
            m_at += encoded.size();
        }
    }
    qsizetype size() const { return m_at ? m_at - m_bytes.constData() : 0; }
    const char *data() const { return m_bytes.constData(); }
    QByteArray take()
    {
        m_bytes.truncate(m_at - m_bytes.data());
        m_at = m_end = nullptr;
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype bytes)
    {
        const qsizetype used = m_at ? m_at - m_bytes.data() : 0;
        m_bytes.resize(std::max(used + bytes, 2 * m_bytes.size()));
        m_at = m_bytes.data() + used;
        m_end = m_bytes.data() + m_bytes.size();
    }

    QByteArray m_bytes;
    char *m_at = nullptr;
    char *m_end = nullptr;
};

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

// One quoted text cell: the record's text, then a fixed UTF-8 suffix (" • expense"). The
// suffix is never first, so only the text can make the cell read as a formula.
void appendCell(Utf8Writer &out, QStringView text, std::string_view suffix = {})
{
    out.append('"');
    if (readsAsFormula(text))
        out.append('\'');
    out.appendEscaped(text);
    out.append(suffix);
    out.append('"');
}

// The shortest decimal that reads back as the same double, never in exponent form, with
// at least one digit after the point: 12 is "12.0", -45.5 is "-45.5".
void appendAmount(Utf8Writer &out, double value)
{
    char buffer[400];
    char *end = buffer;
    // Most amounts are whole pence. When value is exactly the double nearest to cents / 100,
    // no shorter decimal reads back as it (two such decimals are a penny apart, far more
    // than a double's step below 1e13), so those digits are the shortest form; writing them
    // from an integer skips the general search. Zero keeps its sign through the general one.
    const double cents = value * 100;
    if (value != 0 && std::abs(value) < 1e13 && double(std::llround(cents)) / 100 == value) {
        const long long whole = std::llround(cents);
        unsigned long long magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
        if (whole < 0)
            *end++ = '-';
        end = std::to_chars(end, buffer + sizeof buffer, magnitude / 100).ptr;
        *end++ = '.';
        const unsigned fraction = unsigned(magnitude % 100);
        *end++ = char('0' + fraction / 10);
        if (fraction % 10)
            *end++ = char('0' + fraction % 10);
    } else {
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        const std::string_view text(buffer, size_t(end - buffer));
        if (text.find('.') == std::string_view::npos && text.find_first_of("0123456789") != std::string_view::npos) {
            *end++ = '.';
            *end++ = '0';
        }
    }
    out.append('"');
    out.append(std::string_view(buffer, size_t(end - buffer)));
    out.append('"');
}

void appendDate(Utf8Writer &out, const DateTime &date)
{
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    date.date().getDate(&year, &month, &dayOfMonth);  // one calendar conversion, not three
    if (year < 0 || year > 9999) {
        char buffer[48];
        const int length = std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d", year, month, dayOfMonth,
                                         date.hour(), date.minute());
        out.append(std::string_view(buffer, size_t(length)));
        return;
    }
    const auto digit = [](int value) { return char('0' + value); };
    const int hour = date.hour();
    const int minute = date.minute();
    const char text[16] = {digit(year / 1000), digit(year / 100 % 10), digit(year / 10 % 10), digit(year % 10),
                           '-', digit(month / 10), digit(month % 10), '-', digit(dayOfMonth / 10),
                           digit(dayOfMonth % 10), ' ', digit(hour / 10), digit(hour % 10), ':',
                           digit(minute / 10), digit(minute % 10)};
    out.append(std::string_view(text, 16));
}

// The day alone, "yyyy-MM-dd": the person picks only a day for every money movement, and
// the time beside it in the first column is midnight or the moment it was recorded.
void appendDay(Utf8Writer &out, const DateTime &date)
{
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    date.date().getDate(&year, &month, &dayOfMonth);
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, dayOfMonth);
    out.append('"');
    out.append(std::string_view(buffer, size_t(std::max(0, length))));
    out.append('"');
}

// Exactly two decimals ("-145.50"), never "-0.00", rounded as the screens round money (an
// exact half penny away from zero): what a spreadsheet formats as money without a cell
// format of its own.
void appendPence(Utf8Writer &out, double value)
{
    char buffer[400];
    char *end = buffer;
    const double cents = value * 100;
    if (std::abs(value) < 1e13 && double(std::llround(cents)) / 100 == value) {
        // Whole pence, as almost every amount is: the digits come from the integer.
        const long long whole = std::llround(cents);
        const unsigned long long magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
        if (whole < 0)
            *end++ = '-';
        end = std::to_chars(end, buffer + sizeof buffer, magnitude / 100).ptr;
        *end++ = '.';
        *end++ = char('0' + magnitude % 100 / 10);
        *end++ = char('0' + magnitude % 10);
    } else {
        const QByteArray fixed = QByteArray::number(value, 'f', 2);
        const bool zero = fixed == "-0.00";
        end = std::copy(fixed.begin() + (zero ? 1 : 0), fixed.end(), buffer);
    }
    out.append('"');
    out.append(std::string_view(buffer, size_t(end - buffer)));
    out.append('"');
}

// The columns after the first five, which stay as they always were for the readers of older
// files: the day, the category alone, what kind of movement it was, the amount in pence,
// the notes, and for an imported movement the bank's transaction id and account.
void appendPlainCells(Utf8Writer &csv, const DateTime &date, QStringView category, std::string_view kind,
                      double amount, QStringView notes, const ImportOrigin &origin = {})
{
    csv.append(',');
    appendDay(csv, date);
    csv.append(',');
    appendCell(csv, category);
    csv.append(",\"");
    csv.append(kind);
    csv.append("\",");
    appendPence(csv, amount);
    csv.append(',');
    appendCell(csv, notes);
    csv.append(',');
    appendCell(csv, origin.id);
    csv.append(',');
    appendCell(csv, origin.account);
}

// One row without its line break, written from the records themselves: the same cells as
// the activity's fields, without making the activity's joined texts first. The fixed texts
// spell " • " as its UTF-8 bytes, whatever the compiler's narrow character set.
// The rest of a row after its date: the flow, the title cell, the category cell with what
// kind of movement it was, and the amount.
void appendTitledRow(Utf8Writer &csv, std::string_view flow, QStringView title, QStringView category,
                     std::string_view kind, double amount)
{
    csv.append(flow);
    appendCell(csv, title);
    csv.append(',');
    appendCell(csv, category, kind);
    csv.append(',');
    appendAmount(csv, amount);
}

void appendRow(Utf8Writer &csv, const StoreData &data, const Ref &ref)
{
    csv.append('"');
    appendDate(csv, ref.date);
    switch (ref.pass) {
    case Pass::BillPayment: {
        const Bill &bill = data.bills[ref.outer];
        const BillPayment &payment = bill.paymentHistory[ref.inner];
        const QString &category = payment.category ? *payment.category : bill.category;
        appendTitledRow(csv, R"(","Outflow",)", bill.name, category, " \xE2\x80\xA2 bill payment", -payment.amount);
        appendPlainCells(csv, payment.paidAt, category, "Bill payment", -payment.amount, {}, payment.origin);
        break;
    }
    case Pass::Expense: {
        const DailyExpense &expense = data.expenses[ref.outer];
        appendTitledRow(csv, R"(","Outflow",)", expense.description, expense.category, " \xE2\x80\xA2 expense",
                        -expense.amount);
        appendPlainCells(csv, expense.date, expense.category, "Expense", -expense.amount, expense.notes,
                         expense.origin);
        break;
    }
    case Pass::ServiceCost: {
        const Vehicle &vehicle = data.vehicles[ref.outer];
        const ServiceEntry &entry = vehicle.serviceEntries[ref.inner];
        // The title joins the vehicle's name and the entry's description; an empty name
        // leaves " • " first, which no spreadsheet runs.
        const QString name = vehicle.displayName();
        csv.append(R"(","Outflow",")");
        if (!name.isEmpty()) {
            if (readsAsFormula(name))
                csv.append('\'');
            csv.appendEscaped(name);
        }
        csv.append(" \xE2\x80\xA2 ");
        csv.appendEscaped(entry.description);
        csv.append("\",\"Transport \xE2\x80\xA2 vehicle cost\",");
        appendAmount(csv, -entry.cost);
        appendPlainCells(csv, entry.date, u"Transport", "Vehicle cost", -entry.cost, entry.notes);
        break;
    }
    case Pass::IncomeReceipt: {
        const IncomeSource &source = data.incomeSources[ref.outer];
        const IncomeReceipt &receipt = source.receipts[ref.inner];
        appendTitledRow(csv, R"(","Income",)", source.name, source.category, " \xE2\x80\xA2 income received",
                        receipt.amount);
        appendPlainCells(csv, receipt.receivedAt, source.category, "Income received", receipt.amount, {},
                         receipt.origin);
        break;
    }
    case Pass::Contribution: {
        const SavingsGoal &goal = data.savingsGoals[ref.outer];
        csv.append(R"(","Outflow",)");
        appendCell(csv, goal.name);
        csv.append(",\"Savings \xE2\x80\xA2 contribution\",");
        const SavingsContribution &contribution = goal.contributions[ref.inner];
        appendAmount(csv, -contribution.amount);
        appendPlainCells(csv, contribution.date, u"Savings", "Savings contribution", -contribution.amount, {});
        break;
    }
    }
}

}  // namespace

QList<MoneyActivity> moneyActivities(const StoreData &data, int limit)
{
    const std::vector<Ref> refs = newest(data, limit);
    QList<MoneyActivity> activities;
    activities.reserve(qsizetype(refs.size()));
    for (const Ref &ref : refs)
        activities.append(activityOf(data, ref));
    return activities;
}

QList<MoneyActivity> movementsBetween(const StoreData &data, const QDate &from, const QDate &until,
                                      const std::function<bool(MovementFigure, const QString &)> &keep)
{
    const qint64 first = from.toJulianDay();
    const qint64 end = until.toJulianDay();
    if (!from.isValid() || !until.isValid() || first >= end)
        return {};
    static const QString transport = QStringLiteral("Transport");
    static const QString savings = QStringLiteral("Savings");
    std::vector<Ref> refs;
    int sequence = 0;
    forEachMovement(data, [&](const DateTime &date, Pass pass, int outer, int inner) {
        const int order = sequence++;
        const qint64 day = date.date().toJulianDay();
        if (!date.date().isValid() || day < first || day >= end)
            return;
        bool kept = false;
        switch (pass) {
        case Pass::BillPayment: {
            const Bill &bill = data.bills[outer];
            kept = keep(MovementFigure::Spending, bill.paymentHistory[inner].category.value_or(bill.category));
            break;
        }
        case Pass::Expense:
            kept = keep(MovementFigure::Spending, data.expenses[outer].category);
            break;
        case Pass::ServiceCost:
            kept = keep(MovementFigure::Spending, transport);
            break;
        case Pass::IncomeReceipt:
            kept = keep(MovementFigure::Income, data.incomeSources[outer].receipts[inner].category);
            break;
        case Pass::Contribution:
            kept = keep(MovementFigure::Saving, savings);
            break;
        }
        if (kept)
            refs.push_back({date, order, pass, outer, inner});
    });
    std::sort(refs.begin(), refs.end(), newerFirst);
    QList<MoneyActivity> activities;
    activities.reserve(qsizetype(refs.size()));
    for (const Ref &ref : refs)
        activities.append(activityOf(data, ref));
    return activities;
}

QByteArray moneyCsvUtf8(const StoreData &data)
{
    const std::vector<Ref> refs = newest(data, 100000);
    // Newest first jumps about the records in memory, and a row made in that order waits on
    // memory for its record, its entry and each text. So the rows are made in store order,
    // where the records and their texts lie one after the other, and then copied out newest
    // first: one short copy per row.
    std::vector<qint32> rowOfSequence(size_t(movementCount(data)), -1);
    for (size_t row = 0; row < refs.size(); ++row)
        rowOfSequence[size_t(refs[row].sequence)] = qint32(row);
    // About 150 bytes a row; the writer grows if the texts are longer.
    Utf8Writer rows(qsizetype(refs.size()) * 160);
    std::vector<std::pair<qsizetype, qsizetype>> spans(refs.size());  // each row's start and end
    for (const qint32 row : rowOfSequence) {
        if (row < 0)
            continue;
        const qsizetype start = rows.size();
        appendRow(rows, data, refs[size_t(row)]);
        spans[size_t(row)] = {start, rows.size()};
    }

    // New columns go after the first five, so that a reader of older files finds its columns
    // where they were and as they were written.
    static constexpr std::string_view header =
        R"csv("Date","Type","Title","Details","Amount GBP","Day","Category","Entry type","Amount GBP (2 dp)","Notes","Import ID","Import account")csv";
    Utf8Writer csv(qsizetype(header.size()) + rows.size() + 2 * qsizetype(refs.size()));
    csv.append(header);
    const char *const made = rows.data();
    for (const auto &[start, end] : spans) {
        csv.append("\r\n");
        csv.append(std::string_view(made + start, size_t(end - start)));
    }
    return csv.take();
}

QString csvTextCell(QStringView text)
{
    QString cell = QStringLiteral("\"");
    if (readsAsFormula(text))
        cell += u'\'';
    cell += text.toString().replace(u'"', QStringLiteral("\"\""));
    cell += u'"';
    return cell;
}

QString moneyCsv(const StoreData &data)
{
    return QString::fromUtf8(moneyCsvUtf8(data));
}

}  // namespace orbitra
