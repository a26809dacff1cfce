import QtQuick
import QtTest
import Orbitra

// The calendar item dialog as its openers use it: opened through Dialogs over testStore,
// filled in as a user would, then saved, deleted or dismissed. testStore's clock reads
// 2025-03-05 12:00.
Item {
    id: root
    width: 900
    height: 760

    TestCase {
        id: test
        name: "ReminderDialog"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // A Popup has no visual children of its own: search its content.
        function inDialog(dialog, name) {
            const found = findChild(dialog.contentItem, name)
            verify(found, name)
            return found
        }

        // Scrolled into view first, as the form does for the focused control.
        function press(item) {
            item.forceActiveFocus(Qt.TabFocusReason)
            wait(20)
            mouseClick(item)
        }

        function open(existing) {
            const dialog = CalendarDialogs.showReminderDialog(root, testStore, existing)
            verify(dialog)
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function closed(dialog) {
            tryVerify(() => !dialog || !dialog.visible, 2000, "the dialog closes")
        }

        function init() {
            testReminders.clear()
        }

        function test_1_titleOnlyAddsTomorrowAtNine() {
            const dialog = open()
            compare(inDialog(dialog, "dialogTitle").text, "Add calendar item")
            compare(inDialog(dialog, "saveButton").text, "Add item")
            compare(inDialog(dialog, "deleteButton").visible, false)
            const input = inDialog(dialog, "titleFieldInput")
            tryCompare(input, "activeFocus", true)
            compare(inDialog(dialog, "dateRowValue").text, "6 March 2025")
            verify(inDialog(dialog, "timeRow").visible)

            // A blank title keeps the dialog open and stores nothing.
            typeText("   ")
            mouseClick(inDialog(dialog, "saveButton"))
            wait(50)
            verify(dialog.opened)
            compare(testReminders.ids(), [])

            // Back in the field after the click: the title is trimmed, Enter saves.
            input.forceActiveFocus(Qt.TabFocusReason)
            input.cursorPosition = input.text.length
            typeText("Dentist ")
            compare(input.text, "   Dentist ")
            keyClick(Qt.Key_Return)
            closed(dialog)
            tryVerify(() => testReminders.ids().length === 1, 2000, "stored")
            const stored = testReminders.stored(testReminders.ids()[0])
            compare(stored.title, "Dentist")
            compare(stored.when, "2025-03-06T09:00")
            compare(stored.warningMinutes, [60])
            compare(stored.category, "Personal")
            compare(stored.recurrence, "none")
            compare(stored.allDay, false)
            compare(stored.done, false)
        }

        // All day hides the time row at once and stores 09:00; its row reads as a check box.
        function test_2_allDayHidesTheTime() {
            const dialog = open()
            typeText("Holiday")
            const row = inDialog(dialog, "allDayRow")
            compare(row.Accessible.role, Accessible.CheckBox)
            press(row)
            compare(row.Accessible.checked, true)
            compare(inDialog(dialog, "timeRow").visible, false)
            mouseClick(inDialog(dialog, "saveButton"))
            closed(dialog)
            tryVerify(() => testReminders.ids().length === 1, 2000, "stored")
            const stored = testReminders.stored(testReminders.ids()[0])
            compare(stored.allDay, true)
            compare(stored.when, "2025-03-06T09:00")
        }

        function test_3_deleteRemovesAndCloses() {
            const existing = testReminders.put("r-del", { title: "Gym", when: new Date(2025, 2, 10, 18, 30) })
            testReminders.put("r-keep", { title: "Keep", when: new Date(2025, 2, 11, 8, 0) })
            const dialog = open(existing)
            compare(inDialog(dialog, "dialogTitle").text, "Edit calendar item")
            compare(inDialog(dialog, "saveButton").text, "Save changes")
            // Only adding puts the keyboard in the title field.
            compare(inDialog(dialog, "titleFieldInput").activeFocus, false)
            compare(inDialog(dialog, "titleFieldInput").text, "Gym")
            compare(inDialog(dialog, "dateRowValue").text, "10 March 2025")
            const remove = inDialog(dialog, "deleteButton")
            verify(remove.visible)
            press(remove)
            closed(dialog)
            compare(testReminders.ids(), ["r-keep"])
        }

        function test_4_escapeDiscards() {
            const existing = testReminders.put("r-esc", { title: "Call mum", when: new Date(2025, 2, 9, 17, 0),
                                                          category: "Personal", warningMinutes: [15] })
            const dialog = open(existing)
            const input = inDialog(dialog, "titleFieldInput")
            input.forceActiveFocus(Qt.TabFocusReason)
            input.selectAll()
            typeText("Changed")
            press(findChild(inDialog(dialog, "alertSelect"), "chip_1440"))
            press(inDialog(dialog, "allDayRow"))
            keyClick(Qt.Key_Escape)
            closed(dialog)
            wait(50)
            const stored = testReminders.stored("r-esc")
            compare(stored.title, "Call mum")
            compare(stored.when, "2025-03-09T17:00")
            compare(stored.warningMinutes, [15])
            compare(stored.allDay, false)
        }

        // Editing a completed item keeps it completed; warnings go in largest first.
        function test_5_editKeepsDone() {
            const existing = testReminders.put("r-done", { title: "Renew", when: new Date(2025, 2, 1, 10, 0),
                                                           done: true, warningMinutes: [] })
            const dialog = open(existing)
            const alerts = inDialog(dialog, "alertSelect")
            press(findChild(alerts, "chip_15"))
            press(findChild(alerts, "chip_1440"))
            press(findChild(alerts, "chip_0"))
            mouseClick(inDialog(dialog, "saveButton"))
            closed(dialog)
            tryVerify(() => testReminders.stored("r-done").warningMinutes.length === 3, 2000, "saved")
            const stored = testReminders.stored("r-done")
            compare(stored.warningMinutes, [1440, 15, 0])
            compare(stored.done, true)
            compare(stored.title, "Renew")
        }
    
        // The repeat editor by keyboard: weekly, every 2 weeks on Monday and the item's own
        // Thursday, ending after 12 times; typed start and end times.
        function test_6_repeatEditorByKeyboard() {
            const dialog = open()
            typeText("Swimming")
            const time = inDialog(dialog, "timeRowFieldInput")
            time.forceActiveFocus(Qt.TabFocusReason)
            time.selectAll()
            typeText("630pm")
            compare(dialog.editor.hour, 18)
            compare(dialog.editor.minute, 30)
            const endBox = inDialog(dialog, "endBox")
            endBox.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(inDialog(dialog, "endRow").visible)
            const end = inDialog(dialog, "endRowFieldInput")
            end.forceActiveFocus(Qt.TabFocusReason)
            end.selectAll()
            typeText("7.15pm")

            compare(inDialog(dialog, "repeatEditor").visible, false)
            const repeats = inDialog(dialog, "repeatsField").box
            repeats.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(dialog.editor.repeatUnit, "week")
            verify(inDialog(dialog, "repeatEditor").visible)
            compare(inDialog(dialog, "repeatSummary").text, "Weekly")

            const interval = inDialog(dialog, "intervalBox")
            interval.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Up)
            compare(inDialog(dialog, "intervalUnit").text, "weeks")

            // Tomorrow is a Thursday: its box starts checked.
            const monday = inDialog(dialog, "weekday1")
            const thursday = inDialog(dialog, "weekday4")
            compare(monday.Accessible.role, Accessible.CheckBox)
            compare(monday.Accessible.name, "Monday")
            verify(thursday.checked)
            verify(!monday.checked)
            verify(interval.nextItemInFocusChain(true) === monday || interval.contentItem.nextItemInFocusChain(true) === monday,
                   "Tab goes from the interval to Monday")
            compare(monday.nextItemInFocusChain(true), inDialog(dialog, "weekday2"))
            monday.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(monday.checked)
            compare(inDialog(dialog, "repeatSummary").text, "Every 2 weeks on Mon, Thu")

            const after = inDialog(dialog, "endsAfter")
            compare(after.Accessible.role, Accessible.RadioButton)
            after.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const count = inDialog(dialog, "countBox")
            count.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(inDialog(dialog, "repeatSummary").text, "Every 2 weeks on Mon, Thu · 12 times left")

            mouseClick(inDialog(dialog, "saveButton"))
            closed(dialog)
            tryVerify(() => testReminders.ids().length === 1, 2000, "stored")
            const stored = testReminders.stored(testReminders.ids()[0])
            compare(stored.when, "2025-03-06T18:30")
            compare(stored.end, "2025-03-06T19:15")
            compare(stored.recurrence, "custom")
            compare(stored.repeat, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=12")
        }

        // A typed time that is no time says why under the field once it is left, and the main
        // button keeps the dialog open until it is mended.
        function test_7_typedTimeRefusedWithAReason() {
            const dialog = open()
            typeText("Call")
            const time = inDialog(dialog, "timeRowFieldInput")
            time.forceActiveFocus(Qt.TabFocusReason)
            time.selectAll()
            typeText("25")
            const error = inDialog(dialog, "timeRowError")
            compare(error.text, "")  // not while typing
            keyClick(Qt.Key_Tab)
            compare(error.text, "Hours go from 0 to 23")
            compare(error.Accessible.role, Accessible.AlertMessage)
            mouseClick(inDialog(dialog, "saveButton"))
            wait(50)
            verify(dialog.opened)
            compare(testReminders.ids(), [])
            time.forceActiveFocus(Qt.TabFocusReason)
            time.selectAll()
            typeText("2105")
            keyClick(Qt.Key_Return)
            closed(dialog)
            tryVerify(() => testReminders.ids().length === 1, 2000, "stored")
            compare(testReminders.stored(testReminders.ids()[0]).when, "2025-03-06T21:05")
        }
}
}
