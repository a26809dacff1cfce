import QtQuick
import QtTest
import Orbitra

// The Home tab driven as a user would: its quick add button brings up quick add, which opens
// the chosen kind's dialog, and what is added there shows up on the Home screen. testStore's clock reads Wednesday
// 5 March 2025, 12:00.
Item {
    id: root
    width: 1000
    height: 900

    // The Home tab with quick add, joined as the shell joins them.
    Component {
        id: pageComponent
        Item {
            anchors.fill: parent
            readonly property alias model: page.model
            readonly property alias quickAdd: flow
            HomePage {
                id: page
                anchors.fill: parent
                store: testStore
                onQuickAddRequested: flow.open()
            }
            QuickAdd {
                id: flow
                store: testStore
            }
        }
    }

    TestCase {
        name: "HomePage"
        when: windowShown

        function windowRoot() {
            let item = root
            while (item.parent)
                item = item.parent
            return item
        }

        function opened(name) {
            let found = null
            tryVerify(() => { found = findChild(windowRoot(), name); return found && found.opened }, 3000,
                      name + " opens")
            return found
        }

        function test_quickAddAppointment() {
            const page = createTemporaryObject(pageComponent, root)
            verify(page)
            compare(page.model.headline, "You are all caught up.")

            // Escape closes the sheet with nothing chosen.
            mouseClick(findChild(page, "quickAddButton"))
            const sheet = opened("quickAddSheet")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            verify(!findChild(windowRoot(), "reminderDialog"))

            // The first tile has the focus; Down and Enter pick the next, Up goes back.
            page.quickAdd.open()
            tryCompare(sheet, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            const dialog = opened("reminderDialog")
            compare(findChild(dialog, "dialogTitle").text, "Add calendar item")
            for (const c of "Dentist")
                keyClick(c)
            keyClick(Qt.Key_Return)
            // Tomorrow at 09:00 by default.
            tryCompare(page.model, "subline", "Next up: Dentist • tomorrow")
            compare(page.model.comingUp.length, 1)
        }

        // The savings goal tile opens the new goal dialog; the goal it creates is the Home
        // screen's savings card.
        function test_quickAddSavingsGoal() {
            const page = createTemporaryObject(pageComponent, root)
            verify(page)
            compare(page.model.savingsCard.title, undefined)
            page.quickAdd.open()
            const sheet = opened("quickAddSheet")
            const tile = findChild(sheet.contentItem, "quickAdd_savings")
            verify(tile)
            mouseClick(tile)
            const dialog = opened("savingsGoalDialog")
            compare(findChild(dialog, "dialogTitle").text, "New savings goal")
            for (const c of "Holiday")
                keyClick(c)
            keyClick(Qt.Key_Tab)
            for (const c of "1200")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog || !dialog.visible, 2000, "the dialog closes")
            tryVerify(() => page.model.savingsCard.title === "Holiday", 3000, "the goal is saved")
        }
    }
}
