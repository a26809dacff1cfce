import QtQuick
import QtTest
import Orbitra

// The Vehicles tab driven as a user would: add a vehicle through its dialog, open its
// details, record a maintenance job and update the mileage, then delete it. testStore's
// clock reads 2025-03-05 12:00.
Item {
    id: root
    width: 1000
    height: 900

    Component {
        id: pageComponent
        VehiclesPage { anchors.fill: parent; store: testStore }
    }

    TestCase {
        id: test
        name: "VehiclesPage"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // A Popup has no visual children of its own: search its content.
        function inDialog(dialog, name) {
            return findChild(dialog.contentItem, name)
        }

        function fill(dialog, fieldName, text) {
            const input = inDialog(dialog, fieldName + "Input")
            verify(input, fieldName)
            // The form scrolls the focused field into view; a click out of view would miss.
            input.forceActiveFocus(Qt.TabFocusReason)
            wait(20)
            mouseClick(input)
            input.selectAll()
            typeText(text)
        }

        // Dialogs hang from the window's root item, above this test's root.
        function windowRoot() {
            let item = root
            while (item.parent)
                item = item.parent
            return item
        }

        function openedDialog(name) {
            const dialog = findChild(windowRoot(), name)
            verify(dialog, name + " exists")
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function closedDialog(name) {
            tryVerify(() => { const d = findChild(windowRoot(), name); return !d || !d.visible }, 2000, name + " closes")
        }

        function test_1_emptyPage() {
            const page = createTemporaryObject(pageComponent, root)
            compare(findChild(page, "noVehiclesCard").visible, true)
            compare(findChild(page, "needsAttentionTitle").visible, false)
            compare(findChild(findChild(page, "vehicleCountCard"), "statValue").text, "0")
            compare(findChild(findChild(page, "recordedSpendCard"), "statValue").text, "£0.00")
        }

        function test_2_addVehicleThenMaintenance() {
            const page = createTemporaryObject(pageComponent, root)
            mouseClick(findChild(page, "addVehicleButton"))
            let dialog = openedDialog("vehicleDialog")
            compare(inDialog(dialog, "dialogTitle").text, "Add vehicle")

            // Without a registration the dialog stays open, as it was.
            fill(dialog, "makeModelField", "Ford Fiesta")
            keyClick(Qt.Key_Return)
            verify(dialog.opened)
            compare(inDialog(dialog, "makeModelFieldInput").text, "Ford Fiesta")

            fill(dialog, "nicknameField", "Family car")
            fill(dialog, "registrationField", "ab12 cde")
            compare(inDialog(dialog, "registrationFieldInput").text, "AB12 CDE")
            fill(dialog, "mileageField", "48250")
            fill(dialog, "serviceMileageField", "50000")
            const select = inDialog(dialog, "warningSelect")
            mouseClick(findChild(select, "chip_60"))
            mouseClick(inDialog(dialog, "saveButton"))
            closedDialog("vehicleDialog")

            tryCompare(findChild(findChild(page, "vehicleCountCard"), "statValue"), "text", "1")
            const card = findChild(page, "vehicleCard")
            verify(card)
            compare(findChild(card, "vehicleTitle").text, "Family car")
            compare(findChild(card, "vehicleSubtitle").text, "AB12 CDE • 48,250 mi")
            compare(findChild(card, "noDeadlines").text, "No renewal dates saved yet")
            compare(findChild(page, "noVehiclesCard").visible, false)

            // Open the details from the card, then add a maintenance job on top of them.
            mouseClick(card)
            const details = openedDialog("vehicleDetailsDialog")
            compare(inDialog(details, "detailsTitle").text, "Family car")
            compare(inDialog(details, "noHistoryCard").visible, true)
            mouseClick(inDialog(details, "addMaintenanceButton"))
            dialog = openedDialog("serviceEntryDialog")
            compare(inDialog(dialog, "entryMileageFieldInput").text, "48250")
            compare(inDialog(dialog, "dateText").text, "5 March 2025")
            compare(inDialog(dialog, "deleteButton").visible, false)
            fill(dialog, "workField", "Full service")
            fill(dialog, "costField", "£1,234.50")
            fill(dialog, "entryMileageField", "51000")
            keyClick(Qt.Key_Return)
            closedDialog("serviceEntryDialog")

            // The open details follow the store at once.
            tryCompare(inDialog(details, "detailsSummary"), "text", "AB12 CDE • 51,000 miles")
            compare(inDialog(details, "historyTotal").text, "£1,234.50")
            compare(inDialog(details, "noHistoryCard").visible, false)
            compare(findChild(inDialog(details, "historyEntry"), "listTitle").text, "Full service")
            verify(inDialog(details, "mileageBanner").visible)

            // The history row opens that job to correct or delete; Escape leaves it as it was.
            mouseClick(inDialog(details, "historyEntry"))
            dialog = openedDialog("serviceEntryDialog")
            compare(inDialog(dialog, "dialogTitle").text, "Edit maintenance")
            compare(inDialog(dialog, "workFieldInput").text, "Full service")
            compare(inDialog(dialog, "deleteButton").visible, true)
            keyClick(Qt.Key_Escape)
            closedDialog("serviceEntryDialog")
            compare(inDialog(details, "historyTotal").text, "£1,234.50")

            // A mileage with a stray comma is refused; one written with thousands commas goes through.
            mouseClick(inDialog(details, "updateMileageButton"))
            dialog = openedDialog("mileageDialog")
            fill(dialog, "mileageField", "52,00")
            keyClick(Qt.Key_Return)
            verify(dialog.opened)
            compare(inDialog(dialog, "mileageFieldInput").text, "52,00")
            // Below the 51,000 miles of the logged job: asked first; Cancel goes back to the field.
            fill(dialog, "mileageField", "5,100")
            keyClick(Qt.Key_Return)
            verify(dialog.opened)
            const question = inDialog(dialog, "mileageQuestion")
            verify(question.visible)
            compare(question.text, "This is below the 51,000 miles logged for the last service. Save anyway?")
            verify(inDialog(dialog, "saveAnywayButton").activeFocus)
            compare(inDialog(dialog, "saveButton").visible, false)
            mouseClick(inDialog(dialog, "questionCancelButton"))
            verify(dialog.opened)
            compare(question.visible, false)
            verify(inDialog(dialog, "mileageFieldInput").activeFocus)
            compare(inDialog(details, "detailsSummary").text, "AB12 CDE • 51,000 miles")
            fill(dialog, "mileageField", "52,000")
            keyClick(Qt.Key_Return)
            closedDialog("mileageDialog")
            tryCompare(inDialog(details, "detailsSummary"), "text", "AB12 CDE • 52,000 miles")

            keyClick(Qt.Key_Escape)
            closedDialog("vehicleDetailsDialog")
            tryCompare(findChild(findChild(page, "recordedSpendCard"), "statValue"), "text", "£1,234.50")
            // Past the 50,000 mile target: the only alert.
            compare(findChild(findChild(page, "vehicleAlert"), "listTitle").text, "Family car • Service mileage")
            compare(findChild(findChild(page, "vehicleAlert"), "listTrailing").text, "2,000 mi over")
        }

        function test_3_cancelledDeleteKeepsDetailsThenDelete() {
            const page = createTemporaryObject(pageComponent, root)
            mouseClick(findChild(page, "vehicleCard"))
            const details = openedDialog("vehicleDetailsDialog")

            mouseClick(inDialog(details, "deleteVehicleButton"))
            let confirm = openedDialog("vehicleDeleteConfirm")
            compare(inDialog(confirm, "confirmTitle").text, "Delete vehicle?")
            compare(inDialog(confirm, "confirmMessage").text,
                    "This removes Family car and its maintenance history from Orbitra.")
            mouseClick(inDialog(confirm, "cancelButton"))
            closedDialog("vehicleDeleteConfirm")
            verify(details.opened)

            mouseClick(inDialog(details, "deleteVehicleButton"))
            confirm = openedDialog("vehicleDeleteConfirm")
            keyClick(Qt.Key_Return)  // the action button has the focus
            closedDialog("vehicleDeleteConfirm")
            closedDialog("vehicleDetailsDialog")
            tryCompare(findChild(page, "noVehiclesCard"), "visible", true)
        }
    }
}
