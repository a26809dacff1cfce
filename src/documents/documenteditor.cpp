/*
 * Holds the working copy of one document record while a dialog edits it. setDocument fills the
 * working values, the setters change them and emit changed only on a real difference, and build
 * lays them over the loaded record to form what a save would store. commit hands that result to
 * the DocumentVault in the background, while discard asks the vault to drop a fresh import. The
 * loaded record itself is not edited, so typed values reach the vault only through commit.
 */
#include "documents/documenteditor.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/format.h"
#include "core/store.h"
#include "documents/documentvalue.h"
#include "documents/documentvault.h"

namespace orbitra {

namespace {

// Two different fallbacks: the first is only displayed, for a category the list lacks, while the
// second is what an empty pick stores. Both must stay entries of documentCategories, or the
// drop-down would show a choice it does not offer.
const QString otherCategory = QStringLiteral("Other");
const QString generalCategory = QStringLiteral("General");

struct AlertChoice {
    int days;
    const char *label;
};

// Largest first, the order in which build also stores the chosen days. 0 is a real choice, the day
// itself, not an absence of alerts.
constexpr AlertChoice alertChoices[] = {
    {60, "60 days"}, {30, "30 days"}, {14, "14 days"}, {7, "7 days"}, {1, "1 day"}, {0, "Due day"},
};

// Duplicates collapse onto the first of them, which keeps its place.
QList<int> distinct(const QList<int> &values)
{
    QList<int> kept;
    kept.reserve(values.size());
    for (int value : values) {
        if (!kept.contains(value))
            kept.append(value);
    }
    return kept;
}

QVariantList choicesOf(const QStringList &values)
{
    QVariantList choices;
    for (const QString &value : values)
        choices.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), value}});
    return choices;
}

}  // namespace

const QStringList &documentCategories()
{
    static const QStringList categories{
        QStringLiteral("General"), QStringLiteral("Receipt"),  QStringLiteral("Warranty"),
        QStringLiteral("Vehicle"), QStringLiteral("Insurance"), QStringLiteral("Finance"),
        QStringLiteral("Housing"), QStringLiteral("Identity"), QStringLiteral("Health"),
        QStringLiteral("Work"),    QStringLiteral("Travel"),   QStringLiteral("Other"),
    };
    return categories;
}

QStringList parseDocumentTags(const QString &text)
{
    QStringList tags;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        QString tag = piece.trimmed();
        if (tag.startsWith(QLatin1Char('#')))
            tag.remove(0, 1);
        // Checked after the "#" is gone, so "car, #car, #" gives just "car": the second is a
        // repeat and the third is empty. Skipped pieces use up none of the maxDocumentTags places.
        if (tag.isEmpty() || tags.contains(tag))
            continue;
        tags.append(tag);
        if (tags.size() == maxDocumentTags)
            break;
    }
    return tags;
}

DocumentEditor::DocumentEditor(QObject *parent) : RecordEditor(parent) {}

QVariant DocumentEditor::document() const
{
    return m_document ? documentValue(*m_document) : QVariant();
}

void DocumentEditor::setDocument(const QVariant &value)
{
    setDocument(documentFrom(value));
}

// Replaces whatever was typed so far. With no document the fields take a default record's values,
// but m_document stays empty, so build returns nothing and commit refuses.
void DocumentEditor::setDocument(const std::optional<OrbitraDocument> &document)
{
    m_document = document;
    const OrbitraDocument start = document.value_or(OrbitraDocument{});
    m_name = start.name;
    m_notes = start.notes;
    m_tagsText = start.tags.join(QStringLiteral(", "));
    m_category = start.category;
    m_favorite = start.favorite;
    m_expiry = start.expiryDate;
    m_warningDays = distinct(start.warningDays);
    setAttempted(false);
    emit loaded();
    emit changed();
}

void DocumentEditor::setNewDocument(bool value)
{
    if (value == m_newDocument)
        return;
    m_newDocument = value;
    emit loaded();
}

QString DocumentEditor::title() const
{
    return m_newDocument ? QStringLiteral("Document details") : QStringLiteral("Edit document");
}

QString DocumentEditor::saveText() const
{
    return QStringLiteral("Save");
}

void DocumentEditor::setName(const QString &value)
{
    if (value == m_name)
        return;
    m_name = value;
    emit changed();
}

void DocumentEditor::setNotes(const QString &value)
{
    if (value == m_notes)
        return;
    m_notes = value;
    emit changed();
}

void DocumentEditor::setTagsText(const QString &value)
{
    if (value == m_tagsText)
        return;
    m_tagsText = value;
    emit changed();
}

// A record filed under "Boat" is shown as "Other" while m_category keeps "Boat", and a save writes
// "Boat" back unless an entry is picked.
QString DocumentEditor::shownCategory() const
{
    return documentCategories().contains(m_category) ? m_category : otherCategory;
}

