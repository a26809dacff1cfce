import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrolling body of a form dialog: at most `maximumHeight` tall, and it scrolls the
// field that takes the keyboard focus into view, so tabbing never lands out of sight.
Flickable {
    id: scroller

    property real maximumHeight: 600
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitWidth: column.implicitWidth
    implicitHeight: Math.min(column.implicitHeight, maximumHeight)
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }

    readonly property Item focusedItem: Window.activeFocusItem

    onFocusedItemChanged: {
        const item = focusedItem
        if (!item || !isInside(item))
            return
        const top = item.mapToItem(column, 0, 0).y
        const bottom = top + item.height
        if (top < contentY)
            contentY = Math.max(0, top - 8)
        else if (bottom > contentY + height)
            contentY = Math.min(contentHeight - height, bottom - height + 8)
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
        width: scroller.width - 12
        spacing: 16
    }
}
