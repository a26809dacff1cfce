import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The frame of every tab: one area that can always scroll, its column centred and at most
// 900 px wide, with the title, subtitle and actions above the page's own content. A long
// list of the page opens over it (showList, from a ListPreview's "Show all"); the page
// beneath keeps its scroll position until the list is closed.
Item {
    id: frame

    property string title
    property string subtitle
    property list<Item> actions
    default property alias content: body.data

    // The list shown over the page: {title, model, delegate, spacing}, or null.
    property var openList: null
    readonly property Item fullList: listLoader.item

    // The control that opened the list gets the focus back when it closes.
    property Item listOpener: null

    function showList(title, model, delegate, spacing) {
        listOpener = frame.Window.activeFocusItem
        openList = { title: title, model: model, delegate: delegate, spacing: spacing === undefined ? 8 : spacing }
    }
    function closeList() {
        openList = null
        if (listOpener && listOpener.visible)
            listOpener.forceActiveFocus(Qt.TabFocusReason)
        listOpener = null
    }

    // Scrolls the page so that the control with the keyboard focus is in full view, with a
    // little room around it; a control already in view leaves the page where it is.
    function revealFocus() {
        const item = frame.Window.activeFocusItem
        if (!item || listLoader.active || !flick.visible)
            return
        let inside = item.parent
        while (inside && inside !== flick.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const room = 16
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const bottom = top + item.height
        let y = flick.contentY
        if (bottom + room > y + flick.height)
            y = bottom + room - flick.height
        if (top - room < y)
            y = top - room
        flick.contentY = Math.max(0, Math.min(y, flick.contentHeight - flick.height))
    }

    Connections {
        target: frame.Window.window
        function onActiveFocusItemChanged() { frame.revealFocus() }
    }

    Accessible.role: Accessible.Pane
    Accessible.name: openList ? openList.title : title

    Loader {
        id: listLoader
        anchors.fill: parent
        active: frame.openList !== null
        visible: active
        focus: active
        sourceComponent: FullList {
            focus: true
            title: frame.openList ? frame.openList.title : ""
            model: frame.openList ? frame.openList.model : null
            delegate: frame.openList ? frame.openList.delegate : null
            spacing: frame.openList ? frame.openList.spacing : 8
            onCloseRequested: frame.closeList()
        }
        onLoaded: item.forceActiveFocus()
    }

    Flickable {
        id: flick
        objectName: "pageFlickable"
        anchors.fill: parent
        visible: !listLoader.active
        clip: true
        // One pixel more than the view, so the page scrolls even when it is short.
        contentHeight: Math.max(column.implicitHeight + 2 * Style.pagePadding, height + 1)
        boundsBehavior: Flickable.DragAndOvershootBounds
        // The extra pixel that keeps a short page scrollable needs no scroll bar.
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height + 1 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: column
            x: Math.max(Style.pagePadding, (flick.width - width) / 2)
            y: Style.pagePadding
            width: Math.min(Style.maxContentWidth, flick.width - 2 * Style.pagePadding)
            spacing: 20

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4

                    Text {
                        objectName: "pageTitle"
                        Layout.fillWidth: true
                        text: frame.title
                        color: Style.text
                        font.pixelSize: 32
                        font.weight: Font.ExtraBold
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    Text {
                        objectName: "pageSubtitle"
                        Layout.fillWidth: true
                        text: frame.subtitle
                        visible: text.length > 0
                        color: Style.textMuted
                        font.pixelSize: 15
                        wrapMode: Text.WordWrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Row {
                    Layout.alignment: Qt.AlignTop | Qt.AlignRight
                    spacing: 8
                    children: frame.actions
                }
            }

            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: 16
            }
        }
    }
}
