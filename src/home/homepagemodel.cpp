#include "home/homepagemodel.h"

#include "core/clock.h"
#include "core/store.h"

#include <QLocale>

namespace orbitra {

QString greetingFor(const DateTime &now)
{
    if (now.hour() < 12)
        return QStringLiteral("Good morning");
    if (now.hour() < 18)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QString homeSubtitle(const DateTime &now)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return greetingFor(now) + QStringLiteral(" • ") + english.toString(now.date(), QStringLiteral("dddd, d MMMM"));
}

HomePageModel::HomePageModel(QObject *parent) : QObject(parent) {}

void HomePageModel::setStore(OrbitraStore *store)
{
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &OrbitraStore::changed, this, &HomePageModel::recompute);
    recompute();
    emit storeChanged();
}

void HomePageModel::recompute()
{
    m_subtitle = m_store ? homeSubtitle(m_store->clock().now()) : QString();
    emit changed();
}

}  // namespace orbitra
