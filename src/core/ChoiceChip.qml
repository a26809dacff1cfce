import QtQuick
import QtQuick.Templates as T
import Orbitra

// A chip that picks one of several (a filter group, a search section): a radio button to
// a screen reader, drawn as FilterChip is. The owner decides `on` and acts on clicked();
// a click never changes `on` itself.
T.RadioButton {
    id: chip
    Accessible.onToggleAction: chip.clicked()
    Accessible.onPressAction: chip.clicked()

    property bool on: false

    autoExclusive: false
    checked: on
    onClicked: checked = Qt.binding(() => chip.on)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: look.label.implicitWidth
    implicitHeight: look.label.implicitHeight
    padding: 0
    indicator: null
    Accessible.role: Accessible.RadioButton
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
