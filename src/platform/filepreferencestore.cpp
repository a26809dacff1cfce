#include "platform/filepreferencestore.h"

#include "core/diagnostics.h"
#include "core/json.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orbitra {

namespace {

using StoredValues = QMap<QString, std::variant<bool, QString>>;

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

#ifdef Q_OS_UNIX
// The rename inside QSaveFile::commit() is only durable once the folder itself is synced.
// Some file systems refuse to sync a folder; the file's own data is on disk by then.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
#endif

// Answers why the bytes could not be written, or an empty text once they are on disk.
QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), error);
    }
    // Qt 6.4's commit() does not notice that flushing its buffer failed (a full disk, a
    // file-size limit) and would rename an empty file over the good one: flush first.
    if (!file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), error);
    }
    if (!file.commit())
        return QStringLiteral("cannot save %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
#ifdef Q_OS_UNIX
    syncFolder(folder);
#endif
    return {};
}

QString writeValues(const QString &path, const StoredValues &values)
{
    Json root = Json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (const bool *flag = std::get_if<bool>(&it.value()))
            root[toStd(it.key())] = *flag;
        else
            root[toStd(it.key())] = toStd(std::get<QString>(it.value()));
    }
    std::string bytes;
    try {
        bytes = root.dump(2);
    } catch (const Json::exception &e) {
        return QStringLiteral("cannot encode the preferences: %1").arg(QString::fromUtf8(e.what()));
    }
    bytes += '\n';
    return writeAtomically(path, QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
}

struct Loaded {
    StoredValues values;
    QString error;      // why the file could not be read; empty when it could
    QString keptAs;     // where the unreadable file went
    QString keepError;  // why it could not be moved out of the way
};

// Answers the parse error, or an empty text with the flags and texts put in values.
QString parseValues(const QByteArray &bytes, StoredValues &values)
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
            values.insert(fromStd(it.key()), fromStd(it->get_ref<const std::string &>()));
    }
    return {};
}

Loaded load(const QString &path)
{
    Loaded result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            result.error = file.errorString();
        else
            result.error = parseValues(bytes, result.values);
        file.close();
    }
    if (result.error.isEmpty())
        return result;

    // Renaming keeps the exact bytes even when they cannot be read, and frees the name for
    // the next write.
    result.values.clear();
    const QString aside = unusedName(path + QStringLiteral(".unreadable-") + timeStamp(), QString());
    if (file.rename(aside))
        result.keptAs = aside;
    else
        result.keepError = file.errorString();
    return result;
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
           + QStringLiteral("/preferences.json");
}

QCoro::Task<> FilePreferenceStore::open()
{
    // GCC 12 destroys a lambda made inside a co_await expression twice, so every job is
    // started in a statement of its own.
    QFuture<Loaded> reading = QtConcurrent::run(&m_pool, [path = m_path] { return load(path); });
    const Loaded loaded = co_await reading;
    m_values = loaded.values;
    m_refusal.clear();
    if (!loaded.error.isEmpty()) {
        if (!loaded.keptAs.isEmpty()) {
            diagnostic(QStringLiteral("Orbitra preferences could not be read: %1; kept as %2")
                               .arg(loaded.error, QDir::toNativeSeparators(loaded.keptAs)));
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
    if (const QString *value = std::get_if<QString>(&it.value()))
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
    // The snapshot is taken now, at call time; QMap and QString share their data, so this
    // costs nothing until the next change.
    QFuture<QString> writing =
            QtConcurrent::run(&m_pool, [path = m_path, values = m_values] { return writeValues(path, values); });
    const QString error = co_await writing;
    // Nothing of the store is touched after the wait: it may be gone by then.
    if (!error.isEmpty())
        throw PreferenceWriteError(toStd(QStringLiteral("Orbitra preferences could not be saved: ") + error));
}

QCoro::Task<QString> FilePreferenceStore::keepAside(const QString &key, const QString &value)
{
    const QString name = key;  // the caller's key may be gone once this resumes
    const QString stem = QFileInfo(m_path).absolutePath() + QLatin1Char('/') + fileNameOf(key)
                         + QStringLiteral(".unreadable-") + timeStamp();
    // The free name is chosen on the store's thread, after every earlier copy is written.
    QFuture<std::pair<QString, QString>> writing = QtConcurrent::run(&m_pool, [stem, bytes = value.toUtf8()] {
        const QString target = unusedName(stem, QStringLiteral(".json"));
        return std::pair(target, writeAtomically(target, bytes));
    });
    const auto [keptAs, error] = co_await writing;
    if (error.isEmpty())
        co_return keptAs;
    diagnostic(QStringLiteral("Orbitra could not keep the unusable value of %1 aside: %2").arg(name, error));
    co_return QString();
}

}  // namespace orbitra
