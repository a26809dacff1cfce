/*
 * Holds the working state behind the forms for bills, income, expenses, savings goals, the monthly
 * budget and single entries of a payment, receipt or contribution history. Each load() copies
 * stored values, or the defaults of a new record, into working members; setters change those
 * members and drop the field's error; checks() reports faults by field name; commit() builds the
 * record and starts a store operation in the background. commit() needs texts that checks() has
 * accepted, because it parses the amounts again and uses them untested. The record as loaded is
 * kept beside the working values, and it decides between adding and editing.
 */
#include "money/moneyeditors.h"

#include "core/background.h"
#include "core/categories.h"
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/format.h"
#include "core/store.h"
#include "money/moneyfigures.h"
#include "money/moneyoperations.h"

#include <cmath>

namespace orbitra {

namespace {

constexpr int billPastDays = 365;  // a due date or payday is rarely set further back
// Used for expenses, contributions and history entries. These day counts bound only what the date
// picker offers; no checks() here compares the working date with them.
constexpr int recordPastDays = 3650;
constexpr int futureDays = 3650;

QVariantMap option(const QString &value, const QString &label, const QString &icon = QString())
{
    QVariantMap map{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
    // The icon key is left out rather than set empty, so income types and recurrences have no icon
    // entry at all.
    if (!icon.isEmpty())
        map.insert(QStringLiteral("icon"), icon);
    return map;
}

QVariantList categoryChoices()
{
    QVariantList choices;
    for (const QString &category : moneyCategories())
        choices.append(option(category, category, categoryIcon(category)));
    return choices;
}

QVariantMap warningChoicesFor(QStringView kind)
{
    // The table is used without a null test, so kind has to be one that has a warning table; the
    // callers here pass "bill" and "income".
    const WarningOptionTable *table = warningOptionTable(kind);
    QVariantList options;
    for (const WarningOption &choice : table->options)
        options.append(QVariantMap{{QStringLiteral("value"), choice.value}, {QStringLiteral("label"), choice.label}});
    return {{QStringLiteral("title"), table->title},
            {QStringLiteral("subtitle"), table->subtitle},
            {QStringLiteral("options"), options}};
}

QVariantList toVariants(const QList<int> &values)
{
    QVariantList list;
    for (int value : values)
        list.append(value);
    return list;
}

QList<int> toInts(const QVariantList &values)
{
    QList<int> list;
    for (const QVariant &value : values)
        list.append(value.toInt());
    return list;
}

// Returns a copy of the first match, so an editor keeps the record as it was at load time even if
// the store's list changes later. An empty id is how a form for a new record arrives here, and it
// matches nothing, not even a record whose own id is empty.
template <typename Record>
std::optional<Record> findById(const QList<Record> &records, const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    for (const Record &record : records) {
        if (record.id == id)
            return record;
    }
    return std::nullopt;
}

// The same time of day, `days` calendar days on.
DateTime daysLater(const DateTime &moment, int days)
{
    // Moves the calendar date and keeps the wall-clock time, so a change to or from summer time in
    // between does not shift the hour: 10:30 on 28 March plus 7 days is 10:30 on 4 April.
    return DateTime::fromWallClock(moment.date().addDays(days), moment.usecOfDay());
}

}  // namespace

// Built on the first call and shared by reference from then on. The order is the order of the
// choices in the forms. "Other" and "Shopping" are also written out as fallback and default in the
// editors below, so renaming one here means changing it there too.
const QStringList &moneyCategories()
{
    static const QStringList categories{
        QStringLiteral("Housing"),       QStringLiteral("Utilities"), QStringLiteral("Food & Dining"),
        QStringLiteral("Transport"),     QStringLiteral("Insurance"), QStringLiteral("Subscriptions"),
        QStringLiteral("Shopping"),      QStringLiteral("Entertainment"), QStringLiteral("Personal"),
        QStringLiteral("Health"),        QStringLiteral("Education"), QStringLiteral("Finance"),
        QStringLiteral("Other"),
    };
    return categories;
}

// "Salary" is the default for new income and "Other income" the fallback for an empty choice; both
// are spelled out again in the editors.
const QStringList &incomeTypes()
{
    static const QStringList types{
        QStringLiteral("Salary"),    QStringLiteral("Benefits"), QStringLiteral("Side income"),
        QStringLiteral("Freelance"), QStringLiteral("Refund"),   QStringLiteral("Gift"),
        QStringLiteral("Other income"),
    };
    return types;
}

// ---- MoneyEditor

MoneyEditor::MoneyEditor(QObject *parent) : RecordEditor(parent) {}

// Setting the same value again does nothing, which keeps text already typed from being replaced by
// a reload. The new value is stored before reload(), since load() reads it through existingId().
// With no store yet, it simply stays here until a later reload.
void MoneyEditor::setExisting(const QVariant &existing)
{
    if (existing == m_existing)
        return;
    m_existing = existing;
    emit storeChanged();
    reload();
}

// Every load() uses m_store untested, so the store check here protects them all. The editing flag
// and errors of the previous record are cleared first; load() then sets editing again if it finds
// a record, which BudgetEditor never does. loaded() comes last, when all working values are in
// place.
void MoneyEditor::reload()
{
    if (!m_store)
        return;
    m_editing = false;
    setAttempted(false);
    setErrors({});
    load();
    emit loaded();
}

// Files the fault under the given field name and returns nothing when the text does not parse or
// breaks the rule. "0" passes NotNegative but not AboveZero, and "-5" passes only Any. The editors
// use it for its errors alone and read the text again in commit().
std::optional<double> MoneyEditor::checkAmount(const QString &text, AmountRule rule, const QString &field,
                                               FieldErrors &errors)
{
    const AmountReading reading = readAmount(text);
    if (!reading.value) {
        errors.add(field, amountFaultMessage(reading.fault));
        return std::nullopt;
    }
    const std::optional<double> amount = reading.value;
    // The comparison is negated so that a NaN, for which every comparison is false, is refused
    // too.
    if (rule == AmountRule::AboveZero && !(*amount > 0)) {
        errors.add(field, fieldmessages::amountAboveZero());
        return std::nullopt;
    }
    if (rule == AmountRule::NotNegative && !(*amount >= 0)) {
        errors.add(field, fieldmessages::amountNotNegative());
        return std::nullopt;
    }
    return amount;
}

// Accepts either a map with an "id" entry or the id itself as a string. The types are compared
// exactly, so a number is not converted to an id. Anything else gives an empty id, which
// findById() never matches, and the form then opens as for a new record.
QString MoneyEditor::existingId() const
{
    if (m_existing.metaType() == QMetaType::fromType<QVariantMap>())
        return m_existing.toMap().value(QStringLiteral("id")).toString();
    if (m_existing.metaType() == QMetaType::fromType<QString>())
        return m_existing.toString();
    return {};
}

// Fixed notation with a point and two decimals, whatever the system's locale, and no exponent for
// large amounts: 12.5 becomes "12.50". Since commit() parses this text, a stored 9.999 is shown
// and saved back as 10.00 even if the field is not touched.
QString MoneyEditor::amountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

// ---- DatedMoneyEditor

DatedMoneyEditor::DatedMoneyEditor(int pastDays, QObject *parent) : MoneyEditor(parent), m_pastDays(pastDays) {}

QString DatedMoneyEditor::dateText() const
{
    return m_date.isNull() ? QString() : longDate(m_date);
}

// Worked out from now() on each call, so the range moves along with the day. With 365 past days, a
// form read on 10 May 2025 offers dates from 10 May 2024.
QDateTime DatedMoneyEditor::pickerFirstDay() const
{
    return DateTime(now().date().addDays(-m_pastDays)).toQDateTime();
}

QDateTime DatedMoneyEditor::pickerLastDay() const
{
    return DateTime(now().date().addDays(futureDays)).toQDateTime();
}

QDateTime DatedMoneyEditor::today() const
{
    return DateTime(now().date()).toQDateTime();
}

// A day that does not convert is ignored and the working date stays. A picked day is stored as its
// start, so the time of day that a loaded or default date carried is lost once the user picks.
void DatedMoneyEditor::pickDate(const QVariant &day)
{
    const DateTime picked = FieldLogic::toDateTime(day);
    if (!picked.isNull())
        setWorkingDate(picked.startOfDay());
}

// The single place that changes m_date. Equal dates are filtered out, so dateChanged() means the
// date really differs.
void DatedMoneyEditor::setWorkingDate(const DateTime &date)
{
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged();
}

// ---- BillEditor

BillEditor::BillEditor(QObject *parent) : DatedMoneyEditor(billPastDays, parent) {}

void BillEditor::setName(const QString &text)
{
    m_name = text;
    // The key has to be spelled as in checks(), or the message would stay beside the field while
    // the user corrects it. The other setters follow the same rule.
    clearError(QStringLiteral("name"));
    emit changed();
}

void BillEditor::setAmountText(const QString &text)
{
    m_amountText = text;
    clearError(QStringLiteral("amountText"));
    emit changed();
}

QString BillEditor::title() const
{
    return editing() ? QStringLiteral("Edit bill") : QStringLiteral("Add bill");
}

QString BillEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Add");
}

void BillEditor::setCategory(const QString &category)
{
    // An empty choice falls back to "Other", so a bill edited through this setter does not end up
    // without a category. Recurrence is treated likewise, with "none".
    m_category = category.isEmpty() ? QStringLiteral("Other") : category;
    emit changed();
}

void BillEditor::setRecurrence(const QString &recurrence)
{
    m_recurrence = recurrence.isEmpty() ? QStringLiteral("none") : recurrence;
    emit changed();
}

QVariantList BillEditor::warningDays() const
{
    return toVariants(m_warningDays);
}

// Keeps the days in the order given; commit() sorts them, largest first.
void BillEditor::setWarningDays(const QVariantList &days)
{
    m_warningDays = toInts(days);
    emit changed();
}

QVariantList BillEditor::categoryOptions() const
{
    return categoryChoices();
}

QVariantList BillEditor::recurrenceOptions() const
{
    return {option(QStringLiteral("none"), QStringLiteral("Does not repeat")),
            option(QStringLiteral("weekly"), QStringLiteral("Weekly")),
            option(QStringLiteral("monthly"), QStringLiteral("Monthly")),
            option(QStringLiteral("yearly"), QStringLiteral("Yearly"))};
}

QVariantMap BillEditor::warningChoices() const
{
    return warningChoicesFor(u"bill");
}

// Both branches set every working member, because one editor object can serve several records in
// turn and a member left out would keep the previous bill's value. A new bill is monthly, due in 7
// days at the present time of day, with warnings 3 and 0 days ahead.
void BillEditor::load()
{
    m_bill = findById(m_store->bills(), existingId());
    setEditing(m_bill.has_value());
    if (m_bill) {
        m_name = m_bill->name;
        m_amountText = amountText(m_bill->amount);
        m_category = m_bill->category;
        m_recurrence = m_bill->recurrence;
        m_warningDays = m_bill->warningDays;
        setWorkingDate(m_bill->dueDate);
    } else {
        m_name.clear();
        m_amountText.clear();
        m_category = QStringLiteral("Other");
        m_recurrence = QStringLiteral("monthly");
        m_warningDays = {3, 0};
        setWorkingDate(daysLater(now(), 7));
    }
    emit changed();
}

FieldErrors BillEditor::checks() const
{
    FieldErrors errors;
    if (m_name.trimmed().isEmpty())
        errors.add(QStringLiteral("name"), fieldmessages::enterName());
    // Any amount that reads as a number is a bill's, zero and negative included.
    checkAmount(m_amountText, AmountRule::Any, QStringLiteral("amountText"), errors);
    return errors;
}

// Returns true once the save has been started, not when it has finished. A new bill is passed to
// addBill() as separate values, while an edit sends a changed copy of the bill as loaded.
bool BillEditor::commit()
{
    const QString name = m_name.trimmed();
    const std::optional<double> amount = readAmount(m_amountText).value;  // checked
    const QList<int> warnings = sortedLargestFirst(m_warningDays);
    // The loaded copy, not the editing flag, decides between the two paths, so m_bill can be used
    // freely after this block.
    if (!m_bill) {
        runInBackground(addBill(*m_store, name, *amount, m_date, m_recurrence, warnings, m_category),
                        QStringLiteral("bill save"));
        return true;
    }
    // A paid one-off bill made recurring is due again: only "none" keeps the paid flag.
    const bool paid = m_recurrence == QLatin1String("none") && m_bill->paid;
    Bill::Changes changes;
    changes.name = name;
    changes.amount = *amount;
    changes.dueDate = m_date;
    changes.recurrence = m_recurrence;
    changes.warningDays = warnings;
    changes.category = m_category;
    runInBackground(upsertBill(*m_store, m_bill->copyWith(paid, changes)), QStringLiteral("bill save"));
    return true;
}

// Names the bill as stored, not as typed, so an unsaved rename does not change what the question
// refers to. Empty for a new bill.
QString BillEditor::deleteQuestion() const
{
    return m_bill ? QStringLiteral("This removes ") + m_bill->name + QStringLiteral(" and its payment history from Orbitra.")
                  : QString();
}

// Does nothing without a store, for a bill that was never saved, or while the editor is busy, so
// repeated presses do not start a second delete. Callers that need to know when it ends await
// this; remove() starts it and returns at once.
QCoro::Task<> BillEditor::removeAndWait()
{
    if (!m_store || !m_bill || busy())
        co_return;
    QCoro::Task<> removal = deleteBill(*m_store, m_bill->id);
    co_await awaitRemoval(std::move(removal), QStringLiteral("bill delete"));
}

void BillEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("bill delete"));
}

