import QtQuick
import QtQuick.Layouts
import Orbitra

// One figure of a dashboard: icon, value, and what the value is.
Card {
    id: stat

    property string label
    property string value
    property string icon

    implicitWidth: Math.max(160, column.implicitWidth + 40)
    implicitHeight: column.implicitHeight + 40

    Accessible.name: label + ": " + value

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 6

        Icon {
            name: stat.icon
            visible: stat.icon.length > 0
            Layout.bottomMargin: 4
        }

        Text {
            objectName: "statValue"
            Layout.fillWidth: true
            text: stat.value
            color: Style.text
            font.pixelSize: 28
            font.weight: Font.ExtraBold
            // A figure shrinks to fit a narrow card rather than losing its last digits.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 16
            elide: Text.ElideRight
        }

        Text {
            objectName: "statLabel"
            Layout.fillWidth: true
            text: stat.label
            color: Style.textMuted
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }
}
