#pragma once

#include "core/datetime.h"
#include "core/fielderrors.h"
#include "core/recordeditor.h"
#include "core/records.h"
#include "core/store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orbitra {

// The thirteen spending categories, in the order the drop-downs offer them.
const QStringList &moneyCategories();
// The income types, in order.
const QStringList &incomeTypes();

// What every money dialog keeps while it is open: the record being edited (`existing`: its
// id, or a map with an "id"; none for a new record) and the working values, filled from the
// record or the defaults whenever the store or the record is set.
class MoneyEditor : public RecordEditor {
    Q_OBJECT
    Q_PROPERTY(QVariant existing READ existing WRITE setExisting NOTIFY storeChanged)

public:
    explicit MoneyEditor(QObject *parent = nullptr);

    QVariant existing() const { return m_existing; }
    void setExisting(const QVariant &existing);
    bool editing() const override { return m_editing; }

    // Two decimals, as amount fields show an amount: 12.5 gives "12.50".
    static QString amountText(double amount);

protected:
    // Fills the working values for m_store and the id in existing (null store: nothing).
    virtual void load() = 0;
    void storeSet() override { reload(); }
    QString existingId() const;
    void setEditing(bool editing) { m_editing = editing; }

    enum class AmountRule { Any, AboveZero, NotNegative };
    // A typed amount that passes `rule`, or none with the reason added under `field`.
    static std::optional<double> checkAmount(const QString &text, AmountRule rule, const QString &field,
                                             FieldErrors &errors);

private:
    void reload();

    QVariant m_existing;
    bool m_editing = false;
};

// An editor with one date row and the platform date picker: the picker opens on the
// working day, reaches `pastDays` back and 3,650 days ahead, and a picked day (at local
// midnight) replaces the working date.
class DatedMoneyEditor : public MoneyEditor {
    Q_OBJECT
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(QDateTime date READ dateValue NOTIFY dateChanged)
    Q_PROPERTY(QDateTime pickerPreset READ pickerPreset NOTIFY dateChanged)
    Q_PROPERTY(QDateTime pickerFirstDay READ pickerFirstDay NOTIFY loaded)
    Q_PROPERTY(QDateTime pickerLastDay READ pickerLastDay NOTIFY loaded)
    Q_PROPERTY(QDateTime today READ today NOTIFY loaded)

public:
    DatedMoneyEditor(int pastDays, QObject *parent);

    DateTime workingDate() const { return m_date; }
    QString dateText() const;
    QDateTime dateValue() const { return m_date.toQDateTime(); }
    QDateTime pickerPreset() const { return m_date.startOfDay().toQDateTime(); }
    QDateTime pickerFirstDay() const;
    QDateTime pickerLastDay() const;
    QDateTime today() const;
    // A picked day from the date picker; anything that is not a date changes nothing.
    Q_INVOKABLE void pickDate(const QVariant &day);
    void setWorkingDate(const DateTime &date);

signals:
    void dateChanged();

protected:
    DateTime m_date;

private:
    int m_pastDays;
};

class BillEditor : public DatedMoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY changed)
    Q_PROPERTY(QVariantList warningDays READ warningDays WRITE setWarningDays NOTIFY changed)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(QVariantList recurrenceOptions READ recurrenceOptions CONSTANT)
    Q_PROPERTY(QVariantMap warningChoices READ warningChoices CONSTANT)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY loaded)

public:
    explicit BillEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString amountTextValue() const { return m_amountText; }
    void setAmountText(const QString &text);
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QString recurrence() const { return m_recurrence; }
    void setRecurrence(const QString &recurrence);
    QVariantList warningDays() const;
    void setWarningDays(const QVariantList &days);
    QList<int> warningDayList() const { return m_warningDays; }
    QVariantList categoryOptions() const;
    QVariantList recurrenceOptions() const;
    QVariantMap warningChoices() const;

    QString deleteQuestion() const;
    // Deletes the bill being edited; removed() follows once the store has saved.
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

