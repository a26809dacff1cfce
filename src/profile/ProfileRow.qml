import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// One row of a Profile card: icon, bold title, grey subtitle and whatever sits at its end
// (a pill, a button, a switch, a chevron). A tappable row is one button for the keyboard
// and a screen reader; an information row takes no input at all.
AbstractButton {
    id: row

    property string iconName
    property string title
    property string subtitle
    property bool tappable: true
    property bool chevron: false
    property bool divided: false     // a thin line above: not the first row of its card
    default property alias trailing: trailingSlot.data

    Layout.fillWidth: true
    implicitHeight: Math.max(64, content.implicitHeight + 24)
    enabled: true
    hoverEnabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: subtitle.length > 0 ? title + ". " + subtitle : title
    Accessible.onPressAction: if (row.tappable) row.clicked()
    Keys.onReturnPressed: if (tappable) clicked()
    Keys.onEnterPressed: if (tappable) clicked()

    background: Rectangle {
        radius: 16

        Rectangle {
            visible: row.divided
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 50
            anchors.rightMargin: 12
            y: -1
            height: 1
            color: Style.outlineVariant
        }

        color: row.tappable && (row.down || row.hovered)
               ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, row.down ? 0.1 : 0.05) : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: Style.primary
    }

    contentItem: RowLayout {
        id: content
        spacing: 14

        Icon {
            Layout.leftMargin: 12
            name: row.iconName
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: row.title
                color: Style.text
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
            }

            Text {
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: Style.textMuted
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }

        // A positioner, so that hidden items at the end take no room.
        Row {
            id: trailingSlot
            Layout.rightMargin: row.chevron ? 0 : 12
            spacing: 8
        }

        Icon {
            Layout.rightMargin: 12
            visible: row.chevron
            name: "chevron_right"
            color: Style.textMuted
        }
    }
}