// ---- IncomeEditor

IncomeEditor::IncomeEditor(QObject *parent) : DatedMoneyEditor(billPastDays, parent) {}

void IncomeEditor::setName(const QString &text)
{
    m_name = text;
    clearError(QStringLiteral("name"));
    emit changed();
}

void IncomeEditor::setAmountText(const QString &text)
{
    m_amountText = text;
    clearError(QStringLiteral("amountText"));
    emit changed();
}

QString IncomeEditor::title() const
{
    return editing() ? QStringLiteral("Edit income / payday") : QStringLiteral("Add income / payday");
}

QString IncomeEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Add income");
}

void IncomeEditor::setCategory(const QString &category)
{
    m_category = category.isEmpty() ? QStringLiteral("Other income") : category;
    emit changed();
}

void IncomeEditor::setRecurrence(const QString &recurrence)
{
    m_recurrence = recurrence.isEmpty() ? QStringLiteral("none") : recurrence;
    emit changed();
}

QVariantList IncomeEditor::warningDays() const
{
    return toVariants(m_warningDays);
}

void IncomeEditor::setWarningDays(const QVariantList &days)
{
    m_warningDays = toInts(days);
    emit changed();
}

// Values and labels are the same text, so the words in incomeTypes() are what gets stored as the
// category.
QVariantList IncomeEditor::typeOptions() const
{
    QVariantList choices;
    for (const QString &type : incomeTypes())
        choices.append(option(type, type));
    return choices;
}

