import QtQuick
import QtQuick.Layouts
import Orbitra

// One step of the first-run flow; shown when `current` is its `index`, cross-fading over
// 180 ms when the step changes.
ColumnLayout {
    id: step

    property int index
    property int current
    property string headline
    property int headlineSize: 26
    property string lead

    width: parent ? parent.width : implicitWidth
    spacing: 16
    opacity: current === index ? 1 : 0
    visible: opacity > 0
    enabled: current === index

    Behavior on opacity { NumberAnimation { duration: 180 } }

    Text {
        Layout.fillWidth: true
        text: step.headline
        color: Style.text
        font.pixelSize: step.headlineSize
        font.weight: Font.Black
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Text {
        Layout.fillWidth: true
        text: step.lead
        color: Style.textMuted
        font.pixelSize: 15
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
