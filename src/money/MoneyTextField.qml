import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A labelled text field of the money dialogs: the label above a filled field, the hint
// inside it, and under it the reason the dialog refused its value (`error`). `amount`
// offers a decimal keypad; `lines` above 1 makes a wrapping area. `fieldKey` is the
// editor's name for the field, for the dialog to find it when a save is refused.
ColumnLayout {
    id: field

    property string label
    property string hint
    property string text
    property bool amount: false
    property int lines: 1
    property string fieldKey
    property string error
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
        color: Style.text
        placeholderTextColor: Style.textMuted
        selectionColor: Style.primary
        selectedTextColor: Style.textPrimary
        inputMethodHints: field.amount ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        selectByMouse: true
        leftPadding: 16
        rightPadding: 16
        Accessible.name: field.label
        Accessible.description: field.error
        onTextEdited: field.edited(text)
        background: FieldBackground {
            focused: line.activeFocus
            faulty: field.error.length > 0
        }
    }

    TextArea {
        id: area
        objectName: "area"
        visible: field.lines > 1
        Layout.fillWidth: true
        text: field.text
        placeholderText: field.hint
        color: Style.text
        placeholderTextColor: Style.textMuted
        selectionColor: Style.primary
        selectedTextColor: Style.textPrimary
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                                 field.lines * font.pixelSize * 1.5 + topPadding + bottomPadding)
        Accessible.name: field.label
        Accessible.description: field.error
        // Tab moves on rather than typing a tab into the text.
        KeyNavigation.priority: KeyNavigation.BeforeItem
        Keys.onTabPressed: event => { area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason); event.accepted = true }
        Keys.onBacktabPressed: event => { area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason); event.accepted = true }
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
        background: FieldBackground {
            focused: area.activeFocus
            faulty: field.error.length > 0
        }
    }

    FieldError {
        text: field.error
    }
}
