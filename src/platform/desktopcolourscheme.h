#pragma once

#include <QDBusConnection>
#include <QObject>

#include <chrono>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace orbitra {

// The desktop's light/dark preference as the XDG desktop portal publishes it
// (org.freedesktop.appearance color-scheme). Reading never blocks: the first answer comes
// from an asynchronous call, later ones from the portal's SettingChanged signal.
class DesktopColourScheme : public QObject {
    Q_OBJECT

public:
    enum class Scheme {
        Unknown,  // no portal, an error, no answer in time, or a value we cannot read
        NoPreference,
        PreferDark,
        PreferLight,
    };
    Q_ENUM(Scheme)

    explicit DesktopColourScheme(QDBusConnection bus, QObject *parent = nullptr);

    // Subscribes to changes, then asks for the current value; an answer later than the
    // timeout is taken as no answer.
    void start(std::chrono::milliseconds timeout);

    Scheme scheme() const { return m_scheme; }

signals:
    void schemeChanged(orbitra::DesktopColourScheme::Scheme scheme);

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readFinished(QDBusPendingCallWatcher *call);
    void setScheme(Scheme scheme);

    QDBusConnection m_bus;
    Scheme m_scheme = Scheme::Unknown;
};

}  // namespace orbitra
