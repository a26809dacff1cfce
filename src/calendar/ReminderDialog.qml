import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Adds a calendar item, or edits or deletes `existing` (a record from the store, as an
// opaque value). The working values live in ReminderEditor; the main button starts the
// store's operation and closes without waiting, Delete waits for the delete, and anything
// else that closes the dialog discards every change.
DialogFrame {
    id: dialog
    objectName: "reminderDialog"
    title: editor.title

    required property OrbitraStore store
    property var existing: null

    readonly property alias editor: editor

    implicitWidth: 520 + leftPadding + rightPadding

    ReminderEditor {
        id: editor
        store: dialog.store
        existing: dialog.existing
        onRemoved: {
            if (dialog.visible)
                dialog.close()
        }
    }

    function save() {
        if (!editor.save())
            return  // a blank title: the dialog stays as it is, without a word
        dialog.close()
    }

    onOpened: {
        if (!editor.editing)
            titleField.focusInput()
    }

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

            DocumentFormField {
                id: titleField
                objectName: "titleField"
                Layout.fillWidth: true
                label: "Title"
                hint: "Dentist, meeting, task..."
                text: editor.itemTitle
                onEdited: text => editor.itemTitle = text
                onAccepted: dialog.save()
            }

            MoneyChoiceField {
                id: categoryField
                objectName: "categoryField"
                Layout.fillWidth: true
                label: "Category"
                options: editor.categoryChoices
                value: editor.shownCategory
                onChosen: value => editor.category = value
            }

            DocumentFormField {
                id: locationField
                objectName: "locationField"
                Layout.fillWidth: true
                label: "Location (optional)"
                icon: "place"
                text: editor.location
                onEdited: text => editor.location = text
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
                    elide: Text.ElideRight
                }

                // Two lines high, growing to four; past that the notes scroll inside.
                Flickable {
                    id: notesFlick
                    objectName: "notesScroll"
                    Layout.fillWidth: true
                    readonly property real lineHeight: notesArea.font.pixelSize * 1.5
                    readonly property real padding: notesArea.topPadding + notesArea.bottomPadding
                    Layout.preferredHeight: Math.max(2 * lineHeight + padding,
                                                     Math.min(notesArea.implicitHeight, 4 * lineHeight + padding))
                    contentWidth: width
                    contentHeight: notesArea.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    ScrollBar.vertical: ScrollBar {
                        policy: notesFlick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    }

                    TextArea.flickable: TextArea {
                        id: notesArea
                        objectName: "notesFieldInput"
                        text: editor.notes
                        color: Style.text
                        placeholderTextColor: Style.textMuted
                        selectionColor: Style.primary
                        selectedTextColor: Style.textPrimary
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 14
                        bottomPadding: 14
                        Accessible.name: "Notes (optional)"
                        // Enter starts a new line here; Tab moves on rather than typing a tab.
                        KeyNavigation.priority: KeyNavigation.BeforeItem
                        Keys.onTabPressed: event => {
                            allDayRow.forceActiveFocus(Qt.TabFocusReason)
                            event.accepted = true
                        }
                        Keys.onBacktabPressed: event => {
                            locationField.focusInput()
                            event.accepted = true
                        }
                        onTextChanged: editor.notes = text

                        background: FieldBackground {
                            focused: notesArea.activeFocus
                        }
                    }
                }
            }

            // The whole row toggles, so it is one focus stop that reads as a check box.
            AbstractButton {
                id: allDayRow
                objectName: "allDayRow"
                Layout.fillWidth: true
                padding: 0
                implicitHeight: Math.max(52, implicitContentHeight)
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.CheckBox
                Accessible.name: "All day"
                Accessible.description: "Hide the clock time and treat this as a day-long item."
                Accessible.checkable: true
                Accessible.checked: editor.allDay
                Accessible.onToggleAction: allDayRow.clicked()
                Accessible.onPressAction: allDayRow.clicked()
                Keys.onReturnPressed: allDayRow.clicked()
                Keys.onEnterPressed: allDayRow.clicked()
                onClicked: editor.allDay = !editor.allDay

                leftInset: -8
                rightInset: -8
                topInset: -4
                bottomInset: -4

                background: RowHighlight { control: allDayRow }

                contentItem: RowLayout {
                    spacing: 8

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: "All day"
                            color: Style.text
                            font.pixelSize: 15
                            font.bold: true
                            elide: Text.ElideRight
                        }

                        Text {
                            Layout.fillWidth: true
                            text: "Hide the clock time and treat this as a day-long item."
                            color: Style.textMuted
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                        }
                    }

                    Switch {
                        objectName: "allDaySwitch"
                        checked: editor.allDay
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        onToggled: {
                            editor.allDay = checked
                            checked = Qt.binding(() => editor.allDay)
                        }
                    }
                }
            }

            PickerRow {
                id: dateRow
                objectName: "dateRow"
                label: "Date"
                value: editor.dateText
                leadingIcon: "calendar_month"
                pickerOpen: datePicker.visible
                onClicked: {
                    datePicker.today = editor.today
                    datePicker.show(editor.pickerPreset, editor.pickerFirstDay, editor.pickerLastDay)
                }

                DatePickerDialog {
                    id: datePicker
                    objectName: "datePicker"
                    onClosed: dateRow.clearHover()
                    onPicked: date => editor.pickDate(date)
                }
            }

            TimeEntry {
                id: timeRow
                objectName: "timeRow"
                visible: !editor.allDay
                label: "Time"
                text: editor.timeInput
                error: editor.timeError
                attempted: editor.attempted
                hour: editor.hour
                minute: editor.minute
                onEdited: text => editor.timeInput = text
                onPicked: (hour, minute) => editor.pickTime(hour, minute)
                onAccepted: dialog.save()
            }

            Switch {
                id: endBox
                objectName: "endBox"
                Layout.fillWidth: true
                text: editor.allDay ? "Lasts several days" : "Set an end time"
                checked: editor.hasEnd
                Accessible.name: text
                onToggled: {
                    editor.hasEnd = checked
                    checked = Qt.binding(() => editor.hasEnd)
                }
                Keys.onReturnPressed: toggle()
                Keys.onEnterPressed: toggle()
            }

            TimeEntry {
                id: endRow
                objectName: "endRow"
                visible: editor.hasEnd && !editor.allDay
                label: "Ends at"
                text: editor.endTimeInput
                error: editor.endError
                attempted: editor.attempted
                hour: editor.hour
                minute: editor.minute
                onEdited: text => editor.endTimeInput = text
                onPicked: (hour, minute) => editor.endTimeInput = Qt.formatTime(new Date(2000, 0, 1, hour, minute), "HH:mm")
                onAccepted: dialog.save()
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: editor.hasEnd && editor.allDay
                spacing: 4

                PickerRow {
                    id: lastDayRow
                    objectName: "lastDayRow"
                    label: "Last day"
                    value: editor.endDateText
                    leadingIcon: "event"
                    pickerOpen: lastDayPicker.visible
                    onClicked: {
                        lastDayPicker.today = editor.today
                        lastDayPicker.show(editor.endPickerPreset, editor.pickerFirstDay, editor.pickerLastDay)
                    }

                    DatePickerDialog {
                        id: lastDayPicker
                        onClosed: lastDayRow.clearHover()
                        onPicked: date => editor.pickEndDate(date)
                    }
                }

                FieldError {
                    objectName: "lastDayError"
                    text: editor.endError
                }
            }

            MoneyChoiceField {
                objectName: "repeatsField"
                Layout.fillWidth: true
                label: "Repeats"
                options: editor.repeatUnitChoices
                value: editor.repeatUnit
                onChosen: value => editor.repeatUnit = value
            }

            RepeatEditor {
                objectName: "repeatEditor"
                Layout.fillWidth: true
                visible: editor.repeatUnit !== "none"
                editor: editor
                today: editor.today
                firstDay: editor.pickerFirstDay
                lastDay: editor.pickerLastDay
            }

            WarningMultiSelect {
                objectName: "alertSelect"
                Layout.fillWidth: true
                title: editor.warningTitle
                subtitle: editor.warningSubtitle
                options: editor.warningChoices
                selected: editor.warningMinutes
                onChanged: selected => editor.warningMinutes = selected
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
                onClicked: editor.remove()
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

    // A time typed into the field ("930", "9:30", "9pm") or picked from the clock beside it;
    // the line under it says why a text is not a time, once the field is left or a save tried.
    component TimeEntry: ColumnLayout {
        id: entry
        property alias label: field.label
        property alias text: field.text
        property string error
        property bool attempted: false
        property int hour: 9
        property int minute: 0
        signal edited(string text)
        signal picked(int hour, int minute)
        signal accepted()

        Layout.fillWidth: true
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            DocumentFormField {
                id: field
                objectName: entry.objectName + "Field"
                Layout.fillWidth: true
                hint: "9:30, 0930 or 9pm"
                icon: "schedule"
                onEdited: text => entry.edited(text)
                onAccepted: entry.accepted()
                input.Accessible.description: entry.error
            }

            IconButton {
                objectName: entry.objectName + "Picker"
                Layout.alignment: Qt.AlignBottom
                iconName: "more_time"
                label: "Pick " + field.label.toLowerCase()
                onClicked: picker.show(entry.hour, entry.minute)
            }
        }

        FieldError {
            objectName: entry.objectName + "Error"
            text: entry.attempted || !field.input.activeFocus ? entry.error : ""
        }

        TimePickerDialog {
            id: picker
            onPicked: (hour, minute) => entry.picked(hour, minute)
        }
    }

    // A row that opens a picker: the label over the value, icons either side.
    component PickerRow: AbstractButton {
        id: row
        property string label
        property string value
        property string leadingIcon
        property bool pickerOpen: false

        // A hover left over from before the picker opened would stay lit after it closes.
        function clearHover() {
            hoverEnabled = false
            hoverEnabled = true
        }

        Layout.fillWidth: true
        padding: 0
        implicitHeight: Math.max(52, implicitContentHeight)
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: label + ", " + value
        Accessible.description: "Opens the picker"
        Accessible.onPressAction: row.clicked()
        Keys.onReturnPressed: row.clicked()
        Keys.onEnterPressed: row.clicked()

        leftInset: -8
        rightInset: -8
        topInset: -4
        bottomInset: -4

        background: RowHighlight { control: row; hidden: row.pickerOpen }

        contentItem: RowLayout {
            spacing: 12

            Icon {
                name: row.leadingIcon
                color: Style.text
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    Layout.fillWidth: true
                    text: row.label
                    color: Style.text
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                }

                Text {
                    objectName: row.objectName + "Value"
                    Layout.fillWidth: true
                    text: row.value
                    color: Style.textMuted
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
            }

            Icon {
                name: "chevron_right"
                color: Style.textMuted
            }
        }
    }

    // The shade of a whole-row button under the pointer or press, and its focus ring.
    component RowHighlight: Item {
        required property AbstractButton control
        property bool hidden: false

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Style.text
            opacity: parent.hidden ? 0 : parent.control.down ? 0.1 : parent.control.hovered ? 0.04 : 0
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: parent.control.visualFocus
        }
    }
}
