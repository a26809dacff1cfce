#include "platform/notificationschedule.h"

#include "platform/atomicfile.h"

#include "core/json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitra {

namespace {

constexpr char formatName[] = "orbitra-notifications";
constexpr int formatVersion = 1;

struct Contents {
    QHash<quint32, ScheduledNotification> entries;
    QHash<quint32, qint64> shown;  // id -> moment of the entry that was shown
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why something that is not a regular file cannot be the schedule or its lock.
QString notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISLNK(mode))
        return QStringLiteral("it is a link, not a file");
    return QStringLiteral("it is not a regular file");
}

// Opens name with flags (O_NONBLOCK is added: a pipe's open would wait for a writer), refusing
// what is not a regular file, unopened where it can be told beforehand and closed again if it
// was swapped in between. Answers the descriptor, or -1 with the reason; absent is set when
// there is nothing at the path.
int openRegular(const QByteArray &name, int flags, QString &reason, bool *absent = nullptr)
{
    const bool followLinks = !(flags & O_NOFOLLOW);
    struct stat before {};
    if ((followLinks ? ::stat(name.constData(), &before) : ::lstat(name.constData(), &before)) == 0) {
        if (!S_ISREG(before.st_mode)) {
            reason = notAFile(before.st_mode);
            return -1;
        }
    } else if ((errno == ENOENT || errno == ENOTDIR) && absent && !(flags & O_CREAT)) {
        *absent = true;
        return -1;
    }
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if ((errno == ENOENT || errno == ENOTDIR) && absent) {
            *absent = true;
            return -1;
        }
        reason = errno == ELOOP ? notAFile(S_IFLNK) : errnoText(errno);
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        reason = notAFile(opened.st_mode);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Holds an advisory lock on a file beside the schedule for as long as it lives. A lock
// file, not the schedule itself: the schedule is replaced by rename, which a lock on the
// old inode would not cover. Links are not followed: a lock on some other file is none.
class ScheduleLock {
public:
    explicit ScheduleLock(const QString &schedulePath)
    {
        const QString shown = QDir::toNativeSeparators(schedulePath) + QStringLiteral(".lock");
        QString reason;
        m_fd = openRegular(QFile::encodeName(schedulePath + QStringLiteral(".lock")), O_RDWR | O_CREAT | O_NOFOLLOW,
                           reason);
        if (m_fd < 0) {
            m_error = QStringLiteral("cannot lock %1: %2").arg(shown, reason);
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = QStringLiteral("cannot lock %1: %2").arg(shown, errnoText(errno));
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

// The file's bytes for the JSON reader, a buffer at a time; a read that fails ends the input
// and is kept, so that it is not mistaken for a file cut short.
class FileInput final : public std::streambuf {
public:
    explicit FileInput(int fd) : m_fd(fd) {}
    int error() const { return m_error; }

protected:
    int_type underflow() override
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, m_buffer, sizeof m_buffer);
            if (got > 0) {
                setg(m_buffer, m_buffer, m_buffer + got);
                return traits_type::to_int_type(m_buffer[0]);
            }
            if (got == 0)
                return traits_type::eof();
            if (errno != EINTR) {
                m_error = errno;
                return traits_type::eof();
            }
        }
    }

private:
    int m_fd;
    int m_error = 0;
    char m_buffer[64 * 1024];
};

// One entry as it stands in the file: texts still UTF-8, so that a reader that keeps few
// of them converts few.
struct RawEntry {
    qint64 id = 0;
    qint64 at = 0;
    std::string key, title, body, payload;
};

// Reads a schedule's JSON as events (no tree), handing each whole entry and shown pair to the
// sink as it ends, and finds what a tree would have shown wrong with it, in the same order of
// checks: the format, the version, the lists, then the first bad entry and shown pair. A key
// given twice counts the last time, as in a tree. The sink sees restartEntries() and
// restartShown() when a list begins, and must drop what it has when the result is an error.
//
// Sink: restartEntries(), entry(RawEntry &), restartShown(), shown(quint32 id, qint64 at).
template <typename Sink>
class ScheduleReader {
public:
    explicit ScheduleReader(Sink &sink) : m_sink(sink) {}

    // Why the text is not a schedule, or empty when it is one.
    QString verdict() const
    {
        if (!m_syntax.isEmpty())
            return m_syntax;
        if (!m_object || !m_formatOk)
            return QStringLiteral("not a notification schedule");
        if (!m_versionOk)
            return QStringLiteral("a schedule of another version");
        if (m_entries != List::Array || m_shown == List::Other)
            return QStringLiteral("no list of entries");
        if (!m_entryError.isEmpty())
            return m_entryError;
        return m_shownError;
    }

    // The nlohmann SAX interface.
    bool null() { return scalar(Kind::Other); }
    bool boolean(bool) { return scalar(Kind::Other); }
    bool number_integer(std::int64_t value) { return scalar(Kind::Integer, value); }
    bool number_unsigned(std::uint64_t value) { return scalar(Kind::Integer, qint64(value)); }
    bool number_float(double value, const std::string &)
    {
        m_float = value;
        return scalar(Kind::Float);
    }
    bool string(std::string &value)
    {
        m_text = &value;
        return scalar(Kind::String);
    }
    bool binary(Json::binary_t &) { return scalar(Kind::Other); }
    bool start_object(std::size_t)
    {
        m_frames.push_back(open(Kind::Object));
        return true;
    }
    bool start_array(std::size_t)
    {
        m_frames.push_back(open(Kind::Array));
        return true;
    }
    bool end_array()
    {
        m_frames.pop_back();
        return true;
    }
    bool end_object()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame == Frame::Entry)
            endEntry();
        else if (frame == Frame::ShownPair)
            endShownPair();
        return true;
    }
    bool key(std::string &name)
    {
        m_key = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        m_syntax = QStringLiteral("not JSON (%1)").arg(QString::fromUtf8(error.what()));
        return false;
    }

