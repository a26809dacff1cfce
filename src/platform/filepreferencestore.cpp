#include "platform/filepreferencestore.h"

#include "platform/atomicfile.h"
#include "platform/preferencefile.h"

#include "core/diagnostics.h"
#include "core/json.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace orbitra {

// An encoded text on its way to the file, in a file of its own that has no name (or loses it
// at once) beside the preference file: it costs disk pages, never memory.
class SpoolFile {
public:
    SpoolFile() = default;
    ~SpoolFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(SpoolFile)

    // Answers why no such file can be made in folder, or an empty text.
    QString open(const QString &folder)
    {
        const QByteArray name = QFile::encodeName(folder);
#ifdef O_TMPFILE
        m_fd = ::open(name.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
#endif
        if (m_fd < 0) {
            // A file system without nameless files: a name, removed as soon as it is open.
            QByteArray pattern = name + "/.orbitra-spool-XXXXXX";
            m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (m_fd >= 0)
                ::unlink(pattern.constData());
        }
        if (m_fd < 0)
            return QStringLiteral("cannot make a working file in %1: %2")
                    .arg(QDir::toNativeSeparators(folder), systemErrorText(errno));
        return {};
    }
    // 0, or the errno of the write that failed.
    int append(std::string_view bytes)
    {
        const int error = writeAllBytes(m_fd, bytes.data(), qint64(bytes.size()));
        if (error == 0)
            m_size += qint64(bytes.size());
        return error;
    }
    FileRange range() const { return {m_fd, 0, m_size}; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

// A text on the writer's side: bytes, the spool file an encoded text was written to, or (when
// even that could not be written) the encoder, to make it again.
struct WriterText {
    QByteArray bytes;
    std::shared_ptr<const SpoolFile> spool;
    std::shared_ptr<const TextEncoder> encode;

    WritePart part() const { return spool ? WritePart(spool->range()) : WritePart(bytes); }
    std::optional<QByteArray> read() const
    {
        if (encode) {
            QByteArray text;
            try {
                (*encode)([&text](std::string_view piece) { text.append(piece.data(), qsizetype(piece.size())); });
            } catch (const std::exception &) {
                return std::nullopt;
            }
            return text;
        }
        if (!spool)
            return QByteArray(bytes.constData(), bytes.size());
        const FileRange range = spool->range();
        QByteArray text(qsizetype(range.size), Qt::Uninitialized);
        for (qint64 done = 0; done < range.size;) {
            const ssize_t n = ::pread(range.fd, text.data() + done, size_t(range.size - done), done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            done += n;
        }
        return text;
    }
};

// What stopped an encoded text from reaching its spool file.
struct SpoolFailure {
    QString reason;
};

// Where a text lies in the file: offset and length in bytes.
using TextPlaces = QMap<QString, std::pair<qint64, qint64>>;

// What the writes know of the file on disk; touched only on the store's own thread.
struct PreferenceDiskState {
    std::optional<FileIdentity> identity;  // as last read or written; none when there was none
    QString changedBehind;                 // set once the file was found changed by someone else
    TextPlaces placed;                     // the texts of that file, so that memory need not hold them
    // Texts the writer holds that the file does not: from a write that failed, or given back
    // to it by the store and not in the file.
    QMap<QString, WriterText> unwritten;
};

namespace {

using StoredValues = PreferenceValues;

QString timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

// stem + suffix, or stem-2 + suffix and so on when an earlier copy already took the name.
QString unusedName(const QString &stem, const QString &suffix)
{
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = stem + QLatin1Char('-') + QString::number(n) + suffix;
    return candidate;
}

// Keys come from the program, but a '/' or a leading dot must not move the copy elsewhere.
QString fileNameOf(const QString &key)
{
    QString name = key.left(100);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || c == '-' || c == '_' || (c == '.' && i > 0);
        if (!plain)
            name[i] = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("value") : name;
}

// Answers why the bytes could not be written, or an empty text once they are on disk.
QString writeAtomically(const QString &path, const QList<WritePart> &parts, FileIdentity *written = nullptr)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QString why; !makePrivateFolder(folder, &why))
        return QStringLiteral("cannot create the folder %1: %2").arg(QDir::toNativeSeparators(folder), why);
    return writePartsAtomically(path, parts, written);
}

QString writeValues(const QString &path, const PreferenceParts &values, const QString &migratedFrom,
                    FileIdentity *written, TextPlaces *placed)
{
    QList<WritePart> parts;
    if (const QString error = encodePreferenceFile(values, parts); !error.isEmpty())
        return error;
    // The texts follow the first line and the header, in the values' order.
    qint64 offset = sizeOf(parts.value(0)) + sizeOf(parts.value(1));
    placed->clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (const WritePart *text = std::get_if<WritePart>(&it.value())) {
            placed->insert(it.key(), {offset, sizeOf(*text)});
            offset += sizeOf(*text);
        }
    }
    const QString error = writeAtomically(path, parts, written);
    // The file they were read from before they had a file of their own is read only once.
    if (error.isEmpty() && !migratedFrom.isEmpty() && QFile::remove(migratedFrom)) {
        syncFolder(QFileInfo(migratedFrom).absolutePath());
    }
    return error;
}

// Writes the values unless the file is no longer the one last read or written: another
// program (or another copy of Orbitra) changed it, and writing would silently undo that.
// Once that is found every later write is refused too.
QString writeUnlessChanged(const QString &path, const HeldPreferenceValues &held, const QString &migratedFrom,
                           PreferenceDiskState &disk, bool keepOnFailure)
{
    if (disk.changedBehind.isEmpty() && identityOf(path) != disk.identity)
        disk.changedBehind = QStringLiteral("%1 was changed by another program after Orbitra read it, so it was not "
                                            "overwritten. Restart Orbitra to see that version.")
                                     .arg(QDir::toNativeSeparators(path));
    if (!disk.changedBehind.isEmpty())
        return disk.changedBehind;

    // The texts the writer holds are found only now, after the check: the file is still the
    // one they were placed in. One it holds is copied from it a little at a time: a flag write
    // beside a large payload then needs no more memory than the flag.
    PreferenceParts values;
    QMap<QString, WriterText> encoded;
    QFile current;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (const bool *flag = std::get_if<bool>(&it.value())) {
            values.insert(it.key(), *flag);
            continue;
        }
        if (const QByteArray *bytes = std::get_if<QByteArray>(&it.value())) {
            values.insert(it.key(), WritePart(*bytes));
            continue;
        }
        const DeferredText &deferred = std::get<DeferredText>(it.value());
        WriterText text;
        const auto kept = disk.unwritten.constFind(it.key());
        if (const std::shared_ptr<const TextEncoder> encode =
                    deferred.encode ? deferred.encode : kept != disk.unwritten.cend() ? kept->encode : nullptr) {
            // Spooled as it is made: a large payload is never whole in memory.
            auto spool = std::make_shared<SpoolFile>();
            // The first write may come before the folder exists.
            const QString folder = QFileInfo(path).absolutePath();
            QString why;
            if (!makePrivateFolder(folder, &why))
                why = QStringLiteral("cannot create the folder %1: %2").arg(QDir::toNativeSeparators(folder), why);
            else
                why = spool->open(folder);
            try {
                if (why.isEmpty()) {
                    (*encode)([&](std::string_view piece) {
                        if (!QByteArrayView(piece.data(), qsizetype(piece.size())).isValidUtf8())
                            throw SpoolFailure{QStringLiteral("the text of %1 is not UTF-8").arg(it.key())};
                        if (const int error = spool->append(piece); error != 0)
                            throw SpoolFailure{QStringLiteral("cannot write %1: %2")
                                                       .arg(QDir::toNativeSeparators(path), systemErrorText(error))};
                    });
                }
            } catch (const SpoolFailure &failure) {
                why = failure.reason;
            } catch (const std::exception &error) {
                return QStringLiteral("the text of %1 could not be made: %2").arg(it.key(), QString::fromUtf8(error.what()));
            }
            if (!why.isEmpty()) {
                // Not even spooled: the encoder stays, to make the text for the next write.
                if (keepOnFailure && deferred.encode)
                    disk.unwritten.insert(it.key(), {{}, {}, encode});
                return why;
            }
            text.spool = std::move(spool);
            encoded.insert(it.key(), text);
        } else if (kept != disk.unwritten.cend()) {
            text = *kept;
        } else if (const auto place = disk.placed.constFind(it.key()); place != disk.placed.cend()) {
            if (place->second > 0 && !current.isOpen()) {
                current.setFileName(path);
                if (!current.open(QIODevice::ReadOnly))
                    return QStringLiteral("%1 could not be read back: %2")
                            .arg(QDir::toNativeSeparators(path), current.errorString());
            }
            if (place->second > 0 && place->first + place->second > current.size())
                return QStringLiteral("%1 is shorter than when it was written").arg(QDir::toNativeSeparators(path));
            if (place->second > 0)
                values.insert(it.key(), WritePart(FileRange{current.handle(), place->first, place->second}));
            else
                values.insert(it.key(), WritePart(QByteArray("")));
            continue;
        } else {
            return QStringLiteral("the text of %1 is no longer at hand").arg(it.key());
        }
        values.insert(it.key(), text.part());
    }

    FileIdentity written;
    TextPlaces placed;
    const QString error = writeValues(path, values, migratedFrom, &written, &placed);
    if (error.isEmpty()) {
        disk.identity = written;
        disk.placed = std::move(placed);
        disk.unwritten.clear();
    } else {
        disk.identity = identityOf(path);  // a failed write leaves the old file, or none
        // The store's memory holds only a mark for these: a later write must still carry them,
        // unless the memory goes back to what it held before.
        for (auto it = encoded.cbegin(); keepOnFailure && it != encoded.cend(); ++it)
            disk.unwritten.insert(it.key(), it.value());
    }
    return error;
}

struct Loaded {
    StoredValues values;
    TextPlaces placed;  // where the texts lie in the file at the path
    QString readFrom;   // the older file, when the values came from it
    QString error;      // why its content could not be read; empty when it could
    QString keptAs;     // where the unreadable file went
    QString keepError;  // why it could not be moved out of the way
    // Why the file could not be read at all (no access, not there, not a file, a newer
    // format); nothing is moved then, and nothing may be written.
    QString failedPath;
    QString failure;
    std::optional<FileIdentity> identity;  // of the file at the path, none when absent
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the folders above path keep it from being reached: a link to a folder that is not
// there (a sync folder or disk that is not mounted). Empty when the file is simply absent.
QString unreachableFolder(const QString &path)
{
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        struct stat link {};
        const QByteArray name = QFile::encodeName(folder);
        if (::lstat(name.constData(), &link) == 0) {
            struct stat target {};
            if (::stat(name.constData(), &target) != 0)
                return QStringLiteral("the folder %1 is a link to %2, which is not there (a disk or folder that is "
                                      "not connected?)")
                        .arg(QDir::toNativeSeparators(folder), QFileInfo(folder).symLinkTarget());
            // Something that is not a folder there only keeps the file from being written,
            // and the write will say so: there is nothing to read, and nothing to lose.
            return {};
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return QStringLiteral("the folder %1 cannot be reached: %2").arg(QDir::toNativeSeparators(folder), errnoText(errno));
        if (folder == QFileInfo(folder).absolutePath())
            return {};
    }
}

// Opens the file at path for reading without ever blocking, or answers why it cannot be
// read: what is not a regular file (a FIFO would hang the open) is refused unopened. A
// missing file leaves `file` closed with no reason.
QString openForReading(const QString &path, QFile &file, std::optional<FileIdentity> &identity)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return unreachableFolder(path);
        return QStringLiteral("it cannot be reached: %1").arg(errnoText(errno));
    }
    struct stat target {};
    if (::stat(name.constData(), &target) != 0) {
        if (S_ISLNK(link.st_mode) && errno == ENOENT)
            return QStringLiteral("it is a link to %1, which is not there (a disk or folder that is not connected?)")
                    .arg(QFileInfo(path).symLinkTarget());
        return QStringLiteral("it cannot be reached: %1").arg(errnoText(errno));
    }
    if (!S_ISREG(target.st_mode))
        return QStringLiteral("it is not a regular file");
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("it cannot be opened: %1").arg(errnoText(errno));
    struct stat opened {};
    // It may have been replaced between the look and the open.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return QStringLiteral("it is not a regular file");
    }
    identity = identityOfOpenFile(fd);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("it cannot be opened: %1").arg(file.errorString());
    }
    return {};
}

