/*
 * Drives the first-run steps: it moves between them, filters and checks the typed budget, and
 * passes the user's choices to the store. Setters attach the store and the services, and
 * storeStateChanged stands in for changes in either, since the notification and lock lines have no
 * signals of their own. The flows that wait on the store hold the busy flag, which stops steps and
 * further such flows until they end. After a wait they reach the model and store through guarded
 * pointers, as either may be gone.
 */
#include "onboarding/onboardingmodel.h"

#include "core/diagnostics.h"
#include "core/fieldlogic.h"
#include "core/format.h"
#include "core/platformwords.h"
#include "core/store.h"
#include "money/moneyoperations.h"

#include <QRegularExpression>


namespace orbitra {

// Drops rejected characters wherever they stand and keeps the rest in order: "£1,2a50" becomes
// "£1,250", and "-5" becomes "5".
QString filterBudgetInput(const QString &typed)
{
    static const QRegularExpression rejected(QStringLiteral("[^0-9.,£]"));
    QString kept = typed;
    kept.remove(rejected);
    return kept;
}

AmountReading budgetFromText(const QString &text)
{
    return readAmount(text);
}

OnboardingModel::OnboardingModel(QObject *parent) : QObject(parent) {}

void OnboardingModel::setStore(OrbitraStore *store)
{
    // Setting the same store again must not connect twice or overwrite the typed budget with the
    // saved one.
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &OrbitraStore::changed, this, &OnboardingModel::storeStateChanged);
        // A budget kept from before (never after a factory reset, which clears it) prefills the field.
        if (m_store->monthlyBudget() > 0)
            setBudgetText(QString::number(m_store->monthlyBudget(), 'f', 2));
    }
    emit storeChanged();
    emit storeStateChanged();
}

void OnboardingModel::setSecurity(OrbitraSecurityService *security)
{
    if (security == m_security)
        return;
    if (m_security)
        disconnect(m_security, nullptr, this, nullptr);
    m_security = security;
    if (m_security)
        connect(m_security, &OrbitraSecurityService::changed, this, &OnboardingModel::storeStateChanged);
    emit securityChanged();
    emit storeStateChanged();
}

// Nothing is connected here: the subtitle takes only zoneLabel from the service, and that is
// constant.
void OnboardingModel::setNotificationService(OrbitraNotificationService *notifications)
{
    if (notifications == m_notifications)
        return;
    m_notifications = notifications;
    emit notificationsChanged();
    emit storeStateChanged();
}

void OnboardingModel::setBudgetText(const QString &text)
{
    const QString filtered = filterBudgetInput(text);
    // Text that differs only by rejected characters counts as unchanged, so an error already shown
    // stays.
    if (filtered == m_budgetText)
        return;
    m_budgetText = filtered;
    emit budgetTextChanged();
    if (!m_budgetError.isEmpty()) {
        m_budgetError.clear();
        emit budgetErrorChanged();
    }
}

bool OnboardingModel::budgetReadable()
{
    const AmountReading reading = budgetFromText(m_budgetText);
    // Empty text passes because the budget is optional; any other fault stops the flow.
    if (reading.value || reading.fault == AmountFault::Empty)
        return true;
    m_budgetError = amountFaultMessage(reading.fault);
    emit budgetErrorChanged();
    // Matters when finishing from another step: the error belongs to the budget step, so the flow
    // returns there.
    if (m_step != budgetStep) {
        m_step = budgetStep;
        emit stepChanged();
    }
    return false;
}

QString OnboardingModel::stepLabel() const
{
    return QStringLiteral("Setup %1 of %2").arg(m_step + 1).arg(stepCount);
}

QString OnboardingModel::notificationSubtitle() const
{
    if (m_store && m_store->notificationsEnabled())
        return QStringLiteral("On • ") + (m_notifications ? m_notifications->zoneLabel() : QString());
    return QStringLiteral("Off • You can enable this later in Profile");
}

bool OnboardingModel::lockEnabled() const
{
    return m_security && m_security->lockEnabled();
}

QString OnboardingModel::lockExistsText() const
{
    return platformWords(QStringLiteral("An Orbitra PIN already exists for this Windows account."));
}

void OnboardingModel::setDarkMode(bool on)
{
    if (!m_store)
        return;
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the lambda at the end of this statement.
    [](QPointer<OrbitraStore> store, bool value) -> QCoro::Task<> {
        try {
            co_await store->setDarkMode(value);
        } catch (const std::exception &error) {
            diagnostic(QStringLiteral("Orbitra could not save the dark mode setting: ") + QString::fromUtf8(error.what()));
        }
    }(m_store, on);
}

void OnboardingModel::next()
{
    if (m_busy || m_step >= stepCount - 1)
        return;
    if (m_step == budgetStep && !budgetReadable())
        return;
    ++m_step;
    emit stepChanged();
}

void OnboardingModel::back()
{
    if (m_busy || m_step == 0)
        return;
    --m_step;
    emit stepChanged();
}

void OnboardingModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<> OnboardingModel::finishFlow()
{
    // budgetReadable() comes last because it can set the error and change the step, which must not
    // happen while busy.
    if (m_busy || !m_store || !budgetReadable())
        co_return;
    setBusy(true);
    // The flow may be gone when a wait ends: only `self` is used after one.
    QPointer<OnboardingModel> self(this);
    QPointer<OrbitraStore> store = m_store;
    // Read before the first wait, while the model surely exists. Empty text gives no value, so the
    // stored budget is left alone.
    const std::optional<double> budget = budgetFromText(m_budgetText).value;
    // A failed write is shown by the store until a later one succeeds; the user is set up
    // all the same, and the budget stays in memory for that later write.
    try {
        if (budget) {
            QCoro::Task<> saving = setMonthlyBudget(*store, *budget);
            co_await saving;
        }
    } catch (const std::exception &) {
    }
    try {
        // The store may have been destroyed during the budget write, so it is tested again.
        if (store)
            co_await store->completeOnboarding();
    } catch (const std::exception &) {
    }
    if (self)
        self->setBusy(false);
}

void OnboardingModel::finish()
{
    // Dropping the task does not cancel it; the coroutine has already started and runs on by
    // itself.
    finishFlow();
}

QCoro::Task<> OnboardingModel::switchNotifications(bool on)
{
    if (m_busy || !m_store)
        co_return;
    setBusy(true);
    QPointer<OnboardingModel> self(this);
    QPointer<OrbitraStore> store = m_store;
    bool enabled = false;
    bool failed = false;
    try {
        enabled = co_await store->setNotificationsEnabled(on);
    } catch (const std::exception &) {
        // Keeps a thrown error apart from a plain false answer, which alone leads to the refusal
        // message below.
        failed = true;
    }
    if (!self)
        co_return;
    self->setBusy(false);
    // Makes the view read the setting again, so a refused switch shows the store's real state.
    emit self->storeStateChanged();
    if (on && !enabled && !failed && store && self->m_notifications)
        emit self->message(self->m_notifications->refusal() + QStringLiteral(" You can try again later in Profile."));
}

void OnboardingModel::setNotifications(bool on)
{
    switchNotifications(on);
}

}  // namespace orbitra
