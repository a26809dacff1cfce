import QtQuick
import QtQuick.Controls
import Orbitra

// A search field: a magnifier in front and, with `clearable`, a cross at the end while the
// field holds any text. The cross empties the field, keeps the focus in it and emits
// cleared() (clear() is no edit, so the owner hears of it there rather than in textEdited).
TextField {
    id: field

    property bool clearable: true
    signal cleared()

    color: Style.text
    placeholderTextColor: Style.textMuted
    selectionColor: Style.primary
    selectedTextColor: Style.textPrimary
    selectByMouse: true
    leftPadding: 48
    rightPadding: clearable && text.length > 0 ? 48 : 16

    background: FieldBackground {
        focused: field.activeFocus
    }

    Icon {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        color: Style.textMuted
    }

    IconButton {
        objectName: "clearSearchButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: field.clearable && field.text.length > 0
        iconName: "close"
        label: "Clear search"
        tone: "flat"
        onClicked: {
            field.clear()
            field.cleared()
            field.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}
