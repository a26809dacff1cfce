/*
 * Holds preferences in a hash of variants and logs the key of each write. Setters store the value,
 * log it, call onWrite and only then throw if failWrites is set, so onWrite already sees the new
 * value. The getters read the same hash, so tests can seed it directly.
 */
#include "fakes/fakepreferencestore.h"

namespace orbitra::test {

QCoro::Task<> FakePreferenceStore::open()
{
    ++opens;
    co_return;
}

std::optional<bool> FakePreferenceStore::flag(const QString &key) const
{
    const auto it = values.constFind(key);
    // The stored type must match exactly: the text "true" is no flag, though QVariant could
    // convert it.
    if (it == values.cend() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<QString> FakePreferenceStore::text(const QString &key) const
{
    const auto it = values.constFind(key);
    if (it == values.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

QCoro::Task<> FakePreferenceStore::setFlag(const QString &key, bool value)
{
    values.insert(key, value);
    writes.append(key);
    if (onWrite)
        onWrite(key);
    if (failWrites)
        throw PreferenceWriteError("disk full");
    co_return;
}

QCoro::Task<> FakePreferenceStore::setText(const QString &key, const QString &value)
{
    values.insert(key, value);
    writes.append(key);
    if (onWrite)
        onWrite(key);
    if (failWrites)
        throw PreferenceWriteError("disk full");
    co_return;
}

QCoro::Task<> FakePreferenceStore::remove(const QString &key)
{
    // Checked first here, so a failed removal keeps the value and logs nothing.
    if (failWrites)
        throw PreferenceWriteError("disk full");
    values.remove(key);
    writes.append(key);
    co_return;
}

QCoro::Task<QString> FakePreferenceStore::keepAside(const QString &key, const QString &value)
{
    if (failKeepAside)
        co_return QString();
    keptAside.append({key, value});
    co_return QStringLiteral("/kept/") + key;
}

}  // namespace orbitra::test
