/*
 * Turns bills, income, expenses, savings goals and category limits into JSON and back, and makes
 * changed copies of some of them. One write function per type names the members in order; toJson()
 * runs it into a tree and appendJson() into text. Apart from category limits, each type has one
 * read template, fed from a tree by fromJson() or from scanned text by readRecord(), so both
 * routes fill the record alike. Members that no read asked for are kept in extra.
 */
#include "core/categories.h"
#include "core/format.h"
#include "core/jsonform.h"
#include "core/payload.h"
#include "core/records.h"

#include <cmath>

namespace orbitra {

// The difference runs from now to the due date: at -1 an unpaid bill is overdue, at 0 it is not
// yet. Swapping the arguments would turn the sign round.
bool billOverdue(const Bill &bill, const DateTime &now)
{
    return !bill.paid && daysBetween(now, bill.dueDate) < 0;
}

namespace {

// An import's origin, after a record's own fields and only when it has one: records entered
// by hand are written as before.
template <typename Writer>
void writeOrigin(const ImportOrigin &origin, Writer &w)
{
    if (!origin.id.isEmpty())
        w.field("importId", origin.id);
    if (!origin.account.isEmpty())
        w.field("importAccount", origin.account);
}

// Missing members come back empty, and writeOrigin leaves empty ones out again. Call this before
// unreadMembers(), or the two import members would land in extra as well.
template <typename Reader>
ImportOrigin readOrigin(const Reader &r)
{
    return {r.text("importId", QString()), r.text("importAccount", QString())};
}

// Every record's fields in stored order, for both the JSON tree and the JSON text.
struct StoredFields {
    // A member added to a write function needs a matching read in the type's read function;
    // otherwise unreadMembers() puts it in extra at the next load.
    template <typename Writer>
    static void write(const BillPayment &p, Writer &w)
    {
        w.field("paidAt", p.paidAt);
        w.field("dueDate", p.dueDate);
        w.field("amount", p.amount);
        w.field("category", p.category);
        writeOrigin(p.origin, w);
    }

    template <typename Writer>
    static void write(const Bill &b, Writer &w)
    {
        w.field("id", b.id);
        w.field("name", b.name);
        w.field("amount", b.amount);
        w.field("dueDate", b.dueDate);
        w.field("recurrence", b.recurrence);
        w.field("recurring", b.recurring());
        w.field("warningDays", b.warningDays);
        w.field("paymentHistory", b.paymentHistory);
        w.field("category", b.category);
        w.field("paid", b.paid);
    }

    template <typename Writer>
    static void write(const IncomeReceipt &r, Writer &w)
    {
        w.field("id", r.id);
        w.field("receivedAt", r.receivedAt);
        w.field("cycleDate", r.cycleDate);
        w.field("amount", r.amount);
        w.field("category", r.category);
        writeOrigin(r.origin, w);
    }

    template <typename Writer>
    static void write(const IncomeSource &s, Writer &w)
    {
        w.field("id", s.id);
        w.field("name", s.name);
        w.field("amount", s.amount);
        w.field("nextDate", s.nextDate);
        w.field("recurrence", s.recurrence);
        w.field("category", s.category);
        w.field("warningDays", s.warningDays);
        w.field("receipts", s.receipts);
        w.field("active", s.active);
    }

    template <typename Writer>
    static void write(const DailyExpense &e, Writer &w)
    {
        w.field("id", e.id);
        w.field("description", e.description);
        w.field("amount", e.amount);
        w.field("date", e.date);
        w.field("category", e.category);
        w.field("notes", e.notes);
        writeOrigin(e.origin, w);
    }

    template <typename Writer>
    static void write(const SavingsContribution &c, Writer &w)
    {
        w.field("id", c.id);
        w.field("date", c.date);
        w.field("amount", c.amount);
    }