private:
    enum class Kind { Object, Array, String, Integer, Float, Other };
    enum class Frame : unsigned char { Top, Entries, Entry, Shown, ShownPair, Skipped };
    enum class List { Missing, Array, Other };
    // Members of an entry, one bit each once present with the right kind of value.
    enum Member : unsigned { Id = 1, Key = 2, Title = 4, Body = 8, Payload = 16, At = 32, All = 63 };

    bool scalar(Kind kind, qint64 integer = 0)
    {
        m_integer = integer;
        open(kind);
        return true;
    }

    static bool inRange(qint64 id) { return id >= 0 && id <= 0x7FFFFFFF; }

    // Takes a value where it stands; answers how a container opened here is read.
    Frame open(Kind kind)
    {
        if (m_frames.empty()) {
            m_object = kind == Kind::Object;
            return m_object ? Frame::Top : Frame::Skipped;
        }
        switch (m_frames.back()) {
        case Frame::Top:
            return topMember(kind);
        case Frame::Entries:
            if (kind == Kind::Object) {
                m_entry.id = m_entry.at = 0;
                m_members = 0;
                return Frame::Entry;
            }
            failOnce(m_entryError, QStringLiteral("an entry that is not an object"));
            return Frame::Skipped;
        case Frame::Shown:
            if (kind == Kind::Object) {
                m_pairId = m_pairAt = 0;
                m_members = 0;
                return Frame::ShownPair;
            }
            failOnce(m_shownError, QStringLiteral("a shown entry that is not an object"));
            return Frame::Skipped;
        case Frame::Entry:
            entryMember(kind);
            return Frame::Skipped;
        case Frame::ShownPair:
            shownMember(kind);
            return Frame::Skipped;
        case Frame::Skipped:
            break;
        }
        return Frame::Skipped;
    }

    Frame topMember(Kind kind)
    {
        if (m_key == "format") {
            m_formatOk = kind == Kind::String && *m_text == formatName;
        } else if (m_key == "version") {
            // Any number that converts to the version, as a tree's value<int>() took it.
            if (kind == Kind::Integer)
                m_versionOk = m_integer == formatVersion;  // no narrowing: 2^32 + 1 is not 1
            else
                m_versionOk = kind == Kind::Float && m_float >= formatVersion && m_float < formatVersion + 1;
        } else if (m_key == "entries") {
            m_entries = kind == Kind::Array ? List::Array : List::Other;
            m_entryError.clear();
            if (kind == Kind::Array) {
                m_sink.restartEntries();
                return Frame::Entries;
            }
        } else if (m_key == "shown") {
            m_shown = kind == Kind::Array ? List::Array : List::Other;
            m_shownError.clear();
            if (kind == Kind::Array) {
                m_sink.restartShown();
                return Frame::Shown;
            }
        }
        return Frame::Skipped;
    }

    void setMember(unsigned member, bool right)
    {
        m_members = right ? m_members | member : m_members & ~member;
    }

    void text(unsigned member, std::string &target, Kind kind)
    {
        setMember(member, kind == Kind::String);
        if (kind == Kind::String)
            target.swap(*m_text);
    }

    void entryMember(Kind kind)
    {
        if (m_key == "id") {
            setMember(Id, kind == Kind::Integer);
            m_entry.id = m_integer;
        } else if (m_key == "at") {
            setMember(At, kind == Kind::Integer);
            m_entry.at = m_integer;
        } else if (m_key == "key") {
            text(Key, m_entry.key, kind);
        } else if (m_key == "title") {
            text(Title, m_entry.title, kind);
        } else if (m_key == "body") {
            text(Body, m_entry.body, kind);
        } else if (m_key == "payload") {
            text(Payload, m_entry.payload, kind);
        }
    }

    void shownMember(Kind kind)
    {
        if (m_key == "id") {
            setMember(Id, kind == Kind::Integer);
            m_pairId = m_integer;
        } else if (m_key == "at") {
            setMember(At, kind == Kind::Integer);
            m_pairAt = m_integer;
        }
    }

    void endEntry()
    {
        if (!m_entryError.isEmpty())
            return;  // the list is already bad: nothing more of it counts
        if (m_members != All || !inRange(m_entry.id)) {
            m_entryError = QStringLiteral("an entry with a missing or wrong member");
            return;
        }
        m_sink.entry(m_entry);
    }

    void endShownPair()
    {
        if (!m_shownError.isEmpty())
            return;
        if (m_members != (Id | At) || !inRange(m_pairId)) {
            m_shownError = QStringLiteral("a shown entry with a missing or wrong member");
            return;
        }
        m_sink.shown(quint32(m_pairId), m_pairAt);
    }

    static void failOnce(QString &error, const QString &reason)
    {
        if (error.isEmpty())
            error = reason;
    }

    Sink &m_sink;
    std::vector<Frame> m_frames;
    std::string m_key;
    // The scalar being taken.
    qint64 m_integer = 0;
    double m_float = 0;
    std::string *m_text = nullptr;

    RawEntry m_entry;
    qint64 m_pairId = 0, m_pairAt = 0;
    unsigned m_members = 0;

    bool m_object = false, m_formatOk = false, m_versionOk = false;
    List m_entries = List::Missing, m_shown = List::Missing;
    QString m_syntax, m_entryError, m_shownError;
};

