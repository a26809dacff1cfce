import QtQuick
import QtTest
import Orbitra

// The Home tab driven as a user would: quick add opens the chosen kind's dialog, and an
// appointment added there shows up on the Home screen. testStore's clock reads Wednesday
// 5 March 2025, 12:00.
Item {
    id: root
    width: 1000
    height: 900

    Component {
        id: pageComponent
        HomePage { anchors.fill: parent; store: testStore }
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
            page.openQuickAdd()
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
    }
}
