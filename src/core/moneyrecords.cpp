#include "core/categories.h"
#include "core/format.h"
#include "core/jsonread.h"
#include "core/records.h"

namespace orbitra {

Json BillPayment::toJson() const
{
    Json json = Json::object();
    json["paidAt"] = dateJson(paidAt);
    json["dueDate"] = dateJson(dueDate);
    json["amount"] = amount;
    json["category"] = category ? textJson(*category) : Json(nullptr);
    return json;
}

BillPayment BillPayment::fromJson(const Json &object)
{
    const FieldReader r(object, "BillPayment");
    BillPayment p;
    p.paidAt = r.requiredDate("paidAt");
    p.dueDate = r.requiredDate("dueDate");
    p.amount = r.requiredAmount("amount");
    p.category = r.optionalText("category");
    return p;
}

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
    Json json = Json::object();
    json["id"] = textJson(id);
    json["name"] = textJson(name);
    json["amount"] = amount;
    json["dueDate"] = dateJson(dueDate);
    json["recurrence"] = textJson(recurrence);
    json["recurring"] = recurring();
    json["warningDays"] = wholeListJson(warningDays);
    json["paymentHistory"] = recordsJson(paymentHistory);
    json["category"] = textJson(category);
    json["paid"] = paid;
    return json;
}

Bill Bill::fromJson(const Json &object)
{
    const FieldReader r(object, "Bill");
    Bill b;
    b.id = r.requiredText("id");
    b.name = r.requiredText("name");
    b.amount = r.requiredAmount("amount");
    b.dueDate = r.requiredDate("dueDate");
    // Older data had only the "recurring" flag, which meant monthly; it is read only then.
    const std::optional<QString> recurrence = r.optionalText("recurrence");
    b.recurrence = recurrence ? *recurrence
                   : r.flag("recurring", true) ? QStringLiteral("monthly")
                                               : QStringLiteral("none");
    b.warningDays = r.wholeList("warningDays", {3, 0});
    b.paymentHistory = r.records<BillPayment>("paymentHistory");
    const std::optional<QString> category = r.optionalText("category");
    b.category = category ? *category : inferCategoryFromName(b.name);
    b.paid = r.flag("paid", false);
    return b;
}

Json IncomeReceipt::toJson() const
{
    Json json = Json::object();
    json["id"] = textJson(id);
    json["receivedAt"] = dateJson(receivedAt);
    json["cycleDate"] = dateJson(cycleDate);
    json["amount"] = amount;
    json["category"] = textJson(category);
    return json;
}

IncomeReceipt IncomeReceipt::fromJson(const Json &object)
{
    const FieldReader r(object, "IncomeReceipt");
    IncomeReceipt receipt;
    const std::optional<QString> id = r.optionalText("id");
    receipt.receivedAt = r.requiredDate("receivedAt");
    receipt.cycleDate = r.requiredDate("cycleDate");
    receipt.amount = r.amount("amount", 0);
    receipt.category = r.text("category", QStringLiteral("Other income"));
    // Minted last, so that an unreadable entry does not use up an identifier.
    receipt.id = id ? *id : newId();
    return receipt;
}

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
    Json json = Json::object();
    json["id"] = textJson(id);
    json["name"] = textJson(name);
    json["amount"] = amount;
    json["nextDate"] = dateJson(nextDate);
    json["recurrence"] = textJson(recurrence);
    json["category"] = textJson(category);
    json["warningDays"] = wholeListJson(warningDays);
    json["receipts"] = recordsJson(receipts);
    json["active"] = active;
    return json;
}

IncomeSource IncomeSource::fromJson(const Json &object)
{
    const FieldReader r(object, "IncomeSource");
    IncomeSource s;
    s.id = r.requiredText("id");
    s.name = r.text("name", QStringLiteral("Income"));
    s.amount = r.amount("amount", 0);
    s.nextDate = r.requiredDate("nextDate");
    s.recurrence = r.text("recurrence", QStringLiteral("monthly"));
    s.category = r.text("category", QStringLiteral("Other income"));
    s.warningDays = r.wholeList("warningDays", {1, 0});
    s.receipts = r.records<IncomeReceipt>("receipts");
    s.active = r.flag("active", true);
    return s;
}

Json DailyExpense::toJson() const
{
    Json json = Json::object();
    json["id"] = textJson(id);
    json["description"] = textJson(description);
    json["amount"] = amount;
    json["date"] = dateJson(date);
    json["category"] = textJson(category);
    json["notes"] = textJson(notes);
    return json;
}

DailyExpense DailyExpense::fromJson(const Json &object)
{
    const FieldReader r(object, "DailyExpense");
    DailyExpense e;
    e.id = r.requiredText("id");
    e.description = r.text("description", QStringLiteral("Expense"));
    e.amount = r.amount("amount", 0);
    e.date = r.requiredDate("date");
    e.category = r.text("category", QStringLiteral("Other"));
    e.notes = r.text("notes", QString());
    return e;
}

Json SavingsContribution::toJson() const
{
    Json json = Json::object();
    json["id"] = textJson(id);
    json["date"] = dateJson(date);
    json["amount"] = amount;
    return json;
}

SavingsContribution SavingsContribution::fromJson(const Json &object)
{
    const FieldReader r(object, "SavingsContribution");
    SavingsContribution c;
    const std::optional<QString> id = r.optionalText("id");
    c.date = r.requiredDate("date");
    c.amount = r.amount("amount", 0);
    c.id = id ? *id : newId();
    return c;
}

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
    Json json = Json::object();
    json["id"] = textJson(id);
    json["name"] = textJson(name);
    json["targetAmount"] = targetAmount;
    json["currentAmount"] = currentAmount;
    json["targetDate"] = optionalDateJson(targetDate);
    json["contributions"] = recordsJson(contributions);
    return json;
}

SavingsGoal SavingsGoal::fromJson(const Json &object)
{
    const FieldReader r(object, "SavingsGoal");
    SavingsGoal g;
    g.id = r.requiredText("id");
    g.name = r.text("name", QStringLiteral("Savings goal"));
    g.targetAmount = r.amount("targetAmount", 0);
    g.currentAmount = r.amount("currentAmount", 0);
    g.targetDate = r.optionalDate("targetDate");
    g.contributions = r.records<SavingsContribution>("contributions");
    return g;
}

}  // namespace orbitra
