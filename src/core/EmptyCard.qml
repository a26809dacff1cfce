import QtQuick
import QtQuick.Layouts
import Orbitra

// What a list shows when it has nothing yet, e.g. "No bills yet. Tap to add one."
Card {
    id: empty

    property string icon
    property string message

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 56

    Accessible.name: message

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 28
        spacing: 10

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: empty.icon
            size: 38
            color: Style.textMuted
            visible: empty.icon.length > 0
        }

        Text {
            objectName: "emptyMessage"
            Layout.fillWidth: true
            text: empty.message
            color: Style.textMuted
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
