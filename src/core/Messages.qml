pragma Singleton
import QtQuick

// Short confirmations ("Bill saved") for the message bar of the main window. `source` is
// the screen that did the work: the bar shows the message only while that screen is
// still on view, so a message never lands on a tab the user has left. Pass the page, not
// a dialog that closes with the action.
QtObject {
    signal requested(string text, Item source)

    function show(text, source) {
        requested(text, source || null)
    }
}
