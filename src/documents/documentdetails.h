#pragma once

#include "core/records.h"
#include "core/storefollower.h"
#include "documents/documentvault.h"
#include "platform/filedialogs.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orbitra {

class OrbitraStore;

inline const QString documentOpenFailedText = QStringLiteral("Your desktop could not open this document.");
inline const QString documentNotFoundText =
    QStringLiteral("Orbitra cannot find this file. Use Relink file to choose it again.");
// Followed by why the file was refused ("it is a folder", "Permission denied").
inline const QString documentAddFailedPrefix = QStringLiteral("Could not add document: ");
inline const QString documentRelinkFailedPrefix = QStringLiteral("Could not relink file: ");
inline const QString documentMoveFailedPrefix = QStringLiteral("Could not move into vault: ");

// Opens the document's file in the desktop's default application. A missing file, or a
// desktop that refuses, is told through show (only while source is still on view for the
// refusal). Changes no record.
void openOrbitraDocument(const OrbitraDocument &document, const QPointer<QQuickItem> &source,
                         const std::function<void(const QString &)> &show);

// The document actions every screen starts: each runs on after the screen that asked has
// gone, and tells that screen only while it is still on view.
class DocumentActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    explicit DocumentActions(QObject *parent = nullptr);

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    // True from the file dialog until the copy into the vault has ended.
    bool importing() const { return m_importing; }

    // Marks the document opened, then announces detailsReady for the details dialog.
    Q_INVOKABLE void showDetails(const QVariant &document, QQuickItem *source);
    // Asks for a file and imports it, then announces imported for the editor, or tells
    // source why the file was refused.
    Q_INVOKABLE void importDocument(QQuickItem *source);
    // Files dropped on the screen: one goes through the import above (the editor follows),
    // several are announced in dropReview, each with its guessed category or why it is
    // refused; a single refused file is told to source.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls, QQuickItem *source);
    // Adds the reviewed files (paths, with the names shown) as one change, and tells source.
    Q_INVOKABLE void importDropped(const QStringList &paths, const QStringList &names, QQuickItem *source);
    Q_INVOKABLE void open(const QVariant &document, QQuickItem *source);
    Q_INVOKABLE void toggleFavorite(const QString &id);
    // A file that cannot be copied in is told to source as message().
    Q_INVOKABLE void relink(const QString &id, QQuickItem *source = nullptr);
    Q_INVOKABLE void moveIntoVault(const QString &id, QQuickItem *source = nullptr);
    // Deletes once the current event-loop turn has ended, so that a dialog closed just before
    // is gone first.
    Q_INVOKABLE void deleteSoon(const QString &id);

signals:
    void storeChanged();
    void importingChanged();
    void detailsReady(const QString &documentId, QQuickItem *source);
    void imported(const QVariant &document, QQuickItem *source);
    // Rows of name, path, category and refusal (empty when the file can be added), what the
    // review says of them, and its main button's text (empty: nothing can be added).
    void dropReview(const QVariantList &files, const QString &summary, const QString &actionText, QQuickItem *source);
    void message(const QString &text, QQuickItem *source);

private:
    QCoro::Task<> runShowDetails(QString id, QPointer<QQuickItem> source);
    // Imports the file given, or else the one the user picks.
    QCoro::Task<> runImport(QPointer<QQuickItem> source, std::optional<ChosenFile> given = std::nullopt);
    QCoro::Task<> runImportDropped(QList<DocumentVault::Import> files, QPointer<QQuickItem> source);
    // Awaits one intake with the importing flag up, lowers it however the intake ends, then
    // tells its refusal or hands its result to `done`.
    template <typename Result>
    QCoro::Task<> runIntake(QCoro::Task<Result> intake, std::function<void(const Result &)> done,
                            QPointer<QQuickItem> source);
    // Runs a relink or a move, telling source why a refused file was refused.
    QCoro::Task<> runFileChange(QCoro::Task<> change, QString failurePrefix, QPointer<QQuickItem> source);
    void tell(const QString &text, const QPointer<QQuickItem> &source);
    void setImporting(bool importing);

    QPointer<OrbitraStore> m_store;
    bool m_importing = false;
};

// "Text found on 2 pages": what a scan's reading found.
QString scanTextFoundText(int pages);

// What the details dialog shows: the store's record with the given id, looked up again on
// every announcement, and the disk as it is at that moment. None once the record is gone.
class DocumentDetailsModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)
    Q_PROPERTY(bool hasDocument READ hasDocument NOTIFY changed)
    Q_PROPERTY(QVariant current READ current NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(QString previewKind READ previewKind NOTIFY changed)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY changed)
    Q_PROPERTY(QVariantMap thumbnail READ thumbnail NOTIFY changed)
    Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)
    Q_PROPERTY(QStringList tags READ tags NOTIFY changed)
    Q_PROPERTY(bool missing READ missing NOTIFY changed)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY changed)
    Q_PROPERTY(QString expiryTitle READ expiryTitle NOTIFY changed)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QString addedText READ addedText NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString openText READ openText NOTIFY changed)
    Q_PROPERTY(bool managed READ managed NOTIFY changed)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)

public:
    explicit DocumentDetailsModel(QObject *parent = nullptr);

    QString documentId() const { return m_id; }
    void setDocumentId(const QString &id);

    std::optional<OrbitraDocument> shown() const { return m_shown; }
    bool hasDocument() const { return m_shown.has_value(); }
    QVariant current() const;
    QString name() const { return m_shown ? m_shown->name : QString(); }
    bool favorite() const { return m_shown && m_shown->favorite; }
    // "image", "fakePdf" (a .pdf name without a PDF inside: never rendered), "pdf" or "icon".
    QString previewKind() const { return m_previewKind; }
    QUrl fileUrl() const { return m_fileUrl; }
    QVariantMap thumbnail() const { return m_thumbnail; }
    // {text, alert}: category, extension, size, vault or external, and when last opened.
    QVariantList pills() const { return m_pills; }
    QStringList tags() const { return m_tags; }
    bool missing() const { return m_missing; }
    bool hasExpiry() const { return m_shown && m_shown->expiryDate.has_value(); }
    QString expiryTitle() const { return m_expiryTitle; }
    QString expiryText() const { return m_expiryText; }
    QString notes() const { return m_shown ? m_shown->notes.trimmed() : QString(); }
    QString addedText() const { return m_addedText; }
    QString path() const { return m_shown ? m_shown->path : QString(); }
    QString openText() const { return m_openText; }
    bool managed() const { return m_shown && m_shown->managed; }
    QString deleteMessage() const;

    void recompute() override;

protected:
    StoreParts reads() const override { return StorePart::Documents; }

signals:
    void documentIdChanged();

private:
    QString m_id;
    std::optional<OrbitraDocument> m_shown;
    QString m_previewKind;
    QUrl m_fileUrl;
    QVariantMap m_thumbnail;
    QVariantList m_pills;
    QStringList m_tags;
    bool m_missing = false;
    QString m_expiryTitle;
    QString m_expiryText;
    QString m_addedText;
    QString m_openText;
};

}  // namespace orbitra
