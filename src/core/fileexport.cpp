/*
 * Runs an export in the background and reports its outcome to the page that began it. start()
 * marks the object busy and launches run(), which awaits the work, clears the flag and emits
 * finished(). Page and object are held by QPointer, since either may be destroyed during a wait.
 */
#include "core/fileexport.h"

#include "core/background.h"
#include "core/diagnostics.h"
#include "platform/filedialogs.h"

#include <exception>

namespace orbitra {

QCoro::Task<> saveExport(QPointer<QQuickItem> sourcePage, ExportTexts texts, QString suggestedName, QByteArray bytes,
                         std::function<void(const QString &text)> show)
{
    // Kept apart from the text because an error may carry an empty description, which still has to
    // be reported as a failure.
    bool failed = false;
    QString failure;
    try {
        const std::optional<QString> saved =
            co_await fileDialogs()->chooseFileToSave(texts.dialogTitle, suggestedName, std::move(bytes));
        if (!saved)
            co_return;
    } catch (const FileDialogError &error) {
        failed = true;
        failure = error.description();
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    // The user may have left the screen while the dialog was open.
    if (!stillShown(sourcePage))
        co_return;
    if (!failed)
        show(texts.exported);
    else
        show(texts.failurePrefix + (failure.isEmpty() ? QStringLiteral("the file could not be saved") : failure));
}

FileExport::FileExport(QObject *parent) : QObject(parent) {}

void FileExport::start(QPointer<QQuickItem> sourcePage,
                       std::function<QCoro::Task<>(std::function<void(const QString &)> show)> work)
{
    if (m_busy)
        return;
    // Must precede creating the work: QCoro tasks start at once, so run() may already have cleared
    // the flag when the last line returns.
    setBusy(true);
    // The screen that made this object may close it while the dialog is open.
    const QPointer<FileExport> self(this);
    std::function<void(const QString &)> show = [self, sourcePage](const QString &text) {
        if (self)
            emit self->message(text, sourcePage.data());
    };
    runInBackground(run(work(std::move(show))), QStringLiteral("export"));
}

QCoro::Task<> FileExport::run(QCoro::Task<> work)
{
    const QPointer<FileExport> self(this);
    co_await std::move(work);
    if (!self)
        co_return;
    // Cleared before finished() is emitted, so a handler of that signal can start another export.
    self->setBusy(false);
    emit self->finished();
}

void FileExport::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

}  // namespace orbitra
