import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The inside of a money dialog: the title, the fields in an area that scrolls when the
// window is too short (keeping the focused control in view), and the actions underneath.
// Enter anywhere outside a button emits confirmRequested().
ColumnLayout {
    id: layout

    property string title
    default property alias fields: scroller.content
    property alias actions: actionRow.data

    signal confirmRequested()

    spacing: 16
    focus: true

    Keys.onReturnPressed: layout.confirmRequested()
    Keys.onEnterPressed: layout.confirmRequested()

    Text {
        objectName: "dialogTitle"
        Layout.fillWidth: true
        text: layout.title
        color: Style.text
        font.pixelSize: 22
        font.weight: Font.ExtraBold
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    FormScroller {
        id: scroller
        objectName: "dialogScroll"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: -margin
        Layout.rightMargin: -margin
        Layout.topMargin: -margin
        Layout.bottomMargin: -margin
        Layout.preferredHeight: implicitHeight
        Layout.minimumHeight: Math.min(120, contentHeight)
        maximumHeight: 100000
    }

    RowLayout {
        id: actionRow
        Layout.fillWidth: true
        spacing: 8
    }
}
