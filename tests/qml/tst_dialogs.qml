import QtQuick
import QtQuick.Controls
import QtTest
import Orbitra

// The money and vehicle dialogs as a keyboard user meets them: why a save is refused and
// where the focus goes, and moving through a dialog with Tab. testStore's clock reads
// 2025-03-05 12:00; nothing here reaches the store.
Item {
    id: root
    width: 900
    height: 560

    Component { id: billDialog; BillDialog { store: testStore } }
    Component { id: incomeDialog; IncomeDialog { store: testStore } }
    Component { id: expenseDialog; ExpenseDialog { store: testStore } }
    Component { id: goalDialog; SavingsGoalDialog { store: testStore } }
    Component { id: budgetDialog; BudgetDialog { store: testStore } }
    Component { id: vehicleDialog; VehicleDialog { store: testStore } }
    Component { id: mileageDialog; MileageDialog { store: testStore } }
    Component { id: maintenanceDialog; ServiceEntryDialog { store: testStore } }

    Button { id: opener; objectName: "opener"; text: "Open" }

    TestCase {
        id: test
        name: "Dialogs"
        when: windowShown

        function openDialog(component) {
            const dialog = createTemporaryObject(component, root)
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function inputOf(dialog, fieldName) {
            const field = findChild(dialog.contentItem, fieldName)
            return findChild(field, "input") || findChild(field, fieldName + "Input")
        }

        function type(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function errorLineOf(dialog, fieldName) {
            return findChild(findChild(dialog.contentItem, fieldName), "errorLine")
        }

        // What a new record's dialog is headed and what its main button says.
        function test_headingAndMainButton_data() {
            return [
                { tag: "bill", dialog: billDialog, heading: "Add bill", button: "confirmButton", text: "Add" },
                { tag: "income", dialog: incomeDialog, heading: "Add income / payday", button: "confirmButton",
                  text: "Add income" },
                { tag: "expense", dialog: expenseDialog, heading: "Add expense", button: "confirmButton",
                  text: "Add expense" },
                { tag: "goal", dialog: goalDialog, heading: "New savings goal", button: "confirmButton",
                  text: "Create goal" },
                { tag: "budget", dialog: budgetDialog, heading: "Monthly budget", button: "confirmButton", text: "Save" },
                { tag: "vehicle", dialog: vehicleDialog, heading: "Add vehicle", button: "saveButton",
                  text: "Add vehicle" },
                { tag: "mileage", dialog: mileageDialog, heading: "Update mileage", button: "saveButton",
                  text: "Update" },
                { tag: "maintenance", dialog: maintenanceDialog, heading: "Add maintenance", button: "saveButton",
                  text: "Add" },
            ]
        }

        function test_headingAndMainButton(data) {
            const dialog = openDialog(data.dialog)
            compare(findChild(dialog.contentItem, "dialogTitle").text, data.heading)
            compare(findChild(dialog.contentItem, data.button).text, data.text)
            dialog.close()
        }

        function test_refusal_data() {
            return [
                { tag: "bill, no name", dialog: billDialog, field: "nameField", value: "", line: "Enter a name",
                  fill: { amountField: "12" } },
                { tag: "bill, letters", dialog: billDialog, field: "amountField", value: "abc",
                  line: "Enter an amount as a number, like 12.50", fill: { nameField: "Water" } },
                { tag: "income, zero", dialog: incomeDialog, field: "amountField", value: "0",
                  line: "Enter an amount greater than 0", fill: { nameField: "Salary" } },
                { tag: "expense, negative", dialog: expenseDialog, field: "amountField", value: "-5",
                  line: "Enter an amount greater than 0", fill: { descriptionField: "Lunch" } },
                { tag: "goal, zero target", dialog: goalDialog, field: "targetField", value: "0",
                  line: "Enter an amount greater than 0", fill: { nameField: "Car" } },
                { tag: "budget, negative", dialog: budgetDialog, field: "amountField", value: "-50",
                  line: "Enter an amount of 0 or more", fill: {} },
                { tag: "vehicle, no registration", dialog: vehicleDialog, field: "registrationField", value: "",
                  line: "Enter the registration", fill: { makeModelField: "Ford Ka" } },
                { tag: "vehicle, decimal mileage", dialog: vehicleDialog, field: "mileageField", value: "4.5",
                  line: "Enter a whole number of miles", fill: { makeModelField: "Ford Ka", registrationField: "AB12" } },
            ]
        }

        function test_refusal(data) {
            const dialog = openDialog(data.dialog)
            const fill = Object.assign({}, data.fill)
            fill[data.field] = data.value
            for (const name in fill) {
                const input = inputOf(dialog, name)
                input.forceActiveFocus()
                input.selectAll()
                if (fill[name].length > 0)
                    type(fill[name])
                else
                    keyClick(Qt.Key_Delete)
            }
            // Enter in the last field asks to save; the dialog stays open and says why.
            keyClick(Qt.Key_Return)
            wait(50)
            verify(dialog.opened)
            const line = errorLineOf(dialog, data.field)
            verify(line.visible)
            compare(line.text, data.line)
            const input = inputOf(dialog, data.field)
            verify(input.activeFocus)

            // Typing there takes the line away.
            type("7")
            verify(!line.visible)
        }

        function test_keyboardThroughTheBillDialog() {
            opener.forceActiveFocus()
            const dialog = openDialog(billDialog)
            const scroll = findChild(dialog.contentItem, "dialogScroll")
            verify(inputOf(dialog, "nameField").activeFocus)

            const order = ["amountField", "categoryField", "dateRow", "repeatField",
                           "chip_30", "chip_14", "chip_7", "chip_3", "chip_1", "chip_0",
                           "cancelButton", "confirmButton"]
            for (const name of order) {
                keyClick(Qt.Key_Tab)
                const focused = dialog.contentItem.Window.activeFocusItem
                const expected = name === "amountField" ? inputOf(dialog, name)
                               : name === "categoryField" || name === "repeatField"
                                 ? findChild(findChild(dialog.contentItem, name), "box")
                                 : findChild(dialog.contentItem, name)
                compare(focused, expected, name)
                if (focused.visualFocus !== undefined && focused instanceof AbstractButton)
                    verify(focused.visualFocus, name + " shows its focus")
                // Inside the form, the focused control is scrolled fully into view.
                if (scroll.isInside(focused)) {
                    wait(20)
                    const top = focused.mapToItem(scroll, 0, 0).y
                    verify(top >= 0 && top + focused.height <= scroll.height, name + " in view")
                }
            }

            // Escape cancels, and the focus goes back to what opened the dialog.
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            verify(opener.activeFocus)
        }
    }
}