// Fortnightly is offered here but not for bills.
QVariantList IncomeEditor::recurrenceOptions() const
{
    return {option(QStringLiteral("none"), QStringLiteral("One-off")),
            option(QStringLiteral("weekly"), QStringLiteral("Weekly")),
            option(QStringLiteral("fortnightly"), QStringLiteral("Every 2 weeks")),
            option(QStringLiteral("monthly"), QStringLiteral("Monthly")),
            option(QStringLiteral("yearly"), QStringLiteral("Yearly"))};
}

QVariantMap IncomeEditor::warningChoices() const
{
    return warningChoicesFor(u"income");
}

// Works as the bill form does, with its own defaults for a new source: a monthly salary, next paid
// in 7 days, with warnings 1 and 0 days ahead.
void IncomeEditor::load()
{
    m_income = findById(m_store->incomeSources(), existingId());
    setEditing(m_income.has_value());
    if (m_income) {
        m_name = m_income->name;
        m_amountText = amountText(m_income->amount);
        m_category = m_income->category;
        m_recurrence = m_income->recurrence;
        m_warningDays = m_income->warningDays;
        setWorkingDate(m_income->nextDate);
    } else {
        m_name.clear();
        m_amountText.clear();
        m_category = QStringLiteral("Salary");
        m_recurrence = QStringLiteral("monthly");
        m_warningDays = {1, 0};
        setWorkingDate(daysLater(now(), 7));
    }
    emit changed();
}

