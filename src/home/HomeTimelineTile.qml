import QtQuick
import QtQuick.Layouts
import Orbitra

// One calendar entry on the Home screen: its icon in a rounded square, title over details,
// and the time (or day) at the right. Standalone it sits in its own card; embedded it is a
// bare row inside the "Coming up" panel. `entry` is a tile from HomePageModel.
Card {
    id: tile

    property var entry: ({})
    property bool embedded: false
    signal opened()

    tappable: true
    color: embedded ? "transparent" : Style.card
    radius: embedded ? 12 : Style.cardRadius
    implicitHeight: row.implicitHeight + (embedded ? 20 : 24)
    Accessible.name: entry.accessibleName || ""
    onTapped: opened()

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 18
        spacing: 14

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 12
            color: Style.secondaryContainer

            Icon {
                anchors.centerIn: parent
                name: tile.entry.icon || "event"
                size: 22
                color: Style.textSecondaryContainer
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: tile.entry.title || ""
                color: Style.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                Layout.fillWidth: true
                text: tile.entry.subtitle || ""
                color: Style.textMuted
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Text {
            objectName: "tileTime"
            text: tile.entry.time || ""
            color: Style.text
            font.pixelSize: 14
            font.weight: Font.Bold
        }
    }
}
