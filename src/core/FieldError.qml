import QtQuick
import QtQuick.Layouts
import Orbitra

// The short line under a field that says why the form refused it; empty, it takes no room.
Text {
    objectName: "errorLine"
    Layout.fillWidth: true
    visible: text.length > 0
    color: Style.error
    font.pixelSize: 13
    font.weight: Font.DemiBold
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
