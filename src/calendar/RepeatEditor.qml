import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// How a repeating calendar item repeats: its summary, every N units, the weekdays of a weekly
// item, a monthly item's day or weekday, and when the repeat ends. Every value lives in the
// ReminderEditor; each control is one Tab stop with its own accessible name.
ColumnLayout {
    id: repeat
    required property ReminderEditor editor
    property date today
    property date firstDay
    property date lastDay

    spacing: 10

    Text {
        objectName: "repeatSummary"
        Layout.fillWidth: true
        text: repeat.editor.repeatSummary
        color: Style.primary
        font.pixelSize: 14
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: "Repeats: " + text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Text {
            text: "Every"
            color: Style.text
            font.pixelSize: 15
        }

        SpinBox {
            id: intervalBox
            objectName: "intervalBox"
            from: 1
            to: 999
            editable: true
            value: repeat.editor.repeatInterval
            Accessible.name: "Repeat every, in " + repeat.editor.intervalUnitText
            onValueModified: {
                repeat.editor.repeatInterval = value
                value = Qt.binding(() => repeat.editor.repeatInterval)
            }
        }

        Text {
            objectName: "intervalUnit"
            Layout.fillWidth: true
            text: repeat.editor.intervalUnitText
            color: Style.text
            font.pixelSize: 15
        }
    }

    // Weekly: the days it falls on.
    Flow {
        objectName: "weekdays"
        Layout.fillWidth: true
        visible: repeat.editor.repeatUnit === "week"
        spacing: 8

        // A count, not the list, as the model: a changed list would make new boxes and lose
        // the keyboard focus at every press.
        Repeater {
            model: 7

            FilterChip {
                required property int index
                readonly property var modelData: repeat.editor.weekdayChoices[index]
                objectName: "weekday" + modelData.value
                text: modelData.label
                on: modelData.checked
                Accessible.name: modelData.name
                onClicked: repeat.editor.setWeekday(modelData.value, !on)
            }
        }
    }

    // Monthly: on the same day, or on the same weekday of the month.
    ColumnLayout {
        objectName: "monthlyBy"
        Layout.fillWidth: true
        visible: repeat.editor.repeatUnit === "month"
        spacing: 0

        ButtonGroup { id: monthlyGroup }

        Repeater {
            model: repeat.editor.monthlyChoices.length

            RadioButton {
                required property int index
                readonly property var modelData: repeat.editor.monthlyChoices[index]
                objectName: "monthly_" + modelData.value
                text: modelData.label
                checked: repeat.editor.monthlyBy === modelData.value
                ButtonGroup.group: monthlyGroup
                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                onToggled: {
                    repeat.editor.monthlyBy = modelData.value
                    checked = Qt.binding(() => repeat.editor.monthlyBy === modelData.value)
                }
            }
        }
    }

    Text {
        text: "Ends"
        color: Style.text
        font.pixelSize: 15
        font.bold: true
    }

    ButtonGroup { id: endsGroup }

    RadioButton {
        objectName: "endsNever"
        text: "Never"
        checked: repeat.editor.repeatEnds === "never"
        ButtonGroup.group: endsGroup
        Accessible.role: Accessible.RadioButton
        Accessible.name: "Ends never"
        onToggled: {
            repeat.editor.repeatEnds = "never"
            checked = Qt.binding(() => repeat.editor.repeatEnds === "never")
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        RadioButton {
            objectName: "endsOn"
            text: "On"
            checked: repeat.editor.repeatEnds === "on"
            ButtonGroup.group: endsGroup
            Accessible.role: Accessible.RadioButton
            Accessible.name: "Ends on a day"
            onToggled: {
                repeat.editor.repeatEnds = "on"
                checked = Qt.binding(() => repeat.editor.repeatEnds === "on")
            }
        }

        Button {
            id: untilButton
            objectName: "untilButton"
            Layout.fillWidth: true
            enabled: repeat.editor.repeatEnds === "on"
            text: repeat.editor.untilText
            flat: true
            font.capitalization: Font.MixedCase
            Accessible.name: "Last day of the repeat, " + text
            onClicked: {
                untilPicker.today = repeat.today
                untilPicker.show(repeat.editor.untilPickerPreset, repeat.firstDay, repeat.lastDay)
            }

            DatePickerDialog {
                id: untilPicker
                objectName: "untilPicker"
                onPicked: date => repeat.editor.pickUntil(date)
            }
        }
    }

    FieldError {
        objectName: "untilError"
        text: repeat.editor.untilError
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        RadioButton {
            objectName: "endsAfter"
            text: "After"
            checked: repeat.editor.repeatEnds === "after"
            ButtonGroup.group: endsGroup
            Accessible.role: Accessible.RadioButton
            Accessible.name: "Ends after a number of times"
            onToggled: {
                repeat.editor.repeatEnds = "after"
                checked = Qt.binding(() => repeat.editor.repeatEnds === "after")
            }
        }

        SpinBox {
            objectName: "countBox"
            enabled: repeat.editor.repeatEnds === "after"
            from: 1
            to: 9999
            editable: true
            value: repeat.editor.repeatCount
            Accessible.name: "Number of times"
            onValueModified: {
                repeat.editor.repeatCount = value
                value = Qt.binding(() => repeat.editor.repeatCount)
            }
        }

        Text {
            Layout.fillWidth: true
            text: repeat.editor.repeatCount === 1 ? "time" : "times"
            color: Style.text
            font.pixelSize: 15
        }
    }
}
