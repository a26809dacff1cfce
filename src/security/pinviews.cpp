/*
 * Turns typed digits and button presses into calls on the security service, and its answers into
 * text and signals for a view. The lock screen and the PIN dialogs filter typing through the same
 * digit filter, and both run slow checks as coroutines that suspend without blocking the event
 * loop. One flag per object refuses a second check while one runs, and a guarded pointer ends a
 * flow whose object was destroyed while it waited. The dialog side works in two steps: checking
 * changes nothing stored, and a separate commit then passes the fields on.
 */
#include "security/pinviews.h"

#include "core/platformwords.h"
#include "security/pinhash.h"

namespace orbitra {

QString pinInput(const QString &typed, int maxDigits)
{
    QString kept;
    for (const QChar c : typed) {
        // Compared by range because QChar::isDigit also accepts other scripts' digits, which
        // pinhash::isPin refuses. With a limit of 6, "12a34-567" gives "123456".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            kept.append(c);
        if (maxDigits > 0 && kept.size() == maxDigits)
            break;
    }
    return kept;
}

LockScreenModel::LockScreenModel(QObject *parent) : QObject(parent)
{
    m_countdown.setInterval(1000);
    // Each tick rewrites the error line with the seconds left; the first tick after the wait ends
    // clears it and stops the timer.
    connect(&m_countdown, &QTimer::timeout, this, [this] {
        if (!showBackOff()) {
            m_countdown.stop();
            setError(QString());
        }
    });
}

void LockScreenModel::setService(OrbitraSecurityService *service)
{
    if (service == m_service)
        return;
    // Without this the former service would go on triggering serviceStateChanged here.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (m_service)
        connect(m_service, &OrbitraSecurityService::changed, this, &LockScreenModel::serviceStateChanged);
    // A screen opened while tries are refused says so at once.
    if (m_service && showBackOff())
        m_countdown.start();
    emit serviceChanged();
    // The offered buttons and the message are computed from the service, so a new one changes them
    // even before it emits anything itself.
    emit serviceStateChanged();
}

void LockScreenModel::setPin(const QString &typed)
{
    const QString kept = pinInput(typed, 6);
    if (kept == m_pin)
        return;
    m_pin = kept;
    emit pinChanged();
}

bool LockScreenModel::deviceOffered() const
{
    return m_service && m_service->deviceUnlockEnabled() && m_service->deviceSupported();
}

QString LockScreenModel::deviceButtonText() const
{
    return platformWords(QStringLiteral("Use Windows Hello / device unlock"));
}

QString LockScreenModel::message() const
{
    using Access = OrbitraSecurityService::PinAccess;
    // Without a service the ordinary prompt is shown, in line with pinOffered().
    switch (m_service ? m_service->pinAccess() : Access::Ready) {
    case Access::KeyringUnreachable:
        return QStringLiteral("Orbitra cannot reach your keyring, so it stays locked.");
    case Access::PinUnusable:
        return QStringLiteral("Orbitra cannot check the PIN it has stored, so it stays locked.");
    case Access::Ready:
        break;
    }
    return QStringLiteral("Enter your Orbitra PIN to continue.");
}

bool LockScreenModel::pinOffered() const
{
    return !m_service || m_service->pinAccess() == OrbitraSecurityService::PinAccess::Ready;
}

bool LockScreenModel::retryOffered() const
{
    return m_service && m_service->pinAccess() == OrbitraSecurityService::PinAccess::KeyringUnreachable;
}

void LockScreenModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void LockScreenModel::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

bool LockScreenModel::showBackOff()
{
    // The service rounds up, so 1500 ms left shows as 2 s and the line never says 0 s while tries
    // are still refused.
    const int wait = m_service ? m_service->secondsUntilRetry() : 0;
    if (wait <= 0)
        return false;
    setError(QStringLiteral("Too many wrong PINs. Try again in %1 s.").arg(wait));
    return true;
}

void LockScreenModel::unlock()
{
    unlockFlow();
}

QCoro::Task<> LockScreenModel::unlockFlow()
{
    if (m_checking || !m_service)
        co_return;
    // A try during the wait never reaches the service, and the digits typed so far stay in the
    // field.
    if (showBackOff()) {
        m_countdown.start();
        co_return;
    }
    QPointer<LockScreenModel> self(this);
    setChecking(true);
    const bool ok = co_await m_service->unlockWithPin(m_pin);
    if (!self)
        co_return;
    setChecking(false);
    // Right or wrong, the digits go: a wrong PIN is typed again from the start, not edited.
    setPin(QString());
    if (ok) {
        setError(QString());
    } else {
        // The service records the failed try before it answers, so this already sees the wait that
        // this try caused. While free tries remain there is no wait, and the plain message is
        // shown.
        if (showBackOff())
            m_countdown.start();
        else
            setError(QStringLiteral("That PIN is not correct."));
        emit wrongPin();
    }
}

void LockScreenModel::useDevice()
{
    deviceFlow();
}

QCoro::Task<> LockScreenModel::deviceFlow()
{
    if (m_checking || !m_service)
        co_return;
    QPointer<LockScreenModel> self(this);
    setChecking(true);
    // With true the service itself unlocks and emits changed() on success, so only a failure needs
    // handling here.
    const bool ok = co_await m_service->authenticateWithDevice(true);
    if (!self)
        co_return;
    setChecking(false);
    if (!ok)
        setError(QStringLiteral("Device authentication was not completed."));
}

void LockScreenModel::retry()
{
    retryFlow();
}

QCoro::Task<> LockScreenModel::retryFlow()
{
    // retryOffered() is also false without a service, which makes the call below valid.
    if (m_checking || !retryOffered())
        co_return;
    QPointer<LockScreenModel> self(this);
    setChecking(true);
    setError(QString());
    co_await m_service->retryKeyring();
    if (!self)
        co_return;
    setChecking(false);
    // Asked again after the wait because retryKeyring() gives no answer of its own; its result is
    // the service's new state.
    if (retryOffered())
        setError(QStringLiteral("Your keyring still does not answer."));
    else if (showBackOff())  // a count kept from before, now readable
        m_countdown.start();
}

PinEditor::PinEditor(QObject *parent) : QObject(parent) {}

void PinEditor::setService(OrbitraSecurityService *service)
{
    if (service == m_service)
        return;
    m_service = service;
    emit serviceChanged();
}

void PinEditor::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void PinEditor::setCurrent(const QString &typed)
{
    // The current PIN has no length limit: what was typed is checked, not cut.
    const QString kept = pinInput(typed, 0);
    if (kept != m_current) {
        m_current = kept;
        emit fieldsChanged();
    }
}

void PinEditor::setNext(const QString &typed)
{
    const QString kept = pinInput(typed, 6);
    if (kept != m_next) {
        m_next = kept;
        emit fieldsChanged();
    }
}

void PinEditor::setConfirmation(const QString &typed)
{
    const QString kept = pinInput(typed, 6);
    if (kept != m_confirmation) {
        m_confirmation = kept;
        emit fieldsChanged();
    }
}

void PinEditor::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void PinEditor::submit()
{
    // The editor is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    [](QPointer<PinEditor> editor) -> QCoro::Task<> {
        const bool ok = co_await editor->check();
        if (ok && editor)
            emit editor->accepted();
    }(this);
}

