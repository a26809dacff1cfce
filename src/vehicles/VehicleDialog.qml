import QtQuick
import QtQuick.Layouts
import Orbitra

// Adds a vehicle, or edits `existing`. The working values and checks live in
// VehicleEditor; saving starts the store's upsert and closes without waiting for it.
DialogFrame {
    id: dialog
    objectName: "vehicleDialog"
    title: editor.title

    required property OrbitraStore store
    property var existing: undefined

    implicitWidth: 500

    VehicleEditor {
        id: editor
        store: dialog.store
        existing: dialog.existing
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

    onOpened: nicknameField.input.forceActiveFocus(Qt.TabFocusReason)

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

        FormScroller {
            objectName: "dialogScroll"
            Layout.fillWidth: true
            Layout.leftMargin: -margin
            Layout.rightMargin: -margin
            Layout.topMargin: -margin
            Layout.bottomMargin: -margin
            Layout.preferredHeight: implicitHeight
            maximumHeight: Math.max(200, (dialog.parent ? dialog.parent.height : 800) - 220)

            VehicleFormField {
                id: nicknameField
                objectName: "nicknameField"
                Layout.fillWidth: true
                label: "Nickname (optional)"
                hint: "e.g. My car"
                text: editor.nickname
                onEdited: text => editor.nickname = text
                onAccepted: dialog.save()
            }

            VehicleFormField {
                objectName: "makeModelField"
                fieldKey: "makeModel"
                error: editor.errors.makeModel || ""
                Layout.fillWidth: true
                label: "Make and model"
                hint: "e.g. Ford Fiesta"
                text: editor.makeModel
                onEdited: text => editor.makeModel = text
                onAccepted: dialog.save()
            }

            VehicleFormField {
                id: registrationField
                objectName: "registrationField"
                fieldKey: "registration"
                error: editor.errors.registration || ""
                Layout.fillWidth: true
                label: "Registration"
                hint: "e.g. AB12 CDE"
                text: editor.registration
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                // Capitals as they are typed, without moving the cursor.
                onEdited: text => {
                    const cursor = registrationField.input.cursorPosition
                    editor.registration = text
                    if (registrationField.input.text !== editor.registration) {
                        registrationField.input.text = editor.registration
                        registrationField.input.cursorPosition = cursor
                    }
                }
                onAccepted: dialog.save()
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

            DateField {
                objectName: "motDueField"
                Layout.fillWidth: true
                store: dialog.store
                label: "MOT due"
                value: editor.motDue
                onChanged: value => editor.motDue = value
            }

            DateField {
                objectName: "taxDueField"
                Layout.fillWidth: true
                store: dialog.store
                label: "Road tax due"
                value: editor.taxDue
                onChanged: value => editor.taxDue = value
            }

            DateField {
                objectName: "insuranceDueField"
                Layout.fillWidth: true
                store: dialog.store
                label: "Insurance renewal"
                value: editor.insuranceDue
                onChanged: value => editor.insuranceDue = value
            }

            DateField {
                objectName: "serviceDueField"
                Layout.fillWidth: true
                store: dialog.store
                label: "Service due date"
                value: editor.serviceDue
                onChanged: value => editor.serviceDue = value
            }

            VehicleFormField {
                objectName: "serviceMileageField"
                fieldKey: "serviceMileageText"
                error: editor.errors.serviceMileageText || ""
                Layout.fillWidth: true
                label: "Service due mileage (optional)"
                hint: "e.g. 60000"
                text: editor.serviceMileageText
                inputMethodHints: Qt.ImhDigitsOnly
                onEdited: text => editor.serviceMileageText = text
                onAccepted: dialog.save()
            }

            WarningMultiSelect {
                objectName: "warningSelect"
                Layout.fillWidth: true
                title: editor.warningTitle
                subtitle: editor.warningSubtitle
                options: editor.warningChoices
                selected: editor.warningDays
                onChanged: selected => editor.warningDays = selected
            }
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
