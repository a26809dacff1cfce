import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A date in a form, as a list row: the label, then the date or "Not set". Clicking the
// row (or Enter/Space) opens the date picker; the cross clears the value without opening
// it. The caller keeps the value and hears of every change through changed(value): a
// Date at local midnight, or null. "Now" is the store clock's, for the picker's range
// and preset alike.
AbstractButton {
    id: field
    Accessible.onPressAction: field.clicked()

    required property OrbitraStore store
    property string label
    property var value: null

    signal changed(var value)

    readonly property bool hasValue: value !== null && value !== undefined
    readonly property alias picker: picker

    // The row brings no padding of its own; the highlight reaches a little past it.
    padding: 0
    implicitWidth: Math.max(240, implicitContentWidth)
    implicitHeight: Math.max(48, implicitContentHeight)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.name: label + ", " + FieldLogic.dateFieldText(value)
    Accessible.description: "Opens the date picker"

    Keys.onReturnPressed: field.openPicker()
    Keys.onEnterPressed: field.openPicker()
    onClicked: field.openPicker()

    function openPicker() {
        picker.today = FieldLogic.today(store)
        picker.show(FieldLogic.pickerPreset(store, value), FieldLogic.pickerFirstDay(store),
                    FieldLogic.pickerLastDay(store))
    }

    leftInset: -8
    rightInset: -8
    topInset: -4
    bottomInset: -4

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Style.text
            // No shade while the picker is up, nor left behind by it: the row missed the
            // pointer leaving while the picker covered it.
            opacity: picker.visible ? 0 : field.down ? 0.1 : field.hovered ? 0.04 : 0
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: field.visualFocus
        }
    }

    contentItem: RowLayout {
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "dateLabel"
                Layout.fillWidth: true
                text: field.label
                color: Style.text
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
            }

            Text {
                objectName: "dateText"
                Layout.fillWidth: true
                text: FieldLogic.dateFieldText(field.value)
                color: Style.textMuted
                font.pixelSize: 14
                elide: Text.ElideRight
            }
        }

        AbstractButton {
            id: clear
            Accessible.onPressAction: clear.clicked()
            objectName: "clearButton"
            visible: field.hasValue
            implicitWidth: 36
            implicitHeight: 36
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: "Clear " + field.label
            ToolTip.visible: hovered
            ToolTip.text: "Clear"
            ToolTip.delay: 600
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: field.changed(null)

            contentItem: Icon {
                name: "close"
                size: 18
                color: Style.textMuted
            }

            background: Rectangle {
                radius: width / 2
                color: clear.down ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.14)
                     : clear.hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.07)
                     : "transparent"
                border.width: clear.visualFocus ? 2 : 0
                border.color: Style.primary
            }
        }

        Icon {
            name: "calendar_month"
            color: Style.text
        }
    }

    DatePickerDialog {
        id: picker
        objectName: "datePicker"
        onClosed: {
            field.hoverEnabled = false
            field.hoverEnabled = true
        }
        onPicked: date => field.changed(date)
    }
}
