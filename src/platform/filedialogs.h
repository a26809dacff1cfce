#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace orbitra {

// A file the user picked in an open-file dialog.
struct ChosenFile {
    QString name;  // the last path component
    QString path;  // the full local path

    friend bool operator==(const ChosenFile &, const ChosenFile &) = default;
};

// A dialog that could not be shown, or a chosen file that could not be written. what() is
// the readable description in UTF-8; callers put it after their own message.
class FileDialogError : public std::runtime_error {
public:
    explicit FileDialogError(const QString &description);
    QString description() const { return QString::fromUtf8(what()); }
};

// No dialog could be shown at all: nobody serves it, or the service failed. Unlike a choice
// that cannot be used, this lets another kind of dialog be asked instead.
class FileDialogUnavailable : public FileDialogError {
public:
    using FileDialogError::FileDialogError;
};

// The desktop's own open-file and save-file dialogs. Both are awaited on the UI thread.
// Cancelling is not a failure: it answers nothing.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // A single existing file. An empty title leaves the desktop's default; extensions are
    // given without dots ("zip"), and none offers every file type. A chosen file that has no
    // safe local path (localPathOfChosenUri) answers nothing, as if cancelled.
    virtual QCoro::Task<std::optional<ChosenFile>> chooseFileToOpen(QString title = {},
                                                                    QStringList allowedExtensions = {}) = 0;

    // Offers suggestedName, with no file-type restriction, and writes bytes to the chosen
    // file, creating or atomically replacing it. Answers the path written, or nothing when
    // cancelled (nothing is written then). Throws FileDialogError when the dialog cannot be
    // shown, the choice has no safe local path (localPathOfChosenUri) or the file cannot be
    // written; nothing is written then, and an existing file is left as it was.
    virtual QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString suggestedName,
                                                                 QByteArray bytes) = 0;

    // The same dialog for a file the caller writes itself (one too large to hold in memory):
    // answers the chosen local path, or nothing when cancelled. Nothing is written. Throws
    // FileDialogError as chooseFileToSave does.
    virtual QCoro::Task<std::optional<QString>> chooseSaveLocation(QString title, QString suggestedName) = 0;

    // An existing folder: its local path, or nothing when cancelled. Throws FileDialogError
    // as chooseSaveLocation does; dialogs without a folder picker refuse with a description.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title);
};

// One question put to a dialog that answers with URIs.
struct FileDialogQuestion {
    enum class Kind { Open, Save, Folder } kind = Kind::Open;
    QString title;
    QStringList extensions;  // Open: the file types offered, without dots; none offers all
    QString suggestedName;   // Save: the name offered

    // The extensions offered, each without its leading dots, empty ones left out.
    QStringList offeredExtensions() const;
    // The filter's name as dialogs show it: "ZIP, JSON files".
    static QString filterLabel(const QStringList &offered);
};

// A dialog that answers URIs (the portal, Qt's own). What it answers is checked, and a save
// written, here once for every kind of dialog.
class UriFileDialogs : public FileDialogs {
public:
    // The chosen URIs, or nothing when the user cancelled. Throws FileDialogUnavailable when
    // no dialog could be shown.
    virtual QCoro::Task<std::optional<QStringList>> ask(FileDialogQuestion question) = 0;

    QCoro::Task<std::optional<ChosenFile>> chooseFileToOpen(QString title = {},
                                                            QStringList allowedExtensions = {}) override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString suggestedName,
                                                         QByteArray bytes) override;
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString title, QString suggestedName) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;
};

// Asks the first dialog and, only where it cannot be shown, the second. A cancel or a choice
// of the first stands. Throws FileDialogUnavailable naming both reasons when neither can be
// shown. Ownership stays with the caller.
class FirstAvailableFileDialogs final : public UriFileDialogs {
public:
    FirstAvailableFileDialogs(UriFileDialogs *first, UriFileDialogs *second);
    QCoro::Task<std::optional<QStringList>> ask(FileDialogQuestion question) override;

private:
    UriFileDialogs *m_first;
    UriFileDialogs *m_second;
};

// Where a URI the desktop's dialog answered may be read or written: the decoded path, or
// (path empty) why not. Only a file on this computer (a file: URI with no host or
// "localhost", and an absolute path) whose decoded name stays in the folder the dialog
// reported: an encoded "/" or NUL, a "." or ".." segment, or a relative path is refused.
struct ChosenPath {
    QString path;
    QString error;
};
ChosenPath localPathOfChosenUri(const QString &uri);

// The dialogs the library uses: the ones installed with setFileDialogs, or else the portal's
// on the session bus. setFileDialogs leaves ownership with the caller; nullptr restores the
// desktop's own.
FileDialogs *fileDialogs();
void setFileDialogs(FileDialogs *dialogs);
// The dialogs installed with setFileDialogs, or nullptr.
FileDialogs *installedFileDialogs();

}  // namespace orbitra
