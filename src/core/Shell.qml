import QtQuick
import QtQuick.Layouts
import Orbitra

// The six tabs. All pages stay alive in the stack, so each keeps its own state (scroll
// position, filters, search text) while another tab is shown.
Item {
    id: shell
    objectName: "shell"

    required property OrbitraStore store
    property int index: 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            id: pages
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shell.index

            HomePage { store: shell.store }
            MoneyPage { store: shell.store }
            CalendarPage { store: shell.store }
            VehiclesPage { store: shell.store }
            DocumentsPage { store: shell.store }
            ProfilePage { store: shell.store }
        }

        NavigationBar {
            objectName: "navigationBar"
            Layout.fillWidth: true
            currentIndex: shell.index
            onSelected: index => shell.index = index
        }
    }
}
