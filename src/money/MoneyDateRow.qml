import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The date row of a money dialog: the label, the working date written out and a calendar
// icon. Clicking it (or Enter/Space) opens the date picker over the editor's range; a
// picked day goes to the editor, dismissing the picker changes nothing.
AbstractButton {
    id: row
    Accessible.onPressAction: row.clicked()

    required property var editor  // a dated money editor
    property string label

    readonly property alias picker: picker

    padding: 0
    implicitWidth: Math.max(240, implicitContentWidth)
    implicitHeight: Math.max(52, implicitContentHeight)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label + ", " + editor.dateText
    Accessible.description: "Opens the date picker"

    Keys.onReturnPressed: row.openPicker()
    Keys.onEnterPressed: row.openPicker()
    onClicked: row.openPicker()

    function openPicker() {
        picker.today = row.editor.today
        picker.show(row.editor.pickerPreset, row.editor.pickerFirstDay, row.editor.pickerLastDay)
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
            opacity: picker.visible ? 0 : row.down ? 0.1 : row.hovered ? 0.04 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: row.visualFocus
        }
    }

    contentItem: RowLayout {
        spacing: 8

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
                objectName: "dateText"
                Layout.fillWidth: true
                text: row.editor.dateText
                color: Style.textMuted
                font.pixelSize: 14
                elide: Text.ElideRight
            }
        }

        Icon {
            name: "calendar_month"
        }
    }

    DatePickerDialog {
        id: picker
        objectName: "datePicker"
        onClosed: {
            row.hoverEnabled = false
            row.hoverEnabled = true
        }
        onPicked: date => row.editor.pickDate(date)
    }
}
