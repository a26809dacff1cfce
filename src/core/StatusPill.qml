import QtQuick
import Orbitra

// A small rounded badge such as "Due today" or "Paid". Calm: the secondary container at
// 70 % with its text colour. Urgent (`urgent`): the error container at full strength with
// its text colour, and a filled warning mark before the text, because in the light theme
// the two containers are close pinks and colour alone does not tell them apart.
Rectangle {
    id: pill

    property string text
    property bool urgent: false

    readonly property color tint: urgent ? Style.errorContainer : Style.secondaryContainer
    readonly property color ink: urgent ? Style.textErrorContainer : Style.textSecondaryContainer

    implicitWidth: row.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: urgent ? tint : Qt.rgba(tint.r, tint.g, tint.b, 0.7)
    // The error colour's edge keeps the urgent pill apart on a pale card too.
    border.width: urgent ? 1 : 0
    border.color: Style.error

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Icon {
            objectName: "urgentMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.urgent
            name: "error"
            filled: true
            size: 14
            color: pill.ink
        }

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: pill.ink
            font.pixelSize: 12
            font.bold: true
        }
    }
}