QVariantList DocumentEditor::categoryChoices() const
{
    return choicesOf(documentCategories());
}

void DocumentEditor::pickCategory(const QString &value)
{
    const QString picked = value.isEmpty() ? generalCategory : value;
    if (picked == m_category)
        return;
    m_category = picked;
    emit changed();
}

void DocumentEditor::setFavorite(bool value)
{
    if (value == m_favorite)
        return;
    m_favorite = value;
    emit changed();
}

QVariant DocumentEditor::expiryDate() const
{
    // An explicit null, since an empty QVariant would reach QML as undefined.
    return m_expiry ? QVariant(m_expiry->toQDateTime()) : QVariant::fromValue(nullptr);
}

QString DocumentEditor::expiryText() const
{
    return m_expiry ? longDate(*m_expiry) : QStringLiteral("No expiry date");
}

QDateTime DocumentEditor::pickerFirstDay() const
{
    return DateTime(now().date().addDays(-daysBack)).toQDateTime();
}

QDateTime DocumentEditor::pickerLastDay() const
{
    return DateTime(now().date().addDays(daysAhead)).toQDateTime();
}

QDateTime DocumentEditor::pickerPreset() const
{
    return (m_expiry ? m_expiry->startOfDay() : DateTime(now().date().addDays(presetDays))).toQDateTime();
}

QDateTime DocumentEditor::today() const
{
    return DateTime(now().date()).toQDateTime();
}

void DocumentEditor::pickExpiry(const QVariant &day)
{
    pickExpiry(FieldLogic::toDateTime(day));
}

void DocumentEditor::pickExpiry(const DateTime &day)
{
    if (day.isNull())
        return;
    const QDate today = now().date();
    const QDate picked = day.date();
    // Both ends of the range count: today plus 18250 days is taken, today plus 18251 is ignored.
    // Whole dates are compared, so the hour of the picked value plays no part.
    if (picked < today.addDays(-daysBack) || picked > today.addDays(daysAhead))
        return;
    const DateTime midnight(picked);
    if (m_expiry == midnight)
        return;
    m_expiry = midnight;
    emit changed();
}

void DocumentEditor::clearExpiry()
{
    if (!m_expiry)
        return;
    m_expiry.reset();
    emit changed();
}

QVariantList DocumentEditor::warningDays() const
{
    QVariantList values;
    for (int day : m_warningDays)
        values.append(day);
    return values;
}

void DocumentEditor::setWarningDays(const QVariantList &value)
{
    QList<int> days;
    for (const QVariant &day : value)
        days.append(day.toInt());
    // Duplicates go before the comparison, so [30, 30, 7] against a current [30, 7] is no change.
    // Order still counts: [7, 30] is one.
    days = distinct(days);
    if (days == m_warningDays)
        return;
    m_warningDays = days;
    emit changed();
}

void DocumentEditor::setWarningDay(int days, bool on)
{
    if (m_warningDays.contains(days) == on)
        return;
    m_warningDays = toggledValues(m_warningDays, days, on);
    emit changed();
}

QString DocumentEditor::warningTitle() const
{
    return QStringLiteral("Alert me");
}

QVariantList DocumentEditor::warningChoices() const
{
    QVariantList choices;
    for (const AlertChoice &choice : alertChoices)
        choices.append(QVariantMap{{QStringLiteral("value"), choice.days},
                                   {QStringLiteral("label"), QString::fromLatin1(choice.label)}});
    return choices;
}

// valid and commit both go through here, so a save is judged by the very record it would store. An
// empty result means that no record was loaded or that the name is only blanks.
std::optional<OrbitraDocument> DocumentEditor::build() const
{
    const QString name = m_name.trimmed();
    if (!m_document || name.isEmpty())
        return std::nullopt;
    // From the record itself, so the file's members and what a newer version wrote stay.
    OrbitraDocument document = *m_document;
    document.name = name;
    document.category = m_category;
    document.notes = m_notes.trimmed();
    // The tags are tidied only here, so the text field keeps exactly what the user typed.
    document.tags = parseDocumentTags(m_tagsText);
    document.favorite = m_favorite;
    document.expiryDate = m_expiry;
    // Kept even without a date: the chips are only hidden then.
    document.warningDays = sortedLargestFirst(m_warningDays);
    return document;
}

// True means that the update was started, not that it has been stored; its outcome does not come
// back to this method.
bool DocumentEditor::commit()
{
    const std::optional<OrbitraDocument> document = build();
    if (!document)
        return false;
    runInBackground(DocumentVault::of(*m_store).updateDocument(*document), QStringLiteral("document save"));
    return true;
}

void DocumentEditor::discard()
{
    // Without the m_newDocument test, closing the dialog on a document the user already had would
    // send its id to discardImport.
    if (!m_newDocument || !m_document || !m_store)
        return;
    runInBackground(DocumentVault::of(*m_store).discardImport(m_document->id), QStringLiteral("import discard"));
}

}  // namespace orbitra
