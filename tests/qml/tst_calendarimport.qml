import QtQuick
import QtTest
import Orbitra

// The review of an .ics file: it opens over a file with one event the calendar has already,
// a row is unticked by keyboard, and "Add N items" adds the rest as one undoable change.
Item {
    id: root
    width: 900
    height: 800

    CalendarImportReview {
        id: review
        store: testStore
    }

    SignalSpy {
        id: plannedSpy
        target: review
        signalName: "planned"
    }

    SignalSpy {
        id: failedSpy
        target: review
        signalName: "failed"
    }

    readonly property string file: [
        "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tests//EN",
        "BEGIN:VEVENT", "UID:a@x", "SUMMARY:Dentist", "DTSTART:20270310T093000", "END:VEVENT",
        "BEGIN:VEVENT", "UID:b@x", "SUMMARY:Swimming", "DTSTART:20270311T070000",
        "RRULE:FREQ=MONTHLY;BYMONTHDAY=1,15", "END:VEVENT",
        "BEGIN:VEVENT", "UID:c@x", "SUMMARY:Quiz", "DTSTART:20270312T200000", "END:VEVENT",
        "BEGIN:VEVENT", "UID:d@x", "SUMMARY:Someday", "END:VEVENT",
        "END:VCALENDAR", ""].join("\r\n")

    TestCase {
        name: "CalendarImport"
        when: windowShown

        function init() {
            testReminders.put("r1", { title: "Dentist", when: new Date(2027, 2, 10, 9, 30) })
            plannedSpy.clear()
            failedSpy.clear()
        }

        property var dialog: null

        function cleanup() {
            dialog = null
            testReminders.clear()
        }

        function openReview() {
            review.loadText(root.file, "family.ics")
            plannedSpy.wait()
            dialog = Dialogs.open("CalendarImportDialog.qml", root, { review: review })
            verify(dialog !== null)
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_untickedRowStaysOutAndTheRestAddAsOneStep() {
            openReview()
            compare(findChild(dialog, "importSummary").text, "2 new · 1 already in your calendar · 1 left out")
            compare(findChild(dialog, "importHeading").text, "family.ics · 10 Mar – 12 Mar 2027")
            verify(findChild(dialog, "leftOut").visible)
            compare(review.leftOut.length, 1)
            verify(review.leftOut[0].endsWith(": it has no date"))
            compare(review.rows.get(0).fate, "Already in your calendar")
            compare(review.rows.get(0).included, false)
            compare(review.rows.get(1).notes, "Repeat simplified: FREQ=MONTHLY;BYMONTHDAY=1,15")
            compare(findChild(dialog, "addButton").text, "Add 2 items")

            // The list has the focus; Down twice reaches the quiz and Space unticks it.
            const list = findChild(dialog, "importList")
            tryCompare(list, "activeFocus", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 2)
            keyClick(Qt.Key_Space)
            compare(review.rows.get(2).included, false)
            compare(list.currentItem.Accessible.checked, false)
            compare(findChild(dialog, "addButton").text, "Add 1 item")

            mouseClick(findChild(dialog, "addButton"))
            tryCompare(dialog, "opened", false)
            compare(testReminders.ids().length, 2)
            compare(testStore.history.undoText, "Added 1 calendar item")
            testStore.history.undo()
            tryCompare(testStore.history, "redoText", "Added 1 calendar item")
            compare(testReminders.ids(), ["r1"])
        }

        // The picker's file is read off the window's thread, as text passed in is.
        function test_chosenFileIsRead() {
            testDocuments.chooseNext(testDocuments.makeFile("club.ics", root.file))
            review.chooseFile()
            plannedSpy.wait()
            compare(review.fileName, "club.ics")
            compare(review.summary, "2 new · 1 already in your calendar · 1 left out")
            compare(review.addCount, 2)
        }

        function test_refusedFileSaysWhyAndChangesNothing_data() {
            return [
                { tag: "not a calendar", text: "not a calendar", path: "", reason: "" },
                { tag: "no such file", text: "", path: "/nonexistent/gone.ics", reason: "gone.ics: the file was not found" },
            ]
        }
        function test_refusedFileSaysWhyAndChangesNothing(data) {
            if (data.path.length > 0) {
                testDocuments.chooseNext(data.path)
                review.chooseFile()
            } else {
                review.loadText(data.text, "notes.ics")
            }
            failedSpy.wait()
            const message = failedSpy.signalArguments[0][0]
            verify(message.startsWith("Could not import calendar: " + (data.path.length > 0 ? "" : "notes.ics: ")), message)
            verify(message.endsWith(data.reason), message)
            compare(plannedSpy.count, 0)
            compare(testReminders.ids(), ["r1"])
        }
    }
}
