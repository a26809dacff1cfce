#include "platform/preferencefile.h"

#include "core/json.h"

#include <QFileDevice>

#include <sys/mman.h>

namespace orbitra {

namespace {

// The first line of the file: what it is, and the version of its layout.
constexpr char magicWord[] = "orbitra-preferences";
constexpr char firstLine[] = "orbitra-preferences 1\n";
constexpr int formatVersion = 1;
// The header names each key once; one this long was not written by the program.
constexpr qint64 headerLimit = 16 * 1024 * 1024;

// A read that failed is not damage: the bytes may be whole on the disk.
void failOnReadError(QIODevice &device, const QString &path)
{
    const auto *file = qobject_cast<QFileDevice *>(&device);
    if (file && file->error() != QFileDevice::NoError)
        throw PreferenceReadError(path, QStringLiteral("it could not be read: ") + file->errorString());
}

// A large text is read once into fresh memory: on huge pages that is a few dozen page
// faults instead of tens of thousands, which are expensive on a virtual machine (see the
// open stage of bench_store). Only a hint: the buffer is ours either way.
void preferHugePages(char *data, qint64 size)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr huge = 2 * 1024 * 1024;
    const quintptr from = (quintptr(data) + huge - 1) & ~(huge - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_HUGEPAGE);
#else
    Q_UNUSED(data)
    Q_UNUSED(size)
#endif
}

// The older form, one JSON object of flags and texts. Answers the parse error, or an empty
// text with the flags and texts put in values.
QString parseJsonValues(const QByteArray &bytes, PreferenceValues &values)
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

}  // namespace

QString readPreferenceFile(QIODevice &file, const QString &path, PreferenceValues &values,
                           QMap<QString, qint64> *offsets)
{
    if (!file.peek(qint64(sizeof magicWord - 1)).startsWith(magicWord)) {
        const QByteArray bytes = file.readAll();
        failOnReadError(file, path);
        return parseJsonValues(bytes, values);
    }
    const QByteArray first = file.readLine(64);
    if (first != QByteArrayView(firstLine) && first.startsWith(QByteArray(magicWord) + ' ')) {
        bool number = false;
        const int version = first.mid(qsizetype(sizeof magicWord)).trimmed().toInt(&number);
        if (number && version > formatVersion)
            throw PreferenceReadError(path,
                                      QStringLiteral("it was written by a newer version of Orbitra (format %1; this "
                                                     "version reads format %2). Update Orbitra to open it.")
                                              .arg(version)
                                              .arg(formatVersion));
    }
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
        if (offsets)
            offsets->insert(key, file.pos());
        // Read straight into a buffer of the text's size: it is what the store keeps. The
        // spare bytes after it let a parser that reads ahead (the payload's) read it in place.
        QByteArray text;
        text.reserve(qsizetype(length) + qsizetype(readAheadBytes));
        text.resize(qsizetype(length));
        preferHugePages(text.data(), length);
        const qint64 got = file.read(text.data(), length);
        failOnReadError(file, path);
        if (got != length)
            return QStringLiteral("the file ended early");
        if (!QByteArrayView(text).isValidUtf8())
            return QStringLiteral("the text of \"%1\" is not UTF-8").arg(key);
        values.insert(key, text);
    }
    return {};
}

QString encodePreferenceFile(const PreferenceValues &values, QByteArrayList &parts)
{
    PreferenceParts given;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (const bool *flag = std::get_if<bool>(&it.value()))
            given.insert(it.key(), *flag);
        else
            given.insert(it.key(), WritePart(std::get<QByteArray>(it.value())));
    }
    QList<WritePart> written;
    const QString error = encodePreferenceFile(given, written);
    parts.clear();
    for (const WritePart &part : written)
        parts.append(std::get<QByteArray>(part));
    return error;
}

QString encodePreferenceFile(const PreferenceParts &values, QList<WritePart> &parts)
{
    parts.clear();
    Json header = Json::object();
    parts.append(QByteArray::fromRawData(firstLine, qsizetype(sizeof firstLine - 1)));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (const bool *flag = std::get_if<bool>(&it.value())) {
            header[toStd(it.key())] = *flag;
        } else {
            const WritePart &text = std::get<WritePart>(it.value());
            header[toStd(it.key())] = quint64(sizeOf(text));
            parts.append(text);
        }
    }
    try {
        parts.insert(1, QByteArray::fromStdString(header.dump() + '\n'));
    } catch (const Json::exception &e) {
        return QStringLiteral("cannot encode the preferences: %1").arg(QString::fromUtf8(e.what()));
    }
    return {};
}

}  // namespace orbitra
