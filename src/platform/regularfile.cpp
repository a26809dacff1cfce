/*
 * Turns a path into a read-only descriptor, or into a text saying why there is none. The path is
 * checked with stat, opened, then checked again through the descriptor itself, which a later swap
 * of the path cannot affect. O_NONBLOCK serves only the open and is cleared before the descriptor
 * is handed out.
 */
#include "platform/regularfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

namespace {

QString refusalFor(mode_t mode)
{
    return S_ISDIR(mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
}

QString openFailure(int error)
{
    // ENOTDIR means a parent in the path is not a folder, as in "a.txt/b.pdf".
    if (error == ENOENT || error == ENOTDIR)
        return QStringLiteral("the file was not found");
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

int openRegularFile(const QString &path, QString *reason)
{
    QString why;
    int fd = -1;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty()) {
        why = openFailure(ENOENT);
    } else if (::stat(name.constData(), &st) != 0) {
        why = openFailure(errno);
    } else if (!S_ISREG(st.st_mode)) {
        // Never opened: opening some devices does something by itself.
        why = refusalFor(st.st_mode);
    } else if ((fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0) {
        why = openFailure(errno);
    } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Replaced between the look and the open.
        why = refusalFor(st.st_mode);
        ::close(fd);
        fd = -1;
    } else {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // On success this clears the caller's text, since why is still empty.
    if (reason)
        *reason = why;
    return fd;
}

QString openRegularFile(const QString &path, QFile &file)
{
    QString why;
    const int fd = openRegularFile(path, &why);
    if (fd < 0)
        return why;
    file.setFileName(path);
    // The file owns the descriptor only once this succeeds, so the failure branch closes it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

}  // namespace orbitra