FieldErrors IncomeEditor::checks() const
{
    FieldErrors errors;
    if (m_name.trimmed().isEmpty())
        errors.add(QStringLiteral("name"), fieldmessages::enterName());
    // Stricter than a bill's amount: "0" and negative amounts are refused.
    checkAmount(m_amountText, AmountRule::AboveZero, QStringLiteral("amountText"), errors);
    return errors;
}

bool IncomeEditor::commit()
{
    const QString name = m_name.trimmed();
    const std::optional<double> amount = readAmount(m_amountText).value;  // checked
    // An edit starts from the stored record, so members a newer version wrote stay with it.
    IncomeSource source = m_income.value_or(IncomeSource{});
    // An edit keeps its id so that the save reaches the same source; a new source gets one made
    // from the store's clock.
    source.id = m_income ? m_income->id : newId(m_store->clock());
    source.name = name;
    source.amount = *amount;
    source.nextDate = m_date;
    source.recurrence = m_recurrence;
    source.category = m_category;
    source.warningDays = sortedLargestFirst(m_warningDays);
    source.receipts = m_income ? m_income->receipts : QList<IncomeReceipt>();
    // Editing never revives a retired one-off source.
    source.active = m_income ? m_income->active : true;
    runInBackground(upsertIncome(*m_store, source), QStringLiteral("income save"));
    return true;
}

// Same conditions as deleting a bill: a store, a loaded source and no work in progress.
QCoro::Task<> IncomeEditor::removeAndWait()
{
    if (!m_store || !m_income || busy())
        co_return;
    QCoro::Task<> removal = deleteIncome(*m_store, m_income->id);
    co_await awaitRemoval(std::move(removal), QStringLiteral("income delete"));
}

void IncomeEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("income delete"));
}

// ---- ExpenseEditor

ExpenseEditor::ExpenseEditor(QObject *parent) : DatedMoneyEditor(recordPastDays, parent) {}

void ExpenseEditor::setDescription(const QString &text)
{
    m_description = text;
    clearError(QStringLiteral("description"));
    emit changed();
}

void ExpenseEditor::setAmountText(const QString &text)
{
    m_amountText = text;
    clearError(QStringLiteral("amountText"));
    emit changed();
}

void ExpenseEditor::setNotes(const QString &text)
{
    m_notes = text;
    clearError(QStringLiteral("notes"));
    emit changed();
}

QString ExpenseEditor::title() const
{
    return editing() ? QStringLiteral("Edit expense") : QStringLiteral("Add expense");
}

