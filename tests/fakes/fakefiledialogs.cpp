/*
 * Plays the user's part in file dialogs. Each dialog method records its arguments first, then
 * awaits next, which takes one scripted reply, lets the event loop turn, runs whileOpen and
 * returns or throws. Cancelling gives nullopt, and a scripted failure reaches the caller as
 * FileDialogError.
 */
#include "fakes/fakefiledialogs.h"

#include <QCoroTimer>
#include <QFileInfo>

#include <chrono>

namespace orbitra::test {

QCoro::Task<FakeFileDialogs::Reply> FakeFileDialogs::next(QList<Reply> &replies)
{
    // The reply is taken before the wait, so a whileOpen that edits the script affects later
    // dialogs, not this one.
    const Reply reply = replies.isEmpty() ? Reply::cancel() : replies.takeFirst();
    using namespace std::chrono_literals;
    // Even a zero sleep suspends, so the caller gets its task back before the answer exists.
    co_await QCoro::sleepFor(0ms);
    if (whileOpen)
        whileOpen();
    if (reply.kind == Reply::Kind::Fail)
        throw FileDialogError(reply.value);
    co_return reply;
}

QCoro::Task<std::optional<ChosenFile>> FakeFileDialogs::chooseFileToOpen(QString title, QStringList allowedExtensions)
{
    openCalls.append({title, allowedExtensions});
    const Reply reply = co_await next(openReplies);
    // As on the desktop, a choice without a path is no choice.
    if (reply.kind != Reply::Kind::Choose || reply.value.isEmpty())
        co_return std::nullopt;
    // The name is the last part of the path: "/a/b.pdf" gives "b.pdf".
    co_return ChosenFile{QFileInfo(reply.value).fileName(), reply.value};
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::chooseFileToSave(QString title, QString suggestedName,
                                                                      QByteArray bytes)
{
    // The bytes are only recorded; no file is written at the chosen path.
    saveCalls.append({title, suggestedName, bytes});
    const Reply reply = co_await next(saveReplies);
    if (reply.kind != Reply::Kind::Choose)
        co_return std::nullopt;
    co_return reply.value;
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::chooseSaveLocation(QString title, QString suggestedName)
{
    saveCalls.append({title, suggestedName, {}});
    const Reply reply = co_await next(saveReplies);
    if (reply.kind != Reply::Kind::Choose)
        co_return std::nullopt;
    co_return reply.value;
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::chooseFolder(QString title)
{
    folderCalls.append(title);
    const Reply reply = co_await next(folderReplies);
    if (reply.kind != Reply::Kind::Choose)
        co_return std::nullopt;
    co_return reply.value;
}

}  // namespace orbitra::test
