import QtQuick
import QtQuick.Controls
import Orbitra

// A filter chip where any number may be on (warning times): a check box to a screen
// reader. It does not toggle itself: the owner decides `on` and acts on clicked().
// ChoiceChip is the one-of-several kind.
AbstractButton {
    id: chip
    Accessible.onToggleAction: chip.clicked()

    property bool on: false

    // Checkable so that the control itself reports a check box (its own role wins over one
    // given below once accessibility is on); a click's toggle is undone at once.
    checkable: true
    checked: on
    onClicked: checked = Qt.binding(() => chip.on)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: look.label.implicitWidth
    implicitHeight: look.label.implicitHeight
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.name: text

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: ChipLook {
        id: look
        text: chip.text
        selected: chip.on
        down: chip.down
        hovered: chip.hovered
        visualFocus: chip.visualFocus
    }
    contentItem: look.label
}
