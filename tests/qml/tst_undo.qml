import QtQuick
import QtTest
import Orbitra

// Undo through the message a change leaves, on the real Money tab: a swiped-away expense
// comes back where it was. Each test leaves the store as it found it.
Item {
    id: root
    width: 1000
    height: 2600

    Component { id: pageComponent; MoneyPage { anchors.fill: parent } }
    Component { id: barComponent; MessageBar { anchors.fill: parent; history: testStore.history } }

    TestCase {
        id: test
        name: "Undo"
        when: windowShown

        function dialogNamed(name) {
            let top = root
            while (top.parent)
                top = top.parent
            return findChild(top, name)
        }

        function reveal(page, item) {
            const flick = findChild(page, "pageFlickable")
            const y = item.mapToItem(flick.contentItem, 0, 0).y
            flick.contentY = Math.max(0, Math.min(y - 40, flick.contentHeight - flick.height))
            wait(20)
        }

        function type(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function addExpense(page, description, amount) {
            const before = page.model.expenses.count
            mouseClick(findChild(page, "addExpenseButton"))
            tryVerify(() => dialogNamed("expenseDialog") !== null)
            const dialog = dialogNamed("expenseDialog")
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(findChild(dialog, "descriptionField"), "input"))
            type(description)
            mouseClick(findChild(findChild(dialog, "amountField"), "input"))
            type(amount)
            mouseClick(findChild(dialog, "confirmButton"))
            tryCompare(page.model.expenses, "count", before + 1)
            tryVerify(() => dialogNamed("expenseDialog") === null)
        }

        // WCAG contrast ratio of two colours.
        function contrast(a, b) {
            const lum = c => {
                const lin = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
                return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
            }
            const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x)
            return (hi + 0.05) / (lo + 0.05)
        }

        function rowIds(model) {
            const ids = []
            for (let i = 0; i < model.count; ++i)
                ids.push(model.get(i).rowId)
            return ids
        }

        function test_swipedExpenseComesBackInPlace() {
            const page = createTemporaryObject(pageComponent, root, { store: testStore })
            const bar = createTemporaryObject(barComponent, root)
            const expenses = page.model.expenses
            addExpense(page, "Bread", "2.5")
            addExpense(page, "Cinema", "12")
            addExpense(page, "Fuel", "40")
            const ids = rowIds(expenses)
            compare(ids.length, 3)

            // The middle one: a restore at either end would not show.
            const gone = ids[1]
            const title = expenses.get(1).title
            let row = findChild(page, "expenseRow_" + gone)
            reveal(page, row)
            mouseDrag(row, row.width * 0.6, row.height / 2, -row.width * 0.55, 0)
            tryCompare(expenses, "count", 2)
            compare(rowIds(expenses), [ids[0], ids[2]])

            const snack = findChild(bar, "messageSnack")
            tryCompare(snack, "visible", true)
            compare(findChild(bar, "messageText").text, "Expense deleted")
            const undo = findChild(bar, "messageUndo")
            verify(undo.visible)
            compare(undo.Accessible.name, "Undo Expense deleted")
            // Readable on the message, which inverts the page's colours.
            verify(contrast(undo.contentItem.color, snack.color) >= 4.5,
                   "Undo label " + undo.contentItem.color + " on " + snack.color)
            mouseClick(undo)

            tryCompare(expenses, "count", 3)
            compare(rowIds(expenses), ids)
            compare(expenses.get(1).title, title)
            verify(findChild(page, "expenseRow_" + gone))
            tryCompare(snack, "visible", false)
            verify(testStore.history.canRedo)

            for (const id of ids)
                page.model.deleteExpense(id)
            tryCompare(expenses, "count", 0)
        }

        // A change's Undo message goes when a dialog opens, so that it never covers the
        // dialog's buttons; Ctrl+Z still undoes once the dialog has closed.
        function test_undoMessageMakesWayForADialog() {
            const page = createTemporaryObject(pageComponent, root, { store: testStore })
            const bar = createTemporaryObject(barComponent, root)
            addExpense(page, "Bread", "2.5")
            const snack = findChild(bar, "messageSnack")
            tryCompare(snack, "visible", true)
            mouseClick(findChild(page, "addExpenseButton"))
            tryVerify(() => dialogNamed("expenseDialog") !== null)
            tryCompare(snack, "visible", false)
            const dialog = dialogNamed("expenseDialog")
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryVerify(() => dialogNamed("expenseDialog") === null)
            verify(!snack.visible)
            verify(testStore.history.canUndo)

            const expenses = page.model.expenses
            for (const id of rowIds(expenses))
                page.model.deleteExpense(id)
            tryCompare(expenses, "count", 0)
        }
    }
}
