#pragma once

#include "platform/deviceauthenticator.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace orbitra {

// Where the password for device unlock is asked: the app's own dialog listens to asked()
// and answers with answer() or cancel().
class DevicePasswordPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start-up")

public:
    using QObject::QObject;

    Q_INVOKABLE void answer(const QString &password) { emit finished(true, password); }
    Q_INVOKABLE void cancel() { emit finished(false, QString()); }

signals:
    void asked(const QString &reason);
    void finished(bool answered, const QString &password);
};

// Device unlock on a desktop with PAM: the user's own login password (or whatever else the
// system's PAM stack accepts for them), checked against a PAM service of Orbitra's own, as
// screen lockers do. The check runs on a thread of its own and is given up after `timeout`:
// a module that never answers must not leave the lock screen waiting for ever.
class PamAuthenticator final : public DeviceAuthenticator {
public:
    // `configDirs`: where the service's file may be (the PAM library's own folders unless
    // told otherwise, as a test's pam_wrapper does).
    PamAuthenticator(DevicePasswordPrompt *prompt, QString service = QStringLiteral("orbitra"),
                     QStringList configDirs = {}, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // True when the service's file is installed and the current user has a name to give PAM.
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> authenticate(QString reason) override;

    // The check itself, without asking: answers whether PAM accepted `password` for the
    // current user; throws DeviceAuthenticationError when PAM could not run or timed out.
    QCoro::Task<bool> check(QString password);

private:
    DevicePasswordPrompt *m_prompt;
    QString m_service;
    QStringList m_configDirs;
    std::chrono::milliseconds m_timeout;
};

}  // namespace orbitra