protected:
    void load() override;
    FieldErrors checks() const override;
    bool commit() override;

private:
    std::optional<Bill> m_bill;
    QString m_name;
    QString m_amountText;
    QString m_category;
    QString m_recurrence;
    QList<int> m_warningDays;
};

class IncomeEditor : public DatedMoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY changed)
    Q_PROPERTY(QVariantList warningDays READ warningDays WRITE setWarningDays NOTIFY changed)
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(QVariantList recurrenceOptions READ recurrenceOptions CONSTANT)
    Q_PROPERTY(QVariantMap warningChoices READ warningChoices CONSTANT)

public:
    explicit IncomeEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    void setName(const QString &name);
    void setAmountText(const QString &text);
    QString name() const { return m_name; }
    QString amountTextValue() const { return m_amountText; }
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QString recurrence() const { return m_recurrence; }
    void setRecurrence(const QString &recurrence);
    QVariantList warningDays() const;
    void setWarningDays(const QVariantList &days);
    QList<int> warningDayList() const { return m_warningDays; }
    QVariantList typeOptions() const;
    QVariantList recurrenceOptions() const;
    QVariantMap warningChoices() const;

    // Deletes the source; removed() follows once the store has saved.
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

protected:
    void load() override;
    FieldErrors checks() const override;
    bool commit() override;

private:
    std::optional<IncomeSource> m_income;
    QString m_name;
    QString m_amountText;
    QString m_category;
    QString m_recurrence;
    QList<int> m_warningDays;
};

class ExpenseEditor : public DatedMoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)

public:
    explicit ExpenseEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    void setDescription(const QString &text);
    void setAmountText(const QString &text);
    void setNotes(const QString &text);
    QString description() const { return m_description; }
    QString amountTextValue() const { return m_amountText; }
    QString notes() const { return m_notes; }
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QVariantList categoryOptions() const;

    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

protected:
    void load() override;
    FieldErrors checks() const override;
    bool commit() override;

private:
    std::optional<DailyExpense> m_expense;
    QString m_description;
    QString m_amountText;
    QString m_category;
    QString m_notes;
};

class SavingsGoalEditor : public MoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString targetText READ targetText WRITE setTargetText NOTIFY changed)
    Q_PROPERTY(QString currentText READ currentText WRITE setCurrentText NOTIFY changed)
    // A Date at local midnight, or null for no target date.
    Q_PROPERTY(QVariant targetDate READ targetDate WRITE setTargetDate NOTIFY changed)

public:
    explicit SavingsGoalEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    QString name() const { return m_name; }
    void setName(const QString &text);
    QString targetText() const { return m_targetText; }
    void setTargetText(const QString &text);
    QString currentText() const { return m_currentText; }
    void setCurrentText(const QString &text);
    QVariant targetDate() const;
    void setTargetDate(const QVariant &date);
    std::optional<DateTime> workingTargetDate() const { return m_targetDate; }

    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

protected:
    void load() override;
    FieldErrors checks() const override;
    bool commit() override;

private:
    std::optional<SavingsGoal> m_goal;
    QString m_name;
    QString m_targetText;
    QString m_currentText;
    std::optional<DateTime> m_targetDate;
};

// Adds to the goal in `existing`; the title and the saved line show the goal as it was
// when the dialog opened.
class ContributionEditor : public DatedMoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString summary READ summary NOTIFY loaded)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY changed)

public:
    explicit ContributionEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    bool valid() const override { return m_goal && RecordEditor::valid(); }
    QString summary() const;
    QString amountTextValue() const { return m_amountText; }
    void setAmountText(const QString &text);

protected:
    void load() override;
    FieldErrors checks() const override;
    bool commit() override;

private:
    std::optional<SavingsGoal> m_goal;
    QString m_amountText;
};