struct ReadResult {
    bool present = false;
    QString unreadable;  // why the content does not add up; empty when it does
    QString failure;     // why the file could not be read at all
};

// Opens the schedule at path for reading; fd is -1 when there is nothing there (an empty
// schedule) or when it cannot be read (failure says why).
ReadResult openSchedule(const QString &path, int &fd)
{
    ReadResult result;
    QString reason;
    bool absent = false;
    fd = openRegular(QFile::encodeName(path), O_RDONLY, reason, &absent);
    result.present = !absent;
    if (fd < 0 && !absent)
        result.failure = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return result;
}

// Streams the open schedule into the sink, and closes it.
template <typename Sink>
void parseInto(const QString &path, int fd, Sink &sink, ReadResult &result)
{
    FileInput input(fd);
    std::istream stream(&input);
    ScheduleReader<Sink> reader(sink);
    Json::sax_parse(stream, &reader);
    ::close(fd);
    if (input.error() != 0)
        result.failure = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), errnoText(input.error()));
    else
        result.unreadable = reader.verdict();
}

template <typename Sink>
ReadResult readInto(const QString &path, Sink &sink)
{
    int fd = -1;
    ReadResult result = openSchedule(path, fd);
    if (fd >= 0)
        parseInto(path, fd, sink, result);
    return result;
}

