import QtQuick
import QtTest
import Orbitra

// The document editor dialog as its openers use it: opened through Dialogs over a record of
// testStore, filled in as a user would, then saved or dismissed. testStore's clock reads
// 2025-03-05 12:00.
Item {
    id: root
    width: 900
    height: 760

    TestCase {
        id: test
        name: "DocumentEditorDialog"
        when: windowShown

        property var answers: []

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // A Popup has no visual children of its own: search its content.
        function inDialog(dialog, name) {
            const found = findChild(dialog.contentItem, name)
            verify(found, name)
            return found
        }

        function fill(dialog, fieldName, text) {
            const input = inDialog(dialog, fieldName + "Input")
            // The form scrolls the focused field into view; a click out of view would miss.
            input.forceActiveFocus(Qt.TabFocusReason)
            wait(20)
            mouseClick(input)
            input.selectAll()
            typeText(text)
        }

        // Scrolled into view first, as the form does for the focused control.
        function press(item) {
            item.forceActiveFocus(Qt.TabFocusReason)
            wait(20)
            mouseClick(item)
        }

        function open(document, newDocument) {
            answers = []
            const dialog = DocumentDialogs.showDocumentEditorDialog(root, testStore, document, newDocument)
            verify(dialog)
            dialog.finished.connect(saved => answers.push(saved))
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function closed(dialog) {
            tryVerify(() => !dialog || !dialog.visible, 2000, "the dialog closes")
        }

        function pickCategory(dialog, label) {
            const box = findChild(inDialog(dialog, "categoryField"), "box")
            box.forceActiveFocus(Qt.TabFocusReason)
            wait(20)
            mouseClick(box)
            tryCompare(box.popup, "opened", true)
            const list = box.popup.contentItem
            const index = box.find(label)
            verify(index >= 0, label)
            list.positionViewAtIndex(index, ListView.Contain)
            const item = list.itemAtIndex(index)
            verify(item, label + " row")
            mouseClick(item)
            tryCompare(box.popup, "visible", false)
        }

        function test_1_newDocumentSaved() {
            const document = testDocuments.put("doc-new", { name: "scan_0042", category: "General" })
            const dialog = open(document, true)
            compare(inDialog(dialog, "dialogTitle").text, "Document details")
            const nameInput = inDialog(dialog, "nameFieldInput")
            tryCompare(nameInput, "activeFocus", true)
            compare(nameInput.text, "scan_0042")
            compare(findChild(inDialog(dialog, "categoryField"), "box").displayText, "General")
            // No expiry date yet: no alert choices.
            compare(inDialog(dialog, "expiryText").text, "No expiry date")
            compare(inDialog(dialog, "alertSelect").visible, false)

            nameInput.selectAll()
            typeText("Car insurance")
            fill(dialog, "tagsField", "#car, Renewal ,car,, #renewal")
            pickCategory(dialog, "Insurance")
            const favorite = inDialog(dialog, "favoriteRow")
            press(favorite)
            compare(inDialog(dialog, "favoriteSwitch").checked, true)
            compare(favorite.Accessible.checked, true)
            // Nothing reaches the store before Save.
            compare(testDocuments.stored("doc-new").name, "scan_0042")

            mouseClick(inDialog(dialog, "saveButton"))
            closed(dialog)
            compare(answers, [true])
            tryVerify(() => testDocuments.stored("doc-new").name === "Car insurance", 2000, "saved")
            const stored = testDocuments.stored("doc-new")
            compare(stored.category, "Insurance")
            compare(stored.tags, ["car", "Renewal", "renewal"])
            compare(stored.favorite, true)
            compare(stored.path, "/vault/doc-new.pdf")
            compare(stored.managed, true)
        }

        function test_2_escapeDiscards() {
            const document = testDocuments.put("doc-edit", { name: "Passport", category: "Identity", notes: "Renew early" })
            const dialog = open(document, false)
            compare(inDialog(dialog, "dialogTitle").text, "Edit document")
            // Only a new import puts the keyboard in the name field.
            compare(inDialog(dialog, "nameFieldInput").activeFocus, false)

            fill(dialog, "nameField", "Old passport")
            press(inDialog(dialog, "favoriteRow"))
            keyClick(Qt.Key_Escape)
            closed(dialog)
            compare(answers, [false])
            wait(50)
            const stored = testDocuments.stored("doc-edit")
            compare(stored.name, "Passport")
            compare(stored.favorite, false)
            compare(stored.notes, "Renew early")
        }

        function test_3_blankNameStaysOpen() {
            const document = testDocuments.put("doc-blank", { name: "Lease" })
            const dialog = open(document, false)
            fill(dialog, "nameField", "   ")
            keyClick(Qt.Key_Return)
            mouseClick(inDialog(dialog, "saveButton"))
            wait(100)
            verify(dialog.opened)
            compare(inDialog(dialog, "nameFieldInput").text, "   ")
            compare(answers, [])
            compare(testDocuments.stored("doc-blank").name, "Lease")
            mouseClick(inDialog(dialog, "cancelButton"))
            closed(dialog)
            compare(answers, [false])
        }

        function test_4_expiryAndAlerts() {
            const document = testDocuments.put("doc-expiry", {
                name: "Boiler warranty", category: "Pension papers", expiry: new Date(2025, 8, 1),
                warningDays: [30, 7] })
            const dialog = open(document, false)
            // A category the list does not offer shows as "Other" and is kept as it was.
            compare(findChild(inDialog(dialog, "categoryField"), "box").displayText, "Other")
            compare(inDialog(dialog, "expiryText").text, "1 September 2025")
            const alerts = inDialog(dialog, "alertSelect")
            verify(alerts.visible)
            compare(findChild(alerts, "chip_30").checked, true)
            compare(findChild(alerts, "chip_60").checked, false)
            press(findChild(alerts, "chip_60"))
            press(findChild(alerts, "chip_30"))
            compare(findChild(alerts, "chip_60").checked, true)
            compare(findChild(alerts, "chip_30").checked, false)

            // Removing the date hides the alerts but keeps the chosen days.
            press(inDialog(dialog, "removeExpiryButton"))
            compare(inDialog(dialog, "expiryText").text, "No expiry date")
            compare(alerts.visible, false)

            // With no date, the picker opens a year ahead within its reach.
            const row = inDialog(dialog, "expiryRow")
            row.forceActiveFocus(Qt.TabFocusReason)
            wait(20)
            mouseClick(row, 40, row.height / 2)
            const picker = findChild(row, "datePicker")
            tryCompare(picker, "opened", true)
            compare(picker.firstDay.toDateString(), new Date(2015, 2, 8).toDateString())
            compare(picker.lastDay.toDateString(), new Date(2075, 1, 21).toDateString())
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(picker, "visible", false)
            compare(inDialog(dialog, "expiryText").text, "6 March 2026")
            verify(alerts.visible)

            mouseClick(inDialog(dialog, "saveButton"))
            closed(dialog)
            compare(answers, [true])
            tryVerify(() => testDocuments.stored("doc-expiry").expiry.getFullYear() === 2026, 2000, "saved")
            const stored = testDocuments.stored("doc-expiry")
            compare(stored.category, "Pension papers")
            compare(stored.warningDays, [60, 7])
            compare(stored.expiry.toDateString(), new Date(2026, 2, 6).toDateString())
            compare(stored.expiry.getHours(), 0)
        }
    }
}
