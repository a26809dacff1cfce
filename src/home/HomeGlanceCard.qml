import QtQuick
import QtQuick.Layouts
import Orbitra

// A one-glance card of the Home screen (a vehicle, a document): icon, name and a grey line,
// and at the right either a bold figure over a grey note or a chevron.
Card {
    id: card

    property string icon
    property string title
    property string line
    property string trailingTitle
    property string trailingLine

    tappable: true
    implicitHeight: row.implicitHeight + 28
    Accessible.name: [title, line, trailingTitle, trailingLine].filter(part => part.length > 0).join(", ")

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: Style.secondaryContainer

            Icon {
                anchors.centerIn: parent
                name: card.icon
                color: Style.textSecondaryContainer
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: card.title
                color: Style.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                Layout.fillWidth: true
                text: card.line
                color: Style.textMuted
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        ColumnLayout {
            visible: card.trailingTitle.length > 0 || card.trailingLine.length > 0
            spacing: 2

            Text {
                Layout.alignment: Qt.AlignRight
                text: card.trailingTitle
                visible: text.length > 0
                color: Style.text
                font.pixelSize: 14
                font.weight: Font.Bold
            }

            Text {
                Layout.alignment: Qt.AlignRight
                text: card.trailingLine
                visible: text.length > 0
                color: Style.textMuted
                font.pixelSize: 12
            }
        }

        Icon {
            visible: card.trailingTitle.length === 0 && card.trailingLine.length === 0
            name: "chevron_right"
            color: Style.textMuted
        }
    }
}
