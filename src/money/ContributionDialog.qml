import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Adds money to the savings goal in `existing` (its id, or a map with an "id").
DialogFrame {
    id: dialog
    objectName: "contributionDialog"

    required property OrbitraStore store
    property var existing: null
    readonly property alias editor: editor

    implicitWidth: 480
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    ContributionEditor {
        id: editor
        store: dialog.store
        existing: dialog.existing
    }

    function save() {
        if (editor.save())
            dialog.close()
        else
            dialog.focusField(editor.errorField)
    }

    onOpened: amountField.focusInput()

    contentItem: MoneyDialogLayout {
        title: editor.title
        onConfirmRequested: dialog.save()

        MoneyTextField {
            id: amountField
            objectName: "amountField"
            fieldKey: "amountText"
            error: editor.errors.amountText || ""
            Layout.fillWidth: true
            label: "Contribution (£)"
            amount: true
            text: editor.amountText
            onEdited: text => editor.amountText = text
        }

        MoneyDateRow {
            objectName: "dateRow"
            Layout.fillWidth: true
            editor: editor
            label: "Date"
        }

        Text {
            objectName: "goalSummary"
            Layout.fillWidth: true
            text: editor.summary
            color: Style.textMuted
            font.pixelSize: 13
            wrapMode: Text.WordWrap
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
                text: editor.saveText
                filled: true
                onClicked: dialog.save()
            }
        ]
    }
}