QString ExpenseEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Add expense");
}

void ExpenseEditor::setCategory(const QString &category)
{
    m_category = category.isEmpty() ? QStringLiteral("Other") : category;
    emit changed();
}

QVariantList ExpenseEditor::categoryOptions() const
{
    return categoryChoices();
}

// A new expense starts as shopping dated now, with the current time of day. An edit keeps the
// stored time unless another day is picked.
void ExpenseEditor::load()
{
    m_expense = findById(m_store->expenses(), existingId());
    setEditing(m_expense.has_value());
    if (m_expense) {
        m_description = m_expense->description;
        m_amountText = amountText(m_expense->amount);
        m_category = m_expense->category;
        m_notes = m_expense->notes;
        setWorkingDate(m_expense->date);
    } else {
        m_description.clear();
        m_amountText.clear();
        m_category = QStringLiteral("Shopping");
        m_notes.clear();
        setWorkingDate(now());
    }
    emit changed();
}

FieldErrors ExpenseEditor::checks() const
{
    FieldErrors errors;
    if (m_description.trimmed().isEmpty())
        errors.add(QStringLiteral("description"), QStringLiteral("Enter what you spent on"));
    checkAmount(m_amountText, AmountRule::AboveZero, QStringLiteral("amountText"), errors);
    return errors;
}

// Starts from the loaded expense, if there is one, and overwrites what the form holds. Description
// and notes are trimmed here rather than while typing, so the user can still type spaces between
// words.
bool ExpenseEditor::commit()
{
    const QString description = m_description.trimmed();
    const std::optional<double> amount = readAmount(m_amountText).value;  // checked
    DailyExpense expense = m_expense.value_or(DailyExpense{});
    expense.id = m_expense ? m_expense->id : newId(m_store->clock());
    expense.description = description;
    expense.amount = *amount;
    expense.date = m_date;
    expense.category = m_category;
    expense.notes = m_notes.trimmed();
    runInBackground(upsertExpense(*m_store, expense), QStringLiteral("expense save"));
    return true;
}

// m_expense is empty for an expense not yet saved, so there is nothing to delete and the coroutine
// ends at once.
QCoro::Task<> ExpenseEditor::removeAndWait()
{
    if (!m_store || !m_expense || busy())
        co_return;
    QCoro::Task<> removal = deleteExpense(*m_store, m_expense->id);
    co_await awaitRemoval(std::move(removal), QStringLiteral("expense delete"));
}

void ExpenseEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("expense delete"));
}

// ---- SavingsGoalEditor

SavingsGoalEditor::SavingsGoalEditor(QObject *parent) : MoneyEditor(parent) {}

void SavingsGoalEditor::setName(const QString &text)
{
    m_name = text;
    clearError(QStringLiteral("name"));
    emit changed();
}

void SavingsGoalEditor::setTargetText(const QString &text)
{
    m_targetText = text;
    clearError(QStringLiteral("targetText"));
    emit changed();
}

void SavingsGoalEditor::setCurrentText(const QString &text)
{
    m_currentText = text;
    clearError(QStringLiteral("currentText"));
    emit changed();
}

QString SavingsGoalEditor::title() const
{
    return editing() ? QStringLiteral("Edit savings goal") : QStringLiteral("New savings goal");
}

QString SavingsGoalEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Create goal");
}

// A goal may have no date. A null pointer value reaches QML as null, whereas an empty QVariant
// would arrive as undefined.
QVariant SavingsGoalEditor::targetDate() const
{
    return m_targetDate ? QVariant(m_targetDate->toQDateTime()) : QVariant::fromValue(nullptr);
}

// A value that does not convert clears the date, which is how a goal loses its target date. Unlike
// pickDate(), this does not cut the value to the start of the day.
void SavingsGoalEditor::setTargetDate(const QVariant &date)
{
    const DateTime value = FieldLogic::toDateTime(date);
    m_targetDate = value.isNull() ? std::nullopt : std::optional<DateTime>(value);
    emit changed();
}

// A new goal starts with every field empty. A stored goal with nothing saved shows "0.00" for the
// current amount, not an empty field.
void SavingsGoalEditor::load()
{
    m_goal = findById(m_store->savingsGoals(), existingId());
    setEditing(m_goal.has_value());
    if (m_goal) {
        m_name = m_goal->name;
        m_targetText = amountText(m_goal->targetAmount);
        m_currentText = amountText(m_goal->currentAmount);
        m_targetDate = m_goal->targetDate;
    } else {
        m_name.clear();
        m_targetText.clear();
        m_currentText.clear();
        m_targetDate.reset();
    }
    emit changed();
}

