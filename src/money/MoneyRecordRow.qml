import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A bill or income source on the Money tab: category avatar, name over its details, and at
// the right the amount above the pay or receive button. Tapping the card emits tapped()
// (the swipe row around a bill does that itself and sets `pressedLook`).
Card {
    id: row

    property string icon
    property string title
    property string line
    property string amount
    property string actionText
    // An urgent pill beside the title ("Overdue"); none when empty.
    property string status
    // Set by a surrounding control that takes the taps itself.
    property real pressedLook: 0

    signal actionClicked()

    implicitWidth: 320
    implicitHeight: Math.max(76, layout.implicitHeight + 28)
    Accessible.name: [title, status, line, amount].filter(t => t.length > 0).join(", ")

    Rectangle {
        anchors.fill: parent
        radius: row.radius
        color: Style.text
        opacity: row.pressedLook
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 14

        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            Layout.alignment: Qt.AlignVCenter
            radius: 22
            color: Style.surface
            border.color: Style.outlineVariant
            border.width: Style.dark ? 1 : 0

            Icon {
                anchors.centerIn: parent
                name: row.icon
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    objectName: "rowTitle"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    Layout.minimumWidth: 0
                    text: row.title
                    color: Style.text
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                }

                StatusPill {
                    objectName: "rowStatus"
                    visible: row.status.length > 0
                    text: row.status
                    urgent: true
                }

                Item { Layout.fillWidth: true }
            }

            Text {
                objectName: "rowLine"
                Layout.fillWidth: true
                text: row.line
                color: Style.textMuted
                font.pixelSize: 13
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            spacing: 2

            Text {
                objectName: "rowAmount"
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 8
                text: row.amount
                color: Style.text
                font.pixelSize: 15
                font.bold: true
            }

            DialogButton {
                objectName: "rowAction"
                Layout.alignment: Qt.AlignRight
                text: row.actionText
                font.pixelSize: 13
                implicitHeight: 32
                leftPadding: 10
                rightPadding: 10
                Accessible.name: row.actionText + ": " + row.title
                onClicked: row.actionClicked()
            }
        }
    }
}
