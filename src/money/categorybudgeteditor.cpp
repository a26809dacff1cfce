/*
 * Holds the category limits as typed text between loading and saving. load() copies the stored
 * limits and this month's spending into rows, setLimitText() and clearAll() change only those
 * rows, and commit() hands the parsed amounts to setCategoryBudgets(). Two signals divide the
 * work: loaded() makes the view read the rows again, while changed() reports an edit.
 */
#include "money/categorybudgeteditor.h"

#include "core/background.h"
#include "core/categories.h"
#include "core/format.h"
#include "money/categorybudgets.h"
#include "money/moneyfigures.h"

namespace orbitra {

namespace {
// One key per category, shared by rows(), checks() and setLimitText(), so an error found by a
// check appears at its own field and goes when that field is edited.
QString fieldKeyOf(const QString &category)
{
    return QStringLiteral("limit:") + category;
}
}  // namespace

CategoryBudgetEditor::CategoryBudgetEditor(QObject *parent) : MoneyEditor(parent) {}

QString CategoryBudgetEditor::title() const
{
    return QStringLiteral("Category budgets");
}

QString CategoryBudgetEditor::saveText() const
{
    return QStringLiteral("Save");
}

void CategoryBudgetEditor::load()
{
    m_rows.clear();
    m_hasLimits = false;
    if (m_store) {
        const StoreData &data = m_store->data();
        const CategoryAmounts spending = spendingByCategoryForMonth(data, now());
        for (const QString &category : budgetCategories(data)) {
            Row row{category, {}, {}, {}};
            for (const CategoryBudget &budget : data.categoryBudgets)
                if (budget.category == category)
                    row.text = amountText(budget.limit);
            // Kept as the text to compare with, so differs() can tell an edit from what was
            // loaded.
            row.loaded = row.text;
            // Stays 0 for a category without spending this month, which then reads as nothing
            // spent rather than blank.
            double spent = 0;
            for (const auto &entry : spending)
                if (entry.first == category)
                    spent = entry.second;
            row.spent = money(spent) + QStringLiteral(" spent this month");
            m_rows.append(row);
        }
        // Tells whether limits are stored, not whether any are typed, so clearAll() leaves it as
        // it is.
        m_hasLimits = !data.categoryBudgets.isEmpty();
    }
    emit loaded();
    emit changed();
}

QVariantList CategoryBudgetEditor::rows() const
{
    QVariantList list;
    list.reserve(m_rows.size());
    for (const Row &row : m_rows)
        list.append(QVariantMap{{QStringLiteral("category"), row.category},
                                {QStringLiteral("icon"), categoryIcon(row.category)},
                                {QStringLiteral("text"), row.text},
                                {QStringLiteral("fieldKey"), fieldKeyOf(row.category)},
                                {QStringLiteral("spentText"), row.spent}});
    return list;
}

void CategoryBudgetEditor::setLimitText(int row, const QString &text)
{
    // A row out of range is ignored, and so is unchanged text, which would otherwise clear an
    // error that still applies.
    if (row < 0 || row >= m_rows.size() || m_rows[row].text == text)
        return;
    m_rows[row].text = text;
    clearError(fieldKeyOf(m_rows[row].category));
    // Only changed() is sent: loaded() would have the view rebuild its rows from the list during
    // typing.
    emit changed();
}

QString CategoryBudgetEditor::limitText(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].text : QString();
}

// Empties the typed text only; the stored limits stay until a save, and differs() is true if any
// row was loaded with a limit.
void CategoryBudgetEditor::clearAll()
{
    for (Row &row : m_rows)
        row.text.clear();
    setErrors({});
    emit loaded();  // the fields show their rows again
    emit changed();
}

FieldErrors CategoryBudgetEditor::checks() const
{
    FieldErrors errors;
    for (const Row &row : m_rows)
        if (!row.text.trimmed().isEmpty())
            checkAmount(row.text, AmountRule::AboveZero, fieldKeyOf(row.category), errors);
    return errors;
}

QList<QPair<QString, double>> CategoryBudgetEditor::limits() const
{
    QList<QPair<QString, double>> result;
    // Blank or unreadable text yields no amount, so its category is missing from the result, and
    // saving then removes its limit.
    for (const Row &row : m_rows)
        if (const std::optional<double> limit = parseMoneyInput(row.text); limit && *limit > 0)
            result.append({row.category, *limit});
    return result;
}

bool CategoryBudgetEditor::differs() const
{
    // The text is compared, so typing a limit back exactly as it was loaded makes this false
    // again.
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row &row) { return row.text != row.loaded; });
}

bool CategoryBudgetEditor::commit()
{
    // Needs a store. The limits are collected now, but the save runs on in the background, so true
    // means it was started, not that it has finished.
    runInBackground(setCategoryBudgets(*m_store, limits()), QStringLiteral("category budgets save"));
    return true;
}

}  // namespace orbitra
