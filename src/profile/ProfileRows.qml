import QtQuick
import QtQuick.Layouts

// The rows of one Profile card, top to bottom inside the card's padding.
ColumnLayout {
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.top: parent.top
    anchors.margins: 8
    spacing: 0
}
