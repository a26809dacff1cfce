#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <optional>

namespace orbitra {

// Owns the optional app lock: the PIN, the device-unlock choice and whether the running
// application is unlocked. Announces every change through changed(). Until a secure store
// is attached, initialize() reads nothing and the lock stays off.
class OrbitraSecurityService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start-up")
    Q_PROPERTY(bool lockEnabled READ lockEnabled NOTIFY changed)
    Q_PROPERTY(bool deviceUnlockEnabled READ deviceUnlockEnabled NOTIFY changed)
    Q_PROPERTY(bool deviceSupported READ deviceSupported NOTIFY changed)
    Q_PROPERTY(bool unlocked READ unlocked NOTIFY changed)

public:
    explicit OrbitraSecurityService(QObject *parent = nullptr);

    std::optional<QString> pin() const { return m_pin; }
    bool lockEnabled() const { return m_lockEnabled; }
    bool deviceUnlockEnabled() const { return m_deviceUnlockEnabled; }
    bool deviceSupported() const { return m_deviceSupported; }
    bool unlocked() const { return m_unlocked; }

    QCoro::Task<> initialize();

signals:
    void changed();

private:
    std::optional<QString> m_pin;
    bool m_lockEnabled = false;
    bool m_deviceUnlockEnabled = false;
    bool m_deviceSupported = false;
    bool m_unlocked = true;
};

}  // namespace orbitra
