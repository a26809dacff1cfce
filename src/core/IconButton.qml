import QtQuick
import QtQuick.Controls
import Orbitra

// A round button that shows only an icon: `label` is its tooltip and its name for a screen
// reader. `tone` picks the fill: "primary" (the page's main action), "secondary" or "flat".
// Enter and Return press it like Space, and a ring outside the circle shows keyboard focus.
RoundButton {
    id: button

    property string iconName
    property string label
    property string tone: "secondary"
    property int iconSize: 24
    property bool iconFilled: false  // the filled form of the icon (a star that is on)

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: label
    // Qt Quick's own press action does nothing for a screen reader in this Qt version.
    Accessible.onPressAction: button.clicked()
    ToolTip.visible: hovered && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 600
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    readonly property color ink: tone === "primary" ? Style.textPrimary
                                 : tone === "secondary" ? Style.textSecondaryContainer : Style.text

    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        filled: button.iconFilled
        color: button.ink
    }

    background: Rectangle {
        radius: width / 2
        color: button.tone === "primary" ? Style.primary
             : button.tone === "secondary" ? Style.secondaryContainer : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.ink
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : 0
        }

        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -4
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: button.visualFocus
        }
    }
}