QCoro::Task<bool> PinEditor::check()
{
    if (m_checking || !m_service)
        co_return false;
    QPointer<PinEditor> self(this);
    // Setting a first PIN has no current one to prove, so that mode goes straight to the new PIN's
    // checks and never suspends.
    if (m_mode != Set) {
        m_checking = true;
        emit checkingChanged();
        const QString current = m_current.trimmed();
        const bool right = co_await m_service->verifyPin(current);
        if (!self)
            co_return false;
        m_checking = false;
        emit checkingChanged();
        if (!right) {
            setError(m_mode == Change ? QStringLiteral("Your current PIN is not correct.")
                                      : QStringLiteral("That PIN is not correct."));
            co_return false;
        }
        // Turning the lock off needs no new PIN, so the other two fields are not looked at.
        if (m_mode == Disable) {
            setError(QString());
            co_return true;
        }
    }
    const QString next = m_next.trimmed();
    // The setter already keeps digits only, six at most, so what fails here is too short: "123" is
    // refused, "1234" passes. This comes before the comparison, so "12" and "13" get the length
    // message.
    if (!pinhash::isPin(next)) {
        setError(QStringLiteral("Use 4 to 6 digits."));
        co_return false;
    }
    if (m_confirmation.trimmed() != next) {
        setError(m_mode == Set ? QStringLiteral("The PINs do not match.") : QStringLiteral("The new PINs do not match."));
        co_return false;
    }
    setError(QString());
    co_return true;
}

// Reads the fields as they are now, so they must stay unchanged after accepted(). The service
// checks the current PIN again before a change or removal; these calls return at once, and a
// failure goes to diagnostics, not to the error line.
void PinEditor::commit()
{
    if (!m_service)
        return;
    switch (m_mode) {
    case Set:
        m_service->startEnablePin(m_next.trimmed());
        break;
    case Change:
        m_service->startChangePin(m_current.trimmed(), m_next.trimmed());
        break;
    case Disable:
        m_service->startDisablePin(m_current.trimmed());
        break;
    }
}

}  // namespace orbitra
