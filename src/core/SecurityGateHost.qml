import QtQuick
import Orbitra

// Keeps the lock gate in step with the security service: the shell while unlocked.
Item {
    id: host

    required property OrbitraStore store

    Loader {
        anchors.fill: parent
        active: host.store.securityService.unlocked
        sourceComponent: Shell { store: host.store }
    }
}
