import QtQuick
import QtQuick.Layouts
import Orbitra

// The Home tab: a summary of the day. Everything comes from HomePageModel; this file lays
// it out and opens what a tap asks for.
PageFrame {
    id: page
    objectName: "homePage"

    required property OrbitraStore store
    readonly property alias model: home
    // The shell opens the search page and quick add over everything.
    signal searchRequested()
    signal quickAddRequested()

    title: "Orbitra"
    subtitle: home.subtitle

    HomePageModel {
        id: home
        store: page.store
    }

    CalendarEntryOpener {
        id: entries
        store: page.store
        context: page
    }

    DocumentOpener {
        id: documents
        store: page.store
        context: page
    }

    function openDialog(name, properties) {
        return Dialogs.open(name, page, Object.assign({ store: page.store }, properties || {}))
    }

    function openAttention(row) {
        switch (row.kind) {
        case "reminder": return CalendarDialogs.showReminderDialog(page, page.store, row.record)
        case "bill": return openDialog("BillDialog.qml", { existing: row.id })
        case "vehicle":
            // The alert may outlive its vehicle.
            if (!home.hasVehicle(row.id))
                return null
            return openDialog("VehicleDetailsDialog.qml", { vehicleId: row.id })
        case "document": documents.showDocumentDetails(row.record); return null
        }
        return null
    }

    actions: [
        IconButton {
            objectName: "searchButton"
            iconName: "search"
            label: "Search Orbitra"
            onClicked: page.searchRequested()
        },
        IconButton {
            objectName: "quickAddButton"
            iconName: "add"
            label: "Quick add"
            tone: "primary"
            onClicked: page.quickAddRequested()
        }
    ]

    // The hero: how the day looks in one sentence.
    Rectangle {
        objectName: "hero"
        Layout.fillWidth: true
        implicitHeight: heroRow.implicitHeight + 48
        radius: Style.cardRadius
        color: Style.primary
        Accessible.role: Accessible.StaticText
        Accessible.name: home.headline + " " + home.subline

        RowLayout {
            id: heroRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                Text {
                    objectName: "headline"
                    Layout.fillWidth: true
                    text: home.headline
                    color: Style.textPrimary
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                    wrapMode: Text.WordWrap
                }

                Text {
                    objectName: "subline"
                    Layout.fillWidth: true
                    text: home.subline
                    color: Style.textPrimary
                    opacity: 0.85
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                }
            }

            Rectangle {
                implicitWidth: 56
                implicitHeight: 56
                radius: 16
                color: Qt.rgba(Style.textPrimary.r, Style.textPrimary.g, Style.textPrimary.b, 0.16)

                Icon {
                    objectName: "heroIcon"
                    anchors.centerIn: parent
                    name: home.heroIcon
                    size: 30
                    color: Style.textPrimary
                }
            }
        }
    }

    HomeMoneyStrip {
        objectName: "moneyStrip"
        Layout.fillWidth: true
        metrics: home.moneyStrip
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8

        SectionTitle {
            Layout.fillWidth: true
            text: "Today"
        }

        Text {
            objectName: "todayCount"
            visible: text.length > 0
            text: home.todayCountText
            color: Style.textMuted
            font.pixelSize: 13
        }
    }

    Repeater {
        model: home.today

        HomeTimelineTile {
            required property var modelData
            objectName: "todayTile"
            Layout.fillWidth: true
            entry: modelData
            onOpened: entries.open(modelData)
        }
    }

    RowLayout {
        objectName: "nothingToday"
        visible: home.todayCount === 0
        Layout.fillWidth: true
        Layout.leftMargin: 4
        spacing: 10
        Accessible.role: Accessible.StaticText
        Accessible.name: "Nothing scheduled for today."

        Icon {
            name: "wb_sunny"
            color: Style.textMuted
            size: 22
        }

        Text {
            Layout.fillWidth: true
            text: "Nothing scheduled for today."
            color: Style.textMuted
            font.pixelSize: 14
        }
    }

    SectionTitle {
        visible: home.attentionCount > 0
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Needs attention"
    }

    Repeater {
        model: home.attentionCount > 0 ? home.attention : []

        ListCard {
            required property var modelData
            objectName: "attention_" + modelData.kind
            Layout.fillWidth: true
            tappable: true
            icon: modelData.icon
            title: modelData.title
            subtitle: modelData.subtitle
            trailing: modelData.trailing
            onTapped: page.openAttention(modelData)
        }
    }

    SectionTitle {
        visible: home.comingUp.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Coming up"
    }

    Rectangle {
        objectName: "comingUpPanel"
        visible: home.comingUp.length > 0
        Layout.fillWidth: true
        implicitHeight: upcoming.implicitHeight + 12
        radius: Style.cardRadius
        color: Style.card

        ColumnLayout {
            id: upcoming
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6
            spacing: 0

            Repeater {
                model: home.comingUp

                ColumnLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0

                    HomeTimelineTile {
                        objectName: "comingUpTile"
                        Layout.fillWidth: true
                        embedded: true
                        entry: modelData
                        onOpened: entries.open(modelData)
                    }

                    Rectangle {
                        visible: index < home.comingUp.length - 1
                        Layout.fillWidth: true
                        Layout.leftMargin: 72
                        Layout.rightMargin: 16
                        implicitHeight: 1
                        color: Style.outlineVariant
                    }
                }
            }
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Money snapshot"
    }

    HomeMoneySummaryCard {
        objectName: "moneySummary"
        Layout.fillWidth: true
        summary: home.moneySummary
        onBudgetRequested: page.openDialog("BudgetDialog.qml")
    }

    SectionTitle {
        visible: !!home.vehicleCard.vehicleId
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Vehicles"
    }

    HomeGlanceCard {
        objectName: "vehicleCard"
        visible: !!home.vehicleCard.vehicleId
        Layout.fillWidth: true
        icon: "directions_car"
        title: home.vehicleCard.name || ""
        line: home.vehicleCard.line || ""
        trailingTitle: home.vehicleCard.deadlineLabel || ""
        trailingLine: home.vehicleCard.deadlineWhen || ""
        onTapped: page.openDialog("VehicleDetailsDialog.qml", { vehicleId: home.vehicleCard.vehicleId })
    }

    SectionTitle {
        visible: !!home.documentCard.name
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Documents"
    }

    HomeGlanceCard {
        objectName: "documentCard"
        visible: !!home.documentCard.name
        Layout.fillWidth: true
        icon: home.documentCard.icon || "description"
        title: home.documentCard.name || ""
        line: home.documentCard.line || ""
        trailingTitle: home.documentCard.trailing || ""
        onTapped: documents.showDocumentDetails(home.documentCard.record)
    }

    SectionTitle {
        visible: !!home.savingsCard.rowId
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Savings"
    }

    SavingsGoalCard {
        objectName: "savingsCard"
        visible: !!home.savingsCard.rowId
        Layout.fillWidth: true
        compact: true
        name: home.savingsCard.title || ""
        line: home.savingsCard.line || ""
        amountText: home.savingsCard.amount || ""
        percent: home.savingsCard.percent || ""
        progress: home.savingsCard.share || 0
        reached: !!home.savingsCard.done
        onContribute: page.openDialog("ContributionDialog.qml", { existing: home.savingsCard.rowId })
        onEdit: page.openDialog("SavingsGoalDialog.qml", { existing: home.savingsCard.rowId })
    }
}
