import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Corrects or deletes one entry of a record's history: a bill's payment ("payment"), an
// income's receipt ("receipt") or a goal's contribution ("contribution"). `existing` is the
// record's id and `entry` the entry's position in its history. Saving closes at once; Delete
// asks first, then closes once the store has saved.
DialogFrame {
    id: dialog
    objectName: "moneyEntryDialog"

    required property OrbitraStore store
    required property string kind
    property var existing: null
    property int entry: -1
    // The editor of this kind; the other two are given no store and stay empty.
    readonly property var editor: kind === "receipt" ? receiptEditor
                                : kind === "contribution" ? contributionEditor : paymentEditor

    implicitWidth: 480
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    BillPaymentEditor {
        id: paymentEditor
        store: dialog.editor === paymentEditor ? dialog.store : null
        existing: dialog.existing
        entry: dialog.entry
        onRemoved: if (dialog.opened) dialog.close()
    }

    IncomeReceiptEditor {
        id: receiptEditor
        store: dialog.editor === receiptEditor ? dialog.store : null
        existing: dialog.existing
        entry: dialog.entry
        onRemoved: if (dialog.opened) dialog.close()
    }

    ContributionEntryEditor {
        id: contributionEditor
        store: dialog.editor === contributionEditor ? dialog.store : null
        existing: dialog.existing
        entry: dialog.entry
        onRemoved: if (dialog.opened) dialog.close()
    }

    function confirmDelete() {
        const confirm = Dialogs.open("ConfirmDialog.qml", dialog.parent, {
            objectName: "entryDeleteConfirm",
            title: "Delete entry?",
            message: dialog.editor.deleteQuestion,
            actionText: "Delete"
        })
        if (confirm)
            confirm.accepted.connect(dialog.editor.remove)
        return confirm
    }

    function save() {
        if (editor.save())
            dialog.close()
        else
            dialog.focusField(editor.errorField)
    }

    onOpened: amountField.focusInput()

    contentItem: MoneyDialogLayout {
        title: dialog.editor.title
        onConfirmRequested: dialog.save()

        Text {
            objectName: "entrySummary"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.editor.summary
            color: Style.textMuted
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        MoneyTextField {
            id: amountField
            objectName: "amountField"
            fieldKey: "amountText"
            error: dialog.editor.errors.amountText || ""
            Layout.fillWidth: true
            label: "Amount (£)"
            amount: true
            text: dialog.editor.amountText
            onEdited: text => dialog.editor.amountText = text
        }

        MoneyChoiceField {
            objectName: "categoryField"
            Layout.fillWidth: true
            visible: dialog.editor.categoryOptions.length > 0
            label: dialog.kind === "receipt" ? "Income type" : "Category"
            options: dialog.editor.categoryOptions
            value: dialog.editor.category
            onChosen: value => dialog.editor.category = value
        }

        MoneyDateRow {
            objectName: "dateRow"
            Layout.fillWidth: true
            editor: dialog.editor
            label: "Date"
        }

        actions: [
            DialogButton {
                objectName: "deleteButton"
                visible: dialog.editor.editing
                enabled: !dialog.editor.busy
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
                text: dialog.editor.saveText
                filled: true
                enabled: dialog.editor.editing && !dialog.editor.busy
                onClicked: dialog.save()
            }
        ]
    }
}
