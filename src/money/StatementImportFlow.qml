import QtQuick
import Orbitra

// What a page needs to import a bank statement: start() asks for a file; the dialogs of the
// way (progress, columns, account, date order) open over `page` when the import asks, and the
// outcome shows in the message bar for `page`. The account read comes as the importer's
// statementRead().
Item {
    id: flow

    required property OrbitraStore store
    required property Item page
    readonly property alias importer: importer
    // The dialog of the way now open (for tests), or null.
    property QtObject dialog: null

    visible: false

    function start() {
        importer.start(flow.page)
    }

    function show(name, properties) {
        const opened = Dialogs.open(name, flow.page, properties)
        if (opened) {
            flow.dialog = opened
            opened.closed.connect(() => { if (flow.dialog === opened) flow.dialog = null })
        }
        return opened
    }

    StatementImport {
        id: importer
        store: flow.store
        onMessage: (text, source) => Messages.show(text, source)
        onMappingNeeded: flow.show("StatementMappingDialog.qml", { importer: importer })
        onAccountNeeded: {
            const dialog = flow.show("StatementChoiceDialog.qml", {
                title: "Which account?",
                message: "This file holds statements of several accounts. Import one of them:",
                options: importer.accountLabels
            })
            if (!dialog)
                return importer.cancel()
            dialog.chosen.connect(index => importer.chooseAccount(index))
            dialog.rejected.connect(() => importer.cancel())
        }
        onDateOrderNeeded: (question, dayFirst, monthFirst) => {
            const dialog = flow.show("StatementChoiceDialog.qml", {
                title: "Day or month first?",
                message: question,
                options: [dayFirst, monthFirst]
            })
            if (!dialog)
                return importer.cancel()
            dialog.chosen.connect(index => importer.chooseDateOrder(index))
            dialog.rejected.connect(() => importer.cancel())
        }
    }

    // Only a reading that takes more than a moment shows its progress.
    Timer {
        interval: 400
        running: importer.reading
        onTriggered: flow.show("StatementProgressDialog.qml", { importer: importer })
    }
}
