import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Sets or clears the monthly budget, and the categories' monthly limits under it. What it
// shows is read when it opens and stays put. Saving checks both first; each that changed is
// then its own step to undo.
DialogFrame {
    id: dialog
    objectName: "budgetDialog"

    required property OrbitraStore store
    property var existing: null  // unused; every money dialog takes the same properties
    readonly property alias editor: editor

    implicitWidth: 480
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    BudgetEditor {
        id: editor
        store: dialog.store
    }

    CategoryBudgetEditor {
        id: limits
        store: dialog.store
    }
    readonly property alias limits: limits

    // The monthly budget as the dialog opened with it: left as it was (empty too) while only
    // limits change, it is not saved again.
    property string loadedAmount
    Component.onCompleted: loadedAmount = editor.amountText

    function save() {
        const monthly = editor.amountText !== dialog.loadedAmount || !limits.differs
        if (monthly && !editor.valid) {
            editor.save()
            dialog.focusField(editor.errorField)
        } else if (!limits.valid) {
            limits.save()
            dialog.focusField(limits.errorField)
        } else {
            if (monthly)
                editor.save()
            if (limits.differs)
                limits.save()
            dialog.close()
        }
    }

    onOpened: amountField.focusInput()

    contentItem: MoneyDialogLayout {
        title: editor.title
        onConfirmRequested: dialog.save()

        Text {
            Layout.fillWidth: true
            text: "Set the amount you normally have available each month. Orbitra will subtract your recurring commitments to show what is left."
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        MoneyTextField {
            id: amountField
            objectName: "amountField"
            fieldKey: "amountText"
            error: editor.errors.amountText || ""
            Layout.fillWidth: true
            label: "Monthly budget (£)"
            hint: "e.g. 2000"
            amount: true
            text: editor.amountText
            onEdited: text => editor.amountText = text
        }

        Text {
            objectName: "commitmentsLine"
            Layout.fillWidth: true
            visible: editor.hasBudget
            text: editor.commitmentsLine
            color: Style.textMuted
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }

        SectionTitle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Category budgets"
        }

        Text {
            Layout.fillWidth: true
            text: "Optional: a monthly limit for any category. Leave a field empty for no limit."
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        CategoryLimitFields {
            Layout.fillWidth: true
            editor: limits
        }

        actions: [
            DialogButton {
                objectName: "clearButton"
                visible: editor.hasBudget
                text: "Clear budget"
                onClicked: {
                    editor.clear()
                    // Limits typed before it are kept when they read.
                    if (limits.differs && limits.valid)
                        limits.save()
                    dialog.close()
                }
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
                onClicked: dialog.save()
            }
        ]
    }
}
