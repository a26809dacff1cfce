/*
 * Scripted fakes for the keyring and the device prompt: a test sets their public fields first and
 * reads the records afterwards. Store accesses are logged before any failure is decided, so failed
 * attempts appear in the log too.
 */
#include "fakes/fakesecurity.h"

#include <QCoroTimer>

namespace orbitra::test {

QCoro::Task<std::optional<QString>> FakeSecureStore::read(QString key)
{
    log.append(QStringLiteral("read ") + key);
    if (failReads)
        throw SecureStoreError("the keyring is locked");
    if (slowReads) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        throw SecureStoreError("reading did not finish in time");
    }
    if (locked)
        co_return std::nullopt;
    const auto found = values.constFind(key);
    co_return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

void FakeSecureStore::changing(const QString &what)
{
    log.append(what);
    // Writes and removals share this count. With failWritesFrom = 1 the first change passes (0 >=
    // 1 is false) and every later one throws. The count stands still while failWritesFrom is
    // negative.
    if (failWritesFrom >= 0 && m_changes++ >= failWritesFrom)
        throw SecureStoreError("the Secret Service went away");
}

QCoro::Task<> FakeSecureStore::write(QString key, QString value)
{
    // Throws before the insert, so a failed write leaves the old value in place.
    changing(QStringLiteral("write ") + key + QLatin1Char('=') + value);
    values.insert(key, value);
    co_return;
}

QCoro::Task<> FakeSecureStore::remove(QString key)
{
    changing(QStringLiteral("remove ") + key);
    values.remove(key);
    co_return;
}

QCoro::Task<bool> FakeDeviceAuthenticator::isAvailable()
{
    if (failCheck)
        throw DeviceAuthenticationError("no hardware");
    co_return available;
}

QCoro::Task<bool> FakeDeviceAuthenticator::authenticate(QString reason)
{
    ++prompts;
    lastReason = reason;
    if (failPrompt)
        throw DeviceAuthenticationError("the system refused to ask");
    co_return answer;
}

}  // namespace orbitra::test
