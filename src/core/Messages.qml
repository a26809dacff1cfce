pragma Singleton
import QtQuick

// Short confirmations ("Bill saved") for the message bar of the main window. `source` is
// the screen that did the work: the bar shows the message only while that screen is
// still on view, so a message never lands on a tab the user has left. Pass the page, not
// a dialog that closes with the action.
QtObject {
    signal requested(string text, Item source)
    // A modal dialog is opening: a change's "Undo" message from before it would cover the
    // dialog's buttons, so it goes (Ctrl+Z still undoes once the dialog has closed).
    signal dialogOpening()

    // How far up from the window's bottom edge the message on show reaches (0 when none),
    // so that a screen without a navigation bar can make room for it instead of having
    // its controls covered.
    property real coveredHeight: 0

    function show(text, source) {
        requested(text, source || null)
    }
}
