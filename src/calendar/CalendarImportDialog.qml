import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The review of an .ics file before its events are added: each one with what it becomes and
// whether the calendar has it already, each ticked or not, then one "Add N items". Every text
// comes from CalendarImportReview, which has read the file before this opens.
//
// Keyboard: the list takes the focus; Up and Down move between events, Space or Enter ticks
// or unticks one; Tab goes on to Cancel and Add.
DialogFrame {
    id: dialog
    objectName: "calendarImportDialog"

    // Kept by the page that read the file; it may go first when the window closes.
    required property CalendarImportReview review

    title: "Import calendar"
    implicitWidth: 720
    height: Math.min(720, parent ? parent.height - 32 : 720)

    Connections {
        target: dialog.review
        function onFinished() { dialog.close() }
        function onFailed(message) { Messages.show(message, dialog.parent) }
    }

    onOpened: list.forceActiveFocus()

    function toggle(row) {
        if (row < 0 || row >= list.count)
            return
        list.currentIndex = row
        dialog.review.setIncluded(row, !dialog.review.rows.get(row).included)
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.title
            color: Style.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "importHeading"
            Layout.fillWidth: true
            visible: text.length > 0
            text: [dialog.review?.fileName ?? "", dialog.review?.dateRange ?? ""].filter(t => t.length > 0).join(" · ")
            color: Style.textMuted
            font.pixelSize: 14
            elide: Text.ElideRight
        }

        Text {
            objectName: "importSummary"
            Layout.fillWidth: true
            text: dialog.review?.summary ?? ""
            color: Style.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: list
            objectName: "importList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 160
            clip: true
            model: dialog.review?.rows ?? null
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Accessible.role: Accessible.List
            Accessible.name: "Calendar events"

            Keys.onReturnPressed: dialog.toggle(currentIndex)
            Keys.onEnterPressed: dialog.toggle(currentIndex)
            Keys.onSpacePressed: dialog.toggle(currentIndex)

            delegate: EventRow {
                width: ListView.view.width
            }
        }

        ColumnLayout {
            objectName: "leftOut"
            Layout.fillWidth: true
            visible: (dialog.review?.leftOut.length ?? 0) > 0
            spacing: 4

            Text {
                text: "Left out"
                color: Style.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                // A few lines; the rest are counted in the summary.
                model: dialog.review?.leftOut.slice(0, 5) ?? []
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    color: Style.textMuted
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            }
            DialogButton {
                objectName: "addButton"
                text: dialog.review?.addText ?? ""
                filled: true
                enabled: dialog.review !== null && !dialog.review.busy && dialog.review.addCount > 0
                onClicked: dialog.review.addAll()
            }
        }
    }

    component EventRow: Rectangle {
        id: row
        required property int index
        required property string title
        required property string when
        required property string repeat
        required property string fate
        required property string notes
        required property bool included
        required property bool alreadyThere
        readonly property bool current: ListView.isCurrentItem

        implicitHeight: 68
        color: current ? Style.containerHighest : "transparent"
        radius: 12
        Accessible.role: Accessible.CheckBox
        Accessible.name: title + ", " + when + (repeat.length > 0 ? ", " + repeat : "") + ": " + fate
                         + (notes.length > 0 ? ". " + notes : "")
        Accessible.checkable: true
        Accessible.checked: included
        Accessible.onToggleAction: dialog.toggle(row.index)
        Accessible.onPressAction: dialog.toggle(row.index)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: row.current && list.activeFocus
        }

        MouseArea {
            anchors.fill: parent
            onClicked: dialog.toggle(row.index)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12

            Icon {
                objectName: "tick_" + row.index
                name: row.included ? "check_box" : "check_box_outline_blank"
                filled: row.included
                size: 22
                color: row.included ? Style.primary : Style.textMuted
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: row.title
                    color: Style.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: [row.when, row.repeat].filter(t => t.length > 0).join(" · ")
                    color: Style.textMuted
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: row.notes.length > 0
                    text: row.notes
                    color: Style.textMuted
                    font.pixelSize: 12
                    font.italic: true
                    elide: Text.ElideRight
                }
            }

            StatusPill {
                text: row.fate
            }
        }
    }
}
