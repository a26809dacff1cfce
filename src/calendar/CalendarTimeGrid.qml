import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The week and day views: a column per day, all-day entries on top, and timed entries placed
// by their start and end on the hours, side by side where they overlap. `period` is a
// CalendarPeriodModel. The keyboard moves the day (arrows), the period (Page Up, Page Down)
// and goes to today (T); the page keeps the selected day.
FocusScope {
    id: grid
    objectName: "calendarTimeGrid"

    required property CalendarPeriodModel period
    property int hourHeight: 44
    property int visibleHours: 11
    readonly property int gutter: 52
    readonly property int dayCount: period.days.length
    readonly property real columnWidth: dayCount > 0 ? (width - gutter) / dayCount : 0

    signal opened(var entry)
    signal dayPicked(date day)
    signal stepRequested(int periods)
    signal todayRequested()

    implicitHeight: layout.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Table
    Accessible.name: (period.mode === "day" ? "Day: " : "Week: ") + period.title

    function moveDay(days) {
        const next = new Date(period.anchor)
        next.setDate(next.getDate() + days)
        grid.dayPicked(next)
    }

    Keys.onLeftPressed: moveDay(-1)
    Keys.onRightPressed: moveDay(1)
    Keys.onUpPressed: period.mode === "week" ? moveDay(-7) : hours.flick(0, 600)
    Keys.onDownPressed: period.mode === "week" ? moveDay(7) : hours.flick(0, -600)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageUp) {
            grid.stepRequested(-1)
            event.accepted = true
        } else if (event.key === Qt.Key_PageDown) {
            grid.stepRequested(1)
            event.accepted = true
        } else if (event.key === Qt.Key_T && event.modifiers === Qt.NoModifier) {
            grid.todayRequested()
            event.accepted = true
        }
    }

    // The grid's own focus ring; the entries inside draw theirs.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 14
        color: "transparent"
        border.width: grid.activeFocus ? 2 : 0
        border.color: Style.primary
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        // The days, each a button that picks it.
        Row {
            Layout.fillWidth: true
            Layout.leftMargin: grid.gutter

            Repeater {
                model: grid.period.days
                delegate: AbstractButton {
                    id: dayHeader
                    required property var modelData
                    objectName: "periodDay"
                    width: grid.columnWidth
                    height: 44
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.ColumnHeader
                    Accessible.name: modelData.longLabel + (modelData.today ? ", today" : "")
                                     + ", " + (modelData.allDay.length + modelData.timed.length) + " items"
                    Accessible.selected: !!modelData.selected
                    onClicked: grid.dayPicked(modelData.date)

                    background: Rectangle {
                        anchors.fill: parent
                        anchors.margins: 2
                        radius: 10
                        color: dayHeader.modelData.selected ? Style.primary
                             : dayHeader.modelData.today ? Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.10)
                             : dayHeader.hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.06) : "transparent"
                    }
                    contentItem: Text {
                        text: grid.period.mode === "day" ? dayHeader.modelData.longLabel : dayHeader.modelData.label
                        color: dayHeader.modelData.selected ? Style.textPrimary : Style.text
                        font.pixelSize: 13
                        font.weight: dayHeader.modelData.today || dayHeader.modelData.selected ? Font.Bold : Font.Normal
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
            }
        }

        // All-day entries on top, a few a day and then how many more. Placed by the day's
        // index: a positioner would close up the days that have none.
        Item {
            id: allDayRow
            Layout.fillWidth: true
            visible: grid.period.days.some(day => day.allDay.length > 0)
            implicitHeight: {
                let tallest = 0
                for (let i = 0; i < allDayColumns.count; ++i)
                    tallest = Math.max(tallest, allDayColumns.itemAt(i) ? allDayColumns.itemAt(i).implicitHeight : 0)
                return tallest
            }

            Text {
                width: grid.gutter
                text: "All day"
                color: Style.textMuted
                font.pixelSize: 11
                topPadding: 6
            }

            Repeater {
                id: allDayColumns
                model: grid.period.days
                delegate: Column {
                    id: allDayColumn
                    required property var modelData
                    required property int index
                    readonly property int shown: grid.period.mode === "day" ? 8 : 3
                    x: grid.gutter + index * grid.columnWidth + 2
                    width: grid.columnWidth - 4
                    spacing: 2

                    Repeater {
                        model: allDayColumn.modelData.allDay.slice(0, allDayColumn.shown)
                        delegate: CalendarTimeBlock {
                            required property var modelData
                            objectName: "allDayEntry"
                            width: allDayColumn.width
                            height: 24
                            entry: modelData
                            onClicked: grid.opened(modelData)
                        }
                    }

                    Text {
                        visible: allDayColumn.modelData.allDay.length > allDayColumn.shown
                        width: allDayColumn.width
                        text: "+" + (allDayColumn.modelData.allDay.length - allDayColumn.shown) + " more"
                        color: Style.textMuted
                        font.pixelSize: 11
                        leftPadding: 6
                    }
                }
            }
        }

        Flickable {
            id: hours
            objectName: "periodHours"
            Layout.fillWidth: true
            Layout.preferredHeight: grid.visibleHours * grid.hourHeight
            contentWidth: width
            contentHeight: 24 * grid.hourHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // Opened at the hour of the first entry, its label in view.
            contentY: Math.max(0, Math.min(contentHeight - height, Math.floor(grid.period.firstMinute / 60) * grid.hourHeight - 10))

            Repeater {
                model: 24
                delegate: Item {
                    required property int index
                    y: index * grid.hourHeight
                    width: hours.width
                    height: grid.hourHeight

                    Text {
                        width: grid.gutter - 8
                        y: -6
                        visible: parent.index > 0
                        text: (parent.index < 10 ? "0" : "") + parent.index + ":00"
                        color: Style.textMuted
                        font.pixelSize: 11
                        horizontalAlignment: Text.AlignRight
                        Accessible.ignored: true
                    }
                    Rectangle {
                        x: grid.gutter
                        width: parent.width - grid.gutter
                        height: 1
                        color: Style.outlineVariant
                    }
                }
            }

            Repeater {
                model: grid.period.days
                delegate: Item {
                    id: column
                    required property var modelData
                    required property int index
                    x: grid.gutter + index * grid.columnWidth
                    width: grid.columnWidth
                    height: hours.contentHeight

                    Rectangle {
                        width: 1
                        height: parent.height
                        color: Style.outlineVariant
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: !!column.modelData.today
                        color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.04)
                    }

                    Repeater {
                        model: column.modelData.timed
                        delegate: CalendarTimeBlock {
                            required property var modelData
                            objectName: "timedEntry"
                            readonly property real share: (grid.columnWidth - 6) / modelData.columns
                            x: 3 + modelData.column * share
                            y: modelData.startMinute / 60 * grid.hourHeight + 1
                            width: share - 2
                            height: Math.max(20, (modelData.endMinute - modelData.startMinute) / 60 * grid.hourHeight - 2)
                            entry: modelData
                            timed: true
                            onClicked: grid.opened(modelData)
                            onActiveFocusChanged: if (activeFocus) hours.contentY = Math.max(0, Math.min(hours.contentHeight - hours.height, y - 16))
                        }
                    }
                }
            }
        }
    }
}
