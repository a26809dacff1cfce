pragma Singleton
import QtQuick

// Opens the app's modal dialogs. Each is made on demand, opened at once and destroyed once it
// has closed, so a dialog never outlives its use and two openings never share state.
QtObject {
    // The control a dialog or sheet opened now gives the focus back to when it closes: the
    // focused control or, for an item of a menu, the button the menu hangs from (the menu
    // has closed by then).
    function opener(window) {
        let item = window ? window.activeFocusItem : null
        if (item && item.menu && item.menu.parent)
            item = item.menu.parent
        return item
    }

    // Gives the focus back to `item` (from opener()) if it can still take it.
    function giveFocusBack(item) {
        if (item && item.visible && item.enabled)
            item.forceActiveFocus(Qt.OtherFocusReason)
    }

    // Makes the dialog in file `name` (e.g. "BillDialog.qml", a DialogFrame) with
    // `properties` and opens it over the window of `context`. The dialog hangs from the
    // window's root item, not from `context`, so that a row rebuilt under it (the store
    // changed) does not take the open dialog with it. Answers the dialog, or null when it
    // could not be made (the reason goes to the console).
    function open(name, context, properties) {
        const component = Qt.createComponent("qrc:/qt/qml/Orbitra/" + name)
        if (component.status !== Component.Ready) {
            console.warn("Orbitra could not open " + name + ": " + component.errorString())
            return null
        }
        let root = context
        while (root && root.parent)
            root = root.parent
        const dialog = component.createObject(root, properties || {})
        if (!dialog) {
            console.warn("Orbitra could not open " + name + ": " + component.errorString())
            return null
        }
        dialog.closed.connect(function() { dialog.destroy() })
        dialog.open()
        return dialog
    }

    // The document editor for `document` (a record from the store, as an opaque value):
    // "Document details" right after an import (`newDocument`), "Edit document" otherwise.
    // Answers the dialog, as open() does; its finished(saved) says whether a save was
    // started. Without one an edit leaves the store untouched, and new details give the
    // import back (record and vault copy).
    function showDocumentEditorDialog(context, store, document, newDocument) {
        return open("DocumentEditorDialog.qml", context,
                    { store: store, document: document, newDocument: newDocument === true })
    }

    // The calendar item dialog: "Add calendar item" without `existing`, else "Edit calendar
    // item" for that record (from the store, as an opaque value). Answers the dialog, as
    // open() does; it is done when its closed() fires.
    function showReminderDialog(context, store, existing) {
        return open("ReminderDialog.qml", context,
                    { store: store, existing: existing === undefined ? null : existing })
    }

    // The PIN dialogs over the security service; each hands its answer to the
    // service itself once it has closed. Answer the dialog, as open() does. The modes are
    // PinEditor's Set, Change and Disable (this singleton cannot import the module it is in).
    function showSetPinDialog(context, security) {
        return open("PinDialog.qml", context, { security: security, mode: 0 })
    }
    function showChangePinDialog(context, security) {
        return open("PinDialog.qml", context, { security: security, mode: 1 })
    }
    function showDisablePinDialog(context, security) {
        return open("PinDialog.qml", context, { security: security, mode: 2 })
    }
}
