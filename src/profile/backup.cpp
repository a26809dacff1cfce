#include "profile/backup.h"

#include "core/json.h"
#include "core/jsonform.h"
#include "documents/documentfiles.h"
#include "platform/atomicfile.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orbitra {

namespace {

// No real manifest comes near this: ten thousand records of every kind take about 30 MB.
constexpr qint64 maxManifestBytes = 256ll << 20;
// Deflate cannot shrink data more than about 1,032 times; a larger claimed ratio is a lie.
constexpr qint64 maxInflation = 1100;
// Real documents (PDFs, photos, office files) barely shrink; only runs of one byte come near
// deflate's limit. A backup that would unpack to more than this many times its own size, plus
// the slack below, is a bomb and is refused whole.
constexpr qint64 maxArchiveInflation = 200;
constexpr qint64 inflationSlack = 64ll << 20;
constexpr qint64 chunkBytes = 1 << 20;

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

Zip openArchive(const QString &path)
{
    // Only a regular file, opened without waiting: a FIFO or a device given a .zip name
    // would block the read for ever.
    QString reason;
    const int fd = openRegularFile(path, &reason);
    if (fd < 0)
        throw BackupError(QStringLiteral("The backup file cannot be read: %1").arg(reason));
    int code = 0;
    zip_t *archive = zip_fdopen(fd, 0, &code);  // owns fd once it succeeds
    if (!archive) {
        ::close(fd);
        throw BackupError(QStringLiteral("The backup file cannot be read as a ZIP archive (%1).").arg(zipErrorText(code)));
    }
    return Zip(archive);
}

QString entryName(zip_t *archive, zip_uint64_t index)
{
    const char *name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    QString text = name ? QString::fromUtf8(name) : QString();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text;
}

bool isSymlink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// A name that stays inside the archive's own tree: relative, no drive, no "..", not a folder.
bool isPlainEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

// An id usable as a file name in the vault folder, and nothing else.
bool isPlainFileName(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") || id.toUtf8().size() > 200)
        return false;
    for (const QChar c : id) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool isPlainExtension(const QString &extension)
{
    if (extension.size() > 16)
        return false;
    return std::all_of(extension.begin(), extension.end(),
                       [](QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit(); });
}

std::optional<bool> flagSetting(const Json &settings, const char *name)
{
    const auto found = settings.find(name);
    if (found == settings.end() || found->is_null())
        return std::nullopt;
    if (!found->is_boolean())
        throw BackupError(QStringLiteral("The backup's setting \"%1\" is neither true nor false.").arg(QLatin1String(name)));
    return found->get<bool>();
}

// What a backup must hold to be taken for one: a manifest always has its version and its
// records; a JSON backup is either such a manifest or the records themselves, which name at
// least one of their lists or the budget. Anything less (an empty object) would restore an
// empty household over the user's.
enum class Kind { Json, Manifest };

bool namesRecords(const Json &object)
{
    static constexpr const char *keys[] = {"bills", "reminders", "documents", "vehicles", "expenses",
                                           "incomeSources", "savingsGoals", "monthlyBudget"};
    return std::any_of(std::begin(keys), std::end(keys), [&object](const char *key) { return object.contains(key); });
}

// payloadRead: the records of "data" when they were read from the text already (the root's
// "data" is then null).
BackupContents readBackupObject(const Json &root, Kind kind, std::optional<StoreData> payloadRead = std::nullopt)
{
    if (!root.is_object())
        throw BackupError(QString::fromLatin1(backuptexts::notABackup));
    const Json *payload = &root;
    const auto data = root.find("data");
    const bool hasData = data != root.end() && !data->is_null();
    if (hasData)
        payload = &*data;
    if (!payloadRead && !payload->is_object())
        throw BackupError(QString::fromLatin1(backuptexts::dataMissing));
    const auto version = root.find("schemaVersion");
    if (kind == Kind::Manifest && (version == root.end() || !version->is_number() || !(hasData || payloadRead)))
        throw BackupError(QString::fromLatin1(backuptexts::incompleteManifest));
    if (kind == Kind::Json && !hasData && !payloadRead && !namesRecords(root))
        throw BackupError(QString::fromLatin1(backuptexts::notABackup));
    BackupContents contents;
    // Every record, the budget and the settings are read before anything is replaced.
    contents.data = payloadRead ? std::move(*payloadRead) : readPayloadObject(*payload);
    const auto settings = root.find("settings");
    if (settings != root.end() && settings->is_object()) {
        contents.hasSettings = true;
        contents.darkMode = flagSetting(*settings, "darkMode");
        contents.notificationsEnabled = flagSetting(*settings, "notificationsEnabled");
    }
    return contents;
}

// Skips JSON whitespace from i.
size_t skipSpace(std::string_view text, size_t i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
        ++i;
    return i;
}

// The end of the string that starts at i (its opening quote), just past its closing quote;
// npos when it does not end.
size_t skipString(std::string_view text, size_t i)
{
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

// The end of the value that starts at i; npos when it does not end. Only the nesting and
// the strings are followed: the parser checks the rest.
size_t skipValue(std::string_view text, size_t i)
{
    int depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = skipString(text, i);
            if (i == std::string_view::npos)
                return i;
            if (depth == 0)
                return i;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth < 0)
                return std::string_view::npos;
            if (depth == 0)
                return i + 1;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
            return i;
        }
        ++i;
    }
    return depth == 0 ? i : std::string_view::npos;
}

