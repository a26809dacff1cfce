import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Search across every record: a field, the section chips and the results, one card each.
// Pushed as a full page over the shell; the back control and Escape ask to close it. The
// field's text and the chosen section live as long as the page; SearchPageModel searches
// again on every change of them and of the store.
FocusScope {
    id: page
    objectName: "searchPage"

    required property OrbitraStore store
    readonly property alias model: pageModel
    signal closeRequested()

    SearchPageModel {
        id: pageModel
        store: page.store
    }

    DocumentOpener {
        id: documents
        store: page.store
        context: page
    }

    // Opens the result's record, looked up again now: nothing when it was deleted meanwhile.
    function openResult(row) {
        const found = pageModel.lookUp(row.kind, row.recordId)
        if (!found.found)
            return null
        switch (row.kind) {
        case "bill":
            return Dialogs.open("BillDialog.qml", page, { store: page.store, existing: row.recordId })
        case "expense":
            return Dialogs.open("ExpenseDialog.qml", page, { store: page.store, existing: row.recordId })
        case "income":
            return Dialogs.open("IncomeDialog.qml", page, { store: page.store, existing: row.recordId })
        case "saving":
            return Dialogs.open("SavingsGoalDialog.qml", page, { store: page.store, existing: row.recordId })
        case "reminder":
            return CalendarDialogs.showReminderDialog(page, page.store, found.record)
        case "vehicle":
            return Dialogs.open("VehicleDetailsDialog.qml", page, { store: page.store, vehicleId: row.recordId })
        case "document":
            documents.showDocumentDetails(found.record)
            return null
        }
        return null
    }

    Keys.onEscapePressed: page.closeRequested()

    Component.onCompleted: field.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Style.background
    }

    ColumnLayout {
        id: column
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 12
        width: Math.min(parent.width - 2 * Style.pagePadding, Style.maxContentWidth)
        spacing: Style.gap

        RowLayout {
            objectName: "searchTopBar"
            Layout.fillWidth: true

            IconButton {
                objectName: "searchBackButton"
                iconName: "arrow_back"
                label: "Back"
                tone: "flat"
                onClicked: page.closeRequested()
            }
        }

        SearchField {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            focus: true
            placeholderText: "Bills, appointments, vehicles, documents…"
            Accessible.name: "Search Orbitra"
            Accessible.description: placeholderText
            text: pageModel.query
            onTextEdited: pageModel.query = text
            onCleared: pageModel.query = ""
            // Down moves into the results, where the arrows go on and Enter opens one.
            Keys.onDownPressed: event => {
                if (pageModel.count > 0) {
                    results.currentIndex = 0
                    results.forceActiveFocus(Qt.TabFocusReason)
                } else {
                    event.accepted = false
                }
            }
        }

        Flow {
            objectName: "searchChips"
            Layout.fillWidth: true
            spacing: 8
            Accessible.role: Accessible.List
            Accessible.name: "Sections"

            Repeater {
                model: pageModel.chips
                delegate: ChoiceChip {
                    required property string modelData
                    objectName: "searchChip_" + modelData
                    text: modelData
                    on: pageModel.sectionFilter === modelData
                    onClicked: pageModel.sectionFilter = modelData
                }
            }
        }

        EmptyCard {
            objectName: "searchPromptCard"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: pageModel.blank
            icon: "manage_search"
            message: "Type something to search across Orbitra."
        }

        EmptyCard {
            objectName: "noResultsCard"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: !pageModel.blank && pageModel.count === 0
            icon: "search_off"
            message: "No matching Orbitra records found."
        }

        Text {
            objectName: "resultCount"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: pageModel.count > 0
            text: pageModel.countText
            color: Style.text
            font.pixelSize: 16
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ListView {
            id: results
            objectName: "searchResults"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pageModel.count > 0
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            model: pageModel.results
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            reuseItems: true
            Accessible.role: Accessible.List
            Accessible.name: pageModel.countText
            Keys.onUpPressed: event => {
                if (currentIndex <= 0)
                    field.forceActiveFocus(Qt.TabFocusReason)
                else
                    decrementCurrentIndex()
            }
            ScrollBar.vertical: ScrollBar {}
            footer: Item { height: 16 }

            delegate: Card {
                id: card
                required property string icon
                required property string title
                required property string line
                required property string kind
                required property string recordId
                required property string accessibleName
                required property int index
                objectName: "searchResult"
                width: ListView.view.width
                height: 76
                tappable: true
                focus: ListView.isCurrentItem
                Accessible.name: accessibleName
                onTapped: {
                    results.currentIndex = index
                    page.openResult(card)
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 14

                    Rectangle {
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        radius: 22
                        color: Style.secondaryContainer

                        Icon {
                            anchors.centerIn: parent
                            name: card.icon
                            color: Style.textSecondaryContainer
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: card.title
                            color: Style.text
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }

                        Text {
                            Layout.fillWidth: true
                            text: card.line
                            color: Style.textMuted
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                    }

                    Icon {
                        name: "chevron_right"
                        color: Style.textMuted
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            visible: !results.visible
        }
    }
}
