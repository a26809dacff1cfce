import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A month calendar in a modal dialog. Open it with show(preset, first, last); OK, Enter or
// a double click emit picked(date) with the chosen day at local midnight, and any other
// way of closing picks nothing. The month arrows only leaf through the months: the picked
// day stays what it was (the headline always names it) until a day is clicked. In the
// grid, the arrow keys move the picked day by days and PageUp/PageDown by months, and the
// view follows it. The grid always has six week rows, so the dialog keeps one height and
// the month arrows stay under the pointer.
//
// A preset outside [first, last] is moved to the nearest end of the range, so the dialog
// never opens on a day that cannot be picked. A null first or last leaves that side open.
DialogFrame {
    id: picker
    title: "Select date"

    property var preset: null
    property var firstDay: null
    property var lastDay: null
    property var today: null  // marked in the grid; callers pass the store clock's day

    signal picked(var date)

    // The selection, as plain numbers: JS Date arithmetic across summer-time changes is
    // kept to constructing local midnights.
    property int year: 2000
    property int month: 0  // 0-11, as in JS
    property int day: 1
    // The month on show, which the month arrows change without touching the selection.
    property int viewYear: 2000
    property int viewMonth: 0

    readonly property var selectedDate: new Date(year, month, day)
    readonly property int selectedKey: keyOf(year, month, day)
    readonly property int firstKey: firstDay ? dateKey(firstDay) : -1
    readonly property int lastKey: lastDay ? dateKey(lastDay) : 99999999
    readonly property int todayKey: today ? dateKey(today) : -1

    readonly property var monthNames: ["January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December"]
    readonly property var dayNames: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]

    implicitWidth: 360

    function keyOf(y, m, d) { return y * 10000 + (m + 1) * 100 + d }
    function dateKey(date) { return keyOf(date.getFullYear(), date.getMonth(), date.getDate()) }
    function daysIn(y, m) { return new Date(y, m + 1, 0).getDate() }
    function selectable(key) { return key >= firstKey && key <= lastKey }
    function longText(y, m, d) { return d + " " + monthNames[m] + " " + y }

    function select(date) {
        let key = dateKey(date)
        if (key < firstKey)
            date = firstDay
        else if (key > lastKey)
            date = lastDay
        year = date.getFullYear()
        month = date.getMonth()
        day = date.getDate()
        viewYear = year
        viewMonth = month
    }

    function leafMonths(n) {
        const first = new Date(viewYear, viewMonth + n, 1)
        viewYear = first.getFullYear()
        viewMonth = first.getMonth()
    }

    function moveDays(n) { select(new Date(year, month, day + n)) }

    function moveMonths(n) {
        const first = new Date(year, month + n, 1)
        const y = first.getFullYear(), m = first.getMonth()
        select(new Date(y, m, Math.min(day, daysIn(y, m))))
    }

    function show(presetDate, first, last) {
        preset = presetDate
        firstDay = first
        lastDay = last
        open()
    }

    function accept() {
        const date = new Date(year, month, day)
        close()
        picker.picked(date)
    }

    onAboutToShow: select(preset || today || firstDay || new Date(2000, 0, 1))
    onOpened: grid.forceActiveFocus(Qt.TabFocusReason)

    // Below this window height the headline gives way, so the grid and buttons still fit
    // the smallest window.
    readonly property bool roomy: !parent || parent.height >= 600

    contentItem: ColumnLayout {
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                visible: picker.roomy
                text: "Select date"
                color: Style.textMuted
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "selectedText"
                Layout.fillWidth: true
                text: picker.dayNames[(picker.selectedDate.getDay() + 6) % 7] + ", " + picker.day + " "
                      + picker.monthNames[picker.month]
                color: Style.text
                font.pixelSize: picker.roomy ? 28 : 18
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: picker.roomy
            implicitHeight: 1
            color: Style.outlineVariant
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "monthTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: picker.monthNames[picker.viewMonth] + " " + picker.viewYear
                color: Style.text
                font.pixelSize: 15
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            MonthButton {
                objectName: "previousMonth"
                glyph: "chevron_left"
                label: "Previous month"
                enabled: picker.keyOf(picker.viewYear, picker.viewMonth, 1) > picker.firstKey
                onClicked: picker.leafMonths(-1)
            }

            MonthButton {
                objectName: "nextMonth"
                glyph: "chevron_right"
                label: "Next month"
                enabled: picker.keyOf(picker.viewYear, picker.viewMonth,
                                      picker.daysIn(picker.viewYear, picker.viewMonth)) < picker.lastKey
                onClicked: picker.leafMonths(1)
            }
        }

        Grid {
            id: grid
            objectName: "dayGrid"
            Layout.alignment: Qt.AlignHCenter
            columns: 7
            columnSpacing: 4
            rowSpacing: 2

            readonly property int offset: (new Date(picker.viewYear, picker.viewMonth, 1).getDay() + 6) % 7
            readonly property int count: picker.daysIn(picker.viewYear, picker.viewMonth)
            // Narrower cells in a narrow window.
            readonly property int cell: Math.max(32, Math.min(40, Math.floor((picker.availableWidth - 6 * columnSpacing) / 7)))

            activeFocusOnTab: true
            Accessible.role: Accessible.Table
            Accessible.name: "Calendar, selected " + picker.longText(picker.year, picker.month, picker.day)
            Accessible.focusable: true

            Keys.onPressed: event => {
                switch (event.key) {
                case Qt.Key_Left: picker.moveDays(-1); break
                case Qt.Key_Right: picker.moveDays(1); break
                case Qt.Key_Up: picker.moveDays(-7); break
                case Qt.Key_Down: picker.moveDays(7); break
                case Qt.Key_PageUp: picker.moveMonths(-1); break
                case Qt.Key_PageDown: picker.moveMonths(1); break
                case Qt.Key_Return:
                case Qt.Key_Enter: picker.accept(); break
                default: return
                }
                event.accepted = true
            }

            Repeater {
                model: picker.dayNames
                delegate: Text {
                    required property string modelData
                    width: grid.cell
                    height: 28
                    text: modelData
                    color: Style.textMuted
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }

            // Six weeks always, so the dialog keeps its size from month to month: a cell
            // outside the month keeps its place in the grid, empty.
            Repeater {
                model: 42
                delegate: AbstractButton {
                    id: cell
                    Accessible.onPressAction: if (cell.enabled) cell.clicked()

                    required property int index
                    readonly property int dayNumber: index - grid.offset + 1
                    readonly property bool inMonth: dayNumber >= 1 && dayNumber <= grid.count
                    readonly property int key: picker.keyOf(picker.viewYear, picker.viewMonth, dayNumber)
                    readonly property bool selected: inMonth && key === picker.selectedKey
                    readonly property bool isToday: inMonth && key === picker.todayKey

                    objectName: inMonth ? "day_" + dayNumber : ""
                    width: grid.cell
                    height: grid.cell
                    opacity: inMonth ? 1 : 0
                    enabled: inMonth && picker.selectable(key)
                    Accessible.ignored: !inMonth
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: picker.longText(picker.viewYear, picker.viewMonth, dayNumber) + (isToday ? ", today" : "")
                    Accessible.selected: selected

                    onClicked: picker.select(new Date(picker.viewYear, picker.viewMonth, dayNumber))
                    onDoubleClicked: picker.accept()

                    background: Rectangle {
                        radius: width / 2
                        color: cell.selected ? Style.primary
                             : cell.down ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.12)
                             : cell.hovered && cell.enabled ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.06)
                             : "transparent"
                        border.width: cell.isToday && !cell.selected ? 1 : 0
                        border.color: Style.primary
                    }

                    contentItem: Text {
                        text: cell.dayNumber
                        color: cell.selected ? Style.textPrimary : Style.text
                        opacity: cell.enabled ? 1 : 0.3
                        font.pixelSize: 14
                        font.weight: cell.selected || cell.isToday ? Font.Bold : Font.Normal
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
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
                onClicked: picker.close()
            }

            DialogButton {
                objectName: "okButton"
                text: "OK"
                filled: true
                onClicked: picker.accept()
            }
        }
    }

    component MonthButton: AbstractButton {
        id: monthButton
        Accessible.onPressAction: monthButton.clicked()

        property string glyph
        property string label

        implicitWidth: 40
        implicitHeight: 40
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        // Only while the picker is open: a tooltip shown as it closes would stay behind.
        ToolTip.visible: hovered && picker.opened
        ToolTip.text: label
        ToolTip.delay: 600

        contentItem: Icon {
            name: monthButton.glyph
            opacity: monthButton.enabled ? 1 : 0.3
        }

        background: Rectangle {
            radius: width / 2
            color: monthButton.down ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.12)
                 : monthButton.hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.06)
                 : "transparent"
            border.width: monthButton.visualFocus ? 2 : 0
            border.color: Style.primary
        }
    }
}
