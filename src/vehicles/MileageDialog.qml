import QtQuick
import QtQuick.Layouts
import Orbitra

// Sets a vehicle's odometer reading; one below the logged services' is asked about first.
DialogFrame {
    id: dialog
    objectName: "mileageDialog"
    title: editor.title

    required property OrbitraStore store
    property var vehicle

    implicitWidth: 360

    MileageEditor {
        id: editor
        store: dialog.store
        vehicle: dialog.vehicle
    }

    function save() {
        finish(editor.save())
    }

    function finish(saved) {
        if (saved)
            dialog.close()
        else if (editor.lowMileageQuestion.length > 0)
            mileageQuestion.focusAction()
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
            text: editor.title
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

        MileageQuestion {
            id: mileageQuestion
            Layout.fillWidth: true
            visible: text.length > 0
            text: editor.lowMileageQuestion
            onSaveAnyway: dialog.finish(editor.saveAnyway())
            onCancelled: {
                editor.keepEditing()
                mileageField.input.forceActiveFocus(Qt.TabFocusReason)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: !mileageQuestion.visible
            spacing: 8

            Item { Layout.fillWidth: true }

            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            }

            DialogButton {
                objectName: "saveButton"
                text: editor.saveText
                filled: true
                onClicked: dialog.save()
            }
        }
    }
}
