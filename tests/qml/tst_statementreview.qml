import QtQuick
import QtTest
import Orbitra

// The statement review driven by keyboard and mouse: it opens over a statement, a line's
// fate and category are changed, and "Import N" imports them as one undoable change.
Item {
    id: root
    width: 900
    height: 800

    TestCase {
        name: "StatementReview"
        when: windowShown

        function cleanup() {
            testStatements.clear()
        }

        function openReview() {
            const dialog = StatementDialogs.showReview(root, testStore, testStatements.statement())
            verify(dialog !== null)
            tryCompare(dialog, "opened", true)
            tryCompare(dialog.review, "busy", false)
            return dialog
        }

        function rowText(dialog, row) {
            return dialog.review.rows.get(row).fateText
        }

        function test_reviewShowsEachFateAndImportsAsOneStep() {
            const dialog = openReview()
            compare(findChild(dialog, "reviewSummary").text, "1 new expense · 1 bill paid · 1 duplicate · 1 needs attention")
            compare(findChild(dialog, "reviewHeading").text, "Current account · 2 Mar – 4 Mar 2025")
            compare(rowText(dialog, 0), "Pays Council tax")
            compare(rowText(dialog, 1), "Duplicate — skipped")
            compare(rowText(dialog, 2), "New expense · Other")
            compare(rowText(dialog, 3), "Not imported")
            compare(findChild(dialog, "importButton").text, "Import 2")

            // By keyboard: the list has the focus; Down twice reaches the new expense and C
            // opens its categories; Down and Enter pick the second.
            const list = findChild(dialog, "reviewList")
            tryCompare(list, "activeFocus", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 2)
            keyClick(Qt.Key_C)
            const menu = findChild(dialog, "choiceMenu")
            tryCompare(menu, "opened", true)
            compare(menu.count, dialog.review.categories.length)
            // The keyboard starts on the category in force.
            compare(menu.currentIndex, dialog.review.categories.indexOf("Other"))
            const target = dialog.review.categories.indexOf("Food & Dining")
            while (menu.currentIndex > target)
                keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryCompare(menu, "visible", false)
            compare(rowText(dialog, 2), "New expense · Food & Dining")

            // By mouse: the duplicate is overruled into a new expense.
            const fate = findChild(list.itemAtIndex(1), "fate_1")
            verify(fate !== null)
            mouseClick(fate)
            tryCompare(menu, "opened", true)
            compare(menu.itemAt(0).text, "New expense")
            mouseClick(menu.itemAt(0))
            tryCompare(menu, "visible", false)
            compare(rowText(dialog, 1), "New expense · Other")
            compare(findChild(dialog, "importButton").text, "Import 3")

            mouseClick(findChild(dialog, "importButton"))
            tryCompare(dialog, "opened", false)
            compare(testStatements.expenses(), ["Tesco · Food & Dining", "TESCO STORES 3297 · Other",
                                                "PRET A MANGER 0032 · Food & Dining"])
            compare(testStatements.billPayments(), 1)
            compare(testStore.history.undoText, "Imported 3 transactions")

            testStore.history.undo()
            tryCompare(testStore.history, "redoText", "Imported 3 transactions")
            compare(testStatements.expenses(), ["Tesco · Food & Dining"])
            compare(testStatements.billPayments(), 0)
        }

        function test_escapeClosesWithoutImporting() {
            const dialog = openReview()
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "opened", false)
            compare(testStatements.billPayments(), 0)
            compare(testStatements.expenses(), ["Tesco · Food & Dining"])
        }
    }
}
