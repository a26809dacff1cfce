pragma Singleton
import QtQuick

// Opens the documents' dialogs for screens outside the documents folder too.
QtObject {
    // The document editor for `document` (a record from the store, as an opaque value):
    // "Document details" right after an import (`newDocument`), "Edit document" otherwise.
    // Answers the dialog, as Dialogs.open() does; its finished(saved) says whether a save was
    // started. Without one an edit leaves the store untouched, and new details give the
    // import back (record and vault copy).
    function showDocumentEditorDialog(context, store, document, newDocument) {
        return Dialogs.open("DocumentEditorDialog.qml", context,
                            { store: store, document: document, newDocument: newDocument === true })
    }
}
