#pragma once

#include "platform/preferencestore.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace orbitra {

class Clock;
class OrbitraNotificationService;
class OrbitraSecurityService;
class OrbitraStore;
class PreferenceStore;
class SecureStore;
class DeviceAuthenticator;
class DevicePasswordPrompt;
class NotificationFacility;
class UriFileDialogs;
class ThumbnailService;

// Owns everything the application keeps for the life of the process and runs the start-up
// sequence, each step awaited before the next: UI binding, PDF renderer, notification
// service, security service, store load, notification plan, and only then the root, which
// gets the store and both services.
class OrbitraApplication : public QObject {
    Q_OBJECT

public:
    // Without a preference store the per-user preference file is used; without a clock,
    // the system clock.
    explicit OrbitraApplication(QQmlEngine *engine, std::unique_ptr<PreferenceStore> preferences = nullptr,
                                const Clock *clock = nullptr, QObject *parent = nullptr);
    ~OrbitraApplication() override;

    // Replaces the user's keyring and the system's device authentication, before start();
    // tests and tools pass in-memory ones so that they never touch the user's own. The app
    // lock's marker file is then the one at markerPath, or none.
    void useSecurityPlatform(std::unique_ptr<SecureStore> secureStore, std::unique_ptr<DeviceAuthenticator> device,
                             QString markerPath = {});
    // The desktop's notification facility, before start(). Without one the notification
    // service stays inert, so that tests and tools never schedule into the user's own.
    void useNotificationFacility(std::unique_ptr<NotificationFacility> facility);

    // Answers the root window, created hidden, or nullptr when it could not be created.
    // A failure of the services or the store that they do not handle themselves throws.
    QCoro::Task<QQuickWindow *> start();

    OrbitraStore *store() const { return m_store; }
    OrbitraSecurityService *security() const { return m_security; }
    OrbitraNotificationService *notifications() const { return m_notifications; }
    // Waits at most this long for the writes already queued; answers whether they finished.
    bool finishWrites(int milliseconds);

private:
    QQmlEngine *m_engine;
    std::unique_ptr<PreferenceStore> m_preferences;
    const Clock *m_clock;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<DeviceAuthenticator> m_device;
    std::optional<QString> m_markerPath;  // none: the one in the data folder
    std::unique_ptr<NotificationFacility> m_notificationFacility;
    DevicePasswordPrompt *m_devicePrompt = nullptr;
    OrbitraNotificationService *m_notifications = nullptr;
    OrbitraSecurityService *m_security = nullptr;
    OrbitraStore *m_store = nullptr;
    QQuickWindow *m_window = nullptr;
    ThumbnailService *m_thumbnails = nullptr;
    // The portal's dialogs, then Qt's own where the desktop has no portal.
    std::unique_ptr<UriFileDialogs> m_portalDialogs;
    std::unique_ptr<UriFileDialogs> m_qtDialogs;
    std::unique_ptr<UriFileDialogs> m_fileDialogs;
};

}  // namespace orbitra