    template <typename Writer>
    static void write(const SavingsGoal &g, Writer &w)
    {
        w.field("id", g.id);
        w.field("name", g.name);
        w.field("targetAmount", g.targetAmount);
        w.field("currentAmount", g.currentAmount);
        w.field("targetDate", g.targetDate);
        w.field("contributions", g.contributions);
    }
};

}  // namespace

Json BillPayment::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const BillPayment &p)
{
    appendJsonTextOf<StoredFields>(out, p);
}

namespace {

// One reading for both readers: FieldReader over a tree, ScannedReader over the scanned text.
template <typename Reader>
BillPayment readBillPayment(const Reader &r)
{
    BillPayment p;
    p.paidAt = r.requiredDate("paidAt");
    p.dueDate = r.requiredDate("dueDate");
    p.amount = r.requiredAmount("amount");
    p.category = r.optionalText("category");
    p.origin = readOrigin(r);
    // Has to follow the other reads, for it returns the members that none of them asked for.
    p.extra = r.unreadMembers();
    return p;
}

}  // namespace

BillPayment BillPayment::fromJson(const Json &object)
{
    return readBillPayment(FieldReader(object, "BillPayment"));
}

// out is replaced whole, extra included. The record is built before the assignment, so when a read
// throws, out keeps what it held.
void readRecord(const ScannedReader &r, BillPayment &out)
{
    out = readBillPayment(r);
}

// The copy starts from the whole bill, so id, extra and whatever c leaves unset carry over. paid
// has no unset state: to change just the name, pass the bill's own paid. Setting it moves neither
// dueDate nor paymentHistory.
Bill Bill::copyWith(bool newPaid, const Changes &c) const
{
    Bill b = *this;
    b.paid = newPaid;
    if (c.name)
        b.name = *c.name;
    if (c.amount)
        b.amount = *c.amount;
    if (c.dueDate)
        b.dueDate = *c.dueDate;
    if (c.recurrence)
        b.recurrence = *c.recurrence;
    if (c.warningDays)
        b.warningDays = *c.warningDays;
    // The given list replaces the old one, so it must hold the earlier payments too; an empty one
    // clears the history.
    if (c.paymentHistory)
        b.paymentHistory = *c.paymentHistory;
    if (c.category)
        b.category = *c.category;
    return b;
}

Bill Bill::copyWith(bool newPaid) const
{
    return copyWith(newPaid, Changes());
}

Json Bill::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const Bill &b)
{
    appendJsonTextOf<StoredFields>(out, b);
}

namespace {

// id, name, amount and dueDate are required, and a bill that lacks one throws. In a payload's bill
// list that makes the whole payload unreadable, as payload.cpp rethrows the list's first error.
template <typename Reader>
Bill readBill(const Reader &r)
{
    Bill b;
    b.id = r.requiredText("id");
    b.name = r.requiredText("name");
    b.amount = r.requiredAmount("amount");
    b.dueDate = r.requiredDate("dueDate");
    // Older data had only the "recurring" flag, which meant monthly; it is read only then.
    // Otherwise it is still ours, written from the recurrence, and never an unread member.
    const std::optional<QString> recurrence = r.optionalText("recurrence");
    if (recurrence)
        r.skip("recurring");
    // With a recurrence of "weekly" the flag is not looked at. Without a recurrence, a false flag
    // gives "none", and a true or missing one gives "monthly".
    b.recurrence = recurrence ? *recurrence
                   : r.flag("recurring", true) ? QStringLiteral("monthly")
                                               : QStringLiteral("none");
    b.warningDays = r.wholeList("warningDays", {3, 0});
    b.paymentHistory = r.template records<BillPayment>("paymentHistory");
    const std::optional<QString> category = r.optionalText("category");
    // Needs b.name, so the name is read first. The guess is written out as an ordinary category at
    // the next save and no longer follows a rename.
    b.category = category ? *category : inferCategoryFromName(b.name);
    b.paid = r.flag("paid", false);
    b.extra = r.unreadMembers();
    return b;
}

}  // namespace

Bill Bill::fromJson(const Json &object)
{
    return readBill(FieldReader(object, "Bill"));
}

