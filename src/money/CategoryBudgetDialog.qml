import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Sets a monthly limit for any spending category, or none. Made to be opened on its own
// from any screen (Dialogs.open("CategoryBudgetDialog.qml", opener, {store: store})); the
// budget dialog shows the same fields under the monthly budget.
DialogFrame {
    id: dialog
    objectName: "categoryBudgetDialog"

    required property OrbitraStore store
    property var existing: null  // unused; every money dialog takes the same properties
    readonly property alias editor: editor

    implicitWidth: 480
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    CategoryBudgetEditor {
        id: editor
        store: dialog.store
    }

    function save() {
        if (editor.save())
            dialog.close()
        else
            dialog.focusField(editor.errorField)
    }

    onOpened: dialog.focusField(editor.rows.length > 0 ? editor.rows[0].fieldKey : "")

    contentItem: MoneyDialogLayout {
        title: editor.title
        onConfirmRequested: dialog.save()

        Text {
            Layout.fillWidth: true
            text: "Set how much each category may spend in a month. Leave a field empty for no limit."
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        CategoryLimitFields {
            Layout.fillWidth: true
            editor: editor
        }

        actions: [
            DialogButton {
                objectName: "clearButton"
                visible: editor.hasLimits
                text: "Clear all"
                onClicked: editor.clearAll()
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
