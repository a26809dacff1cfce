import QtQuick
import Orbitra

// Opens a calendar entry's own view by the kind of record it comes from: the item dialog,
// the bill or income dialog, the vehicle's details or the document's details. `entry` is a
// card from CalendarPageModel or HomePageModel; dialogs open over the window of `context`.
QtObject {
    id: opener

    required property OrbitraStore store
    required property Item context

    function open(entry) {
        switch (entry.kind) {
        case "reminder":
            return CalendarDialogs.showReminderDialog(opener.context, opener.store, entry.record)
        case "bill":
            return Dialogs.open("BillDialog.qml", opener.context, { store: opener.store, existing: entry.sourceId })
        case "income":
            return Dialogs.open("IncomeDialog.qml", opener.context, { store: opener.store, existing: entry.sourceId })
        case "vehicle":
            return Dialogs.open("VehicleDetailsDialog.qml", opener.context,
                                { store: opener.store, vehicleId: entry.sourceId })
        case "document":
            documents.showDocumentDetails(entry.record)
            return null
        }
        return null
    }

    property DocumentOpener documents: DocumentOpener {
        store: opener.store
        context: opener.context
    }
}
