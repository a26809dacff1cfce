import QtQuick
import Orbitra

// A fully rounded progress bar filled to `value` (0..1).
Rectangle {
    id: bar

    property real value: 0
    // The fill as a whole percentage, e.g. "51%".
    readonly property string percentText: Math.round(Math.max(0, Math.min(1, value)) * 100) + "%"
    // What the bar measures, for a screen reader: "Monthly budget used, 29%".
    property string label
    property color fillColor: Style.primary

    implicitHeight: 10
    radius: height / 2
    color: Qt.rgba(Style.text.r, Style.text.g, Style.text.b, Style.dark ? 0.16 : 0.1)
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label.length > 0 ? label + ", " + percentText : percentText

    Rectangle {
        objectName: "barFill"
        height: parent.height
        radius: parent.radius
        width: parent.width * Math.max(0, Math.min(1, bar.value))
        visible: width > 0
        color: bar.fillColor
    }
}
