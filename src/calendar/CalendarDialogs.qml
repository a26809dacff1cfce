pragma Singleton
import QtQuick

// Opens the calendar's dialogs for every screen that shows calendar items.
QtObject {
    // The calendar item dialog: "Add calendar item" without `existing`, else "Edit calendar
    // item" for that record (from the store, as an opaque value). Answers the dialog, as
    // Dialogs.open() does; it is done when its closed() fires.
    function showReminderDialog(context, store, existing) {
        return Dialogs.open("ReminderDialog.qml", context,
                            { store: store, existing: existing === undefined ? null : existing })
    }
}