// Where the value of the top-level object's one member "data" lies in the text, found
// without building anything. Nothing when the text is no object, or names "data" not
// exactly once as plain text (an escaped or repeated key is left to the whole parser).
std::optional<std::pair<size_t, size_t>> dataSpan(std::string_view text)
{
    size_t i = skipSpace(text, 0);
    if (i >= text.size() || text[i] != '{')
        return std::nullopt;
    std::optional<std::pair<size_t, size_t>> found;
    i = skipSpace(text, i + 1);
    if (i < text.size() && text[i] == '}')
        return std::nullopt;
    while (i < text.size()) {
        if (text[i] != '"')
            return std::nullopt;
        const size_t keyEnd = skipString(text, i);
        if (keyEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = text.substr(i, keyEnd - i);
        i = skipSpace(text, keyEnd);
        if (i >= text.size() || text[i] != ':')
            return std::nullopt;
        const size_t valueStart = skipSpace(text, i + 1);
        const size_t valueEnd = skipValue(text, valueStart);
        if (valueEnd == std::string_view::npos || valueEnd == valueStart)
            return std::nullopt;
        if (key == "\"data\"") {
            if (found)
                return std::nullopt;
            found = std::pair{valueStart, valueEnd};
        } else if (key.find('\\') != std::string_view::npos) {
            return std::nullopt;
        }
        i = skipSpace(text, valueEnd);
        if (i < text.size() && text[i] == ',')
            i = skipSpace(text, i + 1);
        else if (i < text.size() && text[i] == '}')
            return found;
        else
            return std::nullopt;
    }
    return std::nullopt;
}

// A backup's text read into its contents and its top-level object. A large backup's payload
// goes straight into records, as the store loads its own, never through a tree of the whole:
// the tree costs several times the text.
// notAnObject: the message for text that is JSON but no object.
// deferred, when given, receives the payload's text instead of its records, which are then
// left empty for readDeferredRecords (only where the payload could be found as text).
std::pair<BackupContents, Json> readBackupText(std::string_view text, const char *notAnObject, Kind kind,
                                               std::string *deferred = nullptr)
{
    if (const auto span = dataSpan(text)) {
        const std::string_view value = text.substr(span->first, span->second - span->first);
        if (value.front() == '{') {
            std::string rest;
            rest.reserve(text.size() - value.size() + 4);
            rest.append(text.substr(0, span->first)).append("null").append(text.substr(span->second));
            Json root = parseJsonText(rest);
            if (root.is_object()) {
                BackupContents contents = readBackupObject(root, kind, deferred ? StoreData{} : readPayload(value));
                if (deferred)
                    deferred->assign(value);
                return {std::move(contents), std::move(root)};
            }
        }
    }
    Json root = parseJsonText(text);
    if (!root.is_object())
        throw BackupError(QString::fromLatin1(notAnObject));
    BackupContents contents = readBackupObject(root, kind);
    return {std::move(contents), std::move(root)};
}

}  // namespace

BackupError::BackupError(const QString &message) : std::runtime_error(message.toStdString()) {}

