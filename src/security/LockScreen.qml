import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The lock screen: a card, centred and at most 430 px wide, asking for the PIN. The field
// has the focus from the start and Enter unlocks; the device button shows only where the
// user turned device unlock on and the system offers it this run. When the PIN cannot be
// checked (the keyring does not answer, or holds a PIN this version cannot read) the card says
// why instead, and offers "Try again" where asking the keyring again can help.
Rectangle {
    id: screen
    objectName: "lockScreen"

    required property OrbitraSecurityService service
    readonly property alias model: model

    color: Style.background

    LockScreenModel {
        id: model
        service: screen.service
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Card {
            id: card
            width: Math.min(430, parent.width - 32)
            implicitHeight: content.implicitHeight + 56
            height: implicitHeight
            anchors.centerIn: parent

            ColumnLayout {
                id: content
                anchors.fill: parent
                anchors.margins: 28
                spacing: 14

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 64
                    radius: 32
                    color: Style.secondaryContainer
                    Icon {
                        anchors.centerIn: parent
                        name: "lock"
                        size: 30
                        color: Style.textSecondaryContainer
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: "Orbitra is locked"
                    color: Style.text
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Text {
                    objectName: "lockMessage"
                    Layout.fillWidth: true
                    text: model.message
                    color: Style.textMuted
                    font.pixelSize: 15
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Accessible.name: text
                }

                PinField {
                    id: pinField
                    objectName: "pinField"
                    visible: model.pinOffered
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    label: "PIN"
                    iconName: "password"
                    text: model.pin
                    error: model.error
                    filter: function(typed) { model.pin = typed; return model.pin }
                    onSubmitted: model.unlock()
                }

                // Without the field, its error line (a failed device unlock, a keyring still silent).
                FieldError {
                    objectName: "lockError"
                    text: model.pinOffered ? "" : model.error
                    horizontalAlignment: Text.AlignHCenter
                }

                DialogButton {
                    objectName: "unlockButton"
                    Layout.fillWidth: true
                    visible: model.pinOffered
                    filled: true
                    enabled: !model.checking
                    text: model.checking ? "Checking…" : "Unlock Orbitra"
                    iconName: "lock_open"
                    onClicked: model.unlock()
                }

                DialogButton {
                    id: retryButton
                    objectName: "retryButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: model.retryOffered
                    filled: true
                    enabled: !model.checking
                    text: model.checking ? "Checking…" : "Try again"
                    iconName: "refresh"
                    onClicked: model.retry()
                }

                DialogButton {
                    id: deviceButton
                    objectName: "deviceButton"
                    Layout.fillWidth: true
                    visible: model.deviceOffered
                    // The one way in when there is no PIN to type and nothing to try again.
                    filled: !model.pinOffered && !model.retryOffered
                    outlined: true
                    enabled: !model.checking
                    text: model.deviceButtonText
                    iconName: "fingerprint"
                    onClicked: model.useDevice()
                }
            }
        }
    }

    // Shown means ready to type: the field (or else the first action) takes the focus as soon
    // as the window has it, and again when the keyring answers and the field appears.
    function focusFirst() {
        if (model.pinOffered)
            pinField.focusInput()
        else if (model.retryOffered)
            retryButton.forceActiveFocus(Qt.TabFocusReason)
        else if (model.deviceOffered)
            deviceButton.forceActiveFocus(Qt.TabFocusReason)
    }
    Component.onCompleted: focusFirst()
    Connections {
        target: model
        function onPinOfferedChanged() { screen.focusFirst() }
        // Back in the emptied field, whatever pressed unlock.
        function onWrongPin() { screen.focusFirst() }
    }
    Connections {
        target: screen.Window.window
        function onActiveChanged() {
            if (screen.Window.window.active && !screen.Window.activeFocusItem)
                screen.focusFirst()
        }
    }
}
