import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// One question of a statement import with a few answers (which account, which date order),
// each a button. Cancel, Escape or a click outside answers rejected(); each opening answers
// exactly once.
DialogFrame {
    id: dialog
    objectName: "statementChoiceDialog"

    property string message
    property var options: []

    signal chosen(int index)
    signal rejected()

    property bool answered: false

    implicitWidth: 460

    onAboutToShow: answered = false
    onOpened: if (answers.itemAt(0)) answers.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
    onAboutToHide: answer(-1)

    function answer(index) {
        if (answered)
            return
        answered = true
        close()
        if (index >= 0)
            dialog.chosen(index)
        else
            dialog.rejected()
    }

    contentItem: ColumnLayout {
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: dialog.title
            color: Style.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            Layout.fillWidth: true
            text: dialog.message
            visible: text.length > 0
            color: Style.textMuted
            font.pixelSize: 15
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Repeater {
            id: answers
            model: dialog.options
            delegate: DialogButton {
                required property string modelData
                required property int index
                objectName: "answer_" + index
                Layout.fillWidth: true
                text: modelData
                outlined: true
                onClicked: dialog.answer(index)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.answer(-1)
            }
        }
    }
}
