import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Adds a bill or subscription, or edits the one in `existing` (its id, or a map with an
// "id"). Saving closes at once; the store finishes in the background. Delete asks first,
// then closes once the store has saved.
DialogFrame {
    id: dialog
    objectName: "billDialog"

    required property OrbitraStore store
    property var existing: null
    readonly property alias editor: editor

    implicitWidth: 540
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    BillEditor {
        id: editor
        store: dialog.store
        existing: dialog.existing
        onRemoved: if (dialog.opened) dialog.close()
    }

    function confirmDelete() {
        const confirm = Dialogs.open("ConfirmDialog.qml", dialog.parent, {
            objectName: "billDeleteConfirm",
            title: "Delete bill?",
            message: editor.deleteQuestion,
            actionText: "Delete"
        })
        if (confirm)
            confirm.accepted.connect(editor.remove)
        return confirm
    }

    function save() {
        if (editor.save())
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
            label: "Bill or subscription"
            text: editor.name
            onEdited: text => editor.name = text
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
            label: "Due date"
        }

        MoneyChoiceField {
            objectName: "repeatField"
            Layout.fillWidth: true
            label: "Repeats"
            options: editor.recurrenceOptions
            value: editor.recurrence
            onChosen: value => editor.recurrence = value
        }

        WarningMultiSelect {
            objectName: "warnings"
            Layout.fillWidth: true
            title: editor.warningChoices.title
            subtitle: editor.warningChoices.subtitle
            options: editor.warningChoices.options
            selected: editor.warningDays
            onChanged: selected => editor.warningDays = selected
        }

        actions: [
            DialogButton {
                objectName: "deleteButton"
                visible: editor.editing
                enabled: !editor.busy
                text: "Delete"
                iconName: "delete"
                onClicked: dialog.confirmDelete()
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
