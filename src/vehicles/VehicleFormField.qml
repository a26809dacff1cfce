import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A labelled single-line text field of the vehicle dialogs, with the reason a save refused
// its value under it (`error`). Enter emits accepted(), so the dialog saves from any field.
// `fieldKey` is the editor's name for the field, for the dialog to find it when a save is
// refused.
ColumnLayout {
    id: field

    property string label
    property string hint
    property string fieldKey
    property string error
    property alias text: input.text
    property alias input: input
    property alias inputMethodHints: input.inputMethodHints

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
        leftPadding: 16
        rightPadding: 16
        Accessible.name: field.label
        Accessible.description: field.error
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()

        background: FieldBackground {
            focused: input.activeFocus
            faulty: field.error.length > 0
        }
    }

    FieldError {
        text: field.error
    }
}
