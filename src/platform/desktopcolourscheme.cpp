#include "platform/desktopcolourscheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace orbitra {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colourSchemeKey = QStringLiteral("color-scheme");

// Read wraps the value in one variant more than ReadOne and the signal do; unwrapping every
// level accepts either, and portals that got the nesting wrong.
DesktopColourScheme::Scheme schemeOf(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    if (value.metaType() != QMetaType::fromType<uint>())
        return DesktopColourScheme::Scheme::Unknown;
    switch (value.toUInt()) {
    case 1:
        return DesktopColourScheme::Scheme::PreferDark;
    case 2:
        return DesktopColourScheme::Scheme::PreferLight;
    default:
        // 0, and values added after this was written, mean no preference.
        return DesktopColourScheme::Scheme::NoPreference;
    }
}

}  // namespace

DesktopColourScheme::DesktopColourScheme(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

void DesktopColourScheme::start(std::chrono::milliseconds timeout)
{
    if (!m_bus.isConnected())
        return;
    // QtDBus matches the slot's parameters by type name, which needs the type registered.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed first, so that a change made while the read is on its way is not lost.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Read rather than ReadOne: every version of the portal has it.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colourSchemeKey;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(read, int(timeout.count())), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &DesktopColourScheme::readFinished);
}

void DesktopColourScheme::readFinished(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    // An error or a timeout says nothing about the desktop: what is known stays.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    setScheme(schemeOf(reply.arguments().constFirst()));
}

void DesktopColourScheme::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearanceGroup || key != colourSchemeKey)
        return;
    setScheme(schemeOf(value.variant()));
}

void DesktopColourScheme::setScheme(Scheme scheme)
{
    if (scheme == Scheme::Unknown || scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit schemeChanged(scheme);
}

}  // namespace orbitra
