#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace orbitra {

// A document file that could not be copied, found or removed. what() is the reason in UTF-8.
class DocumentFileError : public std::runtime_error {
public:
    DocumentFileError(const QString &message, const QString &path);
    QString message() const { return QString::fromUtf8(what()); }
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Called after each chunk with the bytes copied so far and the source's size; from the thread
// that copies.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Copies the regular file at source to destination without ever leaving part of a file there:
// the bytes go to temporary (in destination's folder), which is synced and then renamed over
// destination. On failure temporary is removed, destination is left as it was, and the
// answer is why: openRegularFile's words when source cannot be read ("the file was not
// found", "it is a folder"), else the system's text of the failed step; empty on success.
// Blocking: run it off the UI thread.
QString copyFileAtomically(const QString &source, const QString &temporary, const QString &destination,
                           const CopyProgress &progress = {});

// One step of the copy: up to max bytes from in to out at their offsets. Answers the bytes
// copied, 0 at the end of the source, or -1 with errno set. Replaceable so that tests can
// make a copy fail part way as a full disk would; nullptr restores the real one.
using CopyChunk = qint64 (*)(int in, int out, qint64 max);
void setCopyChunkForTesting(CopyChunk chunk);

}  // namespace orbitra
