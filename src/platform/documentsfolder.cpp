#include "platform/documentsfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace orbitra {

QString documentsFolder()
{
    // Qt reads the folder from user-dirs.dirs only; a session (or a test) that exports the
    // variable means it.
    QString folder = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

}  // namespace orbitra
