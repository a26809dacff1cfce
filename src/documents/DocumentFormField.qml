import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A labelled single-line text field of the document editor, with an optional icon inside
// it before the text. Enter emits accepted(), so the dialog saves from any field.
ColumnLayout {
    id: field

    property string label
    property string hint
    property string icon
    property alias text: input.text
    property alias input: input

    signal edited(string text)
    signal accepted()

    function focusInput() { input.forceActiveFocus(Qt.TabFocusReason) }

    spacing: 6

    Text {
        Layout.fillWidth: true
        text: field.label
        color: Style.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    TextField {
        id: input
        objectName: field.objectName.length > 0 ? field.objectName + "Input" : ""
        Layout.fillWidth: true
        placeholderText: field.hint
        color: Style.text
        placeholderTextColor: Style.textMuted
        selectionColor: Style.primary
        selectedTextColor: Style.textPrimary
        selectByMouse: true
        leftPadding: field.icon.length > 0 ? 48 : 16
        rightPadding: 16
        Accessible.name: field.label
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()

        background: FieldBackground {
            focused: input.activeFocus
        }

        Icon {
            visible: field.icon.length > 0
            name: field.icon
            size: 20
            color: Style.textMuted
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
