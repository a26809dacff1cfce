import QtQuick
import Orbitra

// Between the gate host and the shell: the lock screen exactly while the app is locked, the
// shell otherwise. The lock screen keeps its typed PIN and error while it stays; the shell is
// made anew when the lock screen gives way to it.
Item {
    id: gate
    objectName: "lockGate"

    required property OrbitraStore store
    required property OrbitraSecurityService security
    required property OrbitraNotificationService notifications
    readonly property bool locked: security.lockEnabled && !security.unlocked

    Loader {
        objectName: "shellLoader"
        anchors.fill: parent
        active: !gate.locked
        sourceComponent: Shell {
            store: gate.store
            security: gate.security
            notifications: gate.notifications
        }
    }

    Loader {
        objectName: "lockScreenLoader"
        anchors.fill: parent
        active: gate.locked
        sourceComponent: LockScreen { service: gate.security }
    }
}
