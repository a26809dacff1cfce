import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Asks before an action that cannot be undone. Every way of closing other than the
// action button (Cancel, Escape, a click outside) answers rejected(); each opening
// answers exactly once. The action button has the focus, so Enter confirms what the
// user just asked for.
DialogFrame {
    id: dialog

    property string message
    property string actionText: "OK"

    signal accepted()
    signal rejected()

    property bool answered: false

    implicitWidth: 400

    onAboutToShow: answered = false
    onOpened: actionButton.forceActiveFocus(Qt.TabFocusReason)
    onAboutToHide: {
        if (!answered) {
            answered = true
            dialog.rejected()
        }
    }

    function answer(yes) {
        if (answered)
            return
        answered = true
        close()
        if (yes)
            dialog.accepted()
        else
            dialog.rejected()
    }

    contentItem: ColumnLayout {
        spacing: 16

        Text {
            objectName: "confirmTitle"
            Layout.fillWidth: true
            text: dialog.title
            visible: text.length > 0
            color: Style.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "confirmMessage"
            Layout.fillWidth: true
            text: dialog.message
            visible: text.length > 0
            color: Style.textMuted
            font.pixelSize: 15
            // Anywhere, so that one long word (a vehicle's name) still stays inside.
            wrapMode: Text.Wrap
            maximumLineCount: 12
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8

            Item { Layout.fillWidth: true }

            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.answer(false)
            }

            DialogButton {
                id: actionButton
                objectName: "actionButton"
                text: dialog.actionText
                filled: true
                focus: true
                onClicked: dialog.answer(true)
            }
        }
    }
}
