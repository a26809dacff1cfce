import QtQuick
import QtTest
import Orbitra

// The inbox offer on the Documents tab and its review, by keyboard: the card opens the review,
// Space leaves a file out, and Add moves the others into the vault. testDocuments writes the
// inbox files (offered at once: no wait for them to rest).
Item {
    id: root
    width: 1000
    height: 900

    Component {
        id: pageComponent
        DocumentsPage { anchors.fill: parent; store: testStore }
    }

    TestCase {
        name: "DocumentInbox"
        when: windowShown

        function windowRoot() {
            let item = root
            while (item.parent)
                item = item.parent
            return item
        }

        function openedDialog(name) {
            let dialog = null
            tryVerify(() => { dialog = findChild(windowRoot(), name); return dialog && dialog.opened }, 3000,
                      name + " opens")
            return dialog
        }

        function cleanup() {
            testDocuments.emptyInbox()
        }

        function test_offerIsHiddenWithoutFiles() {
            testDocuments.emptyInbox()
            const page = createTemporaryObject(pageComponent, root)
            compare(findChild(page, "inboxOffer").visible, false)
        }

        // Escape closes the review with every file where it was, still offered, and the focus
        // back on the card.
        function test_escapeChangesNothing() {
            const before = testDocuments.ids().length
            const path = testDocuments.inboxFile("warranty.pdf", "warranty")
            const page = createTemporaryObject(pageComponent, root)
            const offer = findChild(page, "inboxOffer")
            tryCompare(offer, "visible", true)
            offer.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            openedDialog("inboxReview")
            keyClick(Qt.Key_Escape)
            tryVerify(() => { const d = findChild(windowRoot(), "inboxReview"); return !d || !d.visible }, 3000)
            compare(testDocuments.ids().length, before)
            verify(testDocuments.fileExists(path))
            compare(offer.visible, true)
            tryCompare(offer, "activeFocus", true)
        }

        function test_reviewAddsWhatIsLeftIn() {
            const before = testDocuments.ids().length
            const kept = testDocuments.inboxFile("bank statement.pdf", "statement")
            const added = testDocuments.inboxFile("home insurance.pdf", "policy")
            const page = createTemporaryObject(pageComponent, root)
            const offer = findChild(page, "inboxOffer")
            tryCompare(offer, "visible", true)
            compare(offer.Accessible.name, "2 new files in your inbox. Review")
            compare(offer.Accessible.role, Accessible.Button)

            offer.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const review = openedDialog("inboxReview")
            const list = findChild(review.contentItem, "inboxFiles")
            const add = findChild(review.contentItem, "addButton")
            tryCompare(list, "activeFocus", true)
            compare(list.count, 2)
            compare(add.text, "Add 2 documents")
            // Sorted by name: the statement is first; its line names the guessed category.
            const first = findChild(list, "inboxFile_0")
            compare(first.Accessible.name, "bank statement.pdf, Finance, 9 B")
            compare(first.Accessible.checked, true)

            keyClick(Qt.Key_Space)
            compare(first.Accessible.checked, false)
            compare(add.text, "Add 1 document")
            keyClick(Qt.Key_Space)
            compare(first.Accessible.checked, true)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)

            tryVerify(() => { const d = findChild(windowRoot(), "inboxReview"); return !d || !d.visible }, 3000)
            tryCompare(testDocuments.ids(), "length", before + 1)
            const record = testDocuments.stored(testDocuments.ids()[before])
            compare(record.name, "home insurance.pdf")
            compare(record.category, "Insurance")
            compare(record.managed, true)
            verify(testDocuments.fileExists(record.path))
            compare(testDocuments.fileExists(added), false)
            compare(testDocuments.fileExists(kept), true)
            // The one left out is not offered again.
            tryCompare(offer, "visible", false)
        }
    }
}
