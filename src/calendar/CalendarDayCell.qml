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

    // The badge sits under the number, never over it, however narrow the cell.
    contentItem: Item {
        readonly property bool badged: cell.isDay && (cell.info.badge || 0) > 0

        Text {
            id: number
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: parent.badged ? -7 : 0
            visible: cell.isDay
            text: cell.info.day || ""
            color: cell.info.selected ? Style.textPrimary : Style.text
            font.pixelSize: 14
            font.weight: cell.info.selected || cell.info.today ? Font.ExtraBold : Font.Normal
        }

        Rectangle {
            objectName: "badge"
            visible: parent.badged
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: number.bottom
            anchors.topMargin: 1
            width: Math.max(18, badgeText.implicitWidth + 8)
            height: 15
            radius: 7.5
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
