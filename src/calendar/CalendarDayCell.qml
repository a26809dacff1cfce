import QtQuick
import QtQuick.Controls
import Orbitra

// One cell of the month grid, `info` from the model's cells: a day (0 for a blank cell
// before or after the month) with the number of shown entries on it. The selected day is
// filled, today outlined.
AbstractButton {
    id: cell

    property var info: ({})
    readonly property bool isDay: (info.day || 0) > 0
    signal picked()

    implicitHeight: 44
    enabled: isDay
    focusPolicy: isDay ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: isDay
    Accessible.role: Accessible.Button
    Accessible.name: isDay ? info.accessibleName : ""
    Accessible.ignored: !isDay
    Accessible.selected: !!info.selected
    Accessible.onPressAction: if (isDay) cell.picked()
    Keys.onReturnPressed: picked()
    Keys.onEnterPressed: picked()
    onClicked: picked()

    background: Rectangle {
        visible: cell.isDay
        radius: 12
        color: cell.info.selected ? Style.primary
             : cell.info.today ? Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.10)
             : cell.hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.06) : "transparent"
        border.width: cell.visualFocus ? 2 : (cell.info.today && !cell.info.selected ? 1 : 0)
        border.color: cell.visualFocus && cell.info.selected ? Style.text : Style.primary
    }

    contentItem: Item {
        Text {
            id: number
            anchors.centerIn: parent
            visible: cell.isDay
            text: cell.info.day || ""
            color: cell.info.selected ? Style.textPrimary : Style.text
            font.pixelSize: 14
            font.weight: cell.info.selected || cell.info.today ? Font.ExtraBold : Font.Normal
        }

        Rectangle {
            visible: cell.isDay && (cell.info.badge || 0) > 0
            // Beside the number, up and to its right, whatever the cell's width.
            anchors.left: number.right
            anchors.bottom: number.top
            anchors.leftMargin: -4
            anchors.bottomMargin: -8
            width: Math.max(16, badgeText.implicitWidth + 8)
            height: 16
            radius: 8
            color: cell.info.selected ? Style.textPrimary : Style.secondaryContainer

            Text {
                id: badgeText
                anchors.centerIn: parent
                text: cell.info.badge || ""
                color: cell.info.selected ? Style.primary : Style.textSecondaryContainer
                font.pixelSize: 10
                font.weight: Font.Bold
            }
        }
    }
}
