import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A labelled single-line text field of the vehicle dialogs. Enter emits accepted(), so the
// dialog saves from any field.
ColumnLayout {
    id: field

    property string label
    property string hint
    property alias text: input.text
    property alias input: input
    property alias inputMethodHints: input.inputMethodHints

    signal edited(string text)
    signal accepted()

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
        leftPadding: 14
        rightPadding: 14
        topPadding: 10
        bottomPadding: 10
        Accessible.name: field.label
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()

        background: Rectangle {
            implicitHeight: 44
            radius: 12
            color: Style.field
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? Style.primary : Style.outline
        }
    }

}