FieldErrors SavingsGoalEditor::checks() const
{
    FieldErrors errors;
    if (m_name.trimmed().isEmpty())
        errors.add(QStringLiteral("name"), fieldmessages::enterName());
    checkAmount(m_targetText, AmountRule::AboveZero, QStringLiteral("targetText"), errors);
    // An empty "currently saved" counts as nothing saved yet; one that is not a number is
    // refused rather than saved as 0.
    if (!m_currentText.trimmed().isEmpty())
        checkAmount(m_currentText, AmountRule::NotNegative, QStringLiteral("currentText"), errors);
    return errors;
}

bool SavingsGoalEditor::commit()
{
    const QString name = m_name.trimmed();
    const std::optional<double> target = readAmount(m_targetText).value;  // checked
    // An empty text is tested before parsing because checks() lets it through unread; parsing it
    // would give no value to use. Any other text has already passed as a number of 0 or more.
    const double current = m_currentText.trimmed().isEmpty() ? 0 : *readAmount(m_currentText).value;
    SavingsGoal goal = m_goal.value_or(SavingsGoal{});
    goal.id = m_goal ? m_goal->id : newId(m_store->clock());
    goal.name = name;
    goal.targetAmount = *target;
    // The typed amount replaces the saved figure; the contribution history stays as it was.
    goal.currentAmount = current;
    goal.targetDate = m_targetDate;
    goal.contributions = m_goal ? m_goal->contributions : QList<SavingsContribution>();
    runInBackground(upsertSavingsGoal(*m_store, goal), QStringLiteral("savings goal save"));
    return true;
}

QCoro::Task<> SavingsGoalEditor::removeAndWait()
{
    if (!m_store || !m_goal || busy())
        co_return;
    QCoro::Task<> removal = deleteSavingsGoal(*m_store, m_goal->id);
    co_await awaitRemoval(std::move(removal), QStringLiteral("savings goal delete"));
}

void SavingsGoalEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("savings goal delete"));
}

// ---- ContributionEditor

ContributionEditor::ContributionEditor(QObject *parent) : DatedMoneyEditor(recordPastDays, parent) {}

void ContributionEditor::setAmountText(const QString &text)
{
    m_amountText = text;
    clearError(QStringLiteral("amountText"));
    emit changed();
}

QString ContributionEditor::title() const
{
    return QStringLiteral("Add to ") + (m_goal ? m_goal->name : QString());
}

QString ContributionEditor::saveText() const
{
    return QStringLiteral("Add contribution");
}

// Shows the goal's figures as loaded; the amount being typed is not included. Empty when the goal
// was not found.
QString ContributionEditor::summary() const
{
    if (!m_goal)
        return {};
    return money(m_goal->currentAmount) + QStringLiteral(" saved of ") + money(m_goal->targetAmount) + QStringLiteral(".");
}

// The existing record here is the goal that receives the money, not a contribution, so editing
// only says that the goal was found. The amount starts empty on each load and the date is now.
void ContributionEditor::load()
{
    m_goal = findById(m_store->savingsGoals(), existingId());
    setEditing(m_goal.has_value());
    m_amountText.clear();
    setWorkingDate(now());
    emit changed();
}

FieldErrors ContributionEditor::checks() const
{
    FieldErrors errors;
    checkAmount(m_amountText, AmountRule::AboveZero, QStringLiteral("amountText"), errors);
    return errors;
}

// Without a goal nothing is saved and false is returned. Otherwise only the goal's id and the new
// entry are handed over; the loaded copy of the goal is not written back.
bool ContributionEditor::commit()
{
    if (!m_goal)
        return false;
    const std::optional<double> amount = readAmount(m_amountText).value;  // checked
    SavingsContribution contribution;
    contribution.id = newId(m_store->clock());
    contribution.date = m_date;
    contribution.amount = *amount;
    runInBackground(addSavingsContribution(*m_store, m_goal->id, contribution), QStringLiteral("savings contribution"));
    return true;
}

// ---- BudgetEditor

BudgetEditor::BudgetEditor(QObject *parent) : MoneyEditor(parent) {}

void BudgetEditor::setAmountText(const QString &text)
{
    m_amountText = text;
    clearError(QStringLiteral("amountText"));
    emit changed();
}

QString BudgetEditor::title() const
{
    return QStringLiteral("Monthly budget");
}

QString BudgetEditor::saveText() const
{
    return QStringLiteral("Save");
}

// A budget of 0 means that none is set: the field is then empty and the commitments line is left
// out. There is one budget rather than a list of records, so the existing value is not consulted.
void BudgetEditor::load()
{
    const double budget = m_store->monthlyBudget();
    m_hasBudget = budget > 0;
    m_amountText = m_hasBudget ? amountText(budget) : QString();
    m_commitmentsLine = m_hasBudget ? QStringLiteral("Current recurring commitments: ")
                                          + money(monthlyRecurringCommitments(m_store->data()))
                                    : QString();
    emit changed();
}

