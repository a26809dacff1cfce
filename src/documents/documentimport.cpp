/*
 * Asks the user for a file and hands its path to the store's DocumentVault, as a new document or
 * as the new file of an existing record. Both entry points share one picker step, which turns a
 * dialog failure into DocumentFileError, so a screen can show it the same way as a refused file.
 */
#include "documents/documentimport.h"

#include "core/store.h"
#include "documents/documentvault.h"
#include "documents/vaultcopy.h"
#include "platform/filedialogs.h"

namespace orbitra {

namespace {

QCoro::Task<std::optional<ChosenFile>> chooseAnyFile(FileDialogs *dialogs)
{
    // Filled in the handler and thrown after it; both normal outcomes have returned by then, so
    // the throw is reached only after a dialog error.
    QString failure;
    try {
        std::optional<ChosenFile> chosen = co_await dialogs->chooseFileToOpen();
        if (chosen && !chosen->path.trimmed().isEmpty())
            co_return chosen;
        co_return std::nullopt;
    } catch (const FileDialogError &error) {
        failure = error.description();
    }
    // No dialog at all changes nothing, and says why as a refused file does.
    throw DocumentFileError(failure, {});
}

}  // namespace

QCoro::Task<std::optional<OrbitraDocument>> chooseAndImportDocument(OrbitraStore *store, FileDialogs *dialogs)
{
    const std::optional<ChosenFile> chosen = co_await chooseAnyFile(dialogs);
    if (!chosen)
        co_return std::nullopt;
    QCoro::Task<std::optional<OrbitraDocument>> importing =
        DocumentVault::of(*store).importDocument(chosen->name, chosen->path);
    co_return co_await std::move(importing);
}

QCoro::Task<> chooseAndRelinkDocument(OrbitraStore *store, FileDialogs *dialogs, QString id)
{
    const std::optional<ChosenFile> chosen = co_await chooseAnyFile(dialogs);
    if (!chosen)
        co_return;
    QCoro::Task<> relinking = DocumentVault::of(*store).replaceDocumentFile(id, chosen->path);
    co_await std::move(relinking);
}

}  // namespace orbitra
