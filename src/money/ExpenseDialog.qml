import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Adds a daily expense, or edits the one in `existing` (its id, or a map with an "id").
// Saving closes at once; deleting waits for the store, then closes if still open.
DialogFrame {
    id: dialog
    objectName: "expenseDialog"

    required property OrbitraStore store
    property var existing: null
    readonly property alias editor: editor

    implicitWidth: 540
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    ExpenseEditor {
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

    onOpened: descriptionField.focusInput()

    contentItem: MoneyDialogLayout {
        title: editor.title
        onConfirmRequested: dialog.save()

        MoneyTextField {
            id: descriptionField
            objectName: "descriptionField"
            fieldKey: "description"
            error: editor.errors.description || ""
            Layout.fillWidth: true
            label: "What did you spend on?"
            text: editor.description
            onEdited: text => editor.description = text
        }

        MoneyTextField {
            objectName: "amountField"
            fieldKey: "amountText"
            error: editor.errors.amountText || ""
            Layout.fillWidth: true
            label: "Amount (£)"
            amount: true
            text: editor.amountText
            onEdited: text => editor.amountText = text
        }

        MoneyChoiceField {
            objectName: "categoryField"
            Layout.fillWidth: true
            label: "Category"
            options: editor.categoryOptions
            value: editor.category
            onChosen: value => editor.category = value
        }

        MoneyDateRow {
            objectName: "dateRow"
            Layout.fillWidth: true
            editor: editor
            label: "Date"
        }

        MoneyTextField {
            objectName: "notesField"
            Layout.fillWidth: true
            label: "Notes (optional)"
            hint: "Shop, reason or anything useful"
            lines: 2
            text: editor.notes
            onEdited: text => editor.notes = text
            onSubmitted: dialog.save()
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
