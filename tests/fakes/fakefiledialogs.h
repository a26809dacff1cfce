#pragma once

#include "platform/filedialogs.h"

#include <QList>

#include <functional>

namespace orbitra::test {

// File dialogs that answer from a script and record every call. Each dialog answers from
// the event loop, as a real one does, after running whileOpen.
class FakeFileDialogs final : public FileDialogs {
public:
    // What the next dialog answers: the user cancels, picks a path, or the dialog fails.
    struct Reply {
        enum class Kind { Cancel, Choose, Fail } kind = Kind::Cancel;
        QString value;  // the path chosen, or the failure's description

        static Reply cancel() { return {}; }
        static Reply choose(const QString &path) { return {Kind::Choose, path}; }
        static Reply fail(const QString &description) { return {Kind::Fail, description}; }
    };

    struct OpenCall {
        QString title;
        QStringList allowedExtensions;
    };
    struct SaveCall {
        QString title;
        QString suggestedName;
        QByteArray bytes;
    };

    // Taken from the front, one per call; when empty the user cancels.
    QList<Reply> openReplies;
    QList<Reply> saveReplies;
    QList<Reply> folderReplies;
    QStringList folderCalls;  // their titles
    QList<OpenCall> openCalls;
    QList<SaveCall> saveCalls;
    // Runs while a dialog is open, before it answers: the user may switch screens meanwhile.
    std::function<void()> whileOpen;

    QCoro::Task<std::optional<ChosenFile>> chooseFileToOpen(QString title = {},
                                                            QStringList allowedExtensions = {}) override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString suggestedName,
                                                         QByteArray bytes) override;
    // Recorded in saveCalls with no bytes; answers from saveReplies.
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString title, QString suggestedName) override;

    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;

private:
    QCoro::Task<Reply> next(QList<Reply> &replies);
};

// Installs dialogs as the library's for one scope, then restores the desktop's own.
class ScopedFileDialogs {
public:
    explicit ScopedFileDialogs(FileDialogs *dialogs) { setFileDialogs(dialogs); }
    ~ScopedFileDialogs() { setFileDialogs(nullptr); }
    Q_DISABLE_COPY_MOVE(ScopedFileDialogs)
};

}  // namespace orbitra::test
