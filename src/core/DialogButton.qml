import QtQuick
import QtQuick.Controls
import Orbitra

// A dialog's action: a text button, or with `filled` the one main action. Enter and
// Return click it like Space does, so a keyboard user confirms the focused choice.
Button {
    id: button

    property bool filled: false
    property bool outlined: false    // a second choice beside a filled one: a thin border
    property string iconName         // optional Material icon beside the text
    property bool iconAtEnd: false   // after the text (a forward arrow), else before it

    flat: !filled
    font.capitalization: Font.MixedCase
    font.pixelSize: 15
    font.weight: Font.DemiBold
    Accessible.name: text
    // Qt Quick's own press action does nothing for a screen reader in this Qt version.
    Accessible.onPressAction: button.clicked()

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    contentItem: Row {
        spacing: 8
        layoutDirection: button.iconAtEnd ? Qt.RightToLeft : Qt.LeftToRight
        opacity: button.enabled ? 1 : 0.38

        Icon {
            visible: button.iconName.length > 0
            name: button.iconName
            size: 18
            color: label.color
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            id: label
            text: button.text
            font: button.font
            color: button.filled ? Style.textPrimary : Style.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        implicitWidth: 72
        implicitHeight: 40
        radius: height / 2
        color: button.filled ? Style.primary : "transparent"
        border.width: button.outlined && !button.filled ? 1 : 0
        border.color: Style.outline
        opacity: button.enabled ? 1 : 0.38

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.filled ? Style.textPrimary : Style.text
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : 0
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: button.visualFocus
        }
    }

    topInset: 0
    bottomInset: 0
    leftPadding: 20
    rightPadding: 20
}
