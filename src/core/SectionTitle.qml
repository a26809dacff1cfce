import QtQuick
import Orbitra

// The heading above a group of cards.
Text {
    color: Style.text
    font.pixelSize: 20
    font.weight: Font.ExtraBold
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
