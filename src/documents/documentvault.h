#pragma once

#include "core/records.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

namespace orbitra {

class OrbitraStore;

// One file of several brought in together: the document's name and the file it copies.
struct DocumentIntake {
    QString name;
    QString source;
    // Where the vault copy goes while the intake is undone (the source, once it has been
    // removed): the user's file is back where it was. Empty, or when it cannot move there: kept
    // aside for undo as an import's copy is.
    QString returnTo = {};
};
// What became of one: the new record, or why its file was not copied in.
struct IntakeOutcome {
    std::optional<OrbitraDocument> document;
    QString error;
};

// The vault folder: the documents folder + /Orbitra/Documents; empty when the desktop has no
// documents folder (every operation that needs the vault then fails).
QString documentVaultFolder();
// Inside the vault: where a deleted document's file waits while its delete can be undone.
QString keptForUndoFolder();

// The document vault of one store: the document operations, and the files they copy in and
// remove. Files are copied off the UI thread, in full or not at all; after every wait an
// operation finds its record again by id. Deleting a file only ever removes a managed
// record's own file inside the vault.
class DocumentVault : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each store has its vault: DocumentVault::of(store)")
    // Bytes copied so far and in all, over every copy under way; both 0 when none is.
    Q_PROPERTY(qint64 documentCopyDone READ documentCopyDone NOTIFY documentCopyProgressChanged)
    Q_PROPERTY(qint64 documentCopyTotal READ documentCopyTotal NOTIFY documentCopyProgressChanged)

public:
    // The store's vault, made at first use as a child of the store.
    static DocumentVault &of(OrbitraStore &store);

    // The new record, or nothing when the save failed (the record stays in the list, and
    // the failure shows in saveError). A file that cannot be copied in (missing, unreadable,
    // a folder or anything but a regular file, a full disk) throws DocumentFileError saying
    // why, with nothing changed; so do the next two.
    QCoro::Task<std::optional<OrbitraDocument>> importDocument(QString name, QString source);
    // Several files at once (a drop), each as importDocument would, added as one change and one
    // undo step. A file that cannot be copied throws as above, and none is added then.
    struct Import {
        QString name;
        QString source;
    };
    QCoro::Task<QList<OrbitraDocument>> importDocuments(QList<Import> files);
    QCoro::Task<> moveDocumentIntoVault(QString id);
    // Several files at once, each copied as importDocument copies one; keep, when given, is
    // asked after each copy whether the source is still the file that was meant (false drops
    // the copy, with its reason). Every record made is added in one change, one step named
    // step. A failed save is thrown (the records stay in the list, as for every change).
    QCoro::Task<QList<IntakeOutcome>> importDocuments(QList<DocumentIntake> files, QString step,
                                                      std::function<QString(const QString &source)> keep = {});
    QCoro::Task<> replaceDocumentFile(QString id, QString source);
    // A failed save is thrown to the caller, as for every record operation.
    QCoro::Task<> deleteDocument(QString id);
    // Gives an import back (its details closed unsaved): the record and its copy go, and
    // neither the import nor this is left to undo.
    QCoro::Task<> discardImport(QString id);
    QCoro::Task<> markDocumentOpened(QString id);
    QCoro::Task<> updateDocument(OrbitraDocument document);

    // The vault folder, created when missing; throws DocumentFileError.
    QString documentVaultDirectory() const;
    // Deletes these records' own files in the vault (none that a record of the store still
    // holds); a path anywhere else is never followed, and a file that cannot go stays.
    void removeManagedFiles(const QList<OrbitraDocument> &documents) const;

    qint64 documentCopyDone() const;
    qint64 documentCopyTotal() const;

signals:
    void documentCopyProgressChanged();

private:
    explicit DocumentVault(OrbitraStore &store);

    // Copies source into the vault under a fresh name and answers its path; throws
    // DocumentFileError.
    QCoro::Task<QString> copyIntoDocumentVault(QString source);
    // Removes path when it is a file directly inside the vault folder that no managed record
    // points at; anything else is left alone. Failures are ignored.
    void removeVaultFile(const QString &path) const;
    // path is a file directly inside the vault that no managed record points at.
    bool ownedVaultFile(const QString &path) const;
    // Where this vault file waits for an undo; empty when it cannot.
    QString asidePathFor(const QString &path) const;
    void setCopyProgress(quint64 copy, qint64 done, qint64 total);

    OrbitraStore &m_store;
    // Per copy under way: bytes done and in all.
    QHash<quint64, std::pair<qint64, qint64>> m_copies;
    quint64 m_nextCopy = 0;
};

}  // namespace orbitra
