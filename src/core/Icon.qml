import QtQuick
import Orbitra

// One Material icon by its ligature name ("home", "directions_car"), outlined unless
// `filled`.
Text {
    property string name
    property bool filled: false
    property real size: 24

    text: name
    color: Style.text
    font.family: filled ? Style.filledIconFamily : Style.iconFamily
    font.pixelSize: size
    font.capitalization: Font.MixedCase
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    Accessible.ignored: true
}
