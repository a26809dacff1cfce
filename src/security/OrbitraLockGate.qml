import QtQuick
import Orbitra

// Between the gate host and what it guards: the lock screen exactly while the app is locked,
// the host's `content` otherwise. The lock screen keeps its typed PIN and error while it
// stays; the content is made anew when the lock screen gives way to it.
Item {
    id: gate
    objectName: "lockGate"

    required property OrbitraStore store
    required property OrbitraSecurityService security
    required property OrbitraNotificationService notifications
    readonly property bool locked: security.lockEnabled && !security.unlocked

    // What the app shows once unlocked, given by the host above the features.
    required property Component content

    Loader {
        objectName: "shellLoader"
        anchors.fill: parent
        active: !gate.locked
        sourceComponent: gate.content
    }

    Loader {
        objectName: "lockScreenLoader"
        anchors.fill: parent
        active: gate.locked
        sourceComponent: LockScreen { service: gate.security }
    }
}