// For a large payload, payload.cpp may call this from several threads at once, so readBill must
// not lean on unguarded shared state. The scanned values behind r are cleared before the next
// bill, so r must not be kept.
void readRecord(const ScannedReader &r, Bill &out)
{
    out = readBill(r);
}

Json IncomeReceipt::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const IncomeReceipt &r)
{
    appendJsonTextOf<StoredFields>(out, r);
}

namespace {

template <typename Reader>
IncomeReceipt readIncomeReceipt(const Reader &r)
{
    IncomeReceipt receipt;
    // A missing id is no fault. newId() takes nothing from the entry, so a receipt stored without
    // an id may get a different one at each load until it is saved.
    const std::optional<QString> id = r.optionalText("id");
    receipt.receivedAt = r.requiredDate("receivedAt");
    receipt.cycleDate = r.requiredDate("cycleDate");
    receipt.amount = r.amount("amount", 0);
    receipt.category = r.text("category", QStringLiteral("Other income"));
    receipt.origin = readOrigin(r);
    // Minted last, so that an unreadable entry does not use up an identifier.
    receipt.id = id ? *id : newId();
    receipt.extra = r.unreadMembers();
    return receipt;
}

}  // namespace

IncomeReceipt IncomeReceipt::fromJson(const Json &object)
{
    return readIncomeReceipt(FieldReader(object, "IncomeReceipt"));
}

void readRecord(const ScannedReader &r, IncomeReceipt &out)
{
    out = readIncomeReceipt(r);
}

// Just active, nextDate and receipts can change this way; a field added to Changes has no effect
// until it gets its own line here.
IncomeSource IncomeSource::copyWith(const Changes &c) const
{
    IncomeSource s = *this;
    if (c.active)
        s.active = *c.active;
    if (c.nextDate)
        s.nextDate = *c.nextDate;
    if (c.receipts)
        s.receipts = *c.receipts;
    return s;
}

Json IncomeSource::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const IncomeSource &s)
{
    appendJsonTextOf<StoredFields>(out, s);
}

namespace {

// Only id and nextDate are required. An object with just those two becomes an active source named
// "Income" with amount 0, recurrence "monthly", category "Other income" and warning days 1 and 0.
template <typename Reader>
IncomeSource readIncomeSource(const Reader &r)
{
    IncomeSource s;
    s.id = r.requiredText("id");
    s.name = r.text("name", QStringLiteral("Income"));
    s.amount = r.amount("amount", 0);
    s.nextDate = r.requiredDate("nextDate");
    s.recurrence = r.text("recurrence", QStringLiteral("monthly"));
    s.category = r.text("category", QStringLiteral("Other income"));
    s.warningDays = r.wholeList("warningDays", {1, 0});
    s.receipts = r.template records<IncomeReceipt>("receipts");
    s.active = r.flag("active", true);
    s.extra = r.unreadMembers();
    return s;
}

}  // namespace

IncomeSource IncomeSource::fromJson(const Json &object)
{
    return readIncomeSource(FieldReader(object, "IncomeSource"));
}

void readRecord(const ScannedReader &r, IncomeSource &out)
{
    out = readIncomeSource(r);
}

Json DailyExpense::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const DailyExpense &e)
{
    appendJsonTextOf<StoredFields>(out, e);
}

namespace {

// Just id and date must be there. An expense without an amount is read as 0, where a bill without
// one is refused.
template <typename Reader>
DailyExpense readDailyExpense(const Reader &r)
{
    DailyExpense e;
    e.id = r.requiredText("id");
    e.description = r.text("description", QStringLiteral("Expense"));
    e.amount = r.amount("amount", 0);
    e.date = r.requiredDate("date");
    e.category = r.text("category", QStringLiteral("Other"));
    e.notes = r.text("notes", QString());
    e.origin = readOrigin(r);
    e.extra = r.unreadMembers();
    return e;
}

}  // namespace

DailyExpense DailyExpense::fromJson(const Json &object)
{
    return readDailyExpense(FieldReader(object, "DailyExpense"));
}

