import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The Calendar tab: the counts, the month grid (or the week or day view), search and group
// chips, the selected day's entries, what comes next and the completed items. Everything comes
// from CalendarPageModel, and the week and day views from CalendarPeriodModel.
PageFrame {
    id: page
    objectName: "calendarPage"

    required property OrbitraStore store
    readonly property alias model: calendar

    title: "Calendar"
    subtitle: "Your appointments, bills, paydays, renewals and deadlines in one place"

    // "Month", "Week" or "Day".
    property string view: "Month"

    CalendarPageModel {
        id: calendar
        store: page.store
    }

    // Follows the store only while its view shows.
    CalendarPeriodModel {
        id: period
        store: page.view === "Month" ? null : page.store
        mode: page.view === "Day" ? "day" : "week"
        anchor: calendar.selectedDay
        filter: calendar.filter
        query: calendar.query
    }

    function step(periods) {
        if (page.view === "Month") {
            if (periods < 0)
                calendar.previousMonth()
            else
                calendar.nextMonth()
        } else {
            calendar.selectedDay = period.stepped(periods)
        }
    }

    CalendarExport {
        id: exporter
        onMessage: (text, source) => Messages.show(text, source)
    }

    // Reads and plans a chosen .ics file; its review opens once it is planned.
    CalendarImportReview {
        id: importer
        objectName: "calendarImporter"
        store: page.store
        onPlanned: Dialogs.open("CalendarImportDialog.qml", page, { review: importer })
        onFailed: message => Messages.show(message, page)
    }

    function importCalendar() {
        importer.chooseFile()
    }

    CalendarEntryOpener {
        id: entries
        store: page.store
        context: page
    }

    function addItem() {
        return CalendarDialogs.showReminderDialog(page, page.store, null)
    }

    // Opens the entry's own dialog or details, by the kind of record it comes from.
    function openEntry(entry) {
        return entries.open(entry)
    }

    actions: [
        IconButton {
            objectName: "exportCalendarButton"
            iconName: "download"
            label: "Export calendar (.ics)"
            enabled: !exporter.busy
            onClicked: exporter.exportCalendar(page.store, page)
        },
        IconButton {
            objectName: "importCalendarButton"
            iconName: "upload"
            label: "Import calendar (.ics)"
            enabled: !importer.busy
            onClicked: page.importCalendar()
        },
        IconButton {
            objectName: "todayButton"
            iconName: "today"
            label: "Today"
            onClicked: calendar.goToday()
        },
        IconButton {
            objectName: "addItemButton"
            iconName: "add"
            label: "Add calendar item"
            tone: "primary"
            onClicked: page.addItem()
        }
    ]

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.gap

        StatCard {
            objectName: "todayCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Today"
            value: calendar.todayCount
            icon: "today"
        }

        StatCard {
            objectName: "weekCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Next 7 days"
            value: calendar.weekCount
            icon: "date_range"
        }

        StatCard {
            objectName: "overdueCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Overdue"
            value: calendar.overdueCount
            icon: "warning"
        }
    }

    Card {
        objectName: "monthCard"
        Layout.fillWidth: true
        implicitHeight: monthColumn.implicitHeight + 32

        ColumnLayout {
            id: monthColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 8

            RowLayout {
                Layout.fillWidth: true

                IconButton {
                    objectName: "previousMonthButton"
                    iconName: "chevron_left"
                    label: "Previous " + page.view.toLowerCase()
                    tone: "flat"
                    onClicked: page.step(-1)
                }

                Text {
                    objectName: "monthTitle"
                    Layout.fillWidth: true
                    text: page.view === "Month" ? calendar.monthTitle : period.title
                    color: Style.text
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                IconButton {
                    objectName: "nextMonthButton"
                    iconName: "chevron_right"
                    label: "Next " + page.view.toLowerCase()
                    tone: "flat"
                    onClicked: page.step(1)
                }

                ChipRow {
                    objectName: "calendarViews"
                    Layout.preferredWidth: 236
                    Layout.preferredHeight: 40
                    model: ["Month", "Week", "Day"]
                    chipPrefix: "calendarView_"
                    selected: page.view
                    Accessible.name: "View"
                    onChosen: chip => page.view = chip
                }
            }

            CalendarTimeGrid {
                id: timeGrid
                Layout.fillWidth: true
                visible: page.view !== "Month"
                period: period
                onOpened: entry => page.openEntry(entry)
                onDayPicked: day => calendar.selectedDay = day
                onStepRequested: periods => page.step(periods)
                onTodayRequested: calendar.goToday()
            }

            GridLayout {
                objectName: "monthGrid"
                visible: page.view === "Month"
                Layout.fillWidth: true
                columns: 7
                rowSpacing: 4
                columnSpacing: 4

                Repeater {
                    model: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
                    delegate: Text {
                        required property string modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: modelData
                        color: Style.textMuted
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.role: Accessible.ColumnHeader
                        Accessible.name: text
                    }
                }

                Repeater {
                    model: calendar.cells
                    delegate: CalendarDayCell {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        info: modelData
                        onPicked: calendar.selectedDay = modelData.date
                    }
                }
            }
        }
    }

    SearchField {
        id: search
        objectName: "calendarSearch"
        Layout.fillWidth: true
        Layout.topMargin: 4
        clearable: false
        placeholderText: "Search calendar"
        text: calendar.query
        Accessible.name: placeholderText
        onTextEdited: calendar.query = text
    }

    ChipRow {
        objectName: "calendarChips"
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        model: calendar.chips
        chipPrefix: "calendarChip_"
        selected: calendar.filter
        Accessible.name: "Groups"
        onChosen: chip => calendar.filter = chip
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8

        SectionTitle {
            objectName: "dayTitle"
            Layout.fillWidth: true
            text: calendar.dayTitle
        }

        Text {
            objectName: "dayCount"
            text: calendar.dayCountText
            color: Style.textMuted
            font.pixelSize: 13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Repeater {
        model: calendar.dayEntries
        delegate: CalendarAgendaCard {
            required property var modelData
            objectName: "dayEntry"
            Layout.fillWidth: true
            entry: modelData
            onOpened: page.openEntry(modelData)
            onCompleteRequested: calendar.complete(modelData.sourceId)
        }
    }

    EmptyCard {
        objectName: "emptyDayCard"
        Layout.fillWidth: true
        visible: calendar.dayEntries.length === 0
        icon: "event_available"
        message: "Nothing scheduled for this day."
    }

    SectionTitle {
        objectName: "comingUpTitle"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: calendar.comingUp.length > 0
        text: "Coming up"
    }

    Repeater {
        model: calendar.comingUp
        delegate: CalendarAgendaCard {
            required property var modelData
            objectName: "comingUpEntry"
            Layout.fillWidth: true
            entry: modelData
            onOpened: page.openEntry(modelData)
            onCompleteRequested: calendar.complete(modelData.sourceId)
        }
    }

    // Completed items, folded away at first.
    ColumnLayout {
        objectName: "completedSection"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: calendar.completedCount > 0
        spacing: 8

        property bool expanded: false

        AbstractButton {
            id: completedHeader
            objectName: "completedHeader"
            Layout.fillWidth: true
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            text: "Completed events (" + calendar.completedCount + ")"
            Accessible.role: Accessible.Button
            Accessible.name: text + (parent.expanded ? ", expanded" : ", collapsed")
            Accessible.onPressAction: completedHeader.clicked()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: parent.expanded = !parent.expanded

            contentItem: RowLayout {
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: completedHeader.text
                    color: Style.text
                    font.pixelSize: 17
                    font.weight: Font.Bold
                }
                Icon {
                    name: completedHeader.parent.expanded ? "expand_less" : "expand_more"
                }
            }

            background: Rectangle {
                radius: 12
                color: completedHeader.hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.05) : "transparent"
                border.width: completedHeader.visualFocus ? 2 : 0
                border.color: Style.primary
            }
        }

        Repeater {
            model: parent.expanded ? calendar.completed : []
            delegate: ListCard {
                required property var modelData
                objectName: "completedEntry"
                Layout.fillWidth: true
                icon: "check_circle"
                title: modelData.title
                subtitle: modelData.subtitle
                trailing: "Done"
                tappable: true
                onTapped: CalendarDialogs.showReminderDialog(page, page.store, modelData.record)
            }
        }
    }
}
