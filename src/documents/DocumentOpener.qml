import QtQuick
import Orbitra

// How a screen starts the document flows: the details of a document, and the import of a
// new file followed by its editor, or the reason it was refused. Dialogs open over the window
// of `context`, and only while `context` is still on view once the store has answered.
QtObject {
    id: opener

    required property OrbitraStore store
    required property Item context
    readonly property bool importing: actions.importing

    function showDocumentDetails(document) {
        actions.showDetails(document, opener.context)
    }

    function importDocument() {
        actions.importDocument(opener.context)
    }

    // Files dropped on the screen: the editor for one, a review for several.
    function dropFiles(urls) {
        actions.dropFiles(urls, opener.context)
    }

    property DocumentActions actions: DocumentActions {
        id: actions
        store: opener.store

        onDetailsReady: (documentId, source) => Dialogs.open("DocumentDetailsDialog.qml", source, {
            store: opener.store,
            documentId: documentId,
            source: source
        })
        onDropReview: (files, summary, actionText, source) => Dialogs.open("DocumentDropReviewDialog.qml", source, {
            files: files,
            summary: summary,
            actionText: actionText,
            actions: actions,
            source: source
        })
        onImported: (document, source) => DocumentDialogs.showDocumentEditorDialog(source, opener.store, document, true)
        // Why a picked file could not be added, shown at the bottom of the window.
        onMessage: (text, source) => Messages.show(text, source)
    }
}