void readRecord(const ScannedReader &r, DailyExpense &out)
{
    out = readDailyExpense(r);
}

Json SavingsContribution::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const SavingsContribution &c)
{
    appendJsonTextOf<StoredFields>(out, c);
}

namespace {

template <typename Reader>
SavingsContribution readSavingsContribution(const Reader &r)
{
    SavingsContribution c;
    const std::optional<QString> id = r.optionalText("id");
    c.date = r.requiredDate("date");
    c.amount = r.amount("amount", 0);
    c.id = id ? *id : newId();
    c.extra = r.unreadMembers();
    return c;
}

}  // namespace

SavingsContribution SavingsContribution::fromJson(const Json &object)
{
    return readSavingsContribution(FieldReader(object, "SavingsContribution"));
}

void readRecord(const ScannedReader &r, SavingsContribution &out)
{
    out = readSavingsContribution(r);
}

// currentAmount is not worked out from contributions: a goal at 100 given a list with 50 more, and
// no currentAmount, stays at 100. Pass both to keep them in step.
SavingsGoal SavingsGoal::copyWith(const Changes &c) const
{
    SavingsGoal g = *this;
    if (c.contributions)
        g.contributions = *c.contributions;
    if (c.currentAmount)
        g.currentAmount = *c.currentAmount;
    return g;
}

Json SavingsGoal::toJson() const
{
    return jsonTreeOf<StoredFields>(*this);
}

void appendJson(std::string &out, const SavingsGoal &g)
{
    appendJsonTextOf<StoredFields>(out, g);
}

namespace {

template <typename Reader>
SavingsGoal readSavingsGoal(const Reader &r)
{
    SavingsGoal g;
    g.id = r.requiredText("id");
    g.name = r.text("name", QStringLiteral("Savings goal"));
    g.targetAmount = r.amount("targetAmount", 0);
    g.currentAmount = r.amount("currentAmount", 0);
    g.targetDate = r.optionalDate("targetDate");
    g.contributions = r.template records<SavingsContribution>("contributions");
    g.extra = r.unreadMembers();
    return g;
}

}  // namespace

SavingsGoal SavingsGoal::fromJson(const Json &object)
{
    return readSavingsGoal(FieldReader(object, "SavingsGoal"));
}

void readRecord(const ScannedReader &r, SavingsGoal &out)
{
    out = readSavingsGoal(r);
}

namespace {

struct CategoryBudgetFields {
    // The warning moments are written only once there are any, so that a limit alone is
    // two members.
    template <typename Writer>
    static void write(const CategoryBudget &b, Writer &w)
    {
        w.field("category", b.category);
        w.field("limit", b.limit);
        if (b.warned80At)
            w.field("warned80At", b.warned80At);
        if (b.warned100At)
            w.field("warned100At", b.warned100At);
    }
};

}  // namespace

Json CategoryBudget::toJson() const
{
    return jsonTreeOf<CategoryBudgetFields>(*this);
}

void appendJson(std::string &out, const CategoryBudget &b)
{
    appendJsonTextOf<CategoryBudgetFields>(out, b);
}

// Reads trees alone, as payload.cpp reads the limits through readSettings on either route. A
// failure there costs just that limit, which is kept as it was written.
CategoryBudget CategoryBudget::fromJson(const Json &object)
{
    const FieldReader r(object, "CategoryBudget");
    CategoryBudget b;
    b.category = r.requiredText("category");
    // The test that follows says !(limit > 0) rather than limit <= 0 so that NaN is refused too.
    // 0, -5 and NaN fail there, infinity fails isfinite, and 0.01 passes.
    b.limit = r.requiredAmount("limit");
    // A limit of nothing has no share to be past.
    if (!(b.limit > 0) || !std::isfinite(b.limit))
        r.fail("limit", "is not above zero");
    b.warned80At = r.optionalDate("warned80At");
    b.warned100At = r.optionalDate("warned100At");
    b.extra = r.unreadMembers();
    return b;
}

}  // namespace orbitra