ScheduledNotification toNotification(RawEntry &raw)
{
    return {quint32(raw.id), fromStd(raw.key), fromStd(raw.title), fromStd(raw.body), fromStd(raw.payload), raw.at};
}

// Everything, for a reader that rewrites the whole file.
struct ContentsSink {
    Contents contents;
    void restartEntries() { contents.entries.clear(); }
    void entry(RawEntry &raw) { contents.entries.insert(quint32(raw.id), toNotification(raw)); }
    void restartShown() { contents.shown.clear(); }
    void shown(quint32 id, qint64 at) { contents.shown.insert(id, at); }
};

ReadResult read(const QString &path, Contents &contents)
{
    ContentsSink sink;
    ReadResult result = readInto(path, sink);
    if (result.failure.isEmpty() && result.unreadable.isEmpty())
        contents = std::move(sink.contents);
    return result;
}

bool sooner(const ScheduledNotification &a, const ScheduledNotification &b)
{
    return a.atMs != b.atMs ? a.atMs < b.atMs : a.id < b.id;
}

// The entries straight into the list that is answered, rather than a table copied into one.
struct ListSink {
    QList<ScheduledNotification> list;
    QHash<quint32, qsizetype> at;  // where each identifier is in the list
    void restartEntries()
    {
        list.clear();
        at.clear();
    }
    void entry(RawEntry &raw)
    {
        const auto it = at.constFind(quint32(raw.id));
        if (it == at.cend()) {
            at.insert(quint32(raw.id), list.size());
            list.append(toNotification(raw));
        } else {
            list[*it] = toNotification(raw);  // a later entry with the same identifier replaces it
        }
    }
    void restartShown() {}
    void shown(quint32, qint64) {}
};

// The due entries (the soonest few), the next moment and whether anything is stale.
struct UpcomingSink {
    UpcomingSink(qint64 now, const ShownMoments &skip, qsizetype limit) : now(now), skip(skip), limit(limit) {}

    qint64 now;
    const ShownMoments &skip;
    qsizetype limit;
    QHash<quint32, ScheduledNotification> due;
    bool trimmed = false;
    qint64 next = 0;
    bool stale = false;

    void restartEntries()
    {
        due.clear();
        trimmed = stale = false;
        next = 0;
    }
    void entry(RawEntry &raw)
    {
        const quint32 id = quint32(raw.id);
        due.remove(id);  // a later entry with the same identifier replaces an earlier one
        if (raw.at > now) {
            next = next == 0 ? raw.at : std::min(next, raw.at);
        } else if (raw.at < now - NotificationSchedule::missedWindowMs) {
            stale = true;
        } else if (!skip.contains({id, raw.at})) {
            due.insert(id, toNotification(raw));
            if (due.size() > 2 * limit)
                trim();
        }
    }
    void restartShown() {}
    void shown(quint32, qint64) {}

    QList<ScheduledNotification> soonest()
    {
        QList<ScheduledNotification> list = due.values();
        std::sort(list.begin(), list.end(), sooner);
        return list;
    }
    // Keeps the soonest limit of them.
    void trim()
    {
        QList<ScheduledNotification> list = soonest();
        list.resize(limit);
        due.clear();
        for (ScheduledNotification &entry : list)
            due.insert(entry.id, std::move(entry));
        trimmed = true;
    }
};