BackupContents readBackupJson(std::string_view text)
{
    return readBackupText(text, backuptexts::notABackup, Kind::Json).first;
}

ArchiveContents readBackupArchive(const QString &path, bool deferRecords)
{
    const qint64 archiveBytes = QFileInfo(path).size();
    Zip archive = openArchive(path);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);

    // Names as the archive gives them, backslashes made slashes; the first of a name counts.
    QHash<QString, zip_uint64_t> byName;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(archive.get(), zip_uint64_t(i));
        if (!byName.contains(name))
            byName.insert(name, zip_uint64_t(i));
    }
    const auto manifest = byName.find(QStringLiteral("orbitra.json"));
    if (manifest == byName.end())
        throw BackupError(QString::fromLatin1(backuptexts::noManifest));

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), *manifest, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw BackupError(QStringLiteral("The backup's manifest cannot be read."));
    if (stat.size == 0)
        throw BackupError(QString::fromLatin1(backuptexts::emptyManifest));
    if (stat.size > zip_uint64_t(maxManifestBytes) || qint64(stat.size) > archiveBytes * maxInflation + chunkBytes)
        throw BackupError(QStringLiteral("The backup's manifest is too large to be a real one."));

    std::string text(stat.size, '\0');
    zip_file_t *file = zip_fopen_index(archive.get(), *manifest, 0);
    const zip_int64_t read = file ? zip_fread(file, text.data(), stat.size) : -1;
    const QString fault = file ? QString::fromUtf8(zip_strerror(archive.get())) : QString();
    if (file)
        zip_fclose(file);
    if (read != zip_int64_t(stat.size))
        throw BackupError(QStringLiteral("The backup's manifest cannot be read (%1).").arg(fault));

    ArchiveContents contents;
    auto [backup, root] = readBackupText(text, backuptexts::invalidManifest, Kind::Manifest,
                                         deferRecords ? &contents.deferredPayload : nullptr);
    contents.backup = std::move(backup);
    std::string().swap(text);  // the text goes before the vault is looked at

    const auto vaultFiles = root.find("vaultFiles");
    if (vaultFiles == root.end() || !vaultFiles->is_object())
        return contents;
    QSet<QString> ids;
    QSet<QString> fileNames;  // compared without case: two names must not meet on any disk
    qint64 unpacked = qint64(stat.size);
    qint64 compressed = 0;
    for (auto member = vaultFiles->begin(); member != vaultFiles->end(); ++member) {
        if (!member->is_string())
            continue;
        const QString id = QString::fromStdString(member.key());
        QString name = QString::fromStdString(member->get<std::string>());
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const auto entry = byName.find(name);
        if (entry == byName.end() || !isPlainEntryName(name) || !isPlainFileName(id) || ids.contains(id))
            continue;
        const QString extension = documentExtension(name).toLower();
        if (!isPlainExtension(extension))
            continue;
        const QString fileName = extension.isEmpty() ? id : id + QLatin1Char('.') + extension;
        if (fileNames.contains(fileName.toLower()) || isSymlink(archive.get(), *entry))
            continue;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), *entry, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || !(stat.valid & ZIP_STAT_COMP_SIZE))
            continue;
        if (stat.size == 0)
            continue;  // no content: nothing to restore
        // A claimed size no real file of this archive could have.
        if (qint64(stat.comp_size) > archiveBytes || qint64(stat.size) > qint64(stat.comp_size) * maxInflation + chunkBytes)
            continue;
        ids.insert(id);
        fileNames.insert(fileName.toLower());
        contents.vault.append({id, qint64(*entry), fileName, qint64(stat.size)});
        unpacked += qint64(stat.size);
        compressed += qint64(stat.comp_size);
    }
    // Entries that share their compressed bytes claim more than the archive holds.
    if (compressed > archiveBytes || unpacked > archiveBytes * maxArchiveInflation + inflationSlack)
        throw BackupError(QStringLiteral("This backup would unpack to far more than it can honestly hold (%1 from a "
                                         "file of %2), so it is not restored.")
                              .arg(formatDocumentSizeBytes(unpacked), formatDocumentSizeBytes(archiveBytes)));
    return contents;
}

void readDeferredRecords(ArchiveContents &contents)
{
    if (contents.deferredPayload.empty())
        return;
    contents.backup.data = readPayload(contents.deferredPayload);
    std::string().swap(contents.deferredPayload);
}

