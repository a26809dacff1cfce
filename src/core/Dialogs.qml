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

    // Makes the dialog in file `name` (e.g. "ConfirmDialog.qml", a DialogFrame) with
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
}
