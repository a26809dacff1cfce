import QtQuick
import QtQuick.Controls
import Orbitra

// One entry in the week or day view: its title (and, when timed, its times), coloured by
// its group, opening the entry's own dialog.
AbstractButton {
    id: block

    property var entry: ({})
    property bool timed: false
    readonly property bool tall: height >= 40

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: entry.accessibleName || entry.title || ""
    Accessible.onPressAction: block.clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()

    background: Rectangle {
        radius: 8
        // Opaque, so that the hour lines stay behind it.
        color: block.entry.overdue ? Style.errorContainer
             : block.entry.group === "Events" ? Qt.tint(Style.card, Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, block.hovered ? 0.28 : 0.18))
             : Style.secondaryContainer
        border.width: block.visualFocus ? 2 : 0
        border.color: Style.primary
    }

    contentItem: Column {
        leftPadding: 6
        rightPadding: 4
        topPadding: block.tall ? 4 : 3
        clip: true

        Text {
            width: block.width - 10
            text: block.entry.title || ""
            color: block.entry.overdue ? Style.textErrorContainer : Style.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            visible: block.timed && block.tall
            width: block.width - 10
            text: block.entry.timeText || ""
            color: block.entry.overdue ? Style.textErrorContainer : Style.textMuted
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
}
