import QtQuick
import QtQuick.Layouts
import Orbitra

// Asks, in place of a dialog's buttons, whether to save a mileage that looks like a slip.
// Cancel goes back to the form; the filled action saves all the same.
ColumnLayout {
    id: question

    property string text
    signal saveAnyway()
    signal cancelled()

    function focusAction() { actionButton.forceActiveFocus(Qt.TabFocusReason) }

    spacing: 12

    Text {
        objectName: "mileageQuestion"
        Layout.fillWidth: true
        text: question.text
        color: Style.text
        font.pixelSize: 15
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item { Layout.fillWidth: true }

        DialogButton {
            objectName: "questionCancelButton"
            text: "Cancel"
            onClicked: question.cancelled()
        }

        DialogButton {
            id: actionButton
            objectName: "saveAnywayButton"
            text: "Save anyway"
            filled: true
            onClicked: question.saveAnyway()
        }
    }
}
