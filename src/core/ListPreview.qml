import QtQuick
import QtQuick.Layouts
import Orbitra

// A section's view of a list that grows with the household (bills, expenses, vehicles):
// only its first `shown` rows are built, and "Show all" opens every row over the page in a
// list that builds rows as they scroll into view (PageFrame.showList). Both use the same
// delegate, so a row keeps its texts and actions wherever it is shown; the delegate takes
// its width from its parent (`width: parent ? parent.width : 0`).
// A positioner, not a layout: a ColumnLayout that starts hidden (an empty list) does not lay
// its rows out when it is shown in Qt 6.4.
Column {
    id: preview

    required property var model           // a list model with a `count` property
    required property Component delegate
    property string title                 // heading of the opened list
    property int shown: 8

    Layout.fillWidth: true
    spacing: 8
    visible: head.count > 0

    ListHead {
        id: head
        source: preview.model
        limit: preview.shown
    }

    Column {
        objectName: "previewRows"
        width: preview.width
        spacing: preview.spacing
        Repeater {
            model: head
            delegate: preview.delegate
        }
    }

    DialogButton {
        objectName: "showAllButton"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: preview.model.count > preview.shown
        text: "Show all " + preview.model.count.toLocaleString(Qt.locale("en_GB"), "f", 0)
        iconName: "expand_more"
        font.pixelSize: 13
        implicitHeight: 34
        Accessible.name: text + " " + preview.title.toLowerCase()
        onClicked: {
            let frame = preview.parent
            while (frame && frame.showList === undefined)
                frame = frame.parent
            if (frame)
                frame.showList(preview.title, preview.model, preview.delegate, preview.spacing)
        }
    }
}
