/*
 * Answers questions about a document's file from its stored path. Extension, suffix and icon come
 * from the text of the path alone, so they work for files that are gone, while the PDF test, the
 * existence test and the size go to the disk at each call. Failures come back as false, an empty
 * string or a text ready for display.
 */
#include "documents/documentfiles.h"

#include "core/format.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

namespace {

QStringView lastComponent(const QString &path)
{
    // Stored paths may come from a Windows machine through a backup: split at both.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The view points into path, so it must not outlive that string. Without a separator slash is
    // -1 and the whole path is the name.
    return QStringView(path).mid(slash + 1);
}

QString lowerExtension(const QString &path)
{
    return documentExtension(path).toLower();
}

bool isOneOf(const QString &value, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (value == QLatin1String(name))
            return true;
    return false;
}

}  // namespace

QString documentExtension(const QString &path)
{
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A closing dot gives no extension here, whereas documentFileSuffix returns it as ".". For
    // "scan.pdf" the results are "PDF" here and ".pdf" there.
    if (dot < 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toString().toUpper();
}

QString documentFileSuffix(const QString &path)
{
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toString();
}

bool documentIsImage(const QString &path)
{
    return isOneOf(lowerExtension(path), {"png", "jpg", "jpeg", "gif", "webp", "bmp"});
}

bool documentLooksLikePdf(const QString &path)
{
    // Only a regular file is read, so that a pipe or device given a .pdf name cannot stall a
    // screen's rebuild.
    const int fd = openRegularFile(path, nullptr);
    if (fd < 0)
        return false;
    char head[1024];
    const ssize_t read = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    static constexpr char marker[] = "%PDF-";
    // The length test comes first: a failed read is -1 and would become a huge size_t. The marker
    // may stand anywhere in the bytes read, not just at the start, and the - 1 leaves out the
    // string's terminating zero.
    return read >= 5 && ::memmem(head, size_t(read), marker, sizeof marker - 1) != nullptr;
}

bool documentFileExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

QString formatDocumentSizeBytes(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("Size unavailable");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static constexpr struct {
        quint64 unit;
        const char *name;
    } units[] = {{1ull << 10, " KB"}, {1ull << 20, " MB"}, {1ull << 30, " GB"}};
    const auto &[unit, name] = bytes < (1ll << 20) ? units[0] : bytes < (1ll << 30) ? units[1] : units[2];
    // In whole tenths, an exact half rounded up: 1280 bytes are 1.3 KB, 1,048,575 are 1024.0 KB.
    const quint64 n = quint64(bytes);
    // For 1280 bytes the whole unit gives 10 tenths and the remaining 256 give (2560 + 512) / 1024
    // = 3, so 13 in all. Splitting off whole units first keeps the multiplication by ten from
    // overflowing on huge counts.
    const quint64 tenths = n / unit * 10 + ((n % unit) * 10 + unit / 2) / unit;
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QLatin1String(name);
}

DocumentFileState documentFileState(const QString &path)
{
    struct stat st {};
    // Only a path that leads nowhere is called missing; another failure, such as a folder that may
    // not be searched, leaves the size unknown. The empty path is tested before errno, which stat
    // has not set in that case.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {false, false, (path.isEmpty() || errno == ENOENT || errno == ENOTDIR) ? QStringLiteral("File missing")
                                                                               : QStringLiteral("Size unavailable")};
    // A folder's or a device's size says nothing about a document.
    if (!S_ISREG(st.st_mode))
        return {true, false, QStringLiteral("Size unavailable")};
    return {true, true, formatDocumentSizeBytes(qint64(st.st_size))};
}

QString formatDocumentSize(const QString &path)
{
    return documentFileState(path).sizeText;
}

QString documentExpiryText(const OrbitraDocument &document, const DateTime &now)
{
    if (!document.expiryDate)
        return QStringLiteral("No expiry date");
    const int days = daysBetween(now, *document.expiryDate);
    if (days == 0)
        return QStringLiteral("Expires today");
    if (days == 1)
        return QStringLiteral("Expires tomorrow");
    if (days > 1)
        return QStringLiteral("Expires in %1d").arg(days);
    return QStringLiteral("Expired %1d ago").arg(-days);
}

QString entryDirectlyIn(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return {};
    const QFileInfo file(path);
    const QString name = file.fileName();
    const QString resolved = QFileInfo(file.absolutePath()).canonicalFilePath();
    // An empty resolved is refused before the comparison, since two folders that do not exist
    // would both resolve to nothing and match. Only the parent is resolved, so a link lying in the
    // folder is accepted wherever it points, and the entry itself need not exist.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || resolved.isEmpty()
        || resolved != QFileInfo(folder).canonicalFilePath())
        return {};
    return resolved + QLatin1Char('/') + name;
}

// Goes by the name alone, so a .pdf without PDF content still gets the PDF icon.
QString documentIconFor(const QString &path)
{
    const QString extension = lowerExtension(path);
    if (documentIsImage(path))
        return QStringLiteral("image");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (isOneOf(extension, {"doc", "docx", "odt", "rtf"}))
        return QStringLiteral("article");
    if (isOneOf(extension, {"xls", "xlsx", "csv"}))
        return QStringLiteral("table_chart");
    if (isOneOf(extension, {"zip", "7z", "rar"}))
        return QStringLiteral("folder_zip");
    return QStringLiteral("description");
}

}  // namespace orbitra
