import QtQuick
import QtTest
import Orbitra

// The Documents tab driven as a user would: import a file through the (fake) desktop dialog,
// describe it in the editor, find it by search and category, open its details, star it,
// open it with the desktop, and delete it with its vault copy. testStore's clock reads
// 2025-03-05 12:00; testDocuments stands in for the desktop.
Item {
    id: root
    width: 1000
    height: 900

    Component {
        id: pageComponent
        DocumentsPage { anchors.fill: parent; store: testStore }
    }

    Component { id: messageBarComponent; MessageBar { anchors.fill: parent } }

    TestCase {
        id: test
        name: "DocumentsPage"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function inDialog(dialog, name) {
            const found = findChild(dialog.contentItem, name)
            verify(found, name)
            return found
        }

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

        function closedDialog(name) {
            tryVerify(() => { const d = findChild(windowRoot(), name); return !d || !d.visible }, 3000, name + " closes")
        }

        function press(item) {
            item.forceActiveFocus(Qt.TabFocusReason)
            wait(20)
            mouseClick(item)
        }

        function cards(page) {
            const rows = findChild(findChild(page, "documentList"), "previewRows")
            const found = []
            for (let i = 0; i < rows.children.length; ++i) {
                if (rows.children[i].objectName === "documentCard")
                    found.push(rows.children[i])
            }
            return found
        }

        // A file that cannot be added says why at the bottom of the window, at once, and adds
        // nothing.
        function test_refusedImportSaysWhy_data() {
            const inDownloads = testDocuments.makeFile("kept.txt", "x")
            const folder = inDownloads.substring(0, inDownloads.lastIndexOf("/"))
            return [
                { tag: "folder", path: folder, message: "Could not add document: it is a folder" },
                { tag: "device", path: "/dev/zero", message: "Could not add document: it is not a regular file" },
                { tag: "missing", path: folder + "/gone.pdf", message: "Could not add document: the file was not found" },
            ]
        }
        function test_refusedImportSaysWhy(data) {
            const bar = createTemporaryObject(messageBarComponent, root)
            const page = createTemporaryObject(pageComponent, root)
            verify(bar && page)
            const before = testDocuments.ids().length
            testDocuments.chooseNext(data.path)
            mouseClick(findChild(page, "addDocumentButton"))
            tryCompare(findChild(bar, "messageText"), "text", data.message, 3000)
            verify(findChild(bar, "messageSnack").visible)
            compare(testDocuments.ids().length, before)
            compare(findChild(page, "addDocumentButton").enabled, true)
        }

        // One dropped file goes through the usual editor; a refused one says why and adds nothing.
        function test_dropOfOneFile() {
            const bar = createTemporaryObject(messageBarComponent, root)
            const page = createTemporaryObject(pageComponent, root)
            verify(bar && page)
            const before = testDocuments.ids().length
            page.filesDropped([Qt.resolvedUrl("file:///dev/zero")])
            tryCompare(findChild(bar, "messageText"), "text", "Could not add document: it is not a regular file", 3000)
            compare(testDocuments.ids().length, before)

            const source = testDocuments.makeFile("Car insurance 2025.pdf", "%PDF-1.4\n% a policy\n")
            page.filesDropped(["file://" + source])
            const editor = openedDialog("documentEditorDialog")
            compare(inDialog(editor, "dialogTitle").text, "Document details")
            compare(inDialog(editor, "nameFieldInput").text, "Car insurance 2025.pdf")
            keyClick(Qt.Key_Escape)
            closedDialog("documentEditorDialog")
            // Escape gives the import back, as after "+".
            tryCompare(testDocuments.ids(), "length", before, 2000)
        }

        // Several dropped files get one review; adding them is one change, undone in one step.
        function test_dropOfSeveralFiles() {
            const bar = createTemporaryObject(messageBarComponent, root)
            const page = createTemporaryObject(pageComponent, root)
            verify(bar && page)
            const before = testDocuments.ids().length
            const policy = testDocuments.makeFile("Home insurance policy.pdf", "%PDF-1.4\n")
            const payslip = testDocuments.makeFile("Payslip March.txt", "net pay")
            const folder = policy.substring(0, policy.lastIndexOf("/"))
            page.filesDropped(["file://" + policy, "file://" + payslip, "file://" + folder])

            const review = openedDialog("documentDropReview")
            compare(inDialog(review, "dropSummary").text,
                    "2 files can be added; 1 cannot. Check the categories; you can set expiry dates later.")
            const rows = review.files
            compare(rows.length, 3)
            compare(rows[0].name, "Home insurance policy.pdf")
            compare(rows[0].category, "Insurance")
            compare(rows[0].refusal, "")
            compare(rows[1].refusal, "")
            compare(rows[2].refusal, "it is a folder")
            const add = inDialog(review, "actionButton")
            compare(add.text, "Add 2 documents")
            tryCompare(add, "activeFocus", true)
            keyClick(Qt.Key_Return)
            closedDialog("documentDropReview")
            tryCompare(findChild(bar, "messageText"), "text", "2 documents added", 3000)
            const ids = testDocuments.ids()
            compare(ids.length, before + 2)
            const added = testDocuments.stored(ids[ids.length - 2])
            compare(added.name, "Home insurance policy.pdf")
            verify(added.managed)
            compare(added.expiryDate, undefined)
            verify(testDocuments.fileExists(added.path))

            compare(testStore.history.undoText, "2 documents imported")
            testStore.history.undo()
            tryCompare(testDocuments.ids(), "length", before, 2000)
            testStore.history.redo()
            tryCompare(testDocuments.ids(), "length", before + 2, 2000)
            verify(testDocuments.fileExists(testDocuments.stored(testDocuments.ids()[before]).path))
            testStore.history.undo()
            tryCompare(testDocuments.ids(), "length", before, 2000)
        }

        function test_importDescribeFindOpenDelete() {
            const page = createTemporaryObject(pageComponent, root)
            verify(page)
            compare(findChild(page, "noDocumentsCard").message,
                    "No documents added yet. Use + to add your first document.")
            compare(findChild(page, "categoryChips").visible, false)

            // A cancelled dialog imports nothing.
            testDocuments.chooseNext("")
            mouseClick(findChild(page, "addDocumentButton"))
            wait(100)
            compare(testDocuments.ids().length, 0)

            const source = testDocuments.makeFile("Boiler warranty.pdf", "%PDF-1.4\n% a warranty\n")
            testDocuments.chooseNext(source)
            mouseClick(findChild(page, "addDocumentButton"))
            const editor = openedDialog("documentEditorDialog")
            compare(inDialog(editor, "dialogTitle").text, "Document details")
            const name = inDialog(editor, "nameFieldInput")
            tryCompare(name, "activeFocus", true)
            compare(name.text, "Boiler warranty.pdf")
            name.selectAll()
            typeText("Boiler warranty")
            const tags = inDialog(editor, "tagsFieldInput")
            press(tags)
            typeText("home, heating")
            mouseClick(inDialog(editor, "saveButton"))
            closedDialog("documentEditorDialog")

            // The record holds a vault copy; the original stays where it was.
            const id = testDocuments.ids()[0]
            tryVerify(() => testDocuments.stored(id).name === "Boiler warranty", 2000, "saved")
            const stored = testDocuments.stored(id)
            verify(stored.managed)
            verify(stored.path !== source)
            verify(testDocuments.fileExists(stored.path))
            verify(testDocuments.fileExists(source))
            compare(stored.tags, ["home", "heating"])

            tryCompare(findChild(page, "documentCountCard"), "value", "1")
            tryCompare(cards(page), "length", 1)
            compare(findChild(cards(page)[0], "documentName").text, "Boiler warranty")
            compare(findChild(cards(page)[0], "documentStatus").text, "Added 5 Mar")
            compare(findChild(page, "categoryChips").visible, true)

            // Search by tag, then by something no document holds.
            const search = findChild(page, "documentSearch")
            press(search)
            typeText("heat")
            tryCompare(cards(page), "length", 1)
            typeText("wave")
            tryCompare(cards(page), "length", 0)
            compare(findChild(page, "noDocumentsCard").message, "No documents match the current search or filter.")
            mouseClick(findChild(page, "clearSearchButton"))
            compare(search.text, "")
            tryCompare(cards(page), "length", 1)

            // Favourites only hides it until it is starred.
            mouseClick(findChild(page, "favoritesToggle"))
            tryCompare(cards(page), "length", 0)
            compare(findChild(page, "noDocumentsCard").icon, "star_outline")
            mouseClick(findChild(page, "favoritesToggle"))
            tryCompare(cards(page), "length", 1)

            // The details: opened is recorded first, then the star and the desktop.
            mouseClick(cards(page)[0])
            const details = openedDialog("documentDetailsDialog")
            verify(testDocuments.stored(id).opened)
            compare(inDialog(details, "detailsTitle").text, "Boiler warranty")
            tryCompare(findChild(page, "recentTitle"), "visible", true)
            const star = inDialog(details, "favoriteButton")
            compare(star.label, "Add to favourites")
            mouseClick(star)
            tryCompare(star, "label", "Remove favourite")
            verify(testDocuments.stored(id).favorite)
            const open = inDialog(details, "openButton")
            compare(open.text, "Open PDF")
            press(open)
            compare(testDocuments.launched, [stored.path])
            compare(inDialog(details, "moveButton").visible, false)

            // Delete asks first; Cancel keeps everything.
            mouseClick(inDialog(details, "deleteButton"))
            let confirm = openedDialog("documentDeleteConfirm")
            compare(confirm.message,
                    "This removes the Orbitra record and deletes the managed vault copy from this device.")
            keyClick(Qt.Key_Escape)
            closedDialog("documentDeleteConfirm")
            verify(details.opened)
            compare(testDocuments.ids().length, 1)

            mouseClick(inDialog(details, "deleteButton"))
            confirm = openedDialog("documentDeleteConfirm")
            keyClick(Qt.Key_Return)
            closedDialog("documentDetailsDialog")
            tryVerify(() => testDocuments.ids().length === 0, 2000, "deleted")
            verify(!testDocuments.fileExists(stored.path))
            verify(testDocuments.fileExists(source))
            tryCompare(findChild(page, "documentCountCard"), "value", "0")
        }

        // A damaged PDF gets the viewer's error view; a text file named .pdf never reaches the
        // viewer at all. The rest of the dialog works either way.
        function test_previewsOfBadFiles() {
            const page = createTemporaryObject(pageComponent, root)
            const broken = testDocuments.makeFile("broken.pdf", "%PDF-1.7\n1 0 obj << /Type /Catalog")
            const fake = testDocuments.makeFile("fake.pdf", "Just a note with a .pdf name")
            const brokenDoc = testDocuments.put("broken", { name: "Broken", path: broken })
            const fakeDoc = testDocuments.put("fake", { name: "Fake", path: fake })

            page.openDetails(brokenDoc)
            let details = openedDialog("documentDetailsDialog")
            const error = findChild(details.contentItem, "pdfError")
            verify(error)
            tryCompare(error, "visible", true, 5000)
            compare(inDialog(details, "openButton").enabled, true)
            mouseClick(inDialog(details, "doneButton"))
            closedDialog("documentDetailsDialog")

            page.openDetails(fakeDoc)
            details = openedDialog("documentDetailsDialog")
            verify(findChild(details.contentItem, "fakePdfBanner"))
            compare(findChild(details.contentItem, "pdfPreview"), null)
            compare(inDialog(details, "openButton").text, "Open PDF")
            keyClick(Qt.Key_Escape)
            closedDialog("documentDetailsDialog")
        }
    }
}