// Reads path, or when there is no such file yet, the file the preferences were kept in
// before (legacyPath, may be empty). Only content that was read and does not add up is moved
// aside; a file that cannot be read at all is a failure that leaves everything as it is.
Loaded load(const QString &path, const QString &legacyPath)
{
    Loaded result;
    QFile file;
    QString failure = openForReading(path, file, result.identity);
    QString failedPath = path;
    if (failure.isEmpty() && !file.isOpen() && !legacyPath.isEmpty()) {
        std::optional<FileIdentity> legacyIdentity;
        failure = openForReading(legacyPath, file, legacyIdentity);
        failedPath = legacyPath;
        if (file.isOpen())
            result.readFrom = legacyPath;
    }
    if (!failure.isEmpty()) {
        result.failedPath = failedPath;
        result.failure = failure;
        return result;
    }
    if (!file.isOpen())
        return result;
    const QString readPath = result.readFrom.isEmpty() ? path : result.readFrom;
    QMap<QString, qint64> offsets;
    try {
        result.error = readPreferenceFile(file, readPath, result.values, &offsets);
    } catch (const PreferenceReadError &error) {
        result.failedPath = readPath;
        result.failure = error.reason();
        return result;
    }
    file.close();
    if (result.error.isEmpty()) {
        // Only the file at the path is rewritten, and read back from.
        if (result.readFrom.isEmpty()) {
            for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
                result.placed.insert(it.key(), {it.value(), std::get<QByteArray>(result.values.value(it.key())).size()});
        }
        return result;
    }

    // Renaming keeps the exact bytes even when they cannot be read, and frees the name for
    // the next write.
    result.values.clear();
    const QString aside = unusedName(readPath + QStringLiteral(".unreadable-") + timeStamp(), QString());
    QFile readFile(readPath);
    if (readFile.rename(aside)) {
        result.keptAs = aside;
        QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        syncFolder(QFileInfo(aside).absolutePath());
        if (result.readFrom.isEmpty())
            result.identity.reset();
    } else {
        result.keepError = readFile.errorString();
    }
    return result;
}

