import QtQuick
import Orbitra

// Quick add over whatever is on view: the sheet of new-record kinds, then the add dialog of
// the kind chosen (for a document, the file picker and the import's details). Nothing
// switches tab, so closing the sheet or the dialog leaves the user where they were, with
// the focus on the control they left.
Item {
    id: quickAdd
    objectName: "quickAdd"

    required property OrbitraStore store
    // Made on the first open: start-up has no use for its tiles.
    readonly property QtObject sheet: sheetLoader.item

    function open() {
        sheetLoader.active = true
        sheetLoader.item.open()
    }

    function openDialog(name) {
        return Dialogs.open(name, quickAdd, { store: quickAdd.store })
    }

    // Answers the dialog opened, or null (nothing chosen, a document, or no longer on view).
    function follow(key) {
        if (!key || !quickAdd.visible)
            return null
        switch (key) {
        case "calendar": return CalendarDialogs.showReminderDialog(quickAdd, quickAdd.store, null)
        case "calendarFile": calendarFile.chooseFile(); return null
        case "expense": return openDialog("ExpenseDialog.qml")
        case "bill": return openDialog("BillDialog.qml")
        case "income": return openDialog("IncomeDialog.qml")
        case "savings": return openDialog("SavingsGoalDialog.qml")
        case "statement": return StatementDialogs.startImport(quickAdd, quickAdd.store)
        case "document": documents.importDocument(); return null
        case "vehicle": return openDialog("VehicleDialog.qml")
        }
        return null
    }

    Loader {
        id: sheetLoader
        active: false
        sourceComponent: QuickAddSheet {
            onClosedWith: choice => quickAdd.follow(choice)
        }
    }

    // The chosen .ics file is read and planned first; its review opens once it is.
    CalendarImportReview {
        id: calendarFile
        store: quickAdd.store
        onPlanned: Dialogs.open("CalendarImportDialog.qml", quickAdd, { review: calendarFile })
        onFailed: message => Messages.show(message, quickAdd)
    }

    DocumentOpener {
        id: documents
        store: quickAdd.store
        context: quickAdd
    }
}
