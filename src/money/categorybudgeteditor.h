#pragma once

#include "money/moneyeditors.h"

#include <QVariantList>

namespace orbitra {

// The category limits as one form: a row per category the limits can be set for (the
// spending categories, then any other that has a limit), each with its limit as typed. An
// empty field is no limit; anything else must read as an amount above zero. Saving
// replaces every limit at once, one step to undo. What it shows is read when the store is
// set and stays put while the dialog is open.
class CategoryBudgetEditor : public MoneyEditor {
    Q_OBJECT
    QML_ELEMENT
    // Each row: category, icon, text (the limit as typed), fieldKey (its key in errors) and
    // spentText ("£82.40 spent this month").
    Q_PROPERTY(QVariantList rows READ rows NOTIFY loaded)
    Q_PROPERTY(bool hasLimits READ hasLimits NOTIFY loaded)
    Q_PROPERTY(bool differs READ differs NOTIFY changed)

public:
    explicit CategoryBudgetEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    QVariantList rows() const;
    bool hasLimits() const { return m_hasLimits; }
    // Whether the limits as typed differ from the stored ones (a save would change them).
    bool differs() const;

    Q_INVOKABLE void setLimitText(int row, const QString &text);
    Q_INVOKABLE QString limitText(int row) const;
    Q_INVOKABLE void clearAll();

protected:
    void load() override;
    FieldErrors checks() const override;
    bool commit() override;

private:
    struct Row {
        QString category;
        QString text;
        QString loaded;  // as it was when the dialog opened
        QString spent;
    };
    QList<QPair<QString, double>> limits() const;  // of rows that pass

    QList<Row> m_rows;
    bool m_hasLimits = false;
};

}  // namespace orbitra