// A JSON string from UTF-8. Lone surrogates in a title became '?' on the way to UTF-8, so
// the file always parses.
void appendString(QByteArray &out, QByteArrayView utf8)
{
    out += '"';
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

void appendHead(QByteArray &out)
{
    out += "{\"format\":\"";
    out += formatName;
    out += "\",\"version\":";
    out += QByteArray::number(formatVersion);
    out += ",\"entries\":[";
}

void appendEntry(QByteArray &out, bool first, quint32 id, QByteArrayView key, QByteArrayView title,
                 QByteArrayView body, QByteArrayView payload, qint64 atMs)
{
    out += first ? "\n{\"id\":" : ",\n{\"id\":";
    out += QByteArray::number(id);
    out += ",\"key\":";
    appendString(out, key);
    out += ",\"title\":";
    appendString(out, title);
    out += ",\"body\":";
    appendString(out, body);
    out += ",\"payload\":";
    appendString(out, payload);
    out += ",\"at\":";
    out += QByteArray::number(atMs);
    out += '}';
}

void appendTail(QByteArray &out, const QHash<quint32, qint64> &shown)
{
    out += "],\"shown\":[";
    bool first = true;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        out += first ? "{\"id\":" : ",{\"id\":";
        first = false;
        out += QByteArray::number(it.key());
        out += ",\"at\":";
        out += QByteArray::number(it.value());
        out += '}';
    }
    out += "]}\n";
}

