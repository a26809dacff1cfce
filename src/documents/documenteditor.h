#pragma once

#include "core/datetime.h"
#include "core/recordeditor.h"
#include "core/records.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orbitra {

// The categories a document can be filed under, in the order the drop-down lists them.
const QStringList &documentCategories();
// The tags typed as "car, #renewal, …": split at commas, trimmed, one leading "#" dropped,
// empty and repeated ones (case-sensitive) left out, at most the first maxDocumentTags.
inline constexpr int maxDocumentTags = 12;
QStringList parseDocumentTags(const QString &text);

// The working values of the document editor dialog: naming and describing a document
// record. The file itself is not the editor's business: the path, the managed flag and the
// added and last-opened times go back as the record had them.
class DocumentEditor : public RecordEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant document READ document WRITE setDocument NOTIFY loaded)
    Q_PROPERTY(bool newDocument READ newDocument WRITE setNewDocument NOTIFY loaded)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(QString tagsText READ tagsText WRITE setTagsText NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(QString shownCategory READ shownCategory NOTIFY changed)
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices CONSTANT)
    Q_PROPERTY(bool favorite READ favorite WRITE setFavorite NOTIFY changed)
    Q_PROPERTY(QVariant expiryDate READ expiryDate NOTIFY changed)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY changed)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY changed)
    Q_PROPERTY(QDateTime pickerFirstDay READ pickerFirstDay NOTIFY changed)
    Q_PROPERTY(QDateTime pickerLastDay READ pickerLastDay NOTIFY changed)
    Q_PROPERTY(QDateTime pickerPreset READ pickerPreset NOTIFY changed)
    Q_PROPERTY(QDateTime today READ today NOTIFY changed)
    Q_PROPERTY(QVariantList warningDays READ warningDays WRITE setWarningDays NOTIFY changed)
    Q_PROPERTY(QString warningTitle READ warningTitle CONSTANT)
    Q_PROPERTY(QVariantList warningChoices READ warningChoices CONSTANT)

public:
    // The expiry picker reaches ten years back and fifty ahead, and with no date yet opens
    // a year ahead, where most renewals fall.
    static constexpr int daysBack = 3650;
    static constexpr int daysAhead = 18250;
    static constexpr int presetDays = 365;

    explicit DocumentEditor(QObject *parent = nullptr);

    QVariant document() const;
    // Starts the working values over from the record.
    void setDocument(const QVariant &value);
    void setDocument(const std::optional<OrbitraDocument> &document);
    // The details that follow an import, rather than an edit of a document the user had.
    bool newDocument() const { return m_newDocument; }
    void setNewDocument(bool value);
    bool editing() const override { return !m_newDocument; }
    QString title() const override;
    QString saveText() const override;

    QString name() const { return m_name; }
    void setName(const QString &value);
    QString notes() const { return m_notes; }
    void setNotes(const QString &value);
    QString tagsText() const { return m_tagsText; }
    void setTagsText(const QString &value);

    // The record's own text until an entry is picked, even one the list does not offer.
    QString category() const { return m_category; }
    // What the drop-down shows: the category, or "Other" for one it does not list.
    QString shownCategory() const;
    QVariantList categoryChoices() const;  // [{value, label}]
    // An entry picked from the drop-down; an empty one files the document as "General".
    Q_INVOKABLE void pickCategory(const QString &value);

    bool favorite() const { return m_favorite; }
    void setFavorite(bool value);

    QVariant expiryDate() const;  // a local date-time, or null
    std::optional<DateTime> expiry() const { return m_expiry; }
    bool hasExpiry() const { return m_expiry.has_value(); }
    QString expiryText() const;
    QDateTime pickerFirstDay() const;
    QDateTime pickerLastDay() const;
    QDateTime pickerPreset() const;
    QDateTime today() const;
    // A day from the picker becomes the expiry date at local midnight; a day outside the
    // picker's range changes nothing.
    Q_INVOKABLE void pickExpiry(const QVariant &day);
    void pickExpiry(const DateTime &day);
    // Only the date goes: the chosen warning days stay for when a date is set again.
    Q_INVOKABLE void clearExpiry();

    QVariantList warningDays() const;
    void setWarningDays(const QVariantList &value);
    Q_INVOKABLE void setWarningDay(int days, bool on);
    QString warningTitle() const;
    QVariantList warningChoices() const;  // [{value, label}]

    // A blank name is refused without a line: the dialog just stays open.
    bool valid() const override { return build().has_value(); }
    // The record a save would store now, or none while the name is blank.
    std::optional<OrbitraDocument> build() const;
    // Closing without a save. The details that follow an import give the import back: its
    // record goes and, through the store's removal of a managed vault file, the copy it
    // made. An existing document's details leave everything as it was.
    Q_INVOKABLE void discard();

protected:
    // Starts updateDocument.
    bool commit() override;

private:
    std::optional<OrbitraDocument> m_document;
    bool m_newDocument = false;
    QString m_name;
    QString m_notes;
    QString m_tagsText;
    QString m_category;
    bool m_favorite = false;
    std::optional<DateTime> m_expiry;
    QList<int> m_warningDays;
};

}  // namespace orbitra
