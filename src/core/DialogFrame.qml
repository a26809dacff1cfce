import QtQuick
import QtQuick.Controls
import Orbitra

// The frame the app's modal dialogs share: a card centred over a dimmed window that
// Escape or a click outside closes.
Popup {
    id: frame

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(implicitWidth, (parent ? parent.width : implicitWidth) - 32)
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24


    // Material's dark dim is a light veil; a dark page wants a darker one.
    Overlay.modal: Rectangle {
        readonly property color base: Style.dark ? Style.background : Style.primary
        color: Qt.rgba(base.r, base.g, base.b, Style.dark ? 0.7 : 0.45)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    background: Rectangle {
        radius: 28
        color: Style.card
        border.width: Style.dark ? 1 : 0
        border.color: Style.outlineVariant
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