// The monthly budget. What it shows is read once, when the store is set: the dialog does
// not redraw while it is open.
class BudgetEditor : public MoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(bool hasBudget READ hasBudget NOTIFY loaded)
    Q_PROPERTY(QString commitmentsLine READ commitmentsLine NOTIFY loaded)

public:
    explicit BudgetEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    QString amountTextValue() const { return m_amountText; }
    void setAmountText(const QString &text);
    bool hasBudget() const { return m_hasBudget; }
    QString commitmentsLine() const { return m_commitmentsLine; }

    Q_INVOKABLE void clear();

protected:
    void load() override;
    FieldErrors checks() const override;
    bool commit() override;

private:
    QString m_amountText;
    bool m_hasBudget = false;
    QString m_commitmentsLine;
};

// Corrects or deletes one entry of a record's history: `existing` names the record and
// `entry` the entry's position in its history. The entry as it was loaded goes with every
// change, so a correction never lands on an entry that changed or moved meanwhile (the
// operations then change nothing). Without such an entry the editor is not `editing` and
// does not save. The date keeps its time of day until a day is picked.
class HistoryEntryEditor : public DatedMoneyEditor {
    Q_OBJECT
    Q_PROPERTY(int entry READ entry WRITE setEntry NOTIFY storeChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY loaded)  // the record the entry belongs to
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    // The choices of the category drop-down; empty when the entry has no category.
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY loaded)

public:
    explicit HistoryEntryEditor(QObject *parent = nullptr);

    bool valid() const override { return editing() && RecordEditor::valid(); }
    QString saveText() const override { return QStringLiteral("Save changes"); }
    int entry() const { return m_entry; }
    void setEntry(int entry);
    QString summary() const { return m_summary; }
    QString amountTextValue() const { return m_amountText; }
    void setAmountText(const QString &text);
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    virtual QVariantList categoryOptions() const { return {}; }
    virtual QString deleteQuestion() const = 0;

    // Deletes the entry; removed() follows once the store has saved.
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

protected:
    // The rule the dialog that records such an entry applies to its amount.
    virtual AmountRule amountRule() const = 0;
    FieldErrors checks() const override;
    // The delete of the loaded entry, for removeAndWait.
    virtual QCoro::Task<bool> removal() = 0;
    // Fills the shared working values from a loaded entry.
    void loadValues(const QString &summary, double amount, const QString &category, const DateTime &date);
    void clearValues();
    double workingAmount() const;

    int m_entry = -1;
    QString m_summary;
    QString m_amountText;
    QString m_category;
};

class BillPaymentEditor : public HistoryEntryEditor {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BillPaymentEditor(QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("Edit payment"); }
    QVariantList categoryOptions() const override;
    QString deleteQuestion() const override;

protected:
    AmountRule amountRule() const override { return AmountRule::Any; }
    void load() override;
    bool commit() override;
    QCoro::Task<bool> removal() override;

private:
    std::optional<BillPayment> m_seen;
};

class IncomeReceiptEditor : public HistoryEntryEditor {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit IncomeReceiptEditor(QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("Edit receipt"); }
    QVariantList categoryOptions() const override;
    QString deleteQuestion() const override;

protected:
    AmountRule amountRule() const override { return AmountRule::AboveZero; }
    void load() override;
    bool commit() override;
    QCoro::Task<bool> removal() override;

private:
    std::optional<IncomeReceipt> m_seen;
};

// Saving or deleting also moves the goal's saved amount by the difference.
class ContributionEntryEditor : public HistoryEntryEditor {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ContributionEntryEditor(QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("Edit contribution"); }
    QString deleteQuestion() const override;

protected:
    AmountRule amountRule() const override { return AmountRule::AboveZero; }
    void load() override;
    bool commit() override;
    QCoro::Task<bool> removal() override;

private:
    std::optional<SavingsContribution> m_seen;
};

}  // namespace orbitra
