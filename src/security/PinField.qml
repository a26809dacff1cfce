import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A PIN field: the label above a filled field that hides what is typed behind "•", lets only
// the digits 0 to 9 through (typed or pasted; the owner's `filter` drops the rest), and under
// it the reason the PIN was refused (`error`). Enter emits submitted().
ColumnLayout {
    id: field

    property string label
    property string text
    property string error
    property string iconName       // optional icon inside the field, before the dots
    property int maxDigits: 6      // 0: no limit
    property var filter: typed => typed  // the owner's rule for what the field keeps
    readonly property Item input: line

    signal edited(string text)
    signal submitted()

    function focusInput() { line.forceActiveFocus(Qt.TabFocusReason) }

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
        Layout.fillWidth: true
        echoMode: TextInput.Password
        passwordCharacter: "•"
        maximumLength: field.maxDigits > 0 ? field.maxDigits : 32767
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        color: Style.text
        selectionColor: Style.primary
        selectedTextColor: Style.textPrimary
        leftPadding: field.iconName.length > 0 ? 48 : 16
        rightPadding: 16
        font.letterSpacing: 2
        Accessible.name: field.label
        Accessible.description: field.error
        Accessible.passwordEdit: true
        onTextEdited: {
            const kept = field.filter(text)
            if (kept !== text) {
                const cursor = cursorPosition - (text.length - kept.length)
                text = kept
                cursorPosition = Math.max(0, Math.min(cursor, kept.length))
            }
            field.edited(kept)
        }
        Keys.onReturnPressed: field.submitted()
        Keys.onEnterPressed: field.submitted()
        background: FieldBackground {
            focused: line.activeFocus
            faulty: field.error.length > 0

            Icon {
                visible: field.iconName.length > 0
                name: field.iconName
                size: 20
                color: Style.textMuted
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // The owner's text is the truth; the field follows it (it is emptied after an unlock)
    // without a binding that the filter's own writes would break.
    Component.onCompleted: line.text = field.text
    onTextChanged: if (line.text !== field.text) line.text = field.text

    FieldError {
        text: field.error
    }
}
