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
    required property OrbitraSecurityService security
    required property OrbitraNotificationService notifications
    property int index: 0

    // One tab of the stack: empty until first shown.
    component Tab: Loader {
        readonly property bool current: StackLayout.isCurrentItem
        active: false
        onCurrentChanged: if (current) active = true
        Component.onCompleted: if (current) active = true
    }

    // A page named by its file in the module, so that start-up neither compiles it nor loads
    // the modules it imports (Reports' charts); once the first frame is up, the files are
    // compiled in the background, and a first visit finds them ready.
    function pageUrl(file) {
        return "qrc:/qt/qml/Orbitra/" + file
    }
    readonly property var laterPages: ["MoneyPage.qml", "CalendarPage.qml", "VehiclesPage.qml", "DocumentsPage.qml",
                                       "ProfilePage.qml", "SearchPage.qml", "ReportsPage.qml"]
    property var compiledPages: []
    Connections {
        target: shell.Window.window
        enabled: shell.compiledPages.length === 0 && !compileLater.running
        function onFrameSwapped() { compileLater.start() }
    }
    Timer {
        id: compileLater
        interval: 0
        onTriggered: shell.compiledPages = shell.laterPages.map(file => Qt.createComponent(shell.pageUrl(file),
                                                                                            Component.Asynchronous))
    }

    // A page over the tabs and the navigation bar while open (search, Reports). Without a
    // source while closed, so that opening again sets the page's properties before it is made.
    component OverPage: Loader {
        required property string file
        anchors.fill: parent
        active: false
        z: 1
        onActiveChanged: {
            if (active)
                setSource(shell.pageUrl(file), { focus: true, store: shell.store })
            else
                source = ""
        }
        onLoaded: item.forceActiveFocus()
    }

    component FileTab: Tab {
        required property string file
        property var properties: ({})
        onActiveChanged: if (active) setSource(shell.pageUrl(file), properties)
    }

    // The search page, over the tabs and the navigation bar while open. The control that
    // opened it gets the focus back when it closes.
    property Item searchOpener: null
    readonly property Item searchPage: search.item

    function openSearch() {
        if (search.active)
            return
        closeReports()
        searchOpener = shell.Window.activeFocusItem
        search.active = true
    }

    function closeSearch() {
        if (!search.active)
            return
        search.active = false
        if (searchOpener && searchOpener.visible)
            searchOpener.forceActiveFocus(Qt.TabFocusReason)
        searchOpener = null
    }

    // The Reports page, over the tabs like search; the control that opened it gets the focus
    // back when it closes.
    property Item reportsOpener: null
    readonly property Item reportsPage: reports.item

    function openReports() {
        closeSearch()
        if (reports.active)
            return
        reportsOpener = shell.Window.activeFocusItem
        reports.active = true
    }

    function closeReports() {
        if (!reports.active)
            return
        reports.active = false
        if (reportsOpener && reportsOpener.visible)
            reportsOpener.forceActiveFocus(Qt.TabFocusReason)
        reportsOpener = null
    }

    // Quick add over the tab shown, which stays shown.
    function quickAdd() {
        closeSearch()
        quickAddFlow.open()
    }

    // Ctrl+1 to Ctrl+6 pick a tab; Ctrl+N is quick add. Either leaves search first. A modal
    // dialog keeps them for itself.
    Repeater {
        model: 6
        Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: shell.visible
                onActivated: {
                    shell.closeSearch()
                    shell.closeReports()
                    shell.index = index
                }
            }
        }
    }

    // Ctrl+F or / open search from anywhere; a text field keeps its own "/".
    Shortcut {
        sequences: ["Ctrl+F", "/"]
        enabled: shell.visible
        onActivated: shell.openSearch()
    }

    // Undo and redo the last change, from any tab; a modal dialog keeps them for its fields.
    Shortcut {
        sequence: "Ctrl+Z"
        enabled: shell.visible && shell.store.history.canUndo
        onActivated: shell.store.history.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Z", "Ctrl+Y"]
        enabled: shell.visible && shell.store.history.canRedo
        onActivated: shell.store.history.redo()
    }

    Shortcut {
        sequence: "Ctrl+R"
        enabled: shell.visible
        onActivated: shell.openReports()
    }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: shell.visible
        onActivated: shell.quickAdd()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // Hidden under the search and Reports pages, so that Tab and screen readers stay on them.
        visible: !search.active && !reports.active

        StackLayout {
            id: pages
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shell.index

            Tab {
                id: homeTab
                sourceComponent: HomePage {
                    store: shell.store
                    onSearchRequested: shell.openSearch()
                    onQuickAddRequested: shell.quickAdd()
                }
            }
            FileTab {
                id: moneyTab
                file: "MoneyPage.qml"
                properties: ({ store: shell.store })
            }
            FileTab { file: "CalendarPage.qml"; properties: ({ store: shell.store }) }
            FileTab { file: "VehiclesPage.qml"; properties: ({ store: shell.store }) }
            FileTab { file: "DocumentsPage.qml"; properties: ({ store: shell.store }) }
            FileTab {
                file: "ProfilePage.qml"
                properties: ({ store: shell.store, security: shell.security, notifications: shell.notifications })
            }
        }

        Connections {
            target: moneyTab.item
            function onServiceEntryRequested(vehicleId, entry) {
                Dialogs.open("ServiceEntryDialog.qml", moneyTab.item, { store: shell.store, vehicle: vehicleId, entry: entry })
            }
            function onReportsRequested() { shell.openReports() }
        }

        NavigationBar {
            objectName: "navigationBar"
            Layout.fillWidth: true
            currentIndex: shell.index
            onSelected: index => shell.index = index
        }
    }

    QuickAdd {
        id: quickAddFlow
        store: shell.store
    }

    OverPage {
        id: search
        objectName: "searchLoader"
        file: "SearchPage.qml"
    }

    Connections {
        target: search.item
        function onCloseRequested() { shell.closeSearch() }
    }

    OverPage {
        id: reports
        objectName: "reportsLoader"
        file: "ReportsPage.qml"
    }

    Connections {
        target: reports.item
        function onCloseRequested() { shell.closeReports() }
        function onServiceEntryRequested(vehicleId, entry) {
            Dialogs.open("ServiceEntryDialog.qml", reports.item, { store: shell.store, vehicle: vehicleId, entry: entry })
        }
    }
}
