/*
 * Keeps the app lock's state in memory and mirrors it in the secure store: the PIN, the lock
 * switch, the device unlock switch and the count of wrong PINs. initialize() reads these entries
 * and decides whether the run starts locked, so it has to finish before the state means anything.
 * PIN hashing and matching run on a worker thread, and the coroutines take up their results
 * afterwards. Enabling and disabling the PIN write the store first and change the members only
 * once that has succeeded. The start… methods launch such a coroutine for a view and log its
 * exceptions.
 */
#include "security/securityservice.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "platform/deviceauthenticator.h"
#include "platform/securestore.h"
#include "security/pinhash.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace orbitra {

namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Named, never temporaries in a co_await expression: GCC 12 may destroy those twice.
const QString pinKey = QString::fromLatin1(securekeys::pin);
const QString lockKey = QString::fromLatin1(securekeys::lockEnabled);
const QString deviceKey = QString::fromLatin1(securekeys::deviceUnlockEnabled);
const QString retryKey = QString::fromLatin1(securekeys::retry);
const QString on = QStringLiteral("1");
const QString off = QStringLiteral("0");

}  // namespace

OrbitraSecurityService::OrbitraSecurityService(SecureStore *secureStore, DeviceAuthenticator *device,
                                               const Clock *clock, QObject *parent)
    : QObject(parent), m_secureStore(secureStore), m_device(device), m_clock(clock)
{
}

qint64 OrbitraSecurityService::nowMs() const
{
    // The clock counts microseconds while waits and the stored retry time are in milliseconds.
    // Without a given clock the system's is used.
    return (m_clock ? m_clock->nowUsecSinceEpoch() : SystemClock().nowUsecSinceEpoch()) / 1000;
}

qint64 OrbitraSecurityService::waitAfter(int failedTries) const
{
    if (failedTries < freeTries)
        return 0;
    // The try that reaches freeTries waits firstWaitMs, the next one twice that, then four times.
    // Capping the exponent at maxDoublings stops the growth and keeps the shift bounded however
    // high the count goes.
    return firstWaitMs << std::min(failedTries - freeTries, maxDoublings);
}

