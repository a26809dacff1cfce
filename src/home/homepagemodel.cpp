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

HomePageModel::HomePageModel(QObject *parent) : StoreFollower(parent) {}

void HomePageModel::recompute()
{
    m_subtitle = store() ? homeSubtitle(store()->clock().now()) : QString();
    emit changed();
}

}  // namespace orbitra
