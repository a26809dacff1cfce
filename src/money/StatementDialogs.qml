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
        Messages.show("Bank statements cannot be read in this version yet.", context)
        return null
    }

    // The review of `account` (a StatementAccount) over the window of `context`. Answers the
    // dialog, as Dialogs.open() does.
    function showReview(context, store, account) {
        return Dialogs.open("StatementReviewDialog.qml", context, { store: store, account: account })
    }
}
