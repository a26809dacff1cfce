import QtQuick
import Orbitra

// Keeps the lock gate in step with the security service: the gate follows its announcements.
// Device unlock that asks for the login password in the app asks here, over whatever the
// gate shows (the lock screen, or Profile turning device unlock on).
Item {
    id: host

    required property OrbitraStore store
    required property OrbitraSecurityService security
    required property OrbitraNotificationService notifications

    OrbitraLockGate {
        id: gate
        anchors.fill: parent
        store: host.store
        security: host.security
        notifications: host.notifications
        content: Component {
            Shell {
                store: host.store
                security: host.security
                notifications: host.notifications
            }
        }
    }

    Connections {
        target: host.security.devicePrompt
        function onAsked(reason) {
            const dialog = Dialogs.open("DevicePasswordDialog.qml", gate,
                                        { prompt: host.security.devicePrompt, reason: reason })
            if (!dialog)
                host.security.devicePrompt.cancel()
        }
    }
}