// The file the preferences were kept in before they had this format: the same name ending
// in .json, preferences.json beside preferences.dat.
QString legacyPathOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.suffix() == QLatin1String("json"))
        return {};
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".json");
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(const QString &path)
    : m_path(path), m_disk(std::make_shared<PreferenceDiskState>())
{
    // One thread: writes run in call order, so the last call's map is the one left on disk.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("preferences"));
}

FilePreferenceStore::~FilePreferenceStore()
{
    m_pool.waitForDone();
}

QString FilePreferenceStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/preferences.dat");
}

QCoro::Task<> FilePreferenceStore::open()
{
    // GCC 12 destroys a lambda made inside a co_await expression twice, so every job is
    // started in a statement of its own.
    QFuture<Loaded> reading = QtConcurrent::run(&m_pool, [path = m_path, legacy = legacyPathOf(m_path), disk = m_disk] {
        Loaded loaded = load(path, legacy);
        *disk = {loaded.identity, {}, loaded.placed, {}};
        return loaded;
    });
    const Loaded loaded = co_await reading;
    if (!loaded.failure.isEmpty()) {
        diagnostic(QStringLiteral("Orbitra preferences could not be read: %1: %2")
                           .arg(QDir::toNativeSeparators(loaded.failedPath), loaded.failure));
        throw PreferenceReadError(QDir::toNativeSeparators(loaded.failedPath), loaded.failure);
    }
    m_values.clear();
    for (auto it = loaded.values.cbegin(); it != loaded.values.cend(); ++it)
        m_values.insert(it.key(), std::visit([](const auto &value) { return HeldPreferenceValue(value); }, it.value()));
    m_refusal.clear();
    m_keptAside = loaded.keptAs;
    m_migratedFrom = loaded.error.isEmpty() ? loaded.readFrom : QString();
    if (!loaded.error.isEmpty()) {
        if (!loaded.keptAs.isEmpty()) {
            diagnostic(QStringLiteral("Orbitra preferences could not be read: %1; kept as %2")
                               .arg(loaded.error, QDir::toNativeSeparators(loaded.keptAs)));
        } else if (!loaded.readFrom.isEmpty()) {
            // Writes go to the new file and leave the old one as it is.
            diagnostic(QStringLiteral("Orbitra preferences could not be read: %1; could not keep it aside (%2), "
                                      "so it stays in %3")
                               .arg(loaded.error, loaded.keepError, QDir::toNativeSeparators(loaded.readFrom)));
        } else {
            m_refusal = QStringLiteral("%1 could not be read (%2) and could not be set aside (%3), so nothing is "
                                       "saved over it")
                                .arg(QDir::toNativeSeparators(m_path), loaded.error, loaded.keepError);
            diagnostic(QStringLiteral("Orbitra preferences could not be read: %1; could not keep it aside "
                                      "(%2), so changes will not be saved")
                               .arg(loaded.error, loaded.keepError));
        }
    }
    m_opened = true;
}

