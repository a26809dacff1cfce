import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The inside of a money dialog: the title, the fields in an area that scrolls when the
// window is too short, and the actions underneath. Enter anywhere outside a button
// emits confirmRequested().
ColumnLayout {
    id: layout

    property string title
    default property alias fields: fieldColumn.data
    property alias actions: actionRow.data

    signal confirmRequested()

    spacing: 16
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    Keys.onReturnPressed: layout.confirmRequested()
    Keys.onEnterPressed: layout.confirmRequested()

    Text {
        objectName: "dialogTitle"
        Layout.fillWidth: true
        text: layout.title
        color: Style.text
        font.pixelSize: 22
        font.weight: Font.ExtraBold
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Flickable {
        id: flick
        objectName: "dialogScroll"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: fieldColumn.implicitHeight + 8
        Layout.minimumHeight: Math.min(120, fieldColumn.implicitHeight + 8)
        contentWidth: width
        contentHeight: fieldColumn.implicitHeight + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar { policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: fieldColumn
            // Room for the focus rings that reach past a field's edges.
            x: 4
            y: 4
            width: flick.width - 8 - (flick.interactive ? 10 : 0)
            spacing: 16
        }
    }

    RowLayout {
        id: actionRow
        Layout.fillWidth: true
        spacing: 8
    }
}
