import QtQuick
import QtQuick.Layouts
import Orbitra

// One vehicle on the Vehicles screen. `vehicle` is the card's data from VehiclesPageModel;
// a tap (or Enter/Space) emits tapped(), which opens the details.
Card {
    id: card

    property var vehicle: ({})

    tappable: true
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 40
    Accessible.name: vehicle.accessibleName || ""

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                implicitWidth: 48
                implicitHeight: 48
                radius: 24
                color: Style.surface
                border.color: Style.outlineVariant
                border.width: Style.dark ? 1 : 0

                Icon {
                    anchors.centerIn: parent
                    name: "directions_car"
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "vehicleTitle"
                    Layout.fillWidth: true
                    text: card.vehicle.title || ""
                    color: Style.text
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "vehicleSubtitle"
                    Layout.fillWidth: true
                    text: card.vehicle.subtitle || ""
                    color: Style.textMuted
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }

            Icon {
                name: "chevron_right"
                color: Style.textMuted
            }
        }

        Text {
            objectName: "noDeadlines"
            Layout.fillWidth: true
            visible: !card.vehicle.hasNext
            text: card.vehicle.nextText || ""
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            visible: !!card.vehicle.hasNext
            spacing: 8

            Icon {
                name: card.vehicle.nextIcon || ""
                size: 18
            }

            Text {
                objectName: "nextDeadline"
                Layout.fillWidth: true
                text: card.vehicle.nextText || ""
                color: Style.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }

            StatusPill {
                objectName: "nextStatus"
                text: card.vehicle.status || ""
                urgent: !!card.vehicle.urgent
            }
        }
    }
}
