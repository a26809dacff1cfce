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

const Clock &OrbitraSecurityService::clock() const
{
    static const SystemClock system;
    return m_clock ? *m_clock : system;
}

qint64 OrbitraSecurityService::sinceBootMs() const
{
    return clock().sinceBootUsec() / 1000;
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
    const qint64 left = std::min(m_retryAtMsSinceBoot - sinceBootMs(), waitAfter(m_failedTries));
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void OrbitraSecurityService::dismissNotice()
{
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit changed();
}

void OrbitraSecurityService::setMarkerPath(const QString &path)
{
    if (path.isEmpty())
        m_markerFile.reset();
    else
        m_markerFile.emplace(path);
}

QCoro::Task<> OrbitraSecurityService::initialize()
{
    // 1. The stored lock.
    co_await readStoredLock();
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
    m_deviceUnlockEnabled = m_deviceUnlockStored && m_deviceSupported;
    m_unlocked = !m_lockEnabled;
}

QCoro::Task<> OrbitraSecurityService::retryKeyring()
{
    if (m_access != PinAccess::KeyringUnreachable || m_unlocked)
        co_return;
    QPointer<OrbitraSecurityService> self(this);
    co_await readStoredLock();
    if (!self)
        co_return;
    m_deviceUnlockEnabled = m_deviceUnlockStored && m_deviceSupported;
    m_unlocked = !m_lockEnabled;
    emit changed();
}

QCoro::Task<> OrbitraSecurityService::readStoredLock()
{
    m_pin.reset();
    m_lockEnabled = false;
    m_deviceUnlockStored = false;
    m_access = PinAccess::Ready;
    m_notice.clear();
    QString unreadable;
    m_marker = m_markerFile ? m_markerFile->read(&unreadable) : std::nullopt;
    if (!unreadable.isEmpty())
        diagnostic(QStringLiteral("Orbitra could not read its app lock marker and counts the lock as set: ") + unreadable);

    // The stored entries, as one guarded step.
    bool answered = false;
    std::optional<QString> pin, lock, device, retry;
    if (m_secureStore) {
        try {
            pin = co_await m_secureStore->read(pinKey);
            lock = co_await m_secureStore->read(lockKey);
            device = co_await m_secureStore->read(deviceKey);
            retry = co_await m_secureStore->read(retryKey);
            answered = true;
        } catch (const std::exception &error) {
            diagnostic(QStringLiteral("Orbitra secure storage setup failed: ") + errorText(error));
        }
    }
    const bool lockOn = answered && lock == on && pin && !pin->isEmpty();
    // A PIN that no candidate could match would lock the user out for good.
    const bool unusable = lockOn && pinhash::classify(*pin) == pinhash::Stored::Unusable;
    if (unusable)
        diagnostic(QStringLiteral("Orbitra secure storage setup failed: the stored PIN is in a form this version cannot check"));

    if (m_marker) {
        // A locked keyring answers "not found" for every entry, as an emptied one does: only
        // an entry that is there shows that it really answered.
        if (!answered || (!pin && !lock)) {
            if (answered)
                diagnostic(QStringLiteral("Orbitra found no app lock PIN in the keyring although one is set; "
                                          "the keyring may be locked"));
            m_access = PinAccess::KeyringUnreachable;
            m_lockEnabled = true;
            m_deviceUnlockStored = m_marker->deviceUnlock;
            takeWrongPins(std::nullopt, m_marker);
            co_return;
        }
        if (unusable) {
            m_access = PinAccess::PinUnusable;
            m_lockEnabled = true;
            m_deviceUnlockStored = device == on;
            takeWrongPins(retry, m_marker);
            co_return;
        }
        if (!lockOn)  // the keyring says plainly that no PIN is in force: the marker is stale
            removeMarker();
    } else if (unusable || !answered) {
        // Nothing says a PIN is set that could be checked: run without a lock, entries kept.
        if (unusable)
            m_notice = QStringLiteral("Orbitra could not read its app lock PIN, so the lock is off for now. "
                                      "Set a new PIN in Profile to turn it on again.");
        takeWrongPins(std::nullopt, std::nullopt);
        co_return;
    }
    m_pin = pin;
    m_lockEnabled = lockOn;
    m_deviceUnlockStored = device == on;
    takeWrongPins(retry, m_marker);
    if (!lockOn)
        co_return;
    // A PIN set by an earlier version gets its marker now; a count from an earlier boot its
    // new deadline, in both places, so that the next start within this boot keeps it.
    saveMarker();
    const std::optional<WrongPins> stored = retry ? WrongPins::fromEntry(*retry) : std::nullopt;
    if (m_failedTries > 0 && stored != wrongPins())
        storeWrongPins();  // runs on by itself; the start need not wait for it
}

void OrbitraSecurityService::takeWrongPins(const std::optional<QString> &entry, const std::optional<LockMarker> &marker)
{
    WrongPins fromKeyring;
    if (entry) {
        if (const std::optional<WrongPins> read = WrongPins::fromEntry(*entry))
            fromKeyring = *read;
        else
            diagnostic(QStringLiteral("Orbitra ignored an unreadable count of wrong PINs: ") + *entry);
    }
    const WrongPins fromMarker = marker ? marker->wrongPins : WrongPins{};
    // Each place alone can be emptied: the larger count holds, and the longer wait.
    m_failedTries = std::max(fromKeyring.count, fromMarker.count);
    m_retryAtMsSinceBoot = sinceBootMs() + std::max(remainingMs(fromKeyring), remainingMs(fromMarker));
}

qint64 OrbitraSecurityService::remainingMs(const WrongPins &pins) const
{
    const qint64 full = waitAfter(pins.count);
    if (full == 0)
        return 0;
    // Another boot's clock, or none: the wall clock cannot be trusted to say how long it has
    // been, so the whole wait starts again.
    if (pins.bootId.isEmpty() || pins.bootId != clock().bootId())
        return full;
    return std::clamp(pins.retryAtMsSinceBoot - sinceBootMs(), qint64(0), full);
}

WrongPins OrbitraSecurityService::wrongPins() const
{
    if (m_failedTries == 0)
        return {};
    return {m_failedTries, clock().bootId(), m_retryAtMsSinceBoot};
}

void OrbitraSecurityService::saveMarker()
{
    // Only a PIN in force has a marker; the way it goes is disablePin or the factory reset.
    if (!m_markerFile || !m_lockEnabled || m_access != PinAccess::Ready)
        return;
    const LockMarker marker{m_deviceUnlockStored, wrongPins(), m_marker ? m_marker->unknown : Json::object()};
    if (m_marker && *m_marker == marker)
        return;
    const QString failure = m_markerFile->write(marker);
    if (!failure.isEmpty()) {
        diagnostic(QStringLiteral("Orbitra could not write its app lock marker: ") + failure);
        return;
    }
    m_marker = marker;
}

void OrbitraSecurityService::removeMarker()
{
    if (!m_markerFile)
        return;
    const QString failure = m_markerFile->remove();
    if (!failure.isEmpty())
        diagnostic(QStringLiteral("Orbitra could not remove its app lock marker: ") + failure);
    m_marker.reset();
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
    // Without a PIN to check, a try proves nothing and is not counted.
    if (!m_lockEnabled || m_access != PinAccess::Ready || secondsUntilRetry() > 0)
        co_return false;
    QPointer<OrbitraSecurityService> self(this);
    const bool ok = co_await verifyPin(candidate);
    if (!self)
        co_return false;
    if (!ok) {
        co_await recordFailedTry();
        co_return false;
    }
    if (!m_lockEnabled)  // turned off meanwhile
        co_return false;
    const bool hadFailures = m_failedTries > 0;
    m_unlocked = true;
    emit changed();
    if (hadFailures)
        co_await forgetFailedTries();
    co_return true;
}

QCoro::Task<> OrbitraSecurityService::recordFailedTry()
{
    ++m_failedTries;
    m_retryAtMsSinceBoot = sinceBootMs() + waitAfter(m_failedTries);
    // The file first: it cannot hang, and the count must outlast a quit while the keyring waits.
    saveMarker();
    co_await storeWrongPins();
}

QCoro::Task<> OrbitraSecurityService::forgetFailedTries()
{
    m_failedTries = 0;
    m_retryAtMsSinceBoot = 0;
    saveMarker();
    co_await storeWrongPins();
}

QCoro::Task<> OrbitraSecurityService::storeWrongPins()
{
    try {
        if (m_failedTries > 0) {
            const QString value = wrongPins().toEntry();
            co_await writeEntry(retryKey, value);
        } else {
            co_await removeEntry(retryKey);
        }
    } catch (const std::exception &error) {
        // The count still holds for this run, and in the marker.
        diagnostic(QStringLiteral("Orbitra could not store the count of wrong PINs: ") + errorText(error));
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
    if (!pinhash::isPin(trimmed))
        throw PinFormatError();
    QPointer<OrbitraSecurityService> self(this);
    QFuture<QString> hashing = QtConcurrent::run([trimmed] { return pinhash::hash(trimmed); });
    const QString hashed = co_await hashing;
    co_await writeEntry(pinKey, hashed);
    co_await writeEntry(lockKey, on);
    if (!self)
        co_return;
    m_pin = hashed;
    m_lockEnabled = true;
    m_unlocked = true;
    m_access = PinAccess::Ready;
    m_notice.clear();
    saveMarker();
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
    co_await removeEntry(pinKey);
    co_await writeEntry(lockKey, off);
    co_await writeEntry(deviceKey, off);
    if (!self)
        co_return true;
    removeMarker();
    m_pin.reset();
    m_lockEnabled = false;
    m_deviceUnlockEnabled = false;
    m_deviceUnlockStored = false;
    m_unlocked = true;
    emit changed();
    co_await forgetFailedTries();
    co_return true;
}

QCoro::Task<bool> OrbitraSecurityService::setDeviceUnlock(bool enabled)
{
    if (!m_lockEnabled || !m_deviceSupported)
        co_return false;
    QPointer<OrbitraSecurityService> self(this);
    if (enabled) {
        // Turning it on proves first that it works; turning it off needs no proof.
        const bool proven = co_await authenticateWithDevice(false);
        if (!proven)
            co_return false;
    }
    if (!self)
        co_return false;
    m_deviceUnlockEnabled = enabled;
    const QString value = enabled ? on : off;
    co_await writeEntry(deviceKey, value);
    if (!self)
        co_return true;
    m_deviceUnlockStored = enabled;
    saveMarker();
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
        co_return false;
    }
    if (ok && unlockOnSuccess && self) {
        if (m_access != PinAccess::Ready) {
            // In without a PIN that can be checked: the lock is off for this run, as it is
            // when nothing is known of a PIN, and set again at the next start.
            m_notice = m_access == PinAccess::KeyringUnreachable
                           ? QStringLiteral("Orbitra cannot reach your keyring, so the app lock is off until the next start.")
                           : QStringLiteral("Orbitra could not read its app lock PIN, so the lock is off for now. "
                                            "Set a new PIN in Profile to turn it on again.");
            m_access = PinAccess::Ready;
            m_lockEnabled = false;
            m_deviceUnlockEnabled = false;
        }
        m_unlocked = true;
        emit changed();
    }
    co_return ok;
}

QCoro::Task<> OrbitraSecurityService::clearForFactoryReset()
{
    QPointer<OrbitraSecurityService> self(this);
    co_await removeEntry(pinKey);
    co_await removeEntry(lockKey);
    co_await removeEntry(deviceKey);
    if (!self)
        co_return;
    removeMarker();
    m_pin.reset();
    m_lockEnabled = false;
    m_deviceUnlockEnabled = false;
    m_deviceUnlockStored = false;
    m_access = PinAccess::Ready;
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
