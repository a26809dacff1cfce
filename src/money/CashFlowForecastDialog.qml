import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The whole forecast over the page, from the Money page's forecast card.
DialogFrame {
    id: dialog
    objectName: "forecastDialog"

    required property OrbitraStore store
    property var existing: null  // unused; every money dialog takes the same properties

    implicitWidth: 640
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    onOpened: closeButton.forceActiveFocus(Qt.TabFocusReason)

    contentItem: MoneyDialogLayout {
        title: "Cash-flow forecast"
        onConfirmRequested: dialog.close()

        CashFlowForecast {
            Layout.fillWidth: true
            store: dialog.store
        }

        actions: [
            Item { Layout.fillWidth: true },
            DialogButton {
                id: closeButton
                objectName: "closeButton"
                text: "Close"
                filled: true
                onClicked: dialog.close()
            }
        ]
    }
}
