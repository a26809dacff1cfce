#include "platform/notificationschedule.h"

#include "platform/atomicfile.h"

#include "core/json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orbitra {

namespace {

constexpr char formatName[] = "orbitra-notifications";
constexpr int formatVersion = 1;

struct Contents {
    QHash<quint32, ScheduledNotification> entries;
    QHash<quint32, qint64> shown;  // id -> moment of the entry that was shown
};

struct ReadResult {
    Contents contents;
    bool present = false;
    QString unreadable;  // why the content does not add up; empty when it does
    QString failure;     // why the file could not be read at all
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Holds an advisory lock on a file beside the schedule for as long as it lives. A lock
// file, not the schedule itself: the schedule is replaced by rename, which a lock on the
// old inode would not cover.
class ScheduleLock {
public:
    explicit ScheduleLock(const QString &schedulePath)
    {
        const QByteArray name = QFile::encodeName(schedulePath + QStringLiteral(".lock"));
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = QStringLiteral("cannot open %1.lock: %2").arg(QDir::toNativeSeparators(schedulePath), errnoText(errno));
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = QStringLiteral("cannot lock %1.lock: %2").arg(QDir::toNativeSeparators(schedulePath), errnoText(errno));
                break;
            }
        }
    }
    ~ScheduleLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    Q_DISABLE_COPY_MOVE(ScheduleLock)
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

QString stringMember(const Json &object, const char *name, bool &ok)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        ok = false;
        return {};
    }
    return fromStd(it->get_ref<const std::string &>());
}

qint64 integerMember(const Json &object, const char *name, bool &ok)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) {
        ok = false;
        return 0;
    }
    return it->get<qint64>();
}

// Why the text is not a schedule, or empty when it is one.
QString parse(const QByteArray &bytes, Contents &contents)
{
    Json document;
    try {
        document = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::exception &error) {
        return QStringLiteral("not JSON (%1)").arg(QString::fromUtf8(error.what()));
    }
    if (!document.is_object() || document.value("format", std::string()) != formatName)
        return QStringLiteral("not a notification schedule");
    if (document.value("version", 0) != formatVersion)
        return QStringLiteral("a schedule of another version");
    const auto entries = document.find("entries");
    const auto shown = document.find("shown");
    if (entries == document.end() || !entries->is_array() || (shown != document.end() && !shown->is_array()))
        return QStringLiteral("no list of entries");
    bool ok = true;
    for (const Json &item : *entries) {
        if (!item.is_object())
            return QStringLiteral("an entry that is not an object");
        ScheduledNotification entry;
        const qint64 id = integerMember(item, "id", ok);
        entry.key = stringMember(item, "key", ok);
        entry.title = stringMember(item, "title", ok);
        entry.body = stringMember(item, "body", ok);
        entry.payload = stringMember(item, "payload", ok);
        entry.atMs = integerMember(item, "at", ok);
        if (!ok || id < 0 || id > 0x7FFFFFFF)
            return QStringLiteral("an entry with a missing or wrong member");
        entry.id = quint32(id);
        contents.entries.insert(entry.id, std::move(entry));
    }
    if (shown != document.end()) {
        for (const Json &item : *shown) {
            if (!item.is_object())
                return QStringLiteral("a shown entry that is not an object");
            const qint64 id = integerMember(item, "id", ok);
            const qint64 at = integerMember(item, "at", ok);
            if (!ok || id < 0 || id > 0x7FFFFFFF)
                return QStringLiteral("a shown entry with a missing or wrong member");
            contents.shown.insert(quint32(id), at);
        }
    }
    return {};
}

ReadResult read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.present = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.failure = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    result.unreadable = parse(bytes, result.contents);
    if (!result.unreadable.isEmpty())
        result.contents = {};
    return result;
}

QList<ScheduledNotification> sortedEntries(const Contents &contents)
{
    QList<ScheduledNotification> list = contents.entries.values();
    std::sort(list.begin(), list.end(), [](const ScheduledNotification &a, const ScheduledNotification &b) {
        return a.atMs != b.atMs ? a.atMs < b.atMs : a.id < b.id;
    });
    return list;
}

