import QtQuick
import Orbitra

// A flat rounded card. With `tappable` it behaves as one button: a pressed/hovered
// overlay inside the rounded corners, a hand cursor, Tab focus with a ring, and
// Enter/Space or a click emit tapped(). Without it the card takes no input at all, so a
// screen reader does not announce a dead control.
Rectangle {
    id: card

    property bool tappable: false
    signal tapped()

    color: Style.card
    radius: Style.cardRadius
    activeFocusOnTab: tappable

    Accessible.role: tappable ? Accessible.Button : Accessible.Grouping
    Accessible.focusable: tappable
    Accessible.onPressAction: if (tappable) card.tapped()

    Keys.onPressed: event => {
        if (!tappable)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            card.tapped()
        }
    }

    // Drawn under the content, so text stays crisp while the surface tints.
    Rectangle {
        objectName: "pressOverlay"
        anchors.fill: parent
        radius: card.radius
        color: Style.text
        opacity: !card.tappable ? 0 : area.pressed ? 0.12 : area.containsMouse ? 0.05 : 0
        Behavior on opacity { NumberAnimation { duration: 90 } }
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 2
        border.color: Style.primary
        visible: card.activeFocus && card.tappable
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: card.tappable
        hoverEnabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tapped()
    }
}
