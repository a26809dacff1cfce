#include "notifications/notificationservice.h"

#include <QTimeZone>

namespace orbitra {

quint32 notificationId(const QString &key)
{
    quint32 h = 0x811C9DC5u;
    for (const QChar unit : key) {
        h = (h ^ unit.unicode()) * 16777619u;
        h &= 0x7FFFFFFFu;
    }
    return h;
}

OrbitraNotificationService::OrbitraNotificationService(QObject *parent) : QObject(parent) {}

QCoro::Task<> OrbitraNotificationService::initialize()
{
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty())
        m_zoneLabel = QString::fromUtf8(zone);
    // No desktop notification facility is attached yet, so the service stays inert.
    m_initialized = false;
    co_return;
}

QCoro::Task<> OrbitraNotificationService::schedule(const QString &, const QString &, const QString &,
                                                   const QString &, const DateTime &)
{
    co_return;
}

QCoro::Task<> OrbitraNotificationService::cancel(const QString &)
{
    co_return;
}

QCoro::Task<> OrbitraNotificationService::cancelAll()
{
    co_return;
}

QCoro::Task<bool> OrbitraNotificationService::requestPermissions()
{
    co_return m_initialized;
}

}  // namespace orbitra
