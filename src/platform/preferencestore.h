#pragma once

#include "platform/preferencefile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFileInfo>
#include <QStandardPaths>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <stdexcept>
#include <variant>

namespace orbitra {

// A text made a piece at a time: the encoder hands each piece, whole UTF-8, to the sink in
// order; a piece is gone once the sink returns.
using TextSink = std::function<void(std::string_view)>;
using TextEncoder = std::function<void(const TextSink &)>;

// One value of several written together: a flag, or a text as UTF-8. When encode is set the
// text is the one it makes, made where setEncodedText would make it (off the caller's thread).
struct PreferenceValue {
    QString key;
    std::variant<bool, QByteArray> value;
    TextEncoder encode = {};
};

// The per-user key-value store of preferences and the data payload. Values are flags or
// texts. Getters answer from memory after open(); every write is awaited and, once it
// completes, survives a crash or power cut. A failing write throws PreferenceWriteError.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual QCoro::Task<> open() = 0;
    virtual std::optional<bool> flag(const QString &key) const = 0;  // none when absent or not a flag
    virtual std::optional<QString> text(const QString &key) const = 0;  // none when absent or not a text
    virtual QCoro::Task<> setFlag(const QString &key, bool value) = 0;
    virtual QCoro::Task<> setText(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<> remove(const QString &key) = 0;

    // A text as its UTF-8 bytes, for large texts that would otherwise be converted to
    // UTF-16 and back. A store that keeps UTF-8 itself answers without any conversion.
    virtual std::optional<QByteArray> utf8Text(const QString &key) const
    {
        const std::optional<QString> value = text(key);
        return value ? std::optional<QByteArray>(value->toUtf8()) : std::nullopt;
    }
    // Stores a text given as UTF-8; bytes that are not UTF-8 are refused with
    // PreferenceWriteError by stores that keep them as they are.
    virtual QCoro::Task<> setUtf8Text(const QString &key, const QByteArray &value)
    {
        // Copied before the first suspension: the caller's values may be gone after it.
        const QString name = key;
        const QString text = QString::fromUtf8(value);
        co_await setText(name, text);
    }

    // Stores the text that encode makes, as UTF-8. A store with a writer thread runs encode
    // there, in the order of the writes, so that the caller does not wait for it: encode must
    // own all it reads (a copy of the state to write, taken at the call).
    // A store that writes to disk need never hold the whole text.
    virtual QCoro::Task<> setEncodedText(const QString &key, TextEncoder encode)
    {
        const QString name = key;
        std::string text;
        encode([&text](std::string_view piece) { text.append(piece); });
        const QByteArray bytes(text.data(), qsizetype(text.size()));
        co_await setUtf8Text(name, bytes);
    }
    // The caller holds this text itself from now on (as records, say): a store that can take
    // it again from where it is stored may free its own copy. Reads still answer it.
    virtual void releaseText(const QString &key) { Q_UNUSED(key) }

    // Writes several values as one change: once it completes all of them are on disk; when it
    // fails none of them is, and the values read back are the ones from before. This default
    // writes them one by one, for stores that cannot do better.
    virtual QCoro::Task<> replaceValues(QList<PreferenceValue> values)
    {
        for (const PreferenceValue &value : values) {
            if (value.encode)
                co_await setEncodedText(value.key, value.encode);
            else if (const bool *flag = std::get_if<bool>(&value.value))
                co_await setFlag(value.key, *flag);
            else
                co_await setUtf8Text(value.key, std::get<QByteArray>(value.value));
        }
    }

    // Keeps a copy of a value that could not be used before it is overwritten, in a file
    // of its own whose name carries the time. Answers where it went, or an empty text when
    // it could not be kept.
    virtual QCoro::Task<QString> keepAside(const QString &key, const QString &value) = 0;

    // Where the values live, for messages that tell the user where their data is; empty
    // when that is nowhere a user could look.
    virtual QString location() const { return {}; }
    // The folder for Orbitra's other files of this data (journals, notes of work under way):
    // beside the values' file, or the application's data folder when they have none.
    virtual QString dataFolder() const
    {
        const QString where = location();
        return where.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : QFileInfo(where).absolutePath();
    }
    // Where open() set aside stored content it could not read, or an empty text.
    virtual QString keptAsideAtOpen() const { return {}; }
    // Why every write is refused, when open() found something it must not write over; empty
    // when writes may go ahead.
    virtual QString readOnlyReason() const { return {}; }
    // Waits at most this long for the writes already started to reach the disk, as the
    // process ends; answers whether they did.
    virtual bool waitForWrites(int milliseconds)
    {
        Q_UNUSED(milliseconds)
        return true;
    }
};

class PreferenceWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // reason: why, in words for the user, without the product name in front.
    PreferenceWriteError(const std::string &what, const QString &reason) : std::runtime_error(what), m_reason(reason) {}
    QString reason() const { return m_reason.isEmpty() ? QString::fromUtf8(what()) : m_reason; }

private:
    QString m_reason;
};

}  // namespace orbitra