FieldErrors BudgetEditor::checks() const
{
    FieldErrors errors;
    // 0 is accepted and has the same effect as clear(). An empty field is not, since it does not
    // read as a number.
    checkAmount(m_amountText, AmountRule::NotNegative, QStringLiteral("amountText"), errors);
    return errors;
}

bool BudgetEditor::commit()
{
    const std::optional<double> amount = readAmount(m_amountText).value;  // checked
    runInBackground(setMonthlyBudget(*m_store, *amount), QStringLiteral("budget save"));
    return true;
}

// Saves 0 directly, without looking at the typed text or running checks(), so it works even while
// the field holds something invalid.
void BudgetEditor::clear()
{
    if (m_store)
        runInBackground(setMonthlyBudget(*m_store, 0), QStringLiteral("budget save"));
}

// ---- HistoryEntryEditor

namespace {

// The history of the record with this id, and the entry at `index` in it.
template <typename Record, typename Entry>
std::optional<std::pair<Record, Entry>> historyEntry(const QList<Record> &records, const QString &id, int index,
                                                      QList<Entry> Record::*history)
{
    // The member pointer picks which list of the record to read, so bills, income and goals share
    // this lookup. An index outside the list, such as -1 or 3 in a history of three, gives
    // nothing. Record and entry are both returned as copies.
    const std::optional<Record> record = findById(records, id);
    if (!record || index < 0 || index >= ((*record).*history).size())
        return std::nullopt;
    return std::pair{*record, ((*record).*history)[index]};
}

// Awaits the task and drops its bool, so operations that return one can be passed where a task
// without a result is used.
QCoro::Task<> whenDone(QCoro::Task<bool> task)
{
    co_await task;
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201c") + text + QStringLiteral("\u201d");
}

}  // namespace

HistoryEntryEditor::HistoryEntryEditor(QObject *parent) : DatedMoneyEditor(recordPastDays, parent) {}

// An entry is identified by its record and its index, which are set separately. The index is
// stored before the notifications, because load() reads m_entry to find the entry.
void HistoryEntryEditor::setEntry(int entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    emit storeChanged();
    storeSet();
}

void HistoryEntryEditor::setAmountText(const QString &text)
{
    m_amountText = text;
    clearError(QStringLiteral("amountText"));
    emit changed();
}

// Stores an empty choice as it is; the payment and receipt editors put in their own fallback when
// saving.
void HistoryEntryEditor::setCategory(const QString &category)
{
    m_category = category;
    emit changed();
}

FieldErrors HistoryEntryEditor::checks() const
{
    FieldErrors errors;
    // The rule comes from amountRule(), so each kind of entry can set its own limit while sharing
    // this check.
    checkAmount(m_amountText, amountRule(), QStringLiteral("amountText"), errors);
    return errors;
}

// The common end of a successful load. Turning editing on here is what later allows
// removeAndWait() to run, so m_seen has to be set before this is called.
void HistoryEntryEditor::loadValues(const QString &summary, double amount, const QString &category,
                                    const DateTime &date)
{
    setEditing(true);
    m_summary = summary;
    m_amountText = amountText(amount);
    m_category = category;
    setWorkingDate(date);
    emit changed();
}

// For a record or index that was not found. Editing goes off, which blocks removal, and the empty
// m_seen makes commit() return false, so an empty form can neither save nor delete.
void HistoryEntryEditor::clearValues()
{
    setEditing(false);
    m_summary.clear();
    m_amountText.clear();
    m_category.clear();
    setWorkingDate(now());
    emit changed();
}

// Only for use after checks() has passed, as a text that does not parse has no value to take.
double HistoryEntryEditor::workingAmount() const
{
    return *readAmount(m_amountText).value;  // checked
}

// Shared by the three history editors; each supplies its own store operation through removal().
// That function uses m_seen untested, which holds because editing() is on only after a load that
// found the entry.
QCoro::Task<> HistoryEntryEditor::removeAndWait()
{
    if (!m_store || !editing() || busy())
        co_return;
    QCoro::Task<> removing = whenDone(removal());
    co_await awaitRemoval(std::move(removing), QStringLiteral("history entry delete"));
}

void HistoryEntryEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("history entry delete"));
}

// ---- BillPaymentEditor

BillPaymentEditor::BillPaymentEditor(QObject *parent) : HistoryEntryEditor(parent) {}

QVariantList BillPaymentEditor::categoryOptions() const
{
    return categoryChoices();
}

// Quotes the amount as stored, not as typed, since that is the payment that would go.
QString BillPaymentEditor::deleteQuestion() const
{
    return QStringLiteral("This removes the payment of ") + money(m_seen ? m_seen->amount : 0) + QStringLiteral(" to ")
         + quoted(m_summary) + QStringLiteral(" from its history. The bill itself stays.");
}

