pragma Singleton
import QtQuick

// Opens the PIN dialogs over the store's security service; each hands its answer to the
// service itself once it has closed. Each answers the dialog, as Dialogs.open() does. The
// modes are PinEditor's Set, Change and Disable (this singleton cannot import the module it
// is in).
QtObject {
    function showSetPinDialog(context, store) {
        return Dialogs.open("PinDialog.qml", context, { store: store, mode: 0 })
    }
    function showChangePinDialog(context, store) {
        return Dialogs.open("PinDialog.qml", context, { store: store, mode: 1 })
    }
    function showDisablePinDialog(context, store) {
        return Dialogs.open("PinDialog.qml", context, { store: store, mode: 2 })
    }
}
