import QtQuick
import QtQuick.Layouts
import Orbitra

// The six tabs. A tab's page is built on its first visit, so start-up builds only the tab
// on show; once built a page stays alive in the stack and keeps its own state (scroll
// position, filters, an opened list) while another tab is shown.
Item {
    id: shell
    objectName: "shell"

    required property OrbitraStore store
    property int index: 0

    // One tab of the stack: empty until first shown.
    component Tab: Loader {
        readonly property bool current: StackLayout.isCurrentItem
        active: false
        onCurrentChanged: if (current) active = true
        Component.onCompleted: if (current) active = true
    }

    // Starts quick add on the Home tab, from whichever tab is shown.
    function quickAdd() {
        shell.index = 0
        if (homeTab.item)
            homeTab.item.openQuickAdd()
    }

    // Ctrl+1 to Ctrl+6 pick a tab; Ctrl+N is quick add. A modal dialog keeps them for itself.
    Repeater {
        model: 6
        Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: shell.visible
                onActivated: shell.index = index
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: shell.visible
        onActivated: shell.quickAdd()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            id: pages
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shell.index

            Tab {
                id: homeTab
                sourceComponent: HomePage { store: shell.store }
            }
            Tab { sourceComponent: MoneyPage { store: shell.store } }
            Tab { sourceComponent: CalendarPage { store: shell.store } }
            Tab { sourceComponent: VehiclesPage { store: shell.store } }
            Tab { sourceComponent: DocumentsPage { store: shell.store } }
            Tab { sourceComponent: ProfilePage { store: shell.store } }
        }

        NavigationBar {
            objectName: "navigationBar"
            Layout.fillWidth: true
            currentIndex: shell.index
            onSelected: index => shell.index = index
        }
    }
}
