pragma Singleton
import QtQuick

// Where every "Import bank statement…" starts (the Money page's add menu, quick add, a file
// dropped on the Money tab), and where the readers' flow ends.
QtObject {
    // Starts importing the statement at `url` (a dropped file), or asks for one when there is
    // none. This is the hand-off to the statement readers: they open the file through the
    // file-dialog port, read it, let the person pick an account or map the columns, and end
    // in showReview() with the StatementAccount they read. Answers what it opened, or null.
    function startImport(context, store, url) {
        if (current && current.importer.busy)
            return current
        const component = Qt.createComponent("qrc:/qt/qml/Orbitra/StatementImportFlow.qml")
        if (component.status !== Component.Ready) {
            console.warn("Orbitra could not start a statement import: " + component.errorString())
            return null
        }
        // Hung from the window's root item, as the dialogs are, so that the screen that
        // started it may be rebuilt meanwhile.
        let root = context
        while (root && root.parent)
            root = root.parent
        const flow = component.createObject(root, { store: store, page: context })
        if (!flow) {
            console.warn("Orbitra could not start a statement import: " + component.errorString())
            return null
        }
        current = flow
        flow.importer.statementRead.connect((account, fileName) => showReview(context, store, account))
        // Gone once it has ended and its last dialog has closed (which reads it to the end).
        const finish = () => {
            if (flow.importer.busy || flow.dialog !== null)
                return
            if (current === flow)
                current = null
            flow.destroy()
        }
        flow.importer.busyChanged.connect(finish)
        flow.dialogChanged.connect(finish)
        if (url)
            flow.importer.readUrl(url, context)
        else
            flow.start()
        return flow
    }

    // The import under way (a StatementImportFlow), or null: one at a time.
    property QtObject current: null

    // The review of `account` (a StatementAccount) over the window of `context`. Answers the
    // dialog, as Dialogs.open() does.
    function showReview(context, store, account) {
        return Dialogs.open("StatementReviewDialog.qml", context, { store: store, account: account })
    }
}