void unpackArchiveEntry(const QString &path, qint64 index, const QString &target,
                        const std::function<void(qint64 bytes)> &wrote)
{
    Zip archive = openArchive(path);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw BackupError(QStringLiteral("A vault file of the backup cannot be read."));
    zip_file_t *file = zip_fopen_index(archive.get(), zip_uint64_t(index), 0);
    if (!file)
        throw BackupError(QStringLiteral("A vault file of the backup cannot be read (%1).").arg(QString::fromUtf8(zip_strerror(archive.get()))));
    const auto closeEntry = qScopeGuard([file] { zip_fclose(file); });
    // A fresh file of the user's alone; never through a link or over something already there.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(target, systemErrorText(errno)));
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(target, out.errorString()));
    }
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0)
            throw BackupError(QStringLiteral("A vault file of the backup is damaged (%1).")
                                  .arg(QString::fromUtf8(zip_file_strerror(file))));
        if (got == 0)
            break;
        total += got;
        if (total > qint64(stat.size))
            throw BackupError(QStringLiteral("A vault file of the backup is larger than it says."));
        if (const int error = writeAllBytes(out.handle(), chunk.constData(), got); error != 0)
            throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(target, systemErrorText(error)));
        if (wrote)
            wrote(got);
    }
    if (total != qint64(stat.size))
        throw BackupError(QStringLiteral("A vault file of the backup is shorter than it says."));
    if (::fsync(out.handle()) != 0)
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(target, systemErrorText(errno)));
    out.close();
}

BackupManifest backupManifest(const StoreData &data, bool darkMode, bool notificationsEnabled,
                              const QString &exportedAt, const QList<std::pair<QString, QString>> &vaultFiles,
                              const QStringList &missing)
{
    // Everything but the payload is small: built as a tree with a stand-in for the payload,
    // which goes in as the text the store saves, never as a tree of its own.
    Json manifest = Json::object();
    manifest["orbitraBackup"] = true;
    manifest["portableBackup"] = true;
    manifest["schemaVersion"] = 2;
    manifest["appVersion"] = "2.9.1";
    manifest["exportedAt"] = exportedAt.toStdString();
    manifest["settings"] = Json{{"darkMode", darkMode}, {"notificationsEnabled", notificationsEnabled}};
    manifest["data"] = nullptr;
    Json files = Json::object();
    for (const auto &[id, name] : vaultFiles)
        files[id.toStdString()] = name.toStdString();
    manifest["vaultFiles"] = std::move(files);
    Json gone = Json::array();
    for (const QString &id : missing)
        gone.push_back(id.toStdString());
    manifest["missingVaultFiles"] = std::move(gone);
    manifest["notes"] = Json{
        {"documents", "Managed Orbitra vault files are embedded under /vault. External files are referenced only until moved into the vault."},
        {"security", "App-lock PIN and device-authentication settings are deliberately excluded."}};
    const std::string skeleton = manifest.dump(2);
    static constexpr std::string_view standIn = "\n  \"data\": null";
    const size_t at = skeleton.find(standIn);
    Q_ASSERT(at != std::string::npos);
    const size_t split = at + standIn.size() - 4;  // before "null"
    return {skeleton.substr(0, split), encodePayload(data), skeleton.substr(split + 4)};
}

void writeIndentedJson(std::string_view compact, int depth, std::string &out,
                       const std::function<void(std::string &out)> &flush)
{
    const auto newline = [&out](int level) {
        out += '\n';
        out.append(size_t(std::max(level, 0)) * 2, ' ');
    };
    for (size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        switch (c) {
        case '"': {
            // A string goes over whole, whatever it holds.
            const size_t end = std::min(skipString(compact, i), compact.size());
            out.append(compact.substr(i, end - i));
            i = end - 1;
            break;
        }
        case '{':
        case '[': {
            const char close = c == '{' ? '}' : ']';
            out += c;
            if (i + 1 < compact.size() && compact[i + 1] == close) {
                out += close;
                ++i;
            } else {
                newline(++depth);
            }
            break;
        }
        case '}':
        case ']':
            newline(--depth);
            out += c;
            break;
        case ',':
            out += c;
            newline(depth);
            break;
        case ':':
            out += ": ";
            break;
        case ' ':
        case '\n':
        case '\r':
        case '\t':
            break;
        default:
            out += c;
        }
        if (flush && out.size() >= size_t(chunkBytes))
            flush(out);
    }
}