std::optional<bool> FilePreferenceStore::flag(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const bool *value = std::get_if<bool>(&it.value()))
        return *value;
    return std::nullopt;
}

std::optional<QString> FilePreferenceStore::text(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const QByteArray *value = std::get_if<QByteArray>(&it.value()))
        return QString::fromUtf8(*value);
    if (std::holds_alternative<DeferredText>(it.value())) {
        const std::optional<QByteArray> bytes = textOfWriter(key);
        return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> FilePreferenceStore::utf8Text(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const QByteArray *value = std::get_if<QByteArray>(&it.value()))
        return *value;
    if (std::holds_alternative<DeferredText>(it.value()))
        return textOfWriter(key);
    return std::nullopt;
}

std::optional<QByteArray> FilePreferenceStore::textOfWriter(const QString &key) const
{
    // Rare: the text's holder reads its own copy. Once the writes before this are done, the
    // writer's state is still, and is read here.
    m_pool.waitForDone();
    if (const auto kept = m_disk->unwritten.constFind(key); kept != m_disk->unwritten.cend())
        return kept->read();
    const auto place = m_disk->placed.constFind(key);
    if (place == m_disk->placed.cend())
        return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(place->first))
        return std::nullopt;
    QByteArray bytes = file.read(place->second);
    if (bytes.size() != place->second)
        return std::nullopt;
    return bytes;
}

