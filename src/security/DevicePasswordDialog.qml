import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Device unlock on this desktop: the user's own login password, checked by the system (PAM)
// once the dialog has answered. Closing it any other way answers "cancelled", exactly once.
DialogFrame {
    id: dialog
    objectName: "devicePasswordDialog"

    required property DevicePasswordPrompt prompt
    property string reason
    property bool answered: false

    implicitWidth: 380 + leftPadding + rightPadding

    function submit() {
        if (field.text.length === 0 || answered)
            return
        answered = true
        const password = field.text
        field.clear()
        dialog.close()
        dialog.prompt.answer(password)
    }

    onOpened: field.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        field.clear()
        if (!answered) {
            answered = true
            dialog.prompt.cancel()
        }
    }

    contentItem: MoneyDialogLayout {
        title: dialog.reason
        onConfirmRequested: dialog.submit()

        Text {
            Layout.fillWidth: true
            text: "Enter the password you use to log in to this computer."
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: "Password"
                color: Style.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            TextField {
                id: field
                objectName: "passwordField"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                color: Style.text
                leftPadding: 16
                rightPadding: 16
                Accessible.name: "Password"
                Accessible.passwordEdit: true
                Keys.onReturnPressed: dialog.submit()
                Keys.onEnterPressed: dialog.submit()
                background: FieldBackground { focused: field.activeFocus }
            }
        }

        actions: [
            Item { Layout.fillWidth: true },
            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            },
            DialogButton {
                objectName: "confirmButton"
                filled: true
                text: "Unlock"
                onClicked: dialog.submit()
            }
        ]
    }
}
