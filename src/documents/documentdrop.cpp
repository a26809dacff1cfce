/*
 * Turns the URLs of a drop into review rows, one per URL and in the same order: a refused file
 * keeps its row and carries the reason instead of vanishing. Each URL is reduced to a local path,
 * named, given a category from that name, then opened and measured.
 */
#include "documents/documentdrop.h"

#include "core/categories.h"
#include "platform/filedialogs.h"
#include "platform/regularfile.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

QVariantMap DroppedFile::toVariant() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("path"), path},
            {QStringLiteral("category"), category},
            {QStringLiteral("refusal"), refusal}};
}

QList<DroppedFile> checkDroppedFiles(const QList<QUrl> &urls)
{
    QList<DroppedFile> files;
    files.reserve(urls.size());
    for (const QUrl &url : urls) {
        DroppedFile file;
        // The same checks as a dialog's answer: a file on this computer, one name in its folder.
        const ChosenPath chosen = localPathOfChosenUri(QString::fromUtf8(url.toEncoded()));
        file.path = chosen.path;
        file.name = chosen.path.isEmpty() ? url.fileName() : QFileInfo(chosen.path).fileName();
        if (file.name.isEmpty())
            file.name = url.toDisplayString();
        file.category = inferDocumentCategory(file.name);
        if (chosen.path.isEmpty()) {
            file.refusal = QStringLiteral("it is not a file on this computer");
        } else if (const int fd = openRegularFile(chosen.path, &file.refusal); fd >= 0) {
            // The size is taken from the open descriptor, so it belongs to the very file that
            // passed the check. A file of exactly 2 GB passes; one byte more is refused.
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_size > largestDroppedFile)
                file.refusal = QStringLiteral("it is larger than 2 GB");
            ::close(fd);
        }
        files.append(file);
    }
    return files;
}

}  // namespace orbitra
