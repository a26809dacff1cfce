#include "profile/backup.h"

#include "core/json.h"
#include "core/jsonread.h"
#include "documents/documentfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace orbitra {

namespace {

// No real manifest comes near this: ten thousand records of every kind take about 30 MB.
constexpr qint64 maxManifestBytes = 256ll << 20;
// Deflate cannot shrink data more than about 1,032 times; a larger claimed ratio is a lie.
constexpr qint64 maxInflation = 1100;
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
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        throw BackupError(QStringLiteral("The backup file cannot be read as a ZIP archive (%1).").arg(zipErrorText(code)));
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

BackupContents readBackupObject(const Json &root)
{
    if (!root.is_object())
        throw BackupError(QString::fromLatin1(backuptexts::notABackup));
    const Json *payload = &root;
    const auto data = root.find("data");
    if (data != root.end() && !data->is_null())
        payload = &*data;
    if (!payload->is_object())
        throw BackupError(QString::fromLatin1(backuptexts::dataMissing));
    BackupContents contents;
    // Every record, the budget and the settings are read before anything is replaced.
    contents.data = readPayloadObject(*payload);
    const auto settings = root.find("settings");
    if (settings != root.end() && settings->is_object()) {
        contents.hasSettings = true;
        contents.darkMode = flagSetting(*settings, "darkMode");
        contents.notificationsEnabled = flagSetting(*settings, "notificationsEnabled");
    }
    return contents;
}

}  // namespace

BackupError::BackupError(const QString &message) : std::runtime_error(message.toStdString()) {}

BackupContents readBackupJson(std::string_view text)
{
    return readBackupObject(parseJsonText(text));
}

ArchiveContents readBackupArchive(const QString &path)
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

    const Json root = parseJsonText(text);
    if (!root.is_object())
        throw BackupError(QString::fromLatin1(backuptexts::invalidManifest));
    ArchiveContents contents;
    contents.backup = readBackupObject(root);

    const auto vaultFiles = root.find("vaultFiles");
    if (vaultFiles == root.end() || !vaultFiles->is_object())
        return contents;
    QSet<QString> ids;
    QSet<QString> fileNames;  // compared without case: two names must not meet on any disk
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
    }
    return contents;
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
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(target, out.errorString()));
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
        if (out.write(chunk.constData(), got) != got)
            throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(target, out.errorString()));
        if (wrote)
            wrote(got);
    }
    if (total != qint64(stat.size))
        throw BackupError(QStringLiteral("A vault file of the backup is shorter than it says."));
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw BackupError(QStringLiteral("%1 cannot be written: %2").arg(target, out.errorString()));
    out.close();
}

std::string backupManifest(const StoreData &data, bool darkMode, bool notificationsEnabled, const QString &exportedAt,
                           const QList<std::pair<QString, QString>> &vaultFiles, const QStringList &missing)
{
    Json manifest = Json::object();
    manifest["orbitraBackup"] = true;
    manifest["portableBackup"] = true;
    manifest["schemaVersion"] = 2;
    manifest["appVersion"] = "2.9.1";
    manifest["exportedAt"] = exportedAt.toStdString();
    manifest["settings"] = Json{{"darkMode", darkMode}, {"notificationsEnabled", notificationsEnabled}};
    manifest["data"] = dataPayload(data);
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
    return manifest.dump(2);
}

QString vaultEntryName(const QString &id, const QString &path)
{
    const QString extension = documentExtension(path).toLower();
    return QStringLiteral("vault/") + id + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
}

void writeBackupArchive(const QString &destination, const QList<std::pair<QString, QString>> &files,
                        const std::string &manifest, const std::function<void(double done)> &progress)
{
    int code = 0;
    // libzip writes the archive to a temporary file beside the destination when it is
    // closed, and renames it into place only once the whole archive is written.
    zip_t *opened = zip_open(QFile::encodeName(destination).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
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
    add(QStringLiteral("orbitra.json"), zip_source_buffer(archive.get(), manifest.data(), manifest.size(), 0));
    if (progress) {
        const auto tell = [](zip_t *, double done, void *state) {
            (*static_cast<const std::function<void(double)> *>(state))(done);
        };
        zip_register_progress_callback_with_state(archive.get(), 0.005, tell, nullptr,
                                                  const_cast<std::function<void(double)> *>(&progress));
    }
    // The vault files are read now, one after another, as the archive is written.
    if (zip_close(archive.get()) != 0)
        throw BackupError(QString::fromUtf8(zip_strerror(archive.get())));
    (void)archive.release();
}

}  // namespace orbitra
