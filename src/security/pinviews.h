#pragma once

#include "security/securityservice.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// What a PIN field lets through: the digits 0 to 9 of `typed` (or pasted), the first
// `maxDigits` of them (all when maxDigits is 0).
QString pinInput(const QString &typed, int maxDigits);

// The lock screen's state and decisions: the typed PIN, the error line, whether a check is
// running, and the back-off countdown; and, when the PIN cannot be checked, why, and the way to
// ask the keyring again. The view lays it out and forwards Enter and presses.
class LockScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbitra::OrbitraSecurityService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool deviceOffered READ deviceOffered NOTIFY serviceStateChanged)
    // The line under the title: what to do, or why the PIN cannot be taken.
    Q_PROPERTY(QString message READ message NOTIFY serviceStateChanged)
    Q_PROPERTY(bool pinOffered READ pinOffered NOTIFY serviceStateChanged)
    // "Try again": the keyring did not answer.
    Q_PROPERTY(bool retryOffered READ retryOffered NOTIFY serviceStateChanged)
    Q_PROPERTY(QString deviceButtonText READ deviceButtonText CONSTANT)

public:
    explicit LockScreenModel(QObject *parent = nullptr);

    OrbitraSecurityService *service() const { return m_service; }
    void setService(OrbitraSecurityService *service);
    QString pin() const { return m_pin; }
    void setPin(const QString &typed);
    QString error() const { return m_error; }
    bool checking() const { return m_checking; }
    bool deviceOffered() const;
    QString deviceButtonText() const;
    QString message() const;
    bool pinOffered() const;
    bool retryOffered() const;

    Q_INVOKABLE void unlock();
    Q_INVOKABLE void useDevice();
    Q_INVOKABLE void retry();
    QCoro::Task<> unlockFlow();
    QCoro::Task<> deviceFlow();
    QCoro::Task<> retryFlow();

signals:
    void serviceChanged();
    void pinChanged();
    void wrongPin();  // the field was emptied for the next try
    void errorChanged();
    void checkingChanged();
    void serviceStateChanged();

private:
    void setError(const QString &error);
    void setChecking(bool checking);
    // Shows the wait while tries are refused; answers whether they are.
    bool showBackOff();

    QPointer<OrbitraSecurityService> m_service;
    QString m_pin;
    QString m_error;
    bool m_checking = false;
    QTimer m_countdown;
};

// The working copy and checks of the set, change and turn-off PIN dialogs. submit() checks
// the fields in the dialog's order and either sets `error` or emits accepted(); commit()
// then hands the answer to the security service.
class PinEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbitra::OrbitraSecurityService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY fieldsChanged)
    Q_PROPERTY(QString next READ next WRITE setNext NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    enum Mode { Set, Change, Disable };
    Q_ENUM(Mode)

    explicit PinEditor(QObject *parent = nullptr);

    OrbitraSecurityService *service() const { return m_service; }
    void setService(OrbitraSecurityService *service);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString current() const { return m_current; }
    void setCurrent(const QString &typed);
    QString next() const { return m_next; }
    void setNext(const QString &typed);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &typed);
    QString error() const { return m_error; }
    bool checking() const { return m_checking; }

    Q_INVOKABLE void submit();
    QCoro::Task<bool> check();
    Q_INVOKABLE void commit();

signals:
    void serviceChanged();
    void modeChanged();
    void fieldsChanged();
    void errorChanged();
    void checkingChanged();
    void accepted();

private:
    void setError(const QString &error);

    QPointer<OrbitraSecurityService> m_service;
    Mode m_mode = Set;
    QString m_current;
    QString m_next;
    QString m_confirmation;
    QString m_error;
    bool m_checking = false;
};

}  // namespace orbitra
