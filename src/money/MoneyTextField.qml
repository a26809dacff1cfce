import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A labelled text field of the money dialogs: the label above a filled field, the hint
// inside it. `amount` offers a decimal keypad; `lines` above 1 makes a wrapping area.
ColumnLayout {
    id: field

    property string label
    property string hint
    property string text
    property bool amount: false
    property int lines: 1
    readonly property Item input: lines > 1 ? area : line

    signal edited(string text)
    signal submitted()  // Enter in a multi-line field

    function focusInput() { field.input.forceActiveFocus(Qt.TabFocusReason) }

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
        id: line
        objectName: "input"
        visible: field.lines <= 1
        Layout.fillWidth: true
        text: field.text
        placeholderText: field.hint
        inputMethodHints: field.amount ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        selectByMouse: true
        leftPadding: 16
        rightPadding: 16
        Accessible.name: field.label
        onTextEdited: field.edited(text)
        background: Rectangle {
            implicitHeight: 52
            radius: Style.fieldRadius
            color: Style.dark ? Style.field : Style.surface
            border.width: line.activeFocus ? 2 : 0
            border.color: Style.primary
        }
    }

    TextArea {
        id: area
        objectName: "area"
        visible: field.lines > 1
        Layout.fillWidth: true
        text: field.text
        placeholderText: field.hint
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                                 field.lines * font.pixelSize * 1.5 + topPadding + bottomPadding)
        Accessible.name: field.label
        onTextChanged: if (activeFocus) field.edited(text)
        // Enter saves as in every other field; Shift+Enter starts a new line.
        Keys.onReturnPressed: event => area.enterPressed(event)
        Keys.onEnterPressed: event => area.enterPressed(event)
        function enterPressed(event) {
            if (event.modifiers & Qt.ShiftModifier) {
                area.insert(area.cursorPosition, "\n")
            } else {
                field.submitted()
            }
            event.accepted = true
        }
        background: Rectangle {
            radius: Style.fieldRadius
            color: Style.dark ? Style.field : Style.surface
            border.width: area.activeFocus ? 2 : 0
            border.color: Style.primary
        }
    }
}
