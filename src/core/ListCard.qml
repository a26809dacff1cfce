import QtQuick
import QtQuick.Layouts
import Orbitra

// One record in a list: badge, title over subtitle, and a trailing figure. Lists place
// these in a layout with 8 px spacing, so consecutive cards read as separate items.
Card {
    id: item

    property string icon
    property string title
    property string subtitle
    property string trailing

    implicitWidth: 320
    implicitHeight: Math.max(72, row.implicitHeight + 28)

    Accessible.name: [title, subtitle, trailing].filter(part => part.length > 0).join(", ")

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 20
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 14

        Rectangle {
            objectName: "badge"
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: Style.surface
            border.color: Style.outlineVariant
            border.width: Style.dark ? 1 : 0

            Icon {
                anchors.centerIn: parent
                name: item.icon
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "listTitle"
                Layout.fillWidth: true
                text: item.title
                color: Style.text
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
            }

            Text {
                objectName: "listSubtitle"
                Layout.fillWidth: true
                text: item.subtitle
                visible: text.length > 0
                color: Style.textMuted
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }

        Text {
            objectName: "listTrailing"
            text: item.trailing
            visible: text.length > 0
            color: Style.text
            font.pixelSize: 15
            font.bold: true
            horizontalAlignment: Text.AlignRight
        }
    }
}
