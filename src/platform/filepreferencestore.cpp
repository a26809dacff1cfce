#include "platform/filepreferencestore.h"

#include "platform/atomicfile.h"

#include "core/diagnostics.h"
#include "core/json.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>


namespace orbitra {

namespace {

using StoredValues = QMap<QString, std::variant<bool, QByteArray>>;

// The first line of the file: what it is, and the version of its layout.
constexpr char magicWord[] = "orbitra-preferences";
constexpr char firstLine[] = "orbitra-preferences 1\n";
// The header names each key once; one this long was not written by the program.
constexpr qint64 headerLimit = 16 * 1024 * 1024;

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
QString writeAtomically(const QString &path, const QByteArrayList &parts)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    return writeFileAtomically(path, parts);
}

// The header line lists every key with its flag, or with the length of its text in bytes;
// the texts follow it as they are, in the header's order, so that none is escaped.
QString writeValues(const QString &path, const StoredValues &values, const QString &migratedFrom)
{
    Json header = Json::object();
    QByteArrayList parts{QByteArray::fromRawData(firstLine, qsizetype(sizeof firstLine - 1))};
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (const bool *flag = std::get_if<bool>(&it.value())) {
            header[toStd(it.key())] = *flag;
        } else {
            const QByteArray &text = std::get<QByteArray>(it.value());
            header[toStd(it.key())] = quint64(text.size());
            parts.append(text);
        }
    }
    try {
        parts.insert(1, QByteArray::fromStdString(header.dump() + '\n'));
    } catch (const Json::exception &e) {
        return QStringLiteral("cannot encode the preferences: %1").arg(QString::fromUtf8(e.what()));
    }
    const QString error = writeAtomically(path, parts);
    // The file they were read from before they had a file of their own is read only once.
    if (error.isEmpty() && !migratedFrom.isEmpty() && QFile::remove(migratedFrom)) {
        syncFolder(QFileInfo(migratedFrom).absolutePath());
    }
    return error;
}

struct Loaded {
    StoredValues values;
    QString readFrom;   // the older file, when the values came from it
    QString error;      // why the file could not be read; empty when it could
    QString keptAs;     // where the unreadable file went
    QString keepError;  // why it could not be moved out of the way
};

// The older form, one JSON object of flags and texts. Answers the parse error, or an empty
// text with the flags and texts put in values.
QString parseJsonValues(const QByteArray &bytes, StoredValues &values)
{
    Json root;
    try {
        // Only top-level flags and texts are ours; nested values are skipped unbuilt so
        // that a hostile file cannot make us build a huge tree.
        root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                           [](int depth, Json::parse_event_t event, Json &) {
                               return depth == 0
                                      || (event != Json::parse_event_t::object_start
                                          && event != Json::parse_event_t::array_start);
                           });
    } catch (const Json::exception &e) {
        return QString::fromUtf8(e.what());
    }
    if (!root.is_object())
        return QStringLiteral("the top level is a JSON %1, not an object").arg(QString::fromUtf8(root.type_name()));
    for (auto it = root.cbegin(); it != root.cend(); ++it) {
        if (it->is_boolean())
            values.insert(fromStd(it.key()), it->get<bool>());
        else if (it->is_string())
            values.insert(fromStd(it.key()), QByteArray::fromStdString(it->get_ref<const std::string &>()));
    }
    return {};
}