// A JSON string straight from UTF-16, the same bytes as appendString of its UTF-8 (a lone
// surrogate becomes '?', as toUtf8 makes it), without the UTF-8 copy in between.
// Writes at `to`, which has room for six bytes a unit and two quotes.
char *putString(char *to, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    *to++ = '"';
    const char16_t *c = text.utf16();
    const char16_t *const end = c + text.size();
    while (c < end) {
        const char16_t unit = *c++;
        if (unit < 0x80) {
            switch (unit) {
            case u'"': *to++ = '\\'; *to++ = '"'; continue;
            case u'\\': *to++ = '\\'; *to++ = '\\'; continue;
            case u'\n': *to++ = '\\'; *to++ = 'n'; continue;
            case u'\t': *to++ = '\\'; *to++ = 't'; continue;
            case u'\r': *to++ = '\\'; *to++ = 'r'; continue;
            default: break;
            }
            if (unit < 0x20) {
                *to++ = '\\'; *to++ = 'u'; *to++ = '0'; *to++ = '0';
                *to++ = hex[unit >> 4]; *to++ = hex[unit & 0xF];
            } else {
                *to++ = char(unit);
            }
        } else if (unit < 0x800) {
            *to++ = char(0xC0 | (unit >> 6));
            *to++ = char(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && c < end && QChar::isLowSurrogate(*c)) {
            const char32_t code = QChar::surrogateToUcs4(unit, *c++);
            *to++ = char(0xF0 | (code >> 18));
            *to++ = char(0x80 | ((code >> 12) & 0x3F));
            *to++ = char(0x80 | ((code >> 6) & 0x3F));
            *to++ = char(0x80 | (code & 0x3F));
        } else if (QChar::isSurrogate(unit)) {
            *to++ = '?';
        } else {
            *to++ = char(0xE0 | (unit >> 12));
            *to++ = char(0x80 | ((unit >> 6) & 0x3F));
            *to++ = char(0x80 | (unit & 0x3F));
        }
    }
    *to++ = '"';
    return to;
}

char *putText(char *to, std::string_view text)
{
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

char *putNumber(char *to, qint64 value)
{
    const auto [end, error] = std::to_chars(to, to + 24, value);
    Q_UNUSED(error)
    return end;
}

// One entry as appendEntry writes it, written in place at the end of out.
void putEntry(QByteArray &out, bool first, const ScheduledNotification &entry)
{
    const qsizetype units = entry.key.size() + entry.title.size() + entry.body.size() + entry.payload.size();
    const qsizetype most = units * 6 + 128;
    const qsizetype at = out.size();
    if (out.capacity() - at < most)
        out.reserve(std::max(out.capacity() * 2, at + most));
    out.resize(at + most);
    char *to = out.data() + at;
    to = putText(to, first ? "\n{\"id\":" : ",\n{\"id\":");
    to = putNumber(to, entry.id);
    to = putText(to, ",\"key\":");
    to = putString(to, entry.key);
    to = putText(to, ",\"title\":");
    to = putString(to, entry.title);
    to = putText(to, ",\"body\":");
    to = putString(to, entry.body);
    to = putText(to, ",\"payload\":");
    to = putString(to, entry.payload);
    to = putText(to, ",\"at\":");
    to = putNumber(to, entry.atMs);
    *to++ = '}';
    out.resize(to - out.data());
}

// Written by hand rather than through a JSON tree: a large household's schedule holds over
// a hundred thousand entries, and the tree would cost several times the text.
QByteArrayList encode(const Contents &contents)
{
    // Sorted by reference, the entries themselves not copied, with the keys of the order
    // beside each reference: compared where they lie in the hash, the sort would wait on
    // memory at every comparison.
    struct Place {
        qint64 atMs;
        quint32 id;
        const ScheduledNotification *entry;
    };
    std::vector<Place> places;
    places.reserve(size_t(contents.entries.size()));
    for (const ScheduledNotification &entry : contents.entries)
        places.push_back({entry.atMs, entry.id, &entry});
    std::sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        return a.atMs != b.atMs ? a.atMs < b.atMs : a.id < b.id;
    });
    // Runs of entries written side by side on worker threads, each into a part of its own
    // that the write takes in order: the entries' texts lie all over memory, and one thread
    // would mostly wait for them.
    constexpr size_t perPart = 8192;
    QByteArrayList parts((places.size() + perPart - 1) / perPart + 2);
    appendHead(parts.first());
    const auto writePart = [&places, &parts](size_t part) {
        QByteArray &out = parts[qsizetype(part) + 1];
        const size_t begin = part * perPart, end = std::min(places.size(), begin + perPart);
        out.reserve(qsizetype(end - begin) * 200);
        for (size_t i = begin; i < end; ++i)
            putEntry(out, i == 0, *places[i].entry);
    };
    const size_t runs = parts.size() - 2;
    QList<QFuture<void>> writing;
    for (size_t part = 1; part < runs; ++part)
        writing.append(QtConcurrent::run([&writePart, part] { writePart(part); }));
    if (runs > 0)
        writePart(0);
    for (QFuture<void> &running : writing)
        running.waitForFinished();
    appendTail(parts.last(), contents.shown);
    return parts;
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

// The schedule written anew as it is read: each entry copied unless it was shown or is too
// old, and the shown pairs (few: a day's worth) kept to write at the end. Holds a buffer of
// the output, not the file.
struct RewriteSink {
    RewriteSink(QSaveFile &file, const ShownMoments &remove, qint64 oldest) : file(file), remove(remove), oldest(oldest)
    {
    }

    QSaveFile &file;
    const ShownMoments &remove;
    qint64 oldest;
    qint64 entriesStart = 0;
    QByteArray buffer;
    QHash<quint32, qint64> pairs;
    bool first = true;
    bool changed = false;
    QString writeError;

    static constexpr qsizetype flushAt = 1 << 20;

    bool flush()
    {
        if (writeError.isEmpty() && !buffer.isEmpty() && file.write(buffer) != buffer.size())
            writeError = file.errorString();
        buffer.clear();
        return writeError.isEmpty();
    }
    void restartEntries()
    {
        // A list given twice counts the last time: start the output's list again.
        if (!first) {
            flush();
            if (writeError.isEmpty() && (!file.seek(entriesStart) || !file.resize(entriesStart)))
                writeError = file.errorString();
        }
        first = true;
    }
    void entry(RawEntry &raw)
    {
        if (raw.at < oldest || remove.contains({quint32(raw.id), raw.at})) {
            changed = true;
            return;
        }
        appendEntry(buffer, first, quint32(raw.id), QByteArrayView(raw.key.data(), qsizetype(raw.key.size())),
                    QByteArrayView(raw.title.data(), qsizetype(raw.title.size())),
                    QByteArrayView(raw.body.data(), qsizetype(raw.body.size())),
                    QByteArrayView(raw.payload.data(), qsizetype(raw.payload.size())), raw.at);
        first = false;
        if (buffer.size() >= flushAt)
            flush();
    }
    void restartShown() { pairs.clear(); }
    void shown(quint32 id, qint64 at) { pairs.insert(id, at); }
};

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
        // A large schedule takes a while to free, and nothing here waits for that.
        if (cache)
            QThreadPool::globalInstance()->start(
                [dropped = std::shared_ptr<NotificationSchedule::Cache>(std::move(cache))] {});
        Contents contents;
        const ReadResult current = read(path, contents);
        if (!current.failure.isEmpty())
            return current.failure;  // nothing is written over a file that could not be read
        if (!current.unreadable.isEmpty()) {
            if (const QString error = setAside(path); !error.isEmpty())
                return error;
            mustWrite = true;
        }
        cache = std::make_unique<NotificationSchedule::Cache>();
        cache->contents = std::move(contents);
        cache->identity = mustWrite ? std::nullopt : identity;
    }
    if (!change(cache->contents) && !mustWrite)
        return {};
    ++writes;
    FileIdentity written;
    const QString error = writeFileAtomically(path, encode(cache->contents), &written);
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

