import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The Profile tab. It holds no state of its own: every row shows the services' current
// values and calls their operations.
PageFrame {
    id: page
    objectName: "profilePage"

    required property OrbitraStore store
    readonly property OrbitraSecurityService security: store ? store.securityService : null
    readonly property bool lockOn: security ? security.lockEnabled : false

    title: "Profile"
    subtitle: "Orbitra preferences and local data"

    Connections {
        target: page.security
        function onDeviceUnlockAnswered(enabled, done) {
            if (enabled && !done)
                Messages.show("Device authentication was not enabled.", page)
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        text: "App lock"
    }

    // The app-lock card: one row without a PIN; with one, device unlock, lock now and off.
    Card {
        objectName: "appLockCard"
        Layout.fillWidth: true
        implicitHeight: lockRows.implicitHeight + 16

        ColumnLayout {
            id: lockRows
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            spacing: 0

            ProfileRow {
                id: appLockRow
                objectName: "appLockRow"
                iconName: "lock"
                title: "App lock"
                subtitle: page.lockOn ? "On • Orbitra asks for your PIN when it starts"
                                      : "Protect Orbitra with a 4–6 digit PIN"
                onClicked: page.lockOn ? Dialogs.showChangePinDialog(appLockRow, page.store)
                                       : Dialogs.showSetPinDialog(appLockRow, page.store)

                StatusPill {
                    visible: page.lockOn
                    text: "On"
                }

                DialogButton {
                    objectName: "setUpPinButton"
                    visible: !page.lockOn
                    text: "Set up"
                    onClicked: Dialogs.showSetPinDialog(this, page.store)
                }
            }

            ProfileRow {
                id: deviceRow
                objectName: "deviceUnlockRow"
                visible: page.lockOn
                iconName: "fingerprint"
                title: "Device unlock"
                subtitle: page.security && page.security.deviceSupported
                          ? "Use your device authentication as an alternative to the Orbitra PIN"
                          : "Device authentication is not available on this computer"
                tappable: page.security ? page.security.deviceSupported : false
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: deviceSwitch.checked
                Accessible.onToggleAction: deviceRow.clicked()
                onClicked: page.security.startSetDeviceUnlock(!page.security.deviceUnlockEnabled)

                Switch {
                    id: deviceSwitch
                    objectName: "deviceUnlockSwitch"
                    enabled: deviceRow.tappable
                    focusPolicy: Qt.NoFocus
                    checked: page.security ? page.security.deviceUnlockEnabled : false
                    Accessible.ignored: true
                    // The service decides: the switch shows its answer, not the click.
                    onToggled: {
                        page.security.startSetDeviceUnlock(checked)
                        checked = Qt.binding(() => page.security ? page.security.deviceUnlockEnabled : false)
                    }
                }
            }

            ProfileRow {
                objectName: "lockNowRow"
                visible: page.lockOn
                iconName: "lock_clock"
                title: "Lock Orbitra now"
                chevron: true
                onClicked: page.security.lock()
            }

            ProfileRow {
                id: turnOffRow
                objectName: "turnOffLockRow"
                visible: page.lockOn
                iconName: "no_encryption"
                title: "Turn off app lock"
                chevron: true
                onClicked: Dialogs.showDisablePinDialog(turnOffRow, page.store)
            }
        }
    }

    InfoBanner {
        objectName: "localFirstBanner"
        Layout.fillWidth: true
        icon: "lock"
        title: "Local-first storage"
        message: "Your Orbitra records stay on this device. Backups are created only when you choose where to save them; your app PIN is kept in encrypted device storage."
    }
}