// Answers why the file cannot be read, or an empty text with its values put in values.
// All of it is checked: the first line, the header, lengths that add up to exactly the
// bytes that follow it, and texts that are UTF-8.
QString readValues(QFile &file, StoredValues &values)
{
    if (!file.peek(qint64(sizeof magicWord - 1)).startsWith(magicWord)) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return file.errorString();
        return parseJsonValues(bytes, values);
    }
    const QByteArray first = file.readLine(64);
    if (first != QByteArrayView(firstLine))
        return QStringLiteral("the first line is \"%1\", not \"%2\"")
                .arg(QString::fromUtf8(first.trimmed()).left(40), QString::fromLatin1(firstLine).trimmed());
    const QByteArray line = file.readLine(headerLimit);
    if (!line.endsWith('\n'))
        return QStringLiteral("the header line is cut off");

    Json header;
    size_t keys = 0;
    bool nested = false;
    try {
        header = Json::parse(line.constData(), line.constData() + line.size() - 1,
                             [&](int depth, Json::parse_event_t event, Json &) {
                                 if (depth == 1 && event == Json::parse_event_t::key)
                                     ++keys;
                                 if (depth > 0 && (event == Json::parse_event_t::object_start
                                                   || event == Json::parse_event_t::array_start)) {
                                     nested = true;
                                     return false;
                                 }
                                 return true;
                             });
    } catch (const Json::exception &e) {
        return QStringLiteral("the header is not JSON: %1").arg(QString::fromUtf8(e.what()));
    }
    if (!header.is_object())
        return QStringLiteral("the header is a JSON %1, not an object").arg(QString::fromUtf8(header.type_name()));
    if (nested || keys != header.size())
        return QStringLiteral("the header repeats a key or nests a value");

    const qint64 remaining = file.size() - file.pos();
    qint64 textBytes = 0;
    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        if (it->is_number_unsigned()) {
            // Compared before adding, so that no length can overflow the sum.
            const quint64 length = it->get<quint64>();
            if (length > quint64(remaining - textBytes))
                return QStringLiteral("the header gives the texts more than the %1 bytes that follow it")
                        .arg(remaining);
            textBytes += qint64(length);
        } else if (!it->is_boolean()) {
            return QStringLiteral("the header gives \"%1\" a JSON %2, neither a flag nor a length")
                    .arg(fromStd(it.key()), QString::fromUtf8(it->type_name()));
        }
    }
    if (textBytes != remaining)
        return QStringLiteral("the header gives the texts %1 bytes, but %2 follow it").arg(textBytes).arg(remaining);

    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        const QString key = fromStd(it.key());
        if (it->is_boolean()) {
            values.insert(key, it->get<bool>());
            continue;
        }
        const qint64 length = qint64(it->get<quint64>());
        const QByteArray text = file.read(length);
        if (text.size() != length)
            return file.error() != QFileDevice::NoError ? file.errorString()
                                                        : QStringLiteral("the file ended early");
        if (!QByteArrayView(text).isValidUtf8())
            return QStringLiteral("the text of \"%1\" is not UTF-8").arg(key);
        values.insert(key, text);
    }
    return {};
}

// Reads path, or when there is no such file yet, the file the preferences were kept in
// before (legacyPath, may be empty).
Loaded load(const QString &path, const QString &legacyPath)
{
    Loaded result;
    QFile file(path);
    if (!file.exists()) {
        if (legacyPath.isEmpty() || !QFile::exists(legacyPath))
            return result;
        file.setFileName(legacyPath);
        result.readFrom = legacyPath;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
    } else {
        result.error = readValues(file, result.values);
        file.close();
    }
    if (result.error.isEmpty())
        return result;

    // Renaming keeps the exact bytes even when they cannot be read, and frees the name for
    // the next write.
    result.values.clear();
    const QString aside = unusedName(file.fileName() + QStringLiteral(".unreadable-") + timeStamp(), QString());
    if (file.rename(aside))
        result.keptAs = aside;
    else
        result.keepError = file.errorString();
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

FilePreferenceStore::FilePreferenceStore(const QString &path) : m_path(path)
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
    QFuture<Loaded> reading =
            QtConcurrent::run(&m_pool, [path = m_path, legacy = legacyPathOf(m_path)] { return load(path, legacy); });
    const Loaded loaded = co_await reading;
    m_values = loaded.values;
    m_refusal.clear();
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
            m_refusal = QStringLiteral("Orbitra preferences in %1 could not be read and could not be "
                                       "moved aside, so changes are not saved over them")
                                .arg(QDir::toNativeSeparators(m_path));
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
    return std::nullopt;
}

std::optional<QByteArray> FilePreferenceStore::utf8Text(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const QByteArray *value = std::get_if<QByteArray>(&it.value()))
        return *value;
    return std::nullopt;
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

QCoro::Task<> FilePreferenceStore::remove(const QString &key)
{
    m_values.remove(key);
    return save();
}

QCoro::Task<> FilePreferenceStore::save()
{
    // Before open() the map lacks what is on disk, and writing it would replace the file.
    if (!m_opened)
        throw PreferenceWriteError("Orbitra preferences were changed before they were opened");
    if (!m_refusal.isEmpty())
        throw PreferenceWriteError(toStd(m_refusal));
    // The snapshot is taken now, at call time; QMap and QByteArray share their data, so this
    // costs nothing until the next change.
    QFuture<QString> writing = QtConcurrent::run(
            &m_pool, [path = m_path, values = m_values, migratedFrom = std::exchange(m_migratedFrom, QString())] {
                return writeValues(path, values, migratedFrom);
            });
    const QString error = co_await writing;
    // Nothing of the store is touched after the wait: it may be gone by then.
    if (!error.isEmpty())
        throw PreferenceWriteError(toStd(QStringLiteral("Orbitra preferences could not be saved: ") + error));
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
