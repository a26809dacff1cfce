import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrolling body of a form dialog: at most `maximumHeight` tall, and it scrolls the
// control that takes the keyboard focus into view, so tabbing never lands out of sight.
// The fields keep `margin` clear on every side for focus rings and row highlights that
// reach past their edges (place the scroller with negative layout margins to line the
// fields up with the title), and the scroll bar has a lane of its own beside them.
Flickable {
    id: scroller

    property real maximumHeight: 600
    default property alias content: column.data
    property alias spacing: column.spacing
    property real margin: 8
    readonly property bool scrolls: contentHeight > height + 1
    readonly property real gutter: scrolls ? 12 : 0

    implicitWidth: column.implicitWidth + 2 * margin
    implicitHeight: Math.min(column.implicitHeight + 2 * margin, maximumHeight)
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * margin
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: scrolls
    ScrollBar.vertical: ScrollBar {
        objectName: "formScrollBar"
        policy: scroller.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    readonly property Item focusedItem: Window.activeFocusItem

    onFocusedItemChanged: reveal(focusedItem)
    onHeightChanged: reveal(focusedItem)

    // Scrolls `item` (inside the form) fully into view, with its focus ring.
    function reveal(item) {
        if (!item || !isInside(item))
            return
        const top = item.mapToItem(scroller.contentItem, 0, 0).y - margin
        const bottom = top + item.height + 2 * margin
        if (top < contentY)
            contentY = Math.max(0, top)
        else if (bottom > contentY + height)
            contentY = Math.max(0, Math.min(contentHeight - height, bottom - height))
    }

    function isInside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === column)
                return true
        }
        return false
    }

    ColumnLayout {
        id: column
        x: scroller.margin
        y: scroller.margin
        width: scroller.width - 2 * scroller.margin - scroller.gutter
        spacing: 16
    }
}
