import QtQuick
import QtTest
import Orbitra

// The Money tab driven as a user would: the + menu, a dialog, the pay button and a swipe.
// testStore's clock reads 2025-03-05 12:00; each test leaves the store as it found it.
Item {
    id: root
    width: 1000
    height: 2600

    Component { id: pageComponent; MoneyPage { anchors.fill: parent } }

    TestCase {
        id: test
        name: "MoneyPage"
        when: windowShown

        function makePage() {
            return createTemporaryObject(pageComponent, root, { store: testStore })
        }

        // The dialog Dialogs.open made from the page, found by its object name.
        function dialogNamed(name) {
            let top = root
            while (top.parent)
                top = top.parent
            return findChild(top, name)
        }

        // Brings `item` into the page's view, so that a click lands on it.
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

        function test_addBillThroughDialogThenPayAndSwipeAway() {
            const page = makePage()
            const money = page.model
            compare(money.upcomingBills.count, 0)
            verify(findChild(page, "billsEmpty").visible)

            mouseClick(findChild(page, "addButton"))
            const menu = findChild(page, "addMenu")
            tryCompare(menu, "opened", true)
            compare(menu.count, 5)
            compare(menu.itemAt(0).text, "Add expense")
            compare(menu.itemAt(1).text, "Add income / payday")
            compare(menu.itemAt(2).text, "Add bill / subscription")
            compare(menu.itemAt(3).text, "Add savings goal")
            compare(menu.itemAt(4).text, "Import bank statement…")
            mouseClick(findChild(page, "menu_bill"))

            tryVerify(() => dialogNamed("billDialog") !== null)
            const dialog = dialogNamed("billDialog")
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog, "dialogTitle").text, "Add bill")
            compare(findChild(findChild(dialog, "dateRow"), "dateText").text, "12 March 2025")

            // Enter with nothing typed does nothing: the dialog stays open.
            mouseClick(findChild(findChild(dialog, "nameField"), "input"))
            keyClick(Qt.Key_Return)
            wait(50)
            verify(dialog.opened)

            type("Water")
            mouseClick(findChild(findChild(dialog, "amountField"), "input"))
            type("30.5")
            mouseClick(findChild(dialog, "confirmButton"))
            tryCompare(money.upcomingBills, "count", 1)
            tryVerify(() => dialogNamed("billDialog") === null)

            const id = money.upcomingBills.get(0).rowId
            compare(money.upcomingBills.get(0).line, "Other • Due 12 March 2025 • Monthly • 3d before, due day")
            let row = findChild(page, "billRow_" + id)
            verify(row)
            reveal(page, row)
            const pay = findChild(row, "rowAction")
            compare(pay.text, "Paid & advance")
            mouseClick(pay)
            tryVerify(() => money.upcomingBills.count === 1 && money.upcomingBills.get(0).line.endsWith("• 1 paid"))
            compare(money.upcomingBills.get(0).line,
                    "Other • Due 12 April 2025 • Monthly • 3d before, due day • 1 paid")
            compare(money.activities.count, 1)
            verify(findChild(page, "trackedBanner").visible)

            // A leftward swipe deletes at once.
            row = findChild(page, "billRow_" + id)
            reveal(page, row)
            // Pressed on the name, away from the pay button.
            mouseDrag(row, row.width * 0.6, row.height / 2, -row.width * 0.55, 0)
            tryCompare(money.upcomingBills, "count", 0)
            verify(findChild(page, "billsEmpty").visible)
        }

        function test_budgetDialogSetsAndClears() {
            const page = makePage()
            const money = page.model
            verify(findChild(page, "setBudgetRow").visible)

            mouseClick(findChild(page, "budgetButton"))
            tryVerify(() => dialogNamed("budgetDialog") !== null)
            let dialog = dialogNamed("budgetDialog")
            tryCompare(dialog, "opened", true)
            verify(!findChild(dialog, "clearButton").visible)
            verify(!findChild(dialog, "commitmentsLine").visible)
            // The amount field has the focus, and Enter saves.
            type("2000")
            keyClick(Qt.Key_Return)
            tryVerify(() => money.hasBudget)
            tryVerify(() => dialogNamed("budgetDialog") === null)
            verify(findChild(page, "budgetCard").visible)
            compare(findChild(page, "budgetHeadroom").text, "£2,000.00 of budget left after commitments")

            mouseClick(findChild(page, "editBudgetButton"))
            tryVerify(() => dialogNamed("budgetDialog") !== null)
            dialog = dialogNamed("budgetDialog")
            tryCompare(dialog, "opened", true)
            compare(findChild(findChild(dialog, "amountField"), "input").text, "2000.00")
            compare(findChild(dialog, "commitmentsLine").text, "Current recurring commitments: £0.00")
            mouseClick(findChild(dialog, "clearButton"))
            tryVerify(() => !money.hasBudget)
            tryVerify(() => dialogNamed("budgetDialog") === null)

            // Escape cancels without a change.
            mouseClick(findChild(page, "budgetButton"))
            tryVerify(() => dialogNamed("budgetDialog") !== null)
            tryCompare(dialogNamed("budgetDialog"), "opened", true)
            type("5")
            keyClick(Qt.Key_Escape)
            tryVerify(() => dialogNamed("budgetDialog") === null)
            verify(!money.hasBudget)
        }

        // The limit field of one category in a dialog.
        function limitField(item, label) {
            if (item.objectName === "limitField" && item.label === label)
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = limitField(children[i], label)
                if (found)
                    return found
            }
            return null
        }

        // A limit typed in the budget dialog is read by the amount rules: a slip is refused
        // under its field, which takes the focus; once it reads, Save sets that one limit as
        // one step to undo, the monthly budget stays unset, and the page shows the category
        // with its bar.
        function test_budgetDialogSetsACategoryLimit() {
            const page = makePage()
            verify(!findChild(page, "categoryBudgetsCard").visible)
            mouseClick(findChild(page, "budgetButton"))
            tryVerify(() => dialogNamed("budgetDialog") !== null)
            const dialog = dialogNamed("budgetDialog")
            tryCompare(dialog, "opened", true)
            const field = limitField(dialog.contentItem, "Food & Dining (£)")
            verify(field !== null)
            compare(field.input.text, "")

            field.focusInput()
            type("12,5")
            keyClick(Qt.Key_Return)
            tryCompare(field, "error", "Use a point for pence and commas only between thousands, like 1,250.50")
            verify(field.input.activeFocus)
            verify(dialogNamed("budgetDialog") !== null)

            field.input.selectAll()
            type("150")
            compare(field.error, "")
            mouseClick(findChild(dialog, "confirmButton"))
            tryVerify(() => dialogNamed("budgetDialog") === null)
            compare(testStore.monthlyBudget, 0)
            compare(testStore.history.undoText, "Category budgets changed")

            const card = findChild(page, "categoryBudgetsCard")
            tryVerify(() => card.visible)
            compare(findChild(card, "budgetSpent").text, "£0.00 of £150.00")
            compare(findChild(card, "budgetLeft").text, "£150.00 left")

            // The dialog shows the limit it has; undo takes it away again.
            mouseClick(findChild(page, "budgetButton"))
            tryVerify(() => dialogNamed("budgetDialog") !== null)
            tryCompare(dialogNamed("budgetDialog"), "opened", true)
            compare(limitField(dialogNamed("budgetDialog").contentItem, "Food & Dining (£)").input.text, "150.00")
            keyClick(Qt.Key_Escape)
            tryVerify(() => dialogNamed("budgetDialog") === null)
            testStore.history.undo()
            tryVerify(() => !card.visible)
        }

        // The forecast card opens the whole forecast, whose chooser redraws it for 60 days and
        // whose figures a screen reader hears from the chart.
        function test_forecastCardOpensTheForecast() {
            const page = makePage()
            const card = findChild(page, "forecastCard")
            compare(findChild(card, "forecastLowest").text, "Lowest: £0.00 on 5 Mar")
            reveal(page, card)
            mouseClick(card)
            tryVerify(() => dialogNamed("forecastDialog") !== null)
            const dialog = dialogNamed("forecastDialog")
            tryCompare(dialog, "opened", true)
            const forecast = findChild(dialog.contentItem, "cashFlowForecast")
            compare(forecast.days, 30)
            compare(forecast.model.balances.length, 31)
            mouseClick(findChild(dialog.contentItem, "days60"))
            compare(forecast.days, 60)
            compare(forecast.model.balances.length, 61)
            verify(forecast.model.accessibleText.startsWith("Cash-flow forecast for the next 60 days. "))
            keyClick(Qt.Key_Escape)
            tryVerify(() => dialogNamed("forecastDialog") === null)
        }

        function test_statCardsFlowByWidth() {
            const page = makePage()
            const stats = findChild(page, "statCards")
            compare(stats.perRow, 4)
            compare(findChild(page, "statCard_0").y, findChild(page, "statCard_3").y)
            page.anchors.fill = undefined
            page.width = 600
            page.height = 800
            tryCompare(stats, "perRow", 2)
            tryVerify(() => findChild(page, "statCard_2").y > findChild(page, "statCard_1").y)
            compare(findChild(page, "statCard_0").width, Math.floor((stats.width - 12) / 2))
            compare(findChild(findChild(page, "statCard_0"), "statValue").text, "—")
        }
    }
}