int OrbitraSecurityService::secondsUntilRetry() const
{
    // A clock set back must not stretch the wait beyond what the count allows.
    const qint64 left = std::min(m_retryAtMs - nowMs(), waitAfter(m_failedTries));
    // Rounded up, so 1 ms left reads as 1 s and 2001 ms as 3 s; zero appears only once the wait is
    // really over.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void OrbitraSecurityService::dismissNotice()
{
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit changed();
}

QCoro::Task<> OrbitraSecurityService::initialize()
{
    // Starts from a blank state, so nothing from an earlier call survives a failed read.
    m_pin.reset();
    m_lockEnabled = false;
    m_deviceUnlockEnabled = false;
    m_notice.clear();
    // 1. The stored entries, as one guarded step.
    if (m_secureStore) {
        try {
            const std::optional<QString> pin = co_await m_secureStore->read(pinKey);
            const std::optional<QString> lock = co_await m_secureStore->read(lockKey);
            const std::optional<QString> device =
                co_await m_secureStore->read(deviceKey);
            const std::optional<QString> retry = co_await m_secureStore->read(retryKey);
            // This local hides the file's string constant of the same name. The lock counts as on
            // only when the switch is "1" and a PIN is there; a switch without a PIN would leave
            // nothing to unlock with.
            const bool on = lock == QStringLiteral("1") && pin && !pin->isEmpty();
            // A PIN that no candidate could match would lock the user out for good.
            if (on && pinhash::classify(*pin) == pinhash::Stored::Unusable) {
                m_notice = QStringLiteral("Orbitra could not read its app lock PIN, so the lock is off for now. "
                                          "Set a new PIN in Profile to turn it on again.");
                // Thrown to share the cleanup below with a failing store. The notice set just
                // before is not cleared there, so the user still gets to see it.
                throw SecureStoreError("the stored PIN is in a form this version cannot check");
            }
            // Assigned only after all four reads and the check of the PIN have succeeded.
            m_pin = pin;
            m_lockEnabled = on;
            m_deviceUnlockEnabled = device == QStringLiteral("1");
            readRetryEntry(retry);
        } catch (const std::exception &error) {
            diagnostic(QStringLiteral("Orbitra secure storage setup failed: ") + errorText(error));
            // Puts back the state of an empty store, so no half-read mix of entries remains.
            m_pin.reset();
            m_lockEnabled = false;
            m_deviceUnlockEnabled = false;
            m_failedTries = 0;
            m_retryAtMs = 0;
        }
    }
    // 2. Whether device authentication can be offered this run.
    m_deviceSupported = false;
    if (m_device) {
        try {
            m_deviceSupported = co_await m_device->isAvailable();
        } catch (const std::exception &error) {
            diagnostic(QStringLiteral("Orbitra device authentication check failed: ") + errorText(error));
            m_deviceSupported = false;
        }
    }
    // 3–4.
    if (!m_deviceSupported)
        m_deviceUnlockEnabled = false;
    // Decided last, when m_lockEnabled is final: the run starts locked exactly when a usable PIN
    // is in force.
    m_unlocked = !m_lockEnabled;
}

void OrbitraSecurityService::readRetryEntry(const std::optional<QString> &value)
{
    // Zeroed first, so a missing or unreadable entry means no failures and no wait.
    m_failedTries = 0;
    m_retryAtMs = 0;
    if (!value)
        return;
    const QStringList parts = value->split(QLatin1Char(' '));
    bool countOk = false, atOk = false;
    // The entry is the form recordFailedTry() writes, count then time: "6 90000" gives 6 tries and
    // a retry time of 90000 ms. With any other number of parts countOk stays false and the entry
    // is ignored.
    const int count = parts.size() == 2 ? parts[0].toInt(&countOk) : 0;
    const qint64 at = parts.size() == 2 ? parts[1].toLongLong(&atOk) : 0;
    if (!countOk || !atOk || count < 0) {
        diagnostic(QStringLiteral("Orbitra ignored an unreadable count of wrong PINs: ") + *value);
        return;
    }
    m_failedTries = count;
    m_retryAtMs = at;
}

QCoro::Task<bool> OrbitraSecurityService::verifyPin(QString candidate)
{
    if (!m_lockEnabled || !m_pin)
        co_return false;
    // Copied because m_pin may change during the wait and the worker thread must not read members.
    const QString stored = *m_pin;
    const QString trimmed = candidate.trimmed();
    if (!pinhash::isPin(trimmed))  // never hash what cannot be a PIN (the field may hold anything)
        co_return false;
    QPointer<OrbitraSecurityService> self(this);
    QFuture<bool> checking = QtConcurrent::run([stored, trimmed] { return pinhash::matches(stored, trimmed); });
    const bool ok = co_await checking;
    if (!self)
        co_return false;
    // A right PIN held as plain digits or as a hash with other parameters is rewritten now, since
    // only at this moment is the PIN itself at hand to hash.
    if (ok && pinhash::classify(stored) != pinhash::Stored::Hash)
        upgradeStoredPin(trimmed, stored);  // runs on by itself; the check need not wait for it
    co_return ok;
}

QCoro::Task<> OrbitraSecurityService::upgradeStoredPin(QString pin, QString stored)
{
    QPointer<OrbitraSecurityService> self(this);
    try {
        QFuture<QString> hashing = QtConcurrent::run([pin] { return pinhash::hash(pin); });
        const QString hashed = co_await hashing;
        // Hashing takes long enough for the PIN to be changed or removed; writing then would bring
        // the old one back.
        if (!self || m_pin != stored)  // changed meanwhile
            co_return;
        co_await writeEntry(pinKey, hashed);
        // Compared again because the write waits too, and a newer PIN in memory must not be
        // overwritten.
        if (self && m_pin == stored)
            m_pin = hashed;
    } catch (const std::exception &error) {
        // A failure is only logged: the old form still verifies, and the next right PIN tries the
        // upgrade again.
        diagnostic(QStringLiteral("Orbitra could not store its PIN as a hash: ") + errorText(error));
    }
}

QCoro::Task<bool> OrbitraSecurityService::unlockWithPin(QString candidate)
{
    // During a wait the PIN is neither checked nor counted, so trying early does not lengthen the
    // wait.
    if (!m_lockEnabled || secondsUntilRetry() > 0)
        co_return false;
    QPointer<OrbitraSecurityService> self(this);
    const bool ok = co_await verifyPin(candidate);
    if (!self)
        co_return false;
    if (!ok) {
        // Awaited before answering, so the new count and wait are in force when the caller asks
        // secondsUntilRetry().
        co_await recordFailedTry();
        co_return false;
    }
    if (!m_lockEnabled)  // turned off meanwhile
        co_return false;
    const bool hadFailures = m_failedTries > 0;
    // The unlock is announced before the stored count is cleared, so a slow store does not hold up
    // the screen.
    m_unlocked = true;
    emit changed();
    if (hadFailures)
        co_await forgetFailedTries();
    co_return true;
}

QCoro::Task<> OrbitraSecurityService::recordFailedTry()
{
    ++m_failedTries;
    // Uses the count just raised. Both members are set before the first co_await, so the wait
    // applies at once, even while the entry is still being written.
    m_retryAtMs = nowMs() + waitAfter(m_failedTries);
    try {
        const QString value = QStringLiteral("%1 %2").arg(m_failedTries).arg(m_retryAtMs);
        co_await writeEntry(retryKey, value);
    } catch (const std::exception &error) {
        // The count still holds for this run.
        diagnostic(QStringLiteral("Orbitra could not store the count of wrong PINs: ") + errorText(error));
    }
}

QCoro::Task<> OrbitraSecurityService::forgetFailedTries()
{
    m_failedTries = 0;
    m_retryAtMs = 0;
    try {
        // Memory is already clear by now; if the removal fails, the old entry stays and the next
        // initialize() reads it again.
        co_await removeEntry(retryKey);
    } catch (const std::exception &error) {
        diagnostic(QStringLiteral("Orbitra could not clear the count of wrong PINs: ") + errorText(error));
    }
}

void OrbitraSecurityService::lock()
{
    // Without an enabled lock there is no PIN to open the app again, so the call does nothing.
    if (!m_lockEnabled || !m_unlocked)
        return;
    m_unlocked = false;
    emit changed();
}

QCoro::Task<> OrbitraSecurityService::enablePin(QString pin)
{
    const QString trimmed = pin.trimmed();
    // Text that is not a PIN ends in an exception, before anything is hashed or stored.
    if (!pinhash::isPin(trimmed))
        throw PinFormatError();
    QPointer<OrbitraSecurityService> self(this);
    QFuture<QString> hashing = QtConcurrent::run([trimmed] { return pinhash::hash(trimmed); });
    const QString hashed = co_await hashing;
    // The PIN goes in before the switch, so a failure between the two cannot leave a first lock
    // switched on without a PIN. A failing write throws past the assignments below, leaving the
    // members as they were.
    co_await writeEntry(pinKey, hashed);
    co_await writeEntry(lockKey, on);
    if (!self)
        co_return;
    m_pin = hashed;
    m_lockEnabled = true;
    // Whoever sets the PIN is already inside, so the app stays open until lock() is called.
    m_unlocked = true;
    m_notice.clear();
    const bool hadFailures = m_failedTries > 0;
    emit changed();
    if (hadFailures)
        co_await forgetFailedTries();
}

QCoro::Task<bool> OrbitraSecurityService::changePin(QString current, QString next)
{
    // False means the current PIN was not accepted and nothing was written. A malformed new PIN or
    // a failing store comes out of enablePin() as an exception instead.
    const bool right = co_await verifyPin(current);
    if (!right)
        co_return false;
    co_await enablePin(next);
    co_return true;
}

QCoro::Task<bool> OrbitraSecurityService::disablePin(QString current)
{
    const bool right = co_await verifyPin(current);
    if (!right)
        co_return false;
    QPointer<OrbitraSecurityService> self(this);
    // Removed first: if a later write fails, initialize() finds a switch without a PIN and treats
    // the lock as off.
    co_await removeEntry(pinKey);
    co_await writeEntry(lockKey, off);
    co_await writeEntry(deviceKey, off);
    // The entries are already changed, so the answer is true even when the service is gone.
    if (!self)
        co_return true;
    m_pin.reset();
    m_lockEnabled = false;
    m_deviceUnlockEnabled = false;
    m_unlocked = true;
    emit changed();
    co_await forgetFailedTries();
    co_return true;
}

QCoro::Task<bool> OrbitraSecurityService::setDeviceUnlock(bool enabled)
{
    // Device unlock is an addition to the PIN, so it can be switched only while a PIN lock is in
    // force and the device supports it.
    if (!m_lockEnabled || !m_deviceSupported)
        co_return false;
    QPointer<OrbitraSecurityService> self(this);
    if (enabled) {
        // Turning it on proves first that it works; turning it off needs no proof.
        const bool proven = co_await authenticateWithDevice(false);
        // A cancelled or failed prompt leaves the setting and its entry as they were.
        if (!proven)
            co_return false;
    }
    if (!self)
        co_return false;
    m_deviceUnlockEnabled = enabled;
    const QString value = enabled ? on : off;
    co_await writeEntry(deviceKey, value);
    if (self)
        emit changed();
    co_return true;
}

QCoro::Task<bool> OrbitraSecurityService::authenticateWithDevice(bool unlockOnSuccess)
{
    if (!m_deviceSupported || !m_device)
        co_return false;
    QPointer<OrbitraSecurityService> self(this);
    bool ok = false;
    try {
        const QString reason = QStringLiteral("Unlock Orbitra");
        ok = co_await m_device->authenticate(reason);
    } catch (const std::exception &error) {
        diagnostic(QStringLiteral("Orbitra device authentication failed: ") + errorText(error));
        // A device error gives the same answer as a refusal, so callers need no handler of their
        // own.
        co_return false;
    }
    // The answer is returned either way; only the unlock itself depends on the flag and on the
    // service still being there. Proving the device for the setting passes false and so leaves the
    // lock state alone.
    if (ok && unlockOnSuccess && self) {
        m_unlocked = true;
        emit changed();
    }
    co_return ok;
}

QCoro::Task<> OrbitraSecurityService::clearForFactoryReset()
{
    QPointer<OrbitraSecurityService> self(this);
    // The fourth entry, the count of wrong PINs, goes in forgetFailedTries() at the end. If one of
    // these removals throws, the members keep their values.
    co_await removeEntry(pinKey);
    co_await removeEntry(lockKey);
    co_await removeEntry(deviceKey);
    if (!self)
        co_return;
    m_pin.reset();
    m_lockEnabled = false;
    m_deviceUnlockEnabled = false;
    m_unlocked = true;
    m_notice.clear();
    emit changed();
    co_await forgetFailedTries();
}

QCoro::Task<> OrbitraSecurityService::writeEntry(QString key, QString value)
{
    // Key and value are taken by value so that they live in the coroutine's frame while the store
    // works. A missing store is an error, so a PIN that could not be kept is never taken as set.
    if (!m_secureStore)
        throw SecureStoreError("there is no secure store");
    co_await m_secureStore->write(key, value);
}

QCoro::Task<> OrbitraSecurityService::removeEntry(QString key)
{
    if (!m_secureStore)
        throw SecureStoreError("there is no secure store");
    co_await m_secureStore->remove(key);
}

namespace {

// Runs a view's request to its end; a failure goes to the debug console.
QCoro::Task<> runRequest(QCoro::Task<> request, QString what)
{
    try {
        // The request is already running when it arrives here; awaiting it rethrows its exception,
        // which would otherwise be lost with the dropped task. The text given in what completes
        // the message, as in "Orbitra could not set the app PIN: …".
        co_await std::move(request);
    } catch (const std::exception &error) {
        diagnostic(QStringLiteral("Orbitra could not ") + what + QStringLiteral(": ") + errorText(error));
    }
}

QCoro::Task<> ignoreAnswer(QCoro::Task<bool> request)
{
    // Turns a yes-or-no task into the plain one runRequest() takes. A false answer is dropped
    // without a log line, while exceptions pass through.
    co_await std::move(request);
}

}  // namespace

void OrbitraSecurityService::startEnablePin(const QString &pin)
{
    // Returns before the PIN is hashed or stored; changed() tells views when the new state is in
    // force.
    runRequest(enablePin(pin), QStringLiteral("set the app PIN"));
}

void OrbitraSecurityService::startChangePin(const QString &current, const QString &next)
{
    runRequest(ignoreAnswer(changePin(current, next)), QStringLiteral("change the app PIN"));
}

void OrbitraSecurityService::startDisablePin(const QString &current)
{
    runRequest(ignoreAnswer(disablePin(current)), QStringLiteral("turn off the app lock"));
}

QCoro::Task<> OrbitraSecurityService::switchDeviceUnlock(bool enabled)
{
    const QPointer<OrbitraSecurityService> self(this);
    const bool done = co_await setDeviceUnlock(enabled);
    // Carries the wanted setting along with the outcome, so a view can tell which request was
    // answered and whether it took effect.
    if (self)
        emit self->deviceUnlockAnswered(enabled, done);
}

void OrbitraSecurityService::startSetDeviceUnlock(bool enabled)
{
    runRequest(switchDeviceUnlock(enabled), QStringLiteral("switch device unlock"));
}

void OrbitraSecurityService::startClearForFactoryReset()
{
    // Returns while the entries are still being removed; changed() follows once the first three
    // are gone.
    runRequest(clearForFactoryReset(), QStringLiteral("clear the app PIN"));
}

}  // namespace orbitra
