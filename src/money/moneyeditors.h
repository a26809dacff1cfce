#pragma once

#include "core/datetime.h"
#include "core/fielderrors.h"
#include "core/records.h"
#include "core/store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orbitra {

// The thirteen spending categories, in the order the drop-downs offer them.
const QStringList &moneyCategories();
// The income types, in order.
const QStringList &incomeTypes();

// What every money dialog keeps while it is open: the store, the record being edited
// (`existing`: its id, or a map with an "id"; none for a new record) and the working
// values, filled from the record or the defaults whenever the store or the record is set.
// confirm() answers false and changes nothing when a check fails, leaving in `errors` a short
// line per field at fault (keyed by the field's property name; `errorField` is the first in
// the dialog's order, for the keyboard focus), and otherwise starts the store operation
// without waiting and answers true. Editing a field drops its line.
class MoneyEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QVariant existing READ existing WRITE setExisting NOTIFY storeChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY loaded)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(QString errorField READ errorField NOTIFY errorsChanged)

public:
    explicit MoneyEditor(QObject *parent = nullptr);

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    QVariant existing() const { return m_existing; }
    void setExisting(const QVariant &existing);
    bool editing() const { return m_editing; }
    bool busy() const { return m_busy; }
    QVariantMap errors() const { return m_errors.toMap(); }
    QString errorField() const { return m_errors.first(); }
    QString errorFor(const QString &field) const { return m_errors.message(field); }

    // Two decimals, as amount fields show an amount: 12.5 gives "12.50".
    static QString amountText(double amount);

signals:
    void storeChanged();
    void loaded();
    void busyChanged();
    void errorsChanged();
    // A delete has finished (or failed and was reported); the dialog may close.
    void removed();

protected:
    // Fills the working values for m_store and the id in existing (null store: nothing).
    virtual void load() = 0;
    QString existingId() const;
    DateTime now() const;
    void setEditing(bool editing) { m_editing = editing; }
    // Runs a delete to its end, then announces removed() if this editor still exists.
    QCoro::Task<> awaitRemoval(QCoro::Task<> task, QString what);
    // Replaces the lines of a refused save (an empty set after one that passes).
    void setErrors(const FieldErrors &errors);
    // The user changed `field`: its line goes.
    void clearError(const QString &field);

    enum class AmountRule { Any, AboveZero, NotNegative };
    // A typed amount that passes `rule`, or none with the reason added under `field`.
    static std::optional<double> checkAmount(const QString &text, AmountRule rule, const QString &field,
                                             FieldErrors &errors);

    QPointer<OrbitraStore> m_store;

private:
    void reload();

    FieldErrors m_errors;
    QVariant m_existing;
    bool m_editing = false;
    bool m_busy = false;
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
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY loaded)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY valuesChanged)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY valuesChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY valuesChanged)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY valuesChanged)
    Q_PROPERTY(QVariantList warningDays READ warningDays WRITE setWarningDays NOTIFY valuesChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(QVariantList recurrenceOptions READ recurrenceOptions CONSTANT)
    Q_PROPERTY(QVariantMap warningChoices READ warningChoices CONSTANT)

public:
    explicit BillEditor(QObject *parent = nullptr);

    QString title() const;
    QString confirmText() const;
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

    Q_INVOKABLE bool confirm();

signals:
    void valuesChanged();

protected:
    void load() override;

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
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY loaded)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY valuesChanged)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY valuesChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY valuesChanged)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY valuesChanged)
    Q_PROPERTY(QVariantList warningDays READ warningDays WRITE setWarningDays NOTIFY valuesChanged)
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(QVariantList recurrenceOptions READ recurrenceOptions CONSTANT)
    Q_PROPERTY(QVariantMap warningChoices READ warningChoices CONSTANT)

public:
    explicit IncomeEditor(QObject *parent = nullptr);

    QString title() const;
    QString confirmText() const;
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

    Q_INVOKABLE bool confirm();
    // Deletes the source; removed() follows once the store has saved.
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

signals:
    void valuesChanged();

protected:
    void load() override;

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
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY loaded)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY valuesChanged)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY valuesChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY valuesChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY valuesChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)

public:
    explicit ExpenseEditor(QObject *parent = nullptr);

    QString title() const;
    QString confirmText() const;
    void setDescription(const QString &text);
    void setAmountText(const QString &text);
    void setNotes(const QString &text);
    QString description() const { return m_description; }
    QString amountTextValue() const { return m_amountText; }
    QString notes() const { return m_notes; }
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QVariantList categoryOptions() const;

    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

signals:
    void valuesChanged();

protected:
    void load() override;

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
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY loaded)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY valuesChanged)
    Q_PROPERTY(QString targetText READ targetText WRITE setTargetText NOTIFY valuesChanged)
    Q_PROPERTY(QString currentText READ currentText WRITE setCurrentText NOTIFY valuesChanged)
    // A Date at local midnight, or null for no target date.
    Q_PROPERTY(QVariant targetDate READ targetDate WRITE setTargetDate NOTIFY valuesChanged)

public:
    explicit SavingsGoalEditor(QObject *parent = nullptr);

    QString title() const;
    QString confirmText() const;
    QString name() const { return m_name; }
    void setName(const QString &text);
    QString targetText() const { return m_targetText; }
    void setTargetText(const QString &text);
    QString currentText() const { return m_currentText; }
    void setCurrentText(const QString &text);
    QVariant targetDate() const;
    void setTargetDate(const QVariant &date);
    std::optional<DateTime> workingTargetDate() const { return m_targetDate; }

    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

signals:
    void valuesChanged();

protected:
    void load() override;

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
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString summary READ summary NOTIFY loaded)
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY valuesChanged)

public:
    explicit ContributionEditor(QObject *parent = nullptr);

    QString title() const;
    QString summary() const;
    QString amountTextValue() const { return m_amountText; }
    void setAmountText(const QString &text);

    Q_INVOKABLE bool confirm();

signals:
    void valuesChanged();

protected:
    void load() override;

private:
    std::optional<SavingsGoal> m_goal;
    QString m_amountText;
};

// The monthly budget. What it shows is read once, when the store is set: the dialog does
// not redraw while it is open.
class BudgetEditor : public MoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString amountText READ amountTextValue WRITE setAmountText NOTIFY valuesChanged)
    Q_PROPERTY(bool hasBudget READ hasBudget NOTIFY loaded)
    Q_PROPERTY(QString commitmentsLine READ commitmentsLine NOTIFY loaded)

public:
    explicit BudgetEditor(QObject *parent = nullptr);

    QString amountTextValue() const { return m_amountText; }
    void setAmountText(const QString &text);
    bool hasBudget() const { return m_hasBudget; }
    QString commitmentsLine() const { return m_commitmentsLine; }

    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void clear();

signals:
    void valuesChanged();

protected:
    void load() override;

private:
    QString m_amountText;
    bool m_hasBudget = false;
    QString m_commitmentsLine;
};

}  // namespace orbitra
