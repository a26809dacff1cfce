pragma Singleton
import QtQuick

// Opens the PIN dialogs over the security service; each hands its answer to the
// service itself once it has closed. Each answers the dialog, as Dialogs.open() does. The
// modes are PinEditor's Set, Change and Disable (this singleton cannot import the module it
// is in).
QtObject {
    function showSetPinDialog(context, security) {
        return Dialogs.open("PinDialog.qml", context, { security: security, mode: 0 })
    }
    function showChangePinDialog(context, security) {
        return Dialogs.open("PinDialog.qml", context, { security: security, mode: 1 })
    }
    function showDisablePinDialog(context, security) {
        return Dialogs.open("PinDialog.qml", context, { security: security, mode: 2 })
    }
}
