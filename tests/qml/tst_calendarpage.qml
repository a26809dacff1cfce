import QtQuick
import QtTest
import Orbitra

// The Calendar tab driven as a user would: add an item with the add button, find it on its
// day and under "Coming up", complete it, and browse the months. testStore's clock reads
// Wednesday 5 March 2025, 12:00.
Item {
    id: root
    width: 1000
    height: 900

    Component {
        id: pageComponent
        CalendarPage { anchors.fill: parent; store: testStore }
    }

    TestCase {
        id: test
        name: "CalendarPage"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function windowRoot() {
            let item = root
            while (item.parent)
                item = item.parent
            return item
        }

        function openedDialog(name) {
            let dialog = null
            tryVerify(() => { dialog = findChild(windowRoot(), name); return dialog && dialog.opened }, 3000,
                      name + " opens")
            return dialog
        }

        function children(page, name) {
            const found = []
            const visit = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === name && child.visible)
                        found.push(child)
                    visit(child)
                }
            }
            visit(page)
            return found
        }

        function test_addFindCompleteBrowse() {
            const page = createTemporaryObject(pageComponent, root)
            verify(page)
            compare(findChild(page, "emptyDayCard").visible, true)
            compare(findChild(page, "dayTitle").text, "Today")

            mouseClick(findChild(page, "addItemButton"))
            const dialog = openedDialog("reminderDialog")
            typeText("  Dentist  ")
            keyClick(Qt.Key_Return)
            // Tomorrow at 09:00 by default: coming up, with a badge on the 6th.
            tryCompare(children(page, "comingUpEntry"), "length", 1)
            const card = children(page, "comingUpEntry")[0]
            compare(card.entry.title, "Dentist")
            compare(card.entry.subtitle, "09:00 • Personal")
            compare(page.model.weekCount, 1)

            // On its own day it offers "Mark complete"; completing takes it off the lists.
            page.model.selectedDay = new Date(2025, 2, 6)
            tryCompare(children(page, "dayEntry"), "length", 1)
            const complete = findChild(children(page, "dayEntry")[0], "completeButton")
            compare(complete.label, "Mark complete")
            // Focus scrolls the page to it; a click out of view would miss.
            complete.forceActiveFocus(Qt.TabFocusReason)
            wait(400)
            mouseClick(complete)
            tryCompare(children(page, "dayEntry"), "length", 0)
            tryCompare(findChild(page, "completedSection"), "visible", true)
            compare(findChild(page, "completedHeader").text, "Completed events (1)")

            mouseClick(findChild(page, "previousMonthButton"))
            mouseClick(findChild(page, "previousMonthButton"))
            mouseClick(findChild(page, "previousMonthButton"))
            compare(findChild(page, "monthTitle").text, "December 2024")
            mouseClick(findChild(page, "todayButton"))
            compare(findChild(page, "monthTitle").text, "March 2025")
            compare(findChild(page, "dayTitle").text, "Today")
        }

        // The week and day views: an item placed on its day and hours opens its dialog, and
        // the keyboard moves the day, the period and back to today.
        function test_weekAndDayViews() {
            const page = createTemporaryObject(pageComponent, root)
            mouseClick(findChild(page, "addItemButton"))
            const adding = openedDialog("reminderDialog")
            typeText("Optician")
            keyClick(Qt.Key_Return)
            tryCompare(children(page, "comingUpEntry"), "length", 1)
            tryVerify(() => !adding || !adding.opened)
            wait(400)

            mouseClick(findChild(page, "calendarView_Week"))
            compare(findChild(page, "monthTitle").text, "3–9 Mar 2025")
            compare(findChild(page, "monthGrid").visible, false)
            const grid = findChild(page, "calendarTimeGrid")
            verify(grid.visible)
            tryCompare(children(grid, "timedEntry"), "length", 1)
            const block = children(grid, "timedEntry")[0]
            compare(block.entry.title, "Optician")
            compare(block.entry.timeText, "09:00–10:00")
            compare(block.Accessible.name, "Optician, 09:00 • Personal, 09:00–10:00")
            block.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const dialog = openedDialog("reminderDialog")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog || !dialog.opened)
            wait(400)

            grid.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            compare(page.model.selectedDay, new Date(2025, 2, 6))
            keyClick(Qt.Key_PageDown)
            compare(page.model.selectedDay, new Date(2025, 2, 13))
            compare(findChild(page, "monthTitle").text, "10–16 Mar 2025")
            keyClick(Qt.Key_T)
            compare(page.model.selectedDay, new Date(2025, 2, 5))

            mouseClick(findChild(page, "calendarView_Day"))
            compare(findChild(page, "monthTitle").text, "Wednesday 5 March 2025")
            mouseClick(findChild(page, "nextMonthButton"))
            compare(findChild(page, "monthTitle").text, "Thursday 6 March 2025")
            compare(findChild(page, "nextMonthButton").label, "Next day")
        }
    }
}
