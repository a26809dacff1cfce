import QtQuick
import QtQuick.Layouts
import Orbitra

// One calendar entry: its icon, title and details, "Overdue" for a calendar item whose time
// has passed, and at the end either the complete button (open calendar items) or a chevron.
// `entry` is a card from CalendarPageModel.
Card {
    id: card

    property var entry: ({})
    signal opened()
    signal completeRequested()

    tappable: true
    implicitHeight: row.implicitHeight + 24
    Accessible.name: entry.accessibleName || ""
    onTapped: opened()

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 10
        spacing: 14

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            color: Style.secondaryContainer

            Icon {
                anchors.centerIn: parent
                name: card.entry.icon || "event"
                size: 22
                color: Style.textSecondaryContainer
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            // "Coming up" cards say when: "Tomorrow · 09:00–10:30".
            Text {
                objectName: "whenText"
                Layout.fillWidth: true
                visible: text.length > 0
                text: card.entry.when || ""
                color: Style.primary
                font.pixelSize: 12
                font.weight: Font.Bold
                elide: Text.ElideRight
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    Layout.fillWidth: implicitWidth > width
                    Layout.maximumWidth: implicitWidth
                    text: card.entry.title || ""
                    color: Style.text
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }

                StatusPill {
                    objectName: "overduePill"
                    visible: !!card.entry.overdue
                    text: "Overdue"
                    urgent: true
                }

                Item { Layout.fillWidth: true }
            }

            Text {
                Layout.fillWidth: true
                text: card.entry.subtitle || ""
                color: Style.textMuted
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }

        IconButton {
            objectName: "completeButton"
            visible: !!card.entry.canComplete
            iconName: card.entry.completeIcon || "check_circle"
            label: card.entry.completeLabel || ""
            tone: "flat"
            onClicked: card.completeRequested()
        }

        Icon {
            visible: !card.entry.canComplete
            name: "chevron_right"
            color: Style.textMuted
        }
    }
}
