import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Shown while a large statement is read: how far, and a way to stop. It closes by itself
// when the reading ends; Cancel or Escape stops it (nothing read is handed on).
DialogFrame {
    id: dialog
    objectName: "statementProgressDialog"

    required property StatementImport importer

    implicitWidth: 420
    closePolicy: Popup.CloseOnEscape

    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: if (importer.reading) importer.cancel()

    Connections {
        target: dialog.importer
        function onReadingChanged() {
            if (!dialog.importer.reading)
                dialog.close()
        }
    }

    contentItem: ColumnLayout {
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: dialog.importer.activity
            color: Style.text
            font.pixelSize: 17
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ProgressBar {
            objectName: "statementProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: dialog.importer.progress
            Accessible.role: Accessible.ProgressBar
            Accessible.name: dialog.importer.activity
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            DialogButton {
                id: cancelButton
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            }
        }
    }
}
