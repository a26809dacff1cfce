import QtQuick
import QtQuick.Layouts
import Orbitra

// One renewal date of a vehicle: icon, label, the short date or "Not set", and its status
// when set. The texts come from the details model (deadlineTile).
Rectangle {
    id: tile

    property string label
    property string icon
    property string dateText
    property bool hasDate: false
    property string status
    property bool urgent: false

    implicitWidth: 132
    implicitHeight: column.implicitHeight + 28
    width: 132
    radius: 16
    color: Style.containerHighest

    Accessible.role: Accessible.StaticText
    Accessible.name: label + ", " + dateText + (hasDate ? ", " + status : "")

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 4

        Icon {
            name: tile.icon
            size: 22
        }

        Text {
            objectName: "tileLabel"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: tile.label
            color: Style.text
            font.pixelSize: 15
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
        }

        Text {
            objectName: "tileDate"
            Layout.fillWidth: true
            text: tile.dateText
            color: Style.textMuted
            font.pixelSize: 13
            elide: Text.ElideRight
        }

        StatusPill {
            objectName: "tileStatus"
            Layout.topMargin: 6
            visible: tile.hasDate
            text: tile.status
            urgent: tile.urgent
        }
    }
}
