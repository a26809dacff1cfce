/*
 * Keeps both flags and texts in one hash, each value tagged as either a bool or UTF-8 bytes, so a
 * read must ask for the kind that was last written under that key. The setters replace the entry
 * whatever kind it held, and the tasks contain no co_await, so nothing in them waits.
 */
#include "memorypreferences.h"

#include "core/store.h"

namespace orbitra {

QByteArray MemoryPreferenceStore::paddedText(const std::string &text)
{
    // With the spare room after it that FilePreferenceStore leaves when it reads a text.
    QByteArray bytes;
    // Reserving before the append lets the text go into the enlarged block without a second
    // allocation; size() still counts the text alone.
    bytes.reserve(qsizetype(text.size()) + readAheadBytes);
    bytes.append(text.data(), qsizetype(text.size()));
    return bytes;
}

void MemoryPreferenceStore::holdHousehold(MemoryPreferenceStore &store, const std::string &payload)
{
    store.values.insert(QString::fromLatin1(prefkeys::data), paddedText(payload));
    store.values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
}

QCoro::Task<> MemoryPreferenceStore::open()
{
    co_return;
}

std::optional<bool> MemoryPreferenceStore::flag(const QString &key) const
{
    const auto it = values.constFind(key);
    // A key holding a text reads as absent here, which also keeps std::get below from throwing.
    if (it == values.cend() || !std::holds_alternative<bool>(*it))
        return std::nullopt;
    return std::get<bool>(*it);
}

std::optional<QString> MemoryPreferenceStore::text(const QString &key) const
{
    const std::optional<QByteArray> bytes = utf8Text(key);
    // A stored empty text still gives a value; nullopt means no text under the key.
    return bytes ? std::optional<QString>(QString::fromUtf8(*bytes)) : std::nullopt;
}

std::optional<QByteArray> MemoryPreferenceStore::utf8Text(const QString &key) const
{
    const auto it = values.constFind(key);
    if (it == values.cend() || !std::holds_alternative<QByteArray>(*it))
        return std::nullopt;
    return std::get<QByteArray>(*it);
}

QCoro::Task<> MemoryPreferenceStore::setFlag(const QString &key, bool value)
{
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryPreferenceStore::setText(const QString &key, const QString &value)
{
    values.insert(key, value.toUtf8());
    co_return;
}

QCoro::Task<> MemoryPreferenceStore::setUtf8Text(const QString &key, const QByteArray &value)
{
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryPreferenceStore::remove(const QString &key)
{
    values.remove(key);
    co_return;
}

QCoro::Task<QString> MemoryPreferenceStore::keepAside(const QString &, const QString &)
{
    // Nothing is stored, and the answer is a null string whatever the arguments.
    co_return QString();
}

}  // namespace orbitra
