import QtQuick
import QtTest
import Orbitra

// The Money tab's transaction history: each row opens the editor of what it lists, by mouse
// or keyboard, and a correction or a delete there moves the month's figures.
// testStore's clock reads 2025-03-05 12:00; each test leaves the store as it found it.
Item {
    id: root
    width: 1000
    height: 2600

    Component { id: pageComponent; MoneyPage { anchors.fill: parent } }

    TestCase {
        id: test
        name: "MoneyHistory"
        when: windowShown

        function dialogNamed(name) {
            let top = root
            while (top.parent)
                top = top.parent
            return findChild(top, name)
        }

        function openedDialog(name) {
            tryVerify(() => dialogNamed(name) !== null)
            const dialog = dialogNamed(name)
            tryCompare(dialog, "opened", true)
            return dialog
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

        function statValue(page, index) {
            return findChild(findChild(page, "statCard_" + index), "statValue").text
        }

        // A one-off payday of `amount`, received: one receipt in the history. Answers the
        // source's id.
        function receivedIncome(page, amount) {
            const dialog = page.openDialog("income")
            tryCompare(dialog, "opened", true)
            dialog.editor.name = "Tax refund"
            dialog.editor.amountText = amount
            dialog.editor.recurrence = "none"
            dialog.editor.category = "Refund"
            dialog.save()
            tryCompare(page.model.incomes, "count", 1)
            const id = page.model.incomes.get(0).rowId
            page.model.receiveIncome(id)
            tryCompare(page.model.activities, "count", 1)
            tryVerify(() => dialogNamed("incomeDialog") === null)
            return id
        }

        function removeIncome(page, id) {
            const dialog = page.openDialog("income", id)
            tryCompare(dialog, "opened", true)
            dialog.editor.remove()
            tryVerify(() => dialogNamed("incomeDialog") === null)
        }

        function test_correctThenDeleteAReceiptFromItsRow() {
            const page = createTemporaryObject(pageComponent, root, { store: testStore })
            const id = receivedIncome(page, "84.20")
            compare(statValue(page, 1), "£84.20")

            let row = findChild(page, "activity_0")
            compare(row.Accessible.name, "Tax refund, Refund • income received • 5 Mar, +£84.20. Opens Edit receipt")
            reveal(page, row)
            mouseClick(row)
            let dialog = openedDialog("moneyEntryDialog")
            compare(findChild(dialog, "dialogTitle").text, "Edit receipt")
            compare(findChild(dialog, "entrySummary").text, "Tax refund")
            verify(findChild(dialog, "categoryField").visible)
            const amount = findChild(findChild(dialog, "amountField"), "input")
            compare(amount.text, "84.20")
            verify(amount.activeFocus)

            // A refused amount says why under the field and keeps the dialog open.
            amount.selectAll()
            type("0")
            keyClick(Qt.Key_Return)
            wait(50)
            verify(dialog.opened)
            verify(findChild(dialog, "amountField").error.length > 0)

            amount.selectAll()
            type("80")
            keyClick(Qt.Key_Return)
            tryVerify(() => dialogNamed("moneyEntryDialog") === null)
            tryCompare(page.model.activities.get(0), "amount", "+£80.00")
            tryVerify(() => statValue(page, 1) === "£80.00")
            compare(page.model.activities.count, 1)

            // Delete asks first; cancelling keeps the receipt.
            row = findChild(page, "activity_0")
            reveal(page, row)
            mouseClick(row)
            dialog = openedDialog("moneyEntryDialog")
            mouseClick(findChild(dialog, "deleteButton"))
            let confirm = openedDialog("entryDeleteConfirm")
            verify(findChild(confirm, "confirmMessage").text.indexOf("£80.00") >= 0)
            mouseClick(findChild(confirm, "cancelButton"))
            tryVerify(() => dialogNamed("entryDeleteConfirm") === null)
            verify(dialog.opened)
            compare(page.model.activities.count, 1)

            mouseClick(findChild(dialog, "deleteButton"))
            confirm = openedDialog("entryDeleteConfirm")
            mouseClick(findChild(confirm, "actionButton"))
            tryVerify(() => dialogNamed("moneyEntryDialog") === null)
            compare(page.model.activities.count, 0)
            compare(statValue(page, 1), "£0.00")

            removeIncome(page, id)
        }

        // Enter or Space on a focused row opens its editor; Escape closes it unchanged.
        function test_keyboardOpensARow_data() {
            return [{ tag: "enter", key: Qt.Key_Return }, { tag: "space", key: Qt.Key_Space }]
        }
        function test_keyboardOpensARow(data) {
            const page = createTemporaryObject(pageComponent, root, { store: testStore })
            const id = receivedIncome(page, "50")
            const row = findChild(page, "activity_0")
            reveal(page, row)
            row.forceActiveFocus(Qt.TabFocusReason)
            verify(row.activeFocus)
            keyClick(data.key)
            const dialog = openedDialog("moneyEntryDialog")
            compare(findChild(findChild(dialog, "amountField"), "input").text, "50.00")
            keyClick(Qt.Key_Escape)
            tryVerify(() => dialogNamed("moneyEntryDialog") === null)
            compare(page.model.activities.get(0).amount, "+£50.00")
            removeIncome(page, id)
        }

        // An expense in the history opens the expense's own dialog.
        function test_expenseRowOpensTheExpense() {
            const page = createTemporaryObject(pageComponent, root, { store: testStore })
            let dialog = page.openDialog("expense")
            tryCompare(dialog, "opened", true)
            dialog.editor.description = "Lunch"
            dialog.editor.amountText = "12.50"
            dialog.save()
            tryCompare(page.model.activities, "count", 1)
            tryVerify(() => dialogNamed("expenseDialog") === null)
            const row = findChild(page, "activity_0")
            reveal(page, row)
            mouseClick(row)
            dialog = openedDialog("expenseDialog")
            compare(findChild(dialog, "dialogTitle").text, "Edit expense")
            dialog.editor.remove()
            tryVerify(() => dialogNamed("expenseDialog") === null)
            compare(page.model.activities.count, 0)
        }
    }
}