QCoro::Task<> FilePreferenceStore::setFlag(const QString &key, bool value)
{
    m_values.insert(key, value);
    return save();
}

QCoro::Task<> FilePreferenceStore::setText(const QString &key, const QString &value)
{
    m_values.insert(key, value.toUtf8());
    return save();
}

QCoro::Task<> FilePreferenceStore::setUtf8Text(const QString &key, const QByteArray &value)
{
    // Stored as they are, bytes that are not UTF-8 would make the whole file unreadable.
    if (!QByteArrayView(value).isValidUtf8())
        return refuse(QStringLiteral("Orbitra preferences could not be saved: the text of %1 is not UTF-8").arg(key));
    m_values.insert(key, value);
    return save();
}

QCoro::Task<> FilePreferenceStore::setEncodedText(const QString &key, TextEncoder encode)
{
    m_values.insert(key, DeferredText{std::make_shared<const TextEncoder>(std::move(encode))});
    return save();
}

void FilePreferenceStore::releaseText(const QString &key)
{
    const auto it = m_values.find(key);
    if (it == m_values.end() || !std::holds_alternative<QByteArray>(it.value()))
        return;
    QByteArray bytes = std::get<QByteArray>(it.value());
    it.value() = DeferredText{};
    // The writer keeps the bytes only when the file does not hold them (read from the older file).
    QFuture<void> handing = QtConcurrent::run(&m_pool, [disk = m_disk, key, bytes = std::move(bytes)] {
        if (!disk->placed.contains(key))
            disk->unwritten.insert(key, {bytes, {}, {}});
    });
    Q_UNUSED(handing)
}

QCoro::Task<> FilePreferenceStore::remove(const QString &key)
{
    m_values.remove(key);
    return save();
}

