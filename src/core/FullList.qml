import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Every row of a list, opened over a page by PageFrame.showList: a back button and the
// list's title above a ListView, which builds only the rows in view (and a screen's worth
// either side), so ten thousand records scroll as lightly as ten.
FocusScope {
    id: full

    property string title
    property var model
    property Component delegate
    property real spacing: 8
    readonly property alias view: list
    signal closeRequested()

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
                text: list.count === 1 ? "1 item" : list.count.toLocaleString(Qt.locale("en_GB"), "f", 0) + " items"
                color: Style.textMuted
                font.pixelSize: 13
            }
        }
    }

    ListView {
        id: list
        objectName: "fullList"
        x: (full.width - full.columnWidth) / 2
        anchors.top: bar.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        width: full.columnWidth
        focus: true
        clip: true
        spacing: full.spacing
        model: full.model
        delegate: full.delegate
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
        policy: ScrollBar.AsNeeded
    }
}