// A JSON string. Lone surrogates in a title become U+FFFD on the way to UTF-8, so the file
// always parses.
void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (uchar(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uchar(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Written by hand rather than through a JSON tree: a large household's schedule holds over
// a hundred thousand entries, and the tree would cost several times the text.
QByteArray encode(const Contents &contents)
{
    QByteArray out;
    out.reserve(64 + contents.entries.size() * 180);
    out += "{\"format\":\"";
    out += formatName;
    out += "\",\"version\":";
    out += QByteArray::number(formatVersion);
    out += ",\"entries\":[";
    bool first = true;
    for (const ScheduledNotification &entry : sortedEntries(contents)) {
        out += first ? "\n{\"id\":" : ",\n{\"id\":";
        first = false;
        out += QByteArray::number(entry.id);
        out += ",\"key\":";
        appendString(out, entry.key);
        out += ",\"title\":";
        appendString(out, entry.title);
        out += ",\"body\":";
        appendString(out, entry.body);
        out += ",\"payload\":";
        appendString(out, entry.payload);
        out += ",\"at\":";
        out += QByteArray::number(entry.atMs);
        out += '}';
    }
    out += "],\"shown\":[";
    first = true;
    for (auto it = contents.shown.cbegin(); it != contents.shown.cend(); ++it) {
        out += first ? "{\"id\":" : ",{\"id\":";
        first = false;
        out += QByteArray::number(it.key());
        out += ",\"at\":";
        out += QByteArray::number(it.value());
        out += '}';
    }
    out += "]}\n";
    return out;
}

// Moves an unreadable schedule out of the way, keeping its bytes; answers why it could not.
QString setAside(const QString &path)
{
    const QString stem = path + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString target = stem;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    QFile file(path);
    if (!file.rename(target))
        return QStringLiteral("%1 cannot be read and cannot be set aside: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString());
    syncFolder(QFileInfo(path).absolutePath());
    return {};
}

}  // namespace

struct NotificationSchedule::Cache {
    Contents contents;
    std::optional<FileIdentity> identity;  // none: no file when it was read
};

namespace {

// Runs change on the schedule's contents under the lock and writes them back when it
// answers true. The contents come from the cache while the file is the one it was taken
// from (the other process has not written since), else from the file.
template <typename Change>
QString update(const QString &path, int &writes, std::unique_ptr<NotificationSchedule::Cache> &cache, Change change)
{
    if (QString why; !makePrivateFolder(QFileInfo(path).absolutePath(), &why))
        return QStringLiteral("cannot create the folder of %1: %2").arg(QDir::toNativeSeparators(path), why);
    ScheduleLock lock(path);
    if (!lock.error().isEmpty())
        return lock.error();
    const std::optional<FileIdentity> identity = identityOf(path);
    bool mustWrite = false;
    if (!cache || cache->identity != identity) {
        cache.reset();
        ReadResult current = read(path);
        if (!current.failure.isEmpty())
            return current.failure;  // nothing is written over a file that could not be read
        if (!current.unreadable.isEmpty()) {
            if (const QString error = setAside(path); !error.isEmpty())
                return error;
            mustWrite = true;
        }
        cache = std::make_unique<NotificationSchedule::Cache>();
        cache->contents = std::move(current.contents);
        cache->identity = mustWrite ? std::nullopt : identity;
    }
    if (!change(cache->contents) && !mustWrite)
        return {};
    ++writes;
    FileIdentity written;
    const QString error = writeFileAtomically(path, {encode(cache->contents)}, &written);
    if (error.isEmpty())
        cache->identity = written;
    else
        cache.reset();  // the change is not on disk: read again next time
    return error;
}

}  // namespace

NotificationSchedule::NotificationSchedule(QString path) : m_path(std::move(path)) {}
NotificationSchedule::~NotificationSchedule() = default;

QString NotificationSchedule::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/notifications.json");
}

QString NotificationSchedule::apply(const QList<ScheduleChange> &changes)
{
    return update(m_path, m_writes, m_cache, [&changes](Contents &contents) {
        bool changed = false;
        // Each identifier's entry before this change, so that two keys sharing an identifier
        // in one run (the last one wins) do not count as a change when the end is the same.
        QHash<quint32, std::optional<ScheduledNotification>> before;
        const auto remember = [&](quint32 id) {
            if (!before.contains(id)) {
                const auto it = contents.entries.constFind(id);
                before.insert(id, it == contents.entries.cend() ? std::nullopt : std::optional(it.value()));
            }
        };
        for (const ScheduleChange &change : changes) {
            switch (change.kind) {
            case ScheduleChange::Schedule: {
                const auto shown = contents.shown.constFind(change.entry.id);
                if (shown != contents.shown.cend() && shown.value() == change.entry.atMs)
                    break;
                remember(change.entry.id);
                contents.entries.insert(change.entry.id, change.entry);
                break;
            }
            case ScheduleChange::Cancel:
                remember(change.entry.id);
                contents.entries.remove(change.entry.id);
                break;
            case ScheduleChange::CancelRecord:
                changed |= contents.entries.removeIf([&](const auto &it) {
                    return it.value().payload == change.entry.payload;
                }) > 0;
                break;
            case ScheduleChange::CancelAll:
                changed |= !contents.entries.isEmpty();
                contents.entries.clear();
                break;
            }
        }
        for (auto it = before.cbegin(); !changed && it != before.cend(); ++it) {
            const auto now = contents.entries.constFind(it.key());
            changed = now == contents.entries.cend() ? it.value().has_value() : it.value() != now.value();
        }
        return changed;
    });
}

QList<ScheduledNotification> NotificationSchedule::entries(QString *error) const
{
    const ReadResult result = read(m_path);
    if (error)
        *error = result.failure.isEmpty() ? result.unreadable : result.failure;
    return sortedEntries(result.contents);
}

QString NotificationSchedule::markDelivered(const QList<ScheduledNotification> &shown, qint64 nowMs)
{
    return update(m_path, m_writes, m_cache, [&](Contents &contents) {
        bool changed = false;
        for (const ScheduledNotification &entry : shown) {
            auto it = contents.entries.find(entry.id);
            if (it != contents.entries.end() && it.value().atMs == entry.atMs) {
                contents.entries.erase(it);
                changed = true;
            }
            contents.shown.insert(entry.id, entry.atMs);
        }
        // Too old to be shown late: nothing would show them, and nothing can bring them back.
        const qint64 oldest = nowMs - missedWindowMs;
        changed |= contents.entries.removeIf([oldest](const auto &it) { return it.value().atMs < oldest; }) > 0;
        changed |= contents.shown.removeIf([oldest](const auto &it) { return it.value() < oldest; }) > 0;
        return changed || !shown.isEmpty();
    });
}

QList<ScheduledNotification> NotificationSchedule::dueAt(const QList<ScheduledNotification> &entries, qint64 nowMs)
{
    QList<ScheduledNotification> due;
    for (const ScheduledNotification &entry : entries) {
        if (entry.atMs <= nowMs && entry.atMs >= nowMs - missedWindowMs)
            due.append(entry);
    }
    return due;
}

}  // namespace orbitra