QCoro::Task<> FilePreferenceStore::replaceValues(QList<PreferenceValue> values)
{
    QList<HeldPreferenceValue> given;
    QList<std::pair<QString, std::optional<HeldPreferenceValue>>> before;
    for (const PreferenceValue &value : values) {
        const QByteArray *text = std::get_if<QByteArray>(&value.value);
        if (!value.encode && text && !QByteArrayView(*text).isValidUtf8())
            co_await refuse(QStringLiteral("Orbitra preferences could not be saved: the text of %1 is not UTF-8").arg(value.key));
        if (value.encode)
            given.append(DeferredText{std::make_shared<const TextEncoder>(value.encode)});
        else
            given.append(std::visit([](const auto &v) { return HeldPreferenceValue(v); }, value.value));
        const auto it = m_values.constFind(value.key);
        before.append({value.key, it == m_values.cend() ? std::nullopt : std::optional(it.value())});
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_values.insert(values[i].key, given[i]);
    // A failed replacement leaves nothing behind, not even with the writer: a later write
    // must carry the values from before it.
    QCoro::Task<> saving = save(false);
    // What memory holds for each value once the save has it (a text to encode only a mark).
    QList<HeldPreferenceValue> held;
    for (const PreferenceValue &value : values)
        held.append(m_values.value(value.key));
    try {
        co_await std::move(saving);
    } catch (const PreferenceWriteError &) {
        // Nothing of it reached the disk: memory goes back too, unless a later change took the
        // key meanwhile (that change then owns the value).
        for (qsizetype i = before.size() - 1; i >= 0; --i) {
            const auto &[key, old] = before[i];
            const auto now = m_values.constFind(key);
            if (now == m_values.cend() || now.value() != held[i])
                continue;
            if (old)
                m_values.insert(key, *old);
            else
                m_values.remove(key);
        }
        throw;
    }
}

QCoro::Task<> FilePreferenceStore::save(bool keepOnFailure)
{
    // Before open() the map lacks what is on disk, and writing it would replace the file.
    if (!m_opened)
        throw PreferenceWriteError("Orbitra preferences were changed before they were opened");
    if (!m_refusal.isEmpty())
        throw PreferenceWriteError(toStd(m_refusal));
    // The snapshot is taken now, at call time; QMap and QByteArray share their data, so this
    // costs nothing until the next change.
    QFuture<QString> writing = QtConcurrent::run(
            &m_pool, [path = m_path, values = m_values, migratedFrom = std::exchange(m_migratedFrom, QString()),
                      disk = m_disk, keepOnFailure] {
                return writeUnlessChanged(path, values, migratedFrom, *disk, keepOnFailure);
            });
    // A text to be encoded is the writer's from now on: memory keeps only its mark, and the
    // state it encodes is let go once it is written.
    for (HeldPreferenceValue &value : m_values) {
        if (DeferredText *deferred = std::get_if<DeferredText>(&value); deferred && deferred->encode)
            *deferred = DeferredText{};
    }
    const QString error = co_await writing;
    // Nothing of the store is touched after the wait: it may be gone by then.
    if (!error.isEmpty())
        throw PreferenceWriteError(toStd(QStringLiteral("Orbitra preferences could not be saved: ") + error), error);
}

QCoro::Task<> FilePreferenceStore::refuse(QString reason)
{
    throw PreferenceWriteError(toStd(reason));
    co_return;
}

QCoro::Task<QString> FilePreferenceStore::keepAside(const QString &key, const QString &value)
{
    const QString name = key;  // the caller's key may be gone once this resumes
    const QString stem = QFileInfo(m_path).absolutePath() + QLatin1Char('/') + fileNameOf(key)
                         + QStringLiteral(".unreadable-") + timeStamp();
    // The free name is chosen on the store's thread, after every earlier copy is written.
    QFuture<std::pair<QString, QString>> writing = QtConcurrent::run(&m_pool, [stem, bytes = value.toUtf8()] {
        const QString target = unusedName(stem, QStringLiteral(".json"));
        return std::pair(target, writeAtomically(target, {bytes}));
    });
    const auto [keptAs, error] = co_await writing;
    if (error.isEmpty())
        co_return keptAs;
    diagnostic(QStringLiteral("Orbitra could not keep the unusable value of %1 aside: %2").arg(name, error));
    co_return QString();
}

}  // namespace orbitra
