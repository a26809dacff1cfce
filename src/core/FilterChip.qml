import QtQuick
import QtQuick.Controls
import Orbitra

// A filter chip: a rounded check box with a tick while selected. It does not toggle itself:
// the owner decides `on` and acts on clicked(), so a screen reader hears a check box.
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
    implicitWidth: chipRow.implicitWidth + 2 * 14
    implicitHeight: 34
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.name: text

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 10
        color: chip.on ? Style.primary : "transparent"
        border.width: chip.on ? 0 : 1
        border.color: Style.outline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: chip.on ? Style.textPrimary : Style.text
            opacity: chip.down ? 0.14 : chip.hovered ? 0.07 : 0
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: chip.visualFocus
        }
    }

    contentItem: Item {
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 16
                color: Style.textPrimary
                visible: chip.on
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                color: chip.on ? Style.textPrimary : Style.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
}
