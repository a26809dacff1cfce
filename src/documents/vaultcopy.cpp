#include "documents/vaultcopy.h"

#include "platform/atomicfile.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

namespace {

// Large enough that a 2 GB file needs a few hundred steps, small enough that progress moves.
constexpr qint64 chunkSize = 8 << 20;

std::atomic<CopyChunk> testChunk{nullptr};

// The kernel copies without the bytes passing through us; where it cannot (another file
// system on an older kernel, a file system without support) the plain read and write loop.
qint64 kernelOrBufferedChunk(int in, int out, qint64 max, bool &buffered, std::unique_ptr<char[]> &buffer)
{
    if (!buffered) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(max), 0);
        if (copied >= 0)
            return copied;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
            return -1;
        buffered = true;
    }
    constexpr qint64 bufferSize = 1 << 20;
    if (!buffer)
        buffer.reset(new char[bufferSize]);
    const ssize_t got = ::read(in, buffer.get(), size_t(std::min(max, bufferSize)));
    if (got <= 0)
        return got;
    for (ssize_t written = 0; written < got;) {
        const ssize_t n = ::write(out, buffer.get() + written, size_t(got - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        written += n;
    }
    return got;
}

}  // namespace

DocumentFileError::DocumentFileError(const QString &message, const QString &path)
    : std::runtime_error(message.toStdString()), m_path(path)
{
}

void setCopyChunkForTesting(CopyChunk chunk)
{
    testChunk.store(chunk);
}

QString copyFileAtomically(const QString &source, const QString &temporary, const QString &destination,
                           const CopyProgress &progress)
{
    // A pipe, device or folder given as the source is refused unopened and cannot hang the copy.
    QString refusal;
    const int in = openRegularFile(source, &refusal);
    if (in < 0)
        return refusal;
    struct stat st {};
    ::fstat(in, &st);

    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int out = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return QStringLiteral("cannot write into the vault: ") + systemErrorText(error);
    }

    const qint64 total = qint64(st.st_size);
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    const CopyChunk chunk = testChunk.load();
    bool buffered = false;
    std::unique_ptr<char[]> buffer;
    qint64 done = 0;
    int error = 0;
    for (;;) {
        const qint64 n = chunk ? chunk(in, out, chunkSize) : kernelOrBufferedChunk(in, out, chunkSize, buffered, buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        done += n;
        if (progress)
            progress(done, std::max(total, done));
    }
    // Only a file that is wholly on the disk may take the name a record points at.
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    if (error == 0 && ::rename(temporaryName.constData(), QFile::encodeName(destination).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporaryName.constData());
        return QStringLiteral("cannot copy the file: ") + systemErrorText(error);
    }
    syncFolder(QFileInfo(destination).absolutePath());
    return {};
}

}  // namespace orbitra
