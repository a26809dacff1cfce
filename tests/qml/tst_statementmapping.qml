import QtQuick
import QtQuick.Controls
import QtTest
import Orbitra

// The columns screen of a CSV statement as a keyboard user meets it: the focus on the first
// column's choice, a column given its role with the arrow keys, Import, and what the window
// says afterwards. testDocuments stands in for the desktop's open-file dialog.
Item {
    id: root
    width: 900
    height: 640

    StatementImportFlow {
        id: flow
        store: testStore
        page: root
    }

    SignalSpy { id: read; target: flow.importer; signalName: "statementRead" }
    SignalSpy { id: shown; target: Messages; signalName: "requested" }

    TestCase {
        id: test
        name: "StatementMapping"
        when: windowShown

        function openMapping(name, content) {
            testDocuments.chooseNext(testDocuments.makeFile(name, content))
            flow.start()
            let dialog = null
            tryVerify(() => {
                dialog = flow.dialog
                return dialog !== null && dialog.objectName === "statementMappingDialog" && dialog.opened
            }, 5000)
            return dialog
        }

        function test_chooseAColumnAndImport() {
            read.clear()
            shown.clear()
            const dialog = openMapping("shop.csv",
                "When,Amount,Shop,Note\n25/01/2024,-12.50,TESCO,Weekly groceries and more\n")
            compare(findChild(dialog.contentItem, "dialogTitle").text, "Columns of shop.csv")
            const first = findChild(dialog.contentItem, "role_0")
            tryVerify(() => first.activeFocus)
            compare(first.displayText, "Date")

            // The shop column is not used until the user says it holds the description.
            const shop = findChild(dialog.contentItem, "role_2")
            compare(shop.displayText, "Not used")
            shop.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            tryCompare(shop.popup, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            // Nothing is handed over while the list is open.
            compare(findChild(dialog.contentItem, "role_0").displayText, "Date")
            keyClick(Qt.Key_Return)
            tryCompare(shop.popup, "visible", false)
            compare(shop.displayText, "Description")
            compare(findChild(dialog.contentItem, "role_0").displayText, "Date")
            // The note column, which had been guessed as the description, is let go.
            compare(findChild(dialog.contentItem, "role_3").displayText, "Not used")

            const importButton = findChild(dialog.contentItem, "importButton")
            verify(importButton.enabled)
            mouseClick(importButton)
            tryCompare(read, "count", 1)
            tryVerify(() => flow.dialog === null)
            compare(shown.count, 1)
            compare(shown.signalArguments[0][0], "Read 1 transaction from shop.csv.")
            verify(!flow.importer.busy)
        }

        // From a dropped file's URL through the columns to the review of what was read.
        function test_aDroppedFileEndsInItsReview() {
            const path = testDocuments.makeFile("dropped.csv", "Date,Description,Amount\n25/01/2024,TESCO,-12.50\n")
            const started = StatementDialogs.startImport(root, testStore, "file://" + path)
            verify(started !== null)
            tryVerify(() => started.dialog !== null && started.dialog.opened, 5000)
            compare(started.dialog.objectName, "statementMappingDialog")
            mouseClick(findChild(started.dialog.contentItem, "importButton"))
            // Dialogs hang from the window's root item.
            let top = root
            while (top.parent)
                top = top.parent
            let review = null
            tryVerify(() => {
                review = findChild(top, "statementReviewDialog")
                return review !== null && review.opened
            }, 5000)
            verify(findChild(review.contentItem, "reviewHeading") !== null)
            review.close()
            tryVerify(() => StatementDialogs.current === null)
        }

        function test_noDateColumnHoldsImportBack() {
            read.clear()
            const dialog = openMapping("nodate.csv", "Date,Description,Amount\n25/01/2024,A,-1\n")
            const date = findChild(dialog.contentItem, "role_0")
            date.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Up)
            tryCompare(date.popup, "opened", true)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryCompare(date.popup, "visible", false)
            compare(date.displayText, "Not used")
            compare(findChild(dialog.contentItem, "mappingProblem").text, "Choose the column that holds the date.")
            verify(!findChild(dialog.contentItem, "importButton").enabled)
            keyClick(Qt.Key_Escape)
            tryVerify(() => flow.dialog === null)
            tryCompare(flow.importer, "busy", false)
            compare(read.count, 0)
        }
    }
}
