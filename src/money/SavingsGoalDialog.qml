import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Creates a savings goal, or edits the one in `existing` (its id, or a map with an "id").
// The typed "currently saved" replaces the goal's saved amount; its contributions stay.
DialogFrame {
    id: dialog
    objectName: "savingsGoalDialog"

    required property OrbitraStore store
    property var existing: null
    readonly property alias editor: editor

    implicitWidth: 540
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    SavingsGoalEditor {
        id: editor
        store: dialog.store
        existing: dialog.existing
        onRemoved: if (dialog.opened) dialog.close()
    }

    function save() {
        if (!editor.busy && editor.save())
            dialog.close()
        else
            dialog.focusField(editor.errorField)
    }

    onOpened: nameField.focusInput()

    contentItem: MoneyDialogLayout {
        title: editor.title
        onConfirmRequested: dialog.save()

        MoneyTextField {
            id: nameField
            objectName: "nameField"
            fieldKey: "name"
            error: editor.errors.name || ""
            Layout.fillWidth: true
            label: "Goal name"
            hint: "Emergency fund, holiday, deposit..."
            text: editor.name
            onEdited: text => editor.name = text
        }

        MoneyTextField {
            objectName: "targetField"
            fieldKey: "targetText"
            error: editor.errors.targetText || ""
            Layout.fillWidth: true
            label: "Target amount (£)"
            amount: true
            text: editor.targetText
            onEdited: text => editor.targetText = text
        }

        MoneyTextField {
            objectName: "currentField"
            fieldKey: "currentText"
            error: editor.errors.currentText || ""
            Layout.fillWidth: true
            label: "Currently saved (£)"
            amount: true
            text: editor.currentText
            onEdited: text => editor.currentText = text
        }

        DateField {
            objectName: "targetDateField"
            Layout.fillWidth: true
            store: dialog.store
            label: "Target date (optional)"
            value: editor.targetDate
            onChanged: value => editor.targetDate = value
        }

        actions: [
            DialogButton {
                objectName: "deleteButton"
                visible: editor.editing
                enabled: !editor.busy
                text: "Delete"
                iconName: "delete"
                onClicked: editor.remove()
            },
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
                enabled: !editor.busy
                onClicked: dialog.save()
            }
        ]
    }
}