QString NotificationSchedule::apply(QList<ScheduleChange> changes)
{
    return update(m_path, m_writes, m_cache, [&changes](Contents &contents) {
        bool changed = false;
        // Each identifier's entry before this change, so that two keys sharing an identifier
        // in one run (the last one wins) do not count as a change when the end is the same.
        // Taken when a step first makes it different: a plan that schedules what is already
        // there copies nothing.
        QHash<quint32, std::optional<ScheduledNotification>> before;
        // From nothing, whatever is there at the end is the change: nothing to remember.
        const bool fromNothing = contents.entries.isEmpty();
        if (fromNothing)
            contents.entries.reserve(changes.size());
        const auto remember = [&](quint32 id) {
            if (!fromNothing && !before.contains(id)) {
                const auto it = contents.entries.constFind(id);
                before.insert(id, it == contents.entries.cend() ? std::nullopt : std::optional(it.value()));
            }
        };
        for (ScheduleChange &change : changes) {
            switch (change.kind) {
            case ScheduleChange::Schedule: {
                const auto shown = contents.shown.constFind(change.entry.id);
                if (shown != contents.shown.cend() && shown.value() == change.entry.atMs)
                    break;
                const auto it = contents.entries.find(change.entry.id);
                if (it == contents.entries.end()) {
                    remember(change.entry.id);
                    contents.entries.insert(change.entry.id, std::move(change.entry));
                } else if (it.value() != change.entry) {
                    remember(change.entry.id);
                    it.value() = std::move(change.entry);
                }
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
        if (fromNothing)
            return !contents.entries.isEmpty();
        for (auto it = before.cbegin(); !changed && it != before.cend(); ++it) {
            const auto now = contents.entries.constFind(it.key());
            changed = now == contents.entries.cend() ? it.value().has_value() : it.value() != now.value();
        }
        return changed;
    });
}

QList<ScheduledNotification> NotificationSchedule::entries(QString *error) const
{
    ListSink sink;
    const ReadResult result = readInto(m_path, sink);
    if (error)
        *error = result.failure.isEmpty() ? result.unreadable : result.failure;
    if (!result.failure.isEmpty() || !result.unreadable.isEmpty())
        return {};
    std::sort(sink.list.begin(), sink.list.end(), sooner);
    return std::move(sink.list);
}

UpcomingNotifications NotificationSchedule::upcoming(qint64 nowMs, const ShownMoments &skip, int limit,
                                                     QString *error) const
{
    UpcomingSink sink(nowMs, skip, std::max(limit, 1));
    const ReadResult result = readInto(m_path, sink);
    if (error)
        *error = result.failure.isEmpty() ? result.unreadable : result.failure;
    UpcomingNotifications upcoming;
    if (!result.failure.isEmpty() || !result.unreadable.isEmpty())
        return upcoming;
    upcoming.due = sink.soonest();
    upcoming.moreDue = sink.trimmed || upcoming.due.size() > sink.limit;
    if (upcoming.due.size() > sink.limit)
        upcoming.due.resize(sink.limit);
    upcoming.nextMs = sink.next;
    upcoming.stale = sink.stale;
    return upcoming;
}

QString NotificationSchedule::markDelivered(const QList<ScheduledNotification> &shown, qint64 nowMs)
{
    m_cache.reset();  // the file is rewritten behind it
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(QDir::toNativeSeparators(m_path));
    ScheduleLock lock(m_path);
    if (!lock.error().isEmpty())
        return lock.error();

    const QString where = QDir::toNativeSeparators(m_path);
    const qint64 oldest = nowMs - missedWindowMs;
    // Only what was shown, when there is no schedule or it is set aside.
    const auto startAgain = [&] {
        Contents contents;
        for (const ScheduledNotification &entry : shown) {
            if (entry.atMs >= oldest)
                contents.shown.insert(entry.id, entry.atMs);
        }
        if (contents.shown.isEmpty())
            return QString();
        ++m_writes;
        return writeFileAtomically(m_path, encode(contents));
    };
    int fd = -1;
    ReadResult result = openSchedule(m_path, fd);
    if (!result.failure.isEmpty())
        return result.failure;  // nothing is written over a file that could not be read
    if (fd < 0)
        return startAgain();

    ShownMoments remove;
    for (const ScheduledNotification &entry : shown)
        remove.insert({entry.id, entry.atMs});
    QSaveFile file(m_path);
    // Never fall back to writing over the file in place: that is what could leave half of it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        ::close(fd);
        return QStringLiteral("cannot write %1: %2").arg(where, file.errorString());
    }
    // The temporary file becomes the file: the user's alone, before a byte is in it.
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
    RewriteSink sink(file, remove, oldest);
    appendHead(sink.buffer);
    sink.entriesStart = sink.buffer.size();
    parseInto(m_path, fd, sink, result);
    if (!result.failure.isEmpty()) {
        file.cancelWriting();
        return result.failure;
    }
    if (!result.unreadable.isEmpty()) {
        file.cancelWriting();
        if (const QString error = setAside(m_path); !error.isEmpty())
            return error;
        return startAgain();
    }

    for (const ScheduledNotification &entry : shown) {
        const auto it = sink.pairs.constFind(entry.id);
        if (it == sink.pairs.cend() || it.value() != entry.atMs) {
            sink.pairs.insert(entry.id, entry.atMs);
            sink.changed = true;
        }
    }
    // Too old to be shown late: nothing would show them, and nothing can bring them back.
    sink.changed |= sink.pairs.removeIf([oldest](const auto &it) { return it.value() < oldest; }) > 0;
    if (!sink.changed) {
        file.cancelWriting();
        return {};
    }
    ++m_writes;
    appendTail(sink.buffer, sink.pairs);
    if (!sink.flush()) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(where, sink.writeError);
    }
    if (!file.commit())
        return QStringLiteral("cannot save %1: %2").arg(where, file.errorString());
    syncFolder(QFileInfo(m_path).absolutePath());
    return {};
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
