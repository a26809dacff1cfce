import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Records one maintenance job on a vehicle, or with `entry` (the job's position in the
// vehicle's history) corrects or deletes that job. The store raises the vehicle's mileage
// when the job's reading is higher. Delete asks first, then closes once the store has saved.
DialogFrame {
    id: dialog
    objectName: "serviceEntryDialog"
    title: editor.title

    required property OrbitraStore store
    property var vehicle
    property int entry: -1
    readonly property alias editor: editor

    implicitWidth: 440

    ServiceEntryEditor {
        id: editor
        store: dialog.store
        vehicle: dialog.vehicle
        entry: dialog.entry
        onRemoved: if (dialog.opened) dialog.close()
    }

    function confirmDelete() {
        const confirm = Dialogs.open("ConfirmDialog.qml", dialog.parent, {
            objectName: "serviceEntryDeleteConfirm",
            title: "Delete maintenance?",
            message: editor.deleteQuestion,
            actionText: "Delete"
        })
        if (confirm)
            confirm.accepted.connect(editor.remove)
        return confirm
    }

    function save() {
        if (editor.save())
            dialog.close()
        else
            dialog.focusField(editor.errorField)
    }

    function openPicker() {
        picker.today = editor.today
        picker.show(editor.pickerPreset, editor.pickerFirstDay, editor.pickerLastDay)
    }

    onOpened: workField.input.forceActiveFocus(Qt.TabFocusReason)

    DatePickerDialog {
        id: picker
        objectName: "serviceDatePicker"
        onClosed: {
            dateRow.hoverEnabled = false
            dateRow.hoverEnabled = true
        }
        onPicked: date => editor.pickDate(date)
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
                id: workField
                objectName: "workField"
                fieldKey: "description"
                error: editor.errors.description || ""
                Layout.fillWidth: true
                label: "Work carried out"
                hint: "Full service, tyres, brake pads..."
                text: editor.description
                onEdited: text => editor.description = text
                onAccepted: dialog.save()
            }

            VehicleFormField {
                objectName: "costField"
                fieldKey: "costText"
                error: editor.errors.costText || ""
                Layout.fillWidth: true
                label: "Cost (£)"
                text: editor.costText
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onEdited: text => editor.costText = text
                onAccepted: dialog.save()
            }

            VehicleFormField {
                objectName: "entryMileageField"
                fieldKey: "mileageText"
                error: editor.errors.mileageText || ""
                Layout.fillWidth: true
                label: "Mileage"
                text: editor.mileageText
                inputMethodHints: Qt.ImhDigitsOnly
                onEdited: text => editor.mileageText = text
                onAccepted: dialog.save()
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    text: "Notes (optional)"
                    color: Style.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }

                TextArea {
                    id: notesArea
                    objectName: "notesField"
                    Layout.fillWidth: true
                    // Two lines high; it grows as more is written.
                    Layout.minimumHeight: 2 * font.pixelSize * 1.5 + topPadding + bottomPadding
                    text: editor.notes
                    color: Style.text
                    wrapMode: TextEdit.Wrap
                    selectionColor: Style.primary
                    selectedTextColor: Style.textPrimary
                    selectByMouse: true
                    placeholderTextColor: Style.textMuted
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 14
                    bottomPadding: 14
                    Accessible.name: "Notes (optional)"
                    // Tab moves on rather than typing a tab into the notes.
                    KeyNavigation.priority: KeyNavigation.BeforeItem
                    KeyNavigation.tab: dateRow
                    onTextChanged: editor.notes = text

                    background: FieldBackground {
                        focused: notesArea.activeFocus
                    }
                }
            }

            AbstractButton {
                id: dateRow
                Accessible.onPressAction: dateRow.clicked()
                objectName: "dateRow"
                Layout.fillWidth: true
                implicitHeight: 56
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: "Date, " + editor.dateText
                Accessible.description: "Opens the date picker"
                Keys.onReturnPressed: dialog.openPicker()
                Keys.onEnterPressed: dialog.openPicker()
                onClicked: dialog.openPicker()

                // The shade and the focus ring are siblings: the ring must not fade with it.
                leftInset: -8
                rightInset: -8
                background: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: Style.text
                        // No shade while the picker is up, nor left behind by it.
                        opacity: picker.visible ? 0 : dateRow.down ? 0.1 : dateRow.hovered ? 0.04 : 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: "transparent"
                        border.width: 2
                        border.color: Style.primary
                        visible: dateRow.visualFocus
                    }
                }

                contentItem: RowLayout {
                    spacing: 8

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: "Date"
                            color: Style.text
                            font.pixelSize: 15
                            font.bold: true
                        }

                        Text {
                            objectName: "dateText"
                            Layout.fillWidth: true
                            text: editor.dateText
                            color: Style.textMuted
                            font.pixelSize: 14
                        }
                    }

                    Icon {
                        name: "calendar_month"
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            DialogButton {
                objectName: "deleteButton"
                visible: editor.editing
                enabled: !editor.busy
                text: "Delete"
                iconName: "delete"
                onClicked: dialog.confirmDelete()
            }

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
