#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orbitra {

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

QString writeFileAtomically(const QString &path, const QByteArrayList &parts)
{
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    // Never fall back to writing over the file in place: that is what could leave half of it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(shown, file.errorString());
    for (const QByteArray &bytes : parts) {
        if (file.write(bytes) != bytes.size()) {
            const QString error = file.errorString();
            file.cancelWriting();
            return QStringLiteral("cannot write %1: %2").arg(shown, error);
        }
    }
    // Qt 6.4's commit() does not notice that flushing its buffer failed (a full disk, a
    // file-size limit) and would rename a short file over the good one: flush first.
    if (!file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(shown, error);
    }
    if (!file.commit())
        return QStringLiteral("cannot save %1: %2").arg(shown, file.errorString());
    syncFolder(QFileInfo(path).absolutePath());
    return {};
}

}  // namespace orbitra
