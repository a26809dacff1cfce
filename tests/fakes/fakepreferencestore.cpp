/*
 * Holds preferences in a map and logs the key of each write, with switches that make writes fail.
 * The order of steps differs by method: setFlag and setText store the value before the hook and
 * the failure check, while remove and replaceValues change the map only once that check has
 * passed.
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
    // The stored type must match exactly, with no conversion: the text "true" read as a flag gives
    // nullopt.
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
    // Stored before onWrite runs, so the hook already reads the new value, which also stays in the
    // map when the write then fails.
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
    if (failWrites)
        throw PreferenceWriteError("disk full");
    values.remove(key);
    writes.append(key);
    co_return;
}

QCoro::Task<> FakePreferenceStore::replaceValues(QList<PreferenceValue> values)
{
    // All keys are logged and announced first, while the map still holds the old values; a failure
    // then leaves the whole set unapplied.
    for (const PreferenceValue &value : values) {
        writes.append(value.key);
        if (onWrite)
            onWrite(value.key);
    }
    if (failWrites)
        throw PreferenceWriteError("disk full");
    for (const PreferenceValue &value : values) {
        // An encoder takes precedence over the plain value, and its pieces are joined in the order
        // they arrive.
        if (value.encode) {
            std::string text;
            value.encode([&text](std::string_view piece) { text.append(piece); });
            this->values.insert(value.key, QString::fromStdString(text));
        } else if (const bool *flag = std::get_if<bool>(&value.value)) {
            this->values.insert(value.key, *flag);
        } else {
            this->values.insert(value.key, QString::fromUtf8(std::get<QByteArray>(value.value)));
        }
    }
    co_return;
}

QCoro::Task<QString> FakePreferenceStore::keepAside(const QString &key, const QString &value)
{
    // An empty path tells the caller that nothing was kept.
    if (failKeepAside)
        co_return QString();
    keptAside.append({key, value});
    co_return QStringLiteral("/kept/") + key;
}

}  // namespace orbitra::test