// m_seen keeps the payment exactly as read. Saving and deleting pass it along with the index, so
// the store operation receives the content expected at that position as well as the position
// itself.
void BillPaymentEditor::load()
{
    const auto found = historyEntry(m_store->bills(), existingId(), m_entry, &Bill::paymentHistory);
    m_seen = found ? std::optional(found->second) : std::nullopt;
    if (!found)
        return clearValues();
    const auto &[bill, payment] = *found;
    // Older payments have no category: they show the bill's, as the history does.
    loadValues(bill.name, payment.amount, payment.category.value_or(bill.category), payment.paidAt);
}

bool BillPaymentEditor::commit()
{
    if (!m_seen)
        return false;
    // Starting from the loaded payment carries over whatever the form does not show.
    BillPayment payment = *m_seen;
    payment.paidAt = m_date;
    payment.amount = workingAmount();
    // A payment that had been showing its bill's category gets that category as its own once
    // saved, and so no longer follows a later change to the bill's.
    payment.category = m_category.isEmpty() ? QStringLiteral("Other") : m_category;
    runInBackground(whenDone(updateBillPayment(*m_store, existingId(), m_entry, *m_seen, payment)),
                    QStringLiteral("payment save"));
    return true;
}

QCoro::Task<bool> BillPaymentEditor::removal()
{
    return deleteBillPayment(*m_store, existingId(), m_entry, *m_seen);
}

// ---- IncomeReceiptEditor

IncomeReceiptEditor::IncomeReceiptEditor(QObject *parent) : HistoryEntryEditor(parent) {}

QVariantList IncomeReceiptEditor::categoryOptions() const
{
    QVariantList choices;
    for (const QString &type : incomeTypes())
        choices.append(option(type, type));
    return choices;
}

QString IncomeReceiptEditor::deleteQuestion() const
{
    return QStringLiteral("This removes the receipt of ") + money(m_seen ? m_seen->amount : 0)
         + QStringLiteral(" from ") + quoted(m_summary) + QStringLiteral(". The income itself stays.");
}

// A receipt has a category of its own, so nothing is borrowed from the source as it is for older
// payments.
void IncomeReceiptEditor::load()
{
    const auto found = historyEntry(m_store->incomeSources(), existingId(), m_entry, &IncomeSource::receipts);
    m_seen = found ? std::optional(found->second) : std::nullopt;
    if (!found)
        return clearValues();
    const auto &[source, receipt] = *found;
    loadValues(source.name, receipt.amount, receipt.category, receipt.receivedAt);
}

// Changes the receipt alone; the source's own name, amount and next date are not part of what is
// sent.
bool IncomeReceiptEditor::commit()
{
    if (!m_seen)
        return false;
    IncomeReceipt receipt = *m_seen;
    receipt.receivedAt = m_date;
    receipt.amount = workingAmount();
    receipt.category = m_category.isEmpty() ? QStringLiteral("Other income") : m_category;
    runInBackground(whenDone(updateIncomeReceipt(*m_store, existingId(), m_entry, *m_seen, receipt)),
                    QStringLiteral("receipt save"));
    return true;
}

QCoro::Task<bool> IncomeReceiptEditor::removal()
{
    return deleteIncomeReceipt(*m_store, existingId(), m_entry, *m_seen);
}

// ---- ContributionEntryEditor

ContributionEntryEditor::ContributionEntryEditor(QObject *parent) : HistoryEntryEditor(parent) {}

QString ContributionEntryEditor::deleteQuestion() const
{
    return QStringLiteral("This removes the contribution of ") + money(m_seen ? m_seen->amount : 0)
         + QStringLiteral(" and takes it off what ") + quoted(m_summary) + QStringLiteral(" has saved.");
}

// Contributions have no category, so an empty one is loaded and commit() does not write it back.
void ContributionEntryEditor::load()
{
    const auto found =
            historyEntry(m_store->savingsGoals(), existingId(), m_entry, &SavingsGoal::contributions);
    m_seen = found ? std::optional(found->second) : std::nullopt;
    if (!found)
        return clearValues();
    const auto &[goal, contribution] = *found;
    loadValues(goal.name, contribution.amount, {}, contribution.date);
}

bool ContributionEntryEditor::commit()
{
    if (!m_seen)
        return false;
    // Date and amount are replaced in a copy, because both the entry as loaded and the new one are
    // passed to the update.
    SavingsContribution contribution = *m_seen;
    contribution.date = m_date;
    contribution.amount = workingAmount();
    runInBackground(whenDone(updateSavingsContribution(*m_store, existingId(), m_entry, *m_seen, contribution)),
                    QStringLiteral("contribution save"));
    return true;
}

// Called from removeAndWait() once an entry is known to be loaded; calling it without one would
// read an empty m_seen.
QCoro::Task<bool> ContributionEntryEditor::removal()
{
    return deleteSavingsContribution(*m_store, existingId(), m_entry, *m_seen);
}

}  // namespace orbitra
