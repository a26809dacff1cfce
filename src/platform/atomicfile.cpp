#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orbitra {

namespace {

#ifdef Q_OS_UNIX
FileIdentity identityFrom(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}
#endif

}  // namespace

std::optional<FileIdentity> identityOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return identityFrom(st);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return FileIdentity{0, 0, info.size(), info.lastModified().toMSecsSinceEpoch() * 1'000'000};
#endif
}

std::optional<FileIdentity> identityOfOpenFile(int fd)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return identityFrom(st);
#else
    Q_UNUSED(fd)
    return std::nullopt;
#endif
}

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder)
#endif
}

bool makePrivateFolder(const QString &folder, QString *why)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    errno = 0;
    if (QDir().mkpath(parent)) {
#ifdef Q_OS_UNIX
        errno = 0;
        if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), S_IRWXU) == 0 || errno == EEXIST)
            errno = 0;
#else
        QDir(parent).mkdir(info.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
        if (QFileInfo(folder).isDir())
            return true;
    }
    // mkdir(2)'s own reason (a full disk, no permission, a file in the way) where it left one.
    const int error = errno != 0 ? errno : ENOTDIR;
    if (why)
        *why = systemErrorText(error);
    return false;
}

void ignoreFileSizeSignal()
{
#ifdef Q_OS_UNIX
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int writeAllBytes(int fd, const char *data, qint64 size)
{
#ifdef Q_OS_UNIX
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
#else
    Q_UNUSED(fd)
    Q_UNUSED(data)
    Q_UNUSED(size)
    return ENOSYS;
#endif
}

qint64 sizeOf(const WritePart &part)
{
    if (const QByteArray *bytes = std::get_if<QByteArray>(&part))
        return bytes->size();
    return std::get<FileRange>(part).size;
}

QString writeFileAtomically(const QString &path, const QByteArrayList &parts, FileIdentity *written)
{
    QList<WritePart> given;
    given.reserve(parts.size());
    for (const QByteArray &bytes : parts)
        given.append(bytes);
    return writePartsAtomically(path, given, written);
}

namespace {

#ifdef Q_OS_UNIX
// Copies range into fd through a small buffer; answers 0 or the errno that stopped it.
int copyRange(int fd, const FileRange &range)
{
    constexpr qint64 chunk = qint64(1) << 20;
    std::vector<char> buffer(size_t(std::min(chunk, std::max<qint64>(range.size, 1))));
    qint64 at = range.offset;
    qint64 left = range.size;
    while (left > 0) {
        const ssize_t n = ::pread(range.fd, buffer.data(), size_t(std::min<qint64>(left, qint64(buffer.size()))), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENODATA;  // the source ended early
        if (const int error = writeAllBytes(fd, buffer.data(), n); error != 0)
            return error;
        at += n;
        left -= n;
    }
    return 0;
}
#endif

}  // namespace

QString writePartsAtomically(const QString &path, const QList<WritePart> &parts, FileIdentity *written)
{
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    // Never fall back to writing over the file in place: that is what could leave half of it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(shown, file.errorString());
#ifdef Q_OS_UNIX
    // The temporary file becomes the file: the user's alone, before a byte is in it.
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
    // Written past Qt's buffer: after a short write (a full disk, a file-size limit) Qt 6.4
    // reports "Unknown error", while the next write(2) says why.
    int error = 0;
    for (const WritePart &part : parts) {
        if (const QByteArray *bytes = std::get_if<QByteArray>(&part))
            error = writeAllBytes(file.handle(), bytes->constData(), bytes->size());
        else
            error = copyRange(file.handle(), std::get<FileRange>(part));
        if (error != 0)
            break;
    }
    // QSaveFile ignores a failed sync, and a full disk may only show there.
    if (error == 0 && ::fsync(file.handle()) != 0)
        error = errno;
    if (error != 0) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(shown, systemErrorText(error));
    }
#else
    for (const WritePart &part : parts) {
        const QByteArray *bytes = std::get_if<QByteArray>(&part);
        if (!bytes || file.write(*bytes) != bytes->size()) {
            const QString error = bytes ? file.errorString() : QStringLiteral("copying from a file is not supported");
            file.cancelWriting();
            return QStringLiteral("cannot write %1: %2").arg(shown, error);
        }
    }
    if (!file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(shown, error);
    }
#endif
    // The rename keeps the inode, size and time of what was written.
    const std::optional<FileIdentity> identity = identityOfOpenFile(file.handle());
    if (!file.commit())
        return QStringLiteral("cannot save %1: %2").arg(shown, file.errorString());
    syncFolder(QFileInfo(path).absolutePath());
    if (written)
        *written = identity ? *identity : identityOf(path).value_or(FileIdentity{});
    return {};
}

}  // namespace orbitra
