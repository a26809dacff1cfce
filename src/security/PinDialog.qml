import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The set, change and turn-off PIN dialogs (`mode`). Submitting checks the fields in order
// and either shows why under the last field or closes; only once closed does the answer go
// to the security service, so the dialog is already gone while the PIN is stored.
DialogFrame {
    id: dialog
    objectName: "pinDialog"

    required property OrbitraSecurityService security
    property int mode: PinEditor.Set
    readonly property alias editor: editor
    property bool answered: false

    implicitWidth: (mode === PinEditor.Disable ? 360 : 380) + leftPadding + rightPadding
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    PinEditor {
        id: editor
        service: dialog.security
        mode: dialog.mode
        onAccepted: {
            dialog.answered = true
            dialog.close()
        }
    }

    onOpened: (mode === PinEditor.Set ? nextField : currentField).focusInput()
    onClosed: if (answered) editor.commit()

    contentItem: MoneyDialogLayout {
        title: dialog.mode === PinEditor.Set ? "Set Orbitra PIN"
             : dialog.mode === PinEditor.Change ? "Change Orbitra PIN" : "Turn off app lock?"
        onConfirmRequested: editor.submit()

        Text {
            Layout.fillWidth: true
            visible: dialog.mode === PinEditor.Set
            text: "Choose a 4–6 digit PIN. You will need it when Orbitra starts."
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        PinField {
            id: currentField
            objectName: "currentField"
            Layout.fillWidth: true
            visible: dialog.mode !== PinEditor.Set
            label: "Current PIN"
            maxDigits: 0
            text: editor.current
            error: dialog.mode === PinEditor.Disable ? editor.error : ""
            filter: function(typed) { editor.current = typed; return editor.current }
            onSubmitted: editor.submit()
        }

        PinField {
            id: nextField
            objectName: "nextField"
            Layout.fillWidth: true
            visible: dialog.mode !== PinEditor.Disable
            label: "New PIN"
            text: editor.next
            filter: function(typed) { editor.next = typed; return editor.next }
            onSubmitted: editor.submit()
        }

        PinField {
            id: confirmField
            objectName: "confirmField"
            Layout.fillWidth: true
            visible: dialog.mode !== PinEditor.Disable
            label: dialog.mode === PinEditor.Set ? "Confirm PIN" : "Confirm new PIN"
            text: editor.confirmation
            error: dialog.mode !== PinEditor.Disable ? editor.error : ""
            filter: function(typed) { editor.confirmation = typed; return editor.confirmation }
            onSubmitted: editor.submit()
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
                enabled: !editor.checking
                text: editor.checking ? "Checking…"
                    : dialog.mode === PinEditor.Set ? "Turn on app lock"
                    : dialog.mode === PinEditor.Change ? "Change PIN" : "Turn off"
                onClicked: editor.submit()
            }
        ]
    }
}
