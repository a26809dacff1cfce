import QtQuick
import QtQuick.Layouts
import Orbitra

// "Quick add": the kinds of new record. A tile closes the sheet with its choice key;
// Escape or a click outside close it with nothing. Up and Down move between the tiles.
BottomSheet {
    id: sheet
    objectName: "quickAddSheet"
    title: "Quick add"

    readonly property var tiles: [
        { icon: "event", title: "Appointment or task", subtitle: "Add something to your calendar", key: "calendar" },
        { icon: "upload", title: "Calendar file", subtitle: "Import events from an .ics file", key: "calendarFile" },
        { icon: "shopping_cart", title: "Expense", subtitle: "Record everyday spending", key: "expense" },
        { icon: "receipt_long", title: "Bill or subscription", subtitle: "Track a payment or renewal", key: "bill" },
        { icon: "payments", title: "Income or payday", subtitle: "Add salary or another income source", key: "income" },
        { icon: "savings", title: "Savings goal", subtitle: "Put money aside for something that matters", key: "savings" },
        { icon: "account_balance", title: "Bank statement", subtitle: "Import transactions from your bank", key: "statement" },
        { icon: "description", title: "Document", subtitle: "Import a file into the Orbitra Vault", key: "document" },
        { icon: "directions_car", title: "Vehicle", subtitle: "Track MOT, tax, insurance and servicing", key: "vehicle" }
    ]

    onOpened: tileRepeater.itemAt(0).forceActiveFocus(Qt.TabFocusReason)

    Text {
        Layout.fillWidth: true
        text: "Quick add"
        color: Style.text
        font.pixelSize: 24
        font.weight: Font.ExtraBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Repeater {
        id: tileRepeater
        model: sheet.tiles

        Card {
            id: tile
            required property var modelData
            required property int index
            objectName: "quickAdd_" + modelData.key
            Layout.fillWidth: true
            implicitHeight: row.implicitHeight + 24
            tappable: true
            color: Style.card
            Accessible.name: modelData.title + ", " + modelData.subtitle
            onTapped: sheet.close(modelData.key)

            Keys.onUpPressed: if (index > 0) tileRepeater.itemAt(index - 1).forceActiveFocus(Qt.TabFocusReason)
            Keys.onDownPressed: if (index < tileRepeater.count - 1) tileRepeater.itemAt(index + 1).forceActiveFocus(Qt.TabFocusReason)

            RowLayout {
                id: row
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 12
                spacing: 14

                Rectangle {
                    implicitWidth: 42
                    implicitHeight: 42
                    radius: 12
                    color: Style.secondaryContainer

                    Icon {
                        anchors.centerIn: parent
                        name: tile.modelData.icon
                        color: Style.textSecondaryContainer
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        Layout.fillWidth: true
                        text: tile.modelData.title
                        color: Style.text
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }

                    Text {
                        Layout.fillWidth: true
                        text: tile.modelData.subtitle
                        color: Style.textMuted
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                }

                Icon {
                    name: "chevron_right"
                    color: Style.textMuted
                }
            }
        }
    }
}
