import QtQuick
import QtQuick.Layouts
import Orbitra

// Sets a vehicle's odometer reading; a lower reading than before is accepted.
DialogFrame {
    id: dialog
    objectName: "mileageDialog"
    title: "Update mileage"

    required property OrbitraStore store
    property var vehicle

    implicitWidth: 360

    MileageEditor {
        id: editor
        store: dialog.store
        vehicle: dialog.vehicle
    }

    function save() {
        if (editor.save())
            dialog.close()
        else
            dialog.focusField(editor.errorField)
    }

    onOpened: {
        mileageField.input.forceActiveFocus(Qt.TabFocusReason)
        mileageField.input.selectAll()
    }

    // As the popup's only child, so that ids inside it need no deferred contentItem.
    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: "Update mileage"
            color: Style.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        VehicleFormField {
            id: mileageField
            objectName: "mileageField"
            fieldKey: "mileageText"
            error: editor.errors.mileageText || ""
            Layout.fillWidth: true
            label: "Current mileage"
            text: editor.mileageText
            inputMethodHints: Qt.ImhDigitsOnly
            onEdited: text => editor.mileageText = text
            onAccepted: dialog.save()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item { Layout.fillWidth: true }

            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            }

            DialogButton {
                objectName: "saveButton"
                text: "Update"
                filled: true
                onClicked: dialog.save()
            }
        }
    }
}
