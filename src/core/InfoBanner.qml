import QtQuick
import QtQuick.Layouts
import Orbitra

// A card that explains something: icon, a bold title and a wrapping message.
Card {
    id: banner

    property string icon
    property string title
    property string message

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 40

    Accessible.name: title
    Accessible.description: message

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        Icon {
            Layout.alignment: Qt.AlignTop
            name: banner.icon
            visible: banner.icon.length > 0
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4

            Text {
                Layout.fillWidth: true
                text: banner.title
                visible: text.length > 0
                color: Style.text
                font.pixelSize: 15
                font.weight: Font.ExtraBold
                wrapMode: Text.WordWrap
            }

            Text {
                Layout.fillWidth: true
                text: banner.message
                color: Style.textMuted
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
        }
    }
}
