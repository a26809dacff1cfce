#pragma once

#include "platform/pamauthenticator.h"
#include "security/lockmarker.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orbitra {

class Clock;
class DeviceAuthenticator;
class SecureStore;

namespace securekeys {
inline constexpr char pin[] = "orbitra_app_pin";
inline constexpr char lockEnabled[] = "orbitra_app_lock_enabled";
inline constexpr char deviceUnlockEnabled[] = "orbitra_device_unlock_enabled";
// Wrong PINs in a row and when the next try is allowed (WrongPins::toEntry).
inline constexpr char retry[] = "orbitra_app_pin_retry";
}  // namespace securekeys

// A PIN that is not 4 to 6 digits, given to enablePin or changePin.
class PinFormatError : public std::invalid_argument {
public:
    PinFormatError() : std::invalid_argument("PIN must be 4 to 6 digits.") {}
};

// Owns the optional app lock: the PIN (kept as a slow salted hash in the secure store), the
// device-unlock choice and whether the running application is unlocked. Announces every
// change through changed(). Without a secure store nothing is read and every write fails.
//
// With a marker file (setMarkerPath) the lock fails closed: once a PIN is set, a start whose
// keyring cannot answer, or holds a PIN this version cannot check, stays locked (pinAccess
// says why) with device unlock as the only way in; without a marker such a start has no lock.
//
// Checking a PIN takes a noticeable fraction of a second on purpose, so verifyPin and
// unlockWithPin are awaited; the hashing runs on a worker thread. Wrong PINs on the lock
// screen back off: after `freeTries` in a row, tries are refused for 30 s, doubling with each
// further wrong one. The count is kept in the keyring and in the marker, the larger counts,
// and the wait is measured on the boot clock, so neither removing one nor setting the date
// forward buys a try; after a reboot the whole wait starts again.
class OrbitraSecurityService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start-up")
    Q_PROPERTY(bool lockEnabled READ lockEnabled NOTIFY changed)
    Q_PROPERTY(bool deviceUnlockEnabled READ deviceUnlockEnabled NOTIFY changed)
    Q_PROPERTY(bool deviceSupported READ deviceSupported NOTIFY changed)
    Q_PROPERTY(bool unlocked READ unlocked NOTIFY changed)
    // Said to the user when a stored PIN could not be used and the lock is off this run.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    // Where device unlock asks for the user's password, when it asks in the app; else null.
    Q_PROPERTY(orbitra::DevicePasswordPrompt *devicePrompt READ devicePrompt CONSTANT)

public:
    static constexpr int freeTries = 5;
    static constexpr qint64 firstWaitMs = 30'000;
    static constexpr int maxDoublings = 10;  // about eight and a half hours

    enum class PinAccess {
        Ready,               // the PIN is known (or none is set)
        KeyringUnreachable,  // a PIN is set, but the keyring did not answer with it
        PinUnusable,         // a PIN is set in a form this version cannot check
    };

    // Each handle may be null (no secure store, no device authentication); the caller keeps
    // ownership. Without a clock, the system clock.
    explicit OrbitraSecurityService(SecureStore *secureStore = nullptr, DeviceAuthenticator *device = nullptr,
                                    const Clock *clock = nullptr, QObject *parent = nullptr);

    // The PIN as stored: its hash, or plain digits written by an earlier version.
    std::optional<QString> pin() const { return m_pin; }
    bool lockEnabled() const { return m_lockEnabled; }
    bool deviceUnlockEnabled() const { return m_deviceUnlockEnabled; }
    bool deviceSupported() const { return m_deviceSupported; }
    bool unlocked() const { return m_unlocked; }
    PinAccess pinAccess() const { return m_access; }
    QString notice() const { return m_notice; }
    DevicePasswordPrompt *devicePrompt() const { return m_devicePrompt; }
    void setDevicePrompt(DevicePasswordPrompt *prompt) { m_devicePrompt = prompt; }
    int failedTries() const { return m_failedTries; }
    // Whole seconds until the lock screen takes another try; 0 when it takes one now.
    Q_INVOKABLE int secondsUntilRetry() const;
    Q_INVOKABLE void dismissNotice();

    // The marker file that tells a set PIN when the keyring cannot, before initialize();
    // empty (the default) keeps none, for tests and tools that must not touch the data folder.
    void setMarkerPath(const QString &path);

    QCoro::Task<> initialize();
    // While locked because the keyring did not answer: asks it again, and on an answer
    // continues as a start would (the PIN screen, or no lock at all).
    QCoro::Task<> retryKeyring();
    QCoro::Task<bool> verifyPin(QString candidate);
    QCoro::Task<bool> unlockWithPin(QString candidate);
    Q_INVOKABLE void lock();
    // Throws PinFormatError, or SecureStoreError when a write fails (nothing then changes).
    QCoro::Task<> enablePin(QString pin);
    QCoro::Task<bool> changePin(QString current, QString next);
    QCoro::Task<bool> disablePin(QString current);
    QCoro::Task<bool> setDeviceUnlock(bool enabled);
    QCoro::Task<bool> authenticateWithDevice(bool unlockOnSuccess = true);
    QCoro::Task<> clearForFactoryReset();

    // For the views, which do not wait: the operation runs on, and a failure is written to
    // the debug console only (the dialogs do not report it).
    Q_INVOKABLE void startEnablePin(const QString &pin);
    Q_INVOKABLE void startChangePin(const QString &current, const QString &next);
    Q_INVOKABLE void startDisablePin(const QString &current);
    Q_INVOKABLE void startClearForFactoryReset();
    // Announces deviceUnlockAnswered with setDeviceUnlock's answer.
    Q_INVOKABLE void startSetDeviceUnlock(bool enabled);

signals:
    void changed();
    void deviceUnlockAnswered(bool enabled, bool done);

private:
    QCoro::Task<> switchDeviceUnlock(bool enabled);
    QCoro::Task<> writeEntry(QString key, QString value);
    QCoro::Task<> removeEntry(QString key);
    QCoro::Task<> upgradeStoredPin(QString pin, QString stored);
    QCoro::Task<> readStoredLock();
    QCoro::Task<> recordFailedTry();
    QCoro::Task<> forgetFailedTries();
    QCoro::Task<> storeWrongPins();
    void takeWrongPins(const std::optional<QString> &entry, const std::optional<LockMarker> &marker);
    qint64 remainingMs(const WrongPins &pins) const;
    WrongPins wrongPins() const;
    void saveMarker();
    void removeMarker();
    const Clock &clock() const;
    qint64 sinceBootMs() const;
    qint64 waitAfter(int failedTries) const;

    SecureStore *m_secureStore;
    DeviceAuthenticator *m_device;
    const Clock *m_clock;
    DevicePasswordPrompt *m_devicePrompt = nullptr;
    std::optional<QString> m_pin;
    std::optional<LockMarkerFile> m_markerFile;
    std::optional<LockMarker> m_marker;  // as last read or written
    bool m_lockEnabled = false;
    bool m_deviceUnlockEnabled = false;
    bool m_deviceUnlockStored = false;  // the user's choice, also when the device cannot this run
    bool m_deviceSupported = false;
    bool m_unlocked = true;
    PinAccess m_access = PinAccess::Ready;
    QString m_notice;
    int m_failedTries = 0;
    qint64 m_retryAtMsSinceBoot = 0;
};

}  // namespace orbitra