std::string manifestText(const BackupManifest &manifest)
{
    std::string text = manifest.head;
    text.reserve(manifest.head.size() + manifest.payload.size() * 2 + manifest.tail.size());
    writeIndentedJson(manifest.payload, 1, text, {});
    text += manifest.tail;
    return text;
}

QString vaultEntryName(const QString &id, const QString &path)
{
    const QString extension = documentExtension(path).toLower();
    return QStringLiteral("vault/") + id + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
}

void writeBackupArchive(const QString &destination, const QList<std::pair<QString, QString>> &files,
                        const BackupManifest &manifest, const QString &workFolder,
                        const std::function<void(double done)> &progress)
{
    // The manifest is written out to a file and read from there, so that its pretty-printed
    // text is never held in memory whole. It and the archive as it grows live in the private
    // work folder: nobody else can read them, and the caller removes the folder afterwards.
    const QString manifestPath = workFolder + QStringLiteral("/orbitra.json");
    QFile manifestFile(manifestPath);
    const auto failedManifest = [&] {
        return BackupError(QStringLiteral("%1 cannot be written: %2").arg(manifestPath, manifestFile.errorString()));
    };
    const int manifestFd = ::open(QFile::encodeName(manifestPath).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (manifestFd < 0)
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(manifestPath, systemErrorText(errno)));
    if (!manifestFile.open(manifestFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(manifestFd);
        throw failedManifest();
    }
    std::string buffer = manifest.head;
    int writeError = 0;
    const auto flush = [&](std::string &out) {
        if (writeError == 0)
            writeError = writeAllBytes(manifestFile.handle(), out.data(), qint64(out.size()));
        out.clear();
    };
    writeIndentedJson(manifest.payload, 1, buffer, flush);
    buffer += manifest.tail;
    flush(buffer);
    manifestFile.close();
    if (writeError != 0)
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(destination, systemErrorText(writeError)));

    const QString building = workFolder + QStringLiteral("/backup.zip");
    int code = 0;
    zip_t *opened = zip_open(QFile::encodeName(building).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!opened)
        throw BackupError(QStringLiteral("%1 cannot be written (%2).").arg(destination, zipErrorText(code)));
    Zip archive(opened);
    const auto add = [&](const QString &name, zip_source_t *source) {
        if (!source)
            throw BackupError(QString::fromUtf8(zip_strerror(archive.get())));
        if (zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw BackupError(QString::fromUtf8(zip_strerror(archive.get())));
        }
    };
    for (const auto &[name, file] : files)
        add(name, zip_source_file(archive.get(), QFile::encodeName(file).constData(), 0, -1));
    add(QStringLiteral("orbitra.json"), zip_source_file(archive.get(), QFile::encodeName(manifestPath).constData(), 0, -1));
    if (progress) {
        const auto tell = [](zip_t *, double done, void *state) {
            (*static_cast<const std::function<void(double)> *>(state))(done);
        };
        zip_register_progress_callback_with_state(archive.get(), 0.005, tell, nullptr,
                                                  const_cast<std::function<void(double)> *>(&progress));
    }
    // The vault files are read now, one after another, as the archive is written.
    errno = 0;
    if (zip_close(archive.get()) != 0) {
        zip_error_t *error = zip_get_error(archive.get());
        const int system = zip_error_code_system(error);
        // The system's reason when there is one ("No space left on device"), not libzip's wrapper.
        const QString reason = zip_error_system_type(error) == ZIP_ET_SYS && system != 0
                                       ? systemErrorText(system)
                                       : QString::fromUtf8(zip_strerror(archive.get()));
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(destination, reason));
    }
    (void)archive.release();

    // Private, whole on the disk, and only then under the user's name for it.
    const QByteArray built = QFile::encodeName(building);
    const int fd = ::open(built.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool synced = fd >= 0 && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    const int syncError = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(destination, systemErrorText(syncError)));
    if (::rename(built.constData(), QFile::encodeName(destination).constData()) != 0)
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(destination, systemErrorText(errno)));
    syncFolder(QFileInfo(destination).absolutePath());
}

}  // namespace orbitra
