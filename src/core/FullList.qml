import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Every row of a list, opened over a page by PageFrame.showList: a back button and the
// list's title, a filter and the list's orders above a ListView, which builds only the rows
// in view (and a screen's worth either side), so ten thousand records scroll as lightly as
// ten. ListQuery filters, sorts and moves the keyboard's row; the arrows, Page Up/Down,
// Home and End move it, and the view follows it.
FocusScope {
    id: full

    property string title
    property var model
    property Component delegate
    property real spacing: 8
    readonly property alias view: list
    readonly property alias query: query
    signal closeRequested()

    ListQuery {
        id: query
        objectName: "fullListQuery"
        source: full.model
    }

    Keys.onEscapePressed: full.closeRequested()
    Keys.onBackPressed: full.closeRequested()

    readonly property real columnWidth: Math.min(Style.maxContentWidth, width - 2 * Style.pagePadding)

    RowLayout {
        id: bar
        x: (full.width - full.columnWidth) / 2
        y: Style.pagePadding
        width: full.columnWidth
        spacing: 12

        IconButton {
            objectName: "fullListBack"
            iconName: "arrow_back"
            label: "Back"
            onClicked: full.closeRequested()
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "fullListTitle"
                Layout.fillWidth: true
                text: full.title
                color: Style.text
                font.pixelSize: 24
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "fullListCount"
                Layout.fillWidth: true
                text: query.countText
                color: Style.textMuted
                font.pixelSize: 13
            }
        }
    }

    RowLayout {
        id: tools
        x: (full.width - full.columnWidth) / 2
        anchors.top: bar.bottom
        anchors.topMargin: 16
        width: full.columnWidth
        spacing: 12

        SearchField {
            id: filter
            objectName: "fullListFilter"
            Layout.fillWidth: true
            placeholderText: "Filter " + full.title.toLowerCase()
            Accessible.name: "Filter " + full.title.toLowerCase()
            onTextChanged: query.filterText = text
            // Down goes on into the rows; the other movement keys stay the field's.
            Keys.onDownPressed: list.forceActiveFocus(Qt.TabFocusReason)
        }

        ComboBox {
            id: sort
            objectName: "fullListSort"
            visible: query.sortLabels.length > 1
            Layout.preferredWidth: 220
            model: query.sortLabels
            currentIndex: query.sortIndex
            onActivated: index => query.sortIndex = index
            Accessible.role: Accessible.ComboBox
            Accessible.name: "Sort, " + displayText
            Accessible.onPressAction: sort.popup.open()
            leftPadding: 16
            // Plain text: Material's own is a read-only text field that readers take for
            // a second, unnamed control.
            contentItem: Text {
                text: sort.displayText
                color: Style.text
                font.pixelSize: 15
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            background: FieldBackground {
                focused: sort.activeFocus
            }
        }
    }

    Text {
        objectName: "fullListEmpty"
        anchors.top: tools.bottom
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: full.columnWidth
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        visible: text.length > 0
        text: query.emptyText
        color: Style.textMuted
        font.pixelSize: 15
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: list
        objectName: "fullList"
        x: (full.width - full.columnWidth) / 2
        anchors.top: tools.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        width: full.columnWidth
        focus: true
        clip: true
        spacing: full.spacing
        model: query
        delegate: full.delegate
        currentIndex: query.current
        onCurrentIndexChanged: if (currentIndex !== query.current) query.current = currentIndex
        // The keys are ListQuery's, with a page of as many rows as are in view.
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: true
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlight: Rectangle {
            z: 2
            color: "transparent"
            radius: Style.cardRadius
            border.width: 2
            border.color: Style.primary
            visible: list.activeFocus
        }
        Keys.onPressed: event => {
            const row = list.currentItem ? list.currentItem.height + list.spacing : 80
            if (query.move(event.key, Math.max(1, Math.floor(list.height / row) - 1))) {
                list.positionViewAtIndex(query.current, ListView.Contain)
                event.accepted = true
            }
        }
        // Rows that scroll out are kept and given the next record's roles instead of being
        // made again; a delegate with state of its own (an open swipe) resets it in
        // ListView.onPooled.
        reuseItems: true
        footer: Item { width: 1; height: Style.pagePadding }
        ScrollBar.vertical: scrollBar
        Accessible.role: Accessible.List
        Accessible.name: full.title
    }

    // At the window's edge, as on the page, rather than beside the centred column.
    ScrollBar {
        id: scrollBar
        anchors.top: list.top
        anchors.bottom: list.bottom
        anchors.right: parent.right
        // Always drawn while the rows are longer than the view: it shows how far down a
        // long list one is, not only while it scrolls.
        policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
}
