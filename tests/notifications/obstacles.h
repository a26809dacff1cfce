#pragma once

// Things that are not a regular file, put where the schedule or its lock should be.

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitra::test {

enum class Obstacle { NamedPipe, Folder, DeviceLink, ReadOnlyFile };

// Puts the obstacle at path for as long as it lives. A reader stuck on a named pipe is let go
// (a writer opens and closes it) before the pipe goes, so that a test of code that blocks fails
// rather than hangs.
class PlacedObstacle {
public:
    PlacedObstacle(const QString &path, Obstacle obstacle) : m_path(path), m_obstacle(obstacle)
    {
        const QByteArray name = QFile::encodeName(path);
        QFile::remove(path);
        switch (obstacle) {
        case Obstacle::NamedPipe:
            m_placed = ::mkfifo(name.constData(), 0600) == 0;
            break;
        case Obstacle::Folder:
            m_placed = QDir().mkdir(path);
            break;
        case Obstacle::DeviceLink:
            m_placed = QFile::link(QStringLiteral("/dev/null"), path);
            break;
        case Obstacle::ReadOnlyFile:
            m_placed = makeReadOnly(name);
            break;
        }
    }
    ~PlacedObstacle()
    {
        const QByteArray name = QFile::encodeName(m_path);
        if (m_obstacle == Obstacle::NamedPipe)
            release();
        if (m_immutable) {
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        if (m_obstacle == Obstacle::Folder)
            QDir().rmdir(m_path);
        else
            QFile::remove(m_path);
    }
    PlacedObstacle(const PlacedObstacle &) = delete;
    PlacedObstacle &operator=(const PlacedObstacle &) = delete;

    // False when this system cannot make it (a read-only file is writable to root where the
    // file system has no immutable flag).
    bool placed() const { return m_placed; }
    // Lets go of a reader waiting to open the pipe.
    void release() const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

private:
    bool makeReadOnly(const QByteArray &name)
    {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0400);
        if (fd < 0)
            return false;
        if (::geteuid() == 0) {
            // Root writes through permissions; the immutable flag stops even root.
            int flags = 0;
            m_immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                          && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        }
        ::close(fd);
        ::chmod(name.constData(), 0400);
        return ::geteuid() != 0 || m_immutable;
    }

    QString m_path;
    Obstacle m_obstacle;
    bool m_placed = false;
    bool m_immutable = false;
};

}  // namespace orbitra::test
