#include "core/store.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/jsonread.h"
#include "notifications/notificationplan.h"
#include "notifications/notificationservice.h"
#include "platform/preferencestore.h"

#include <QDir>

namespace orbitra {

namespace {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString keptNotice(const QString &path)
{
    return QStringLiteral("Orbitra could not read part of your data. A copy was kept at %1.")
            .arg(QDir::toNativeSeparators(path));
}
}  // namespace

OrbitraStore::OrbitraStore(OrbitraNotificationService *notificationService, OrbitraSecurityService *securityService,
                           PreferenceStore *preferences, const Clock *clock, QObject *parent)
    : QObject(parent),
      m_notifications(notificationService),
      m_security(securityService),
      m_prefs(preferences),
      m_clock(clock)
{
}

QCoro::Task<> OrbitraStore::load()
{
    co_await m_prefs->open();
    recoverInterruptedWork();
    m_readOnly = m_prefs->readOnlyReason();
    if (const QString kept = m_prefs->keptAsideAtOpen(); !kept.isEmpty())
        m_notice = keptNotice(kept);
    m_darkMode = m_prefs->flag(key(prefkeys::darkMode)).value_or(false);
    m_notificationsEnabled = m_prefs->flag(key(prefkeys::notificationsEnabled)).value_or(false);
    // As UTF-8 bytes, which is what the JSON reader takes: the payload is large.
    const std::optional<QByteArray> text = m_prefs->utf8Text(key(prefkeys::data));
    const std::optional<bool> onboarded = m_prefs->flag(key(prefkeys::onboardingComplete));

    if (!text) {
        clearDataInMemory();
        m_onboardingComplete = onboarded.value_or(false);
        co_return;
    }

    QString readError;
    try {
        m_data = readPayload(std::string_view(text->constData(), size_t(text->size())));
    } catch (const std::exception &error) {
        readError = QString::fromUtf8(error.what());
    }
    if (!readError.isNull()) {
        diagnostic(QStringLiteral("Orbitra local data could not be read: ") + readError);
        clearDataInMemory();
        // The first save would overwrite the stored text: keep it where the user can recover it,
        // and where that is not possible, never save over it.
        const QString keptAt = co_await m_prefs->keepAside(key(prefkeys::data), QString::fromUtf8(*text));
        if (!keptAt.isEmpty()) {
            diagnostic(QStringLiteral("Orbitra kept the unreadable local data in ") + keptAt);
            m_notice = keptNotice(keptAt);
        } else if (m_readOnly.isEmpty()) {
            const QString where = m_prefs->location();
            m_readOnly = QStringLiteral("part of your data%1 could not be read, and no copy of it could be kept "
                                        "aside, so nothing will be saved over it. Free some disk space, then "
                                        "restart Orbitra.")
                                 .arg(where.isEmpty() ? QString() : QStringLiteral(" in ") + where);
        }
    }

    // Data from before the onboarding flow existed means the user is already set up.
    m_onboardingComplete = onboarded.value_or(true);
    if (!onboarded)
        co_await writeFlag(prefkeys::onboardingComplete, true);
}

Json OrbitraStore::dataPayload() const
{
    return orbitra::dataPayload(m_data);
}

QCoro::Task<> OrbitraStore::save()
{
    if (!m_readOnly.isEmpty())
        throw PreferenceWriteError(toStd(m_readOnly), m_readOnly);
    // The state as it is now; a later save started after a later change carries that one.
    co_await persist(m_prefs->setUtf8Text(key(prefkeys::data), payloadBytesOf(m_data)));
}

QCoro::Task<> OrbitraStore::persist(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (const PreferenceWriteError &error) {
        setSaveError(error.reason());
        throw;
    }
    setSaveError({});
}

QCoro::Task<> OrbitraStore::writeFlag(const char *name, bool value)
{
    co_await persist(m_prefs->setFlag(key(name), value));
}

void OrbitraStore::setSaveError(const QString &error)
{
    if (error == m_saveError)
        return;
    m_saveError = error;
    emit saveStateChanged();
}

void OrbitraStore::retrySave()
{
    runInBackground(save(), QStringLiteral("save"));
}

void OrbitraStore::dismissNotice()
{
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit saveStateChanged();
}

QCoro::Task<> OrbitraStore::commit(Replan replan)
{
    // The write is queued before the screens rebuild, which can take a while for a large
    // household, so that the change reaches the disk as soon as it can.
    QCoro::Task<> saving = save();
    emit changed();
    co_await std::move(saving);
    if (replan == Replan::Yes)
        co_await syncNotifications();
}

void OrbitraStore::clearDataInMemory()
{
    m_data = StoreData{};
}

QCoro::Task<> OrbitraStore::setDarkMode(bool value)
{
    m_darkMode = value;
    emit changed();
    co_await writeFlag(prefkeys::darkMode, value);
}

QCoro::Task<bool> OrbitraStore::setNotificationsEnabled(bool requested)
{
    bool value = false;
    if (requested)
        value = co_await m_notifications->requestPermissions();
    m_notificationsEnabled = value;
    co_await writeFlag(prefkeys::notificationsEnabled, value);
    emit changed();
    if (value) {
        co_await syncNotifications();
    } else {
        co_await m_notifications->cancelAll();
        co_await m_notifications->setBackgroundDelivery(false);
    }
    co_return value;
}

QCoro::Task<> OrbitraStore::completeOnboarding()
{
    m_onboardingComplete = true;
    try {
        co_await writeFlag(prefkeys::onboardingComplete, true);
        co_await save();
    } catch (const PreferenceWriteError &) {
        // The user is set up all the same: the failure is shown until a later save succeeds,
        // which then carries the flag too.
        emit changed();
        throw;
    }
    emit changed();
}

QCoro::Task<> OrbitraStore::syncNotifications()
{
    if (!m_notificationsEnabled || !m_notifications->initialized())
        co_return;
    NotificationBatch batch;
    planNotifications(m_data, m_clock->nowUsecSinceEpoch(), batch);
    // One change of the schedule for the whole run, however many warnings it holds.
    co_await m_notifications->apply(std::move(batch));
}

QCoro::Task<> OrbitraStore::cancelRecordNotifications(QStringList keys, QString payload)
{
    NotificationBatch batch;
    for (QString &key : keys)
        batch.cancel(std::move(key));
    batch.cancelRecord(std::move(payload));
    co_await m_notifications->apply(std::move(batch));
}

}  // namespace orbitra
