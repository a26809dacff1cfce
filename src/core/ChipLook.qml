import QtQuick
import Orbitra

// The look the chips share (FilterChip, ChoiceChip): a rounded outline, filled with a tick
// while `selected`, a press and hover veil and a focus ring. Set as the chip's background; the
// chip's contentItem is `label`.
Rectangle {
    id: look

    // The chip's state, given by the chip.
    property string text
    property bool selected
    property bool down
    property bool hovered
    property bool visualFocus
    readonly property Item label: Item {
        implicitWidth: chipRow.implicitWidth + 2 * 14
        implicitHeight: 34

        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 16
                color: Style.textPrimary
                visible: look.selected
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: look.text
                color: look.selected ? Style.textPrimary : Style.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    radius: 10
    color: selected ? Style.primary : "transparent"
    border.width: selected ? 0 : 1
    border.color: Style.outline

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: look.selected ? Style.textPrimary : Style.text
        opacity: look.down ? 0.14 : look.hovered ? 0.07 : 0
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: parent.radius + 3
        color: "transparent"
        border.width: 2
        border.color: Style.primary
        visible: look.visualFocus
    }
}
