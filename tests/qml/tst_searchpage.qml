import QtQuick
import QtTest
import Orbitra

// The search screen driven from the keyboard: the field has the focus on open, spaces keep
// the prompt but offer the clear button, typing shows the count and the cards, Down and
// Enter open a result's dialog, a chip narrows the results, Escape asks to close.
Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: pageComponent
        SearchPage { anchors.fill: parent; store: testStore }
    }

    SignalSpy {
        id: closeSpy
        signalName: "closeRequested"
    }

    TestCase {
        id: test
        name: "SearchPage"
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

        function init() {
            testReminders.clear()
            testReminders.put("r1", { title: "Dentist", when: new Date(2025, 2, 10, 14, 30) })
            testReminders.put("r2", { title: "Dentist follow-up", when: new Date(2025, 3, 10, 9, 0) })
        }

        function test_typeCountOpen() {
            const page = createTemporaryObject(pageComponent, root)
            verify(page)
            const field = findChild(page, "searchField")
            tryCompare(field, "activeFocus", true)
            compare(field.placeholderText, "Bills, appointments, vehicles, documents\u2026")
            compare(findChild(page, "searchPromptCard").visible, true)
            compare(findChild(page, "clearSearchButton").visible, false)

            typeText("  ")
            compare(findChild(page, "searchPromptCard").visible, true)
            compare(findChild(page, "clearSearchButton").visible, true)

            typeText("DENTIST")
            compare(findChild(page, "resultCount").text, "2 results")
            compare(findChild(page, "searchPromptCard").visible, false)
            typeText(" f")
            compare(findChild(page, "resultCount").text, "1 result")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)

            const list = findChild(page, "searchResults")
            tryCompare(list, "count", 2)
            tryVerify(() => list.itemAtIndex(1) !== null)
            let dentist = list.itemAtIndex(0)
            if (dentist.title !== "Dentist")
                dentist = list.itemAtIndex(1)
            compare(dentist.title, "Dentist")
            compare(dentist.line, "Calendar • 10 Mar 2025 • 14:30")
            compare(dentist.Accessible.name, "Dentist, Calendar • 10 Mar 2025 • 14:30")
            const second = list.itemAtIndex(1).title

            // Down into the list, Down again, Enter: the second item's dialog.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            keyClick(Qt.Key_Return)
            let dialog = null
            tryVerify(() => { dialog = findChild(windowRoot(), "reminderDialog"); return dialog && dialog.opened }, 3000)
            compare(dialog.editor.itemTitle, second)
            dialog.close()
            tryVerify(() => !findChild(windowRoot(), "reminderDialog"))

            // A section without them, then the clear button.
            mouseClick(findChild(page, "searchChip_Money"))
            compare(page.model.sectionFilter, "Money")
            compare(findChild(page, "noResultsCard").visible, true)
            mouseClick(findChild(page, "clearSearchButton"))
            compare(field.text, "")
            compare(findChild(page, "searchPromptCard").visible, true)
            compare(findChild(page, "searchChip_Money").checked, true)
        }

        function test_deletedMeanwhileOpensNothing() {
            const page = createTemporaryObject(pageComponent, root)
            page.model.query = "dentist"
            const row = page.model.results.get(0)
            testReminders.clear()
            compare(page.openResult(row), null)
            wait(50)
            verify(!findChild(windowRoot(), "reminderDialog"))
        }

        function test_escapeAndBackAskToClose() {
            const page = createTemporaryObject(pageComponent, root)
            closeSpy.clear()
            closeSpy.target = page
            tryCompare(findChild(page, "searchField"), "activeFocus", true)
            keyClick(Qt.Key_Escape)
            compare(closeSpy.count, 1)
            mouseClick(findChild(page, "searchBackButton"))
            compare(closeSpy.count, 2)
        }
    }
}
