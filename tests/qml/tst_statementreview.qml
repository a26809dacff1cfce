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

        // A line's choices and category open from its pills by mouse and by a screen
        // reader's press, for that line, starting on the choice in force.
        function test_pillsOpenTheirLinesMenus_data() {
            return [
                { tag: "choices by mouse", pill: "fate_2", press: "mouse" },
                { tag: "choices by a screen reader", pill: "fate_2", press: "accessible" },
                { tag: "category by mouse", pill: "category_2", press: "mouse" },
                { tag: "category by a screen reader", pill: "category_2", press: "accessible" },
            ]
        }
        function test_pillsOpenTheirLinesMenus(data) {
            const dialog = openReview()
            const list = findChild(dialog, "reviewList")
            const pill = findChild(list.itemAtIndex(2), data.pill)
            verify(pill !== null)
            if (data.press === "mouse")
                mouseClick(pill)
            else
                pill.Accessible.pressAction()
            const menu = findChild(dialog, "choiceMenu")
            tryCompare(menu, "opened", true)
            compare(list.currentIndex, 2)
            const review = dialog.review
            const fate = data.pill.startsWith("fate")
            const texts = fate ? review.choices(2) : review.categories
            compare(menu.count, texts.length)
            compare(menu.itemAt(0).text, texts[0])
            compare(menu.currentIndex, fate ? review.choiceIndex(2) : texts.indexOf("Other"))
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
            dialog.close()
            tryCompare(dialog, "opened", false)
        }

        // The category pill's tooltip names the line's category while the mouse is over it.
        function test_categoryTooltipFollowsTheMouse() {
            const dialog = openReview()
            const list = findChild(dialog, "reviewList")
            const pill = findChild(list.itemAtIndex(2), "category_2")
            const tip = findChild(dialog, "categoryTip")
            mouseMove(pill, pill.width / 2, pill.height / 2)
            tryCompare(tip, "visible", true)
            compare(tip.text, "Category: Other")
            mouseMove(list, 10, 10)
            tryCompare(tip, "visible", false)
            dialog.close()
            tryCompare(dialog, "opened", false)
        }

        // Rows are pooled as the list scrolls: a row handed another line reads, shows and
        // opens that line only.
        function test_reusedRowsShowTheirOwnLine() {
            const dialog = StatementDialogs.showReview(root, testStore, testStatements.longStatement(400))
            tryCompare(dialog, "opened", true)
            tryCompare(dialog.review, "busy", false)
            const review = dialog.review
            const list = findChild(dialog, "reviewList")
            compare(list.count, 404)
            for (const target of [250, 37, 400, 3]) {
                list.positionViewAtIndex(target, ListView.Center)
                waitForRendering(list)
                for (let i = target - 2; i <= target + 2; ++i) {
                    const item = list.itemAtIndex(i)
                    if (i < 0 || i >= list.count) {
                        compare(item, null)
                        continue
                    }
                    verify(item !== null, "row " + i)
                    const row = review.rows.get(i)
                    compare(item.Accessible.name, row.spoken)
                    compare(item.current, i === list.currentIndex)
                    const fate = findChild(item, "fate_" + i)
                    verify(fate !== null, "the choices of row " + i)
                    compare(fate.Accessible.name, row.fateSpoken)
                    const category = findChild(item, "category_" + i)
                    compare(category.visible, row.categorised)
                    compare(category.Accessible.name, row.categorySpoken)
                }
            }
            list.positionViewAtIndex(400, ListView.Center)
            waitForRendering(list)
            mouseClick(findChild(list.itemAtIndex(400), "fate_400"))
            const menu = findChild(dialog, "choiceMenu")
            tryCompare(menu, "opened", true)
            compare(menu.count, review.choices(400).length)
            compare(menu.itemAt(0).text, review.choices(400)[0])
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
            dialog.close()
            tryCompare(dialog, "opened", false)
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
