import QtQuick
import Orbitra

// A small rounded badge such as "Due today" or "Paid"; `urgent` switches to the error
// colours.
Rectangle {
    id: pill

    property string text
    property bool urgent: false

    readonly property color tint: urgent ? Style.errorContainer : Style.secondaryContainer

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    // Only the calm fill is softened; the urgent one stays at full strength.
    color: urgent ? tint : Qt.rgba(tint.r, tint.g, tint.b, 0.7)

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        color: pill.urgent ? Style.textErrorContainer : Style.textSecondaryContainer
        font.pixelSize: 12
        font.bold: true
    }
}
