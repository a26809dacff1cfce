import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A labelled drop-down over [{value, label, icon?}]. The caller keeps the value and hears of
// a choice through chosen(value); an option with an icon shows it before its text.
ColumnLayout {
    id: field

    property string label
    property var options: []
    property string value

    signal chosen(string value)

    readonly property alias box: box

    spacing: 6

    function indexOf(value) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return i
        }
        return -1
    }

    Text {
        Layout.fillWidth: true
        text: field.label
        color: Style.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    ComboBox {
        id: box
        Accessible.onPressAction: box.popup.open()
        objectName: "box"
        Layout.fillWidth: true
        model: field.options
        textRole: "label"
        valueRole: "value"
        currentIndex: field.indexOf(field.value)
        Accessible.role: Accessible.ComboBox
        Accessible.name: field.label + ", " + displayText
        onActivated: index => field.chosen(field.options[index].value)
        leftPadding: 16

        contentItem: RowLayout {
            spacing: 10

            Icon {
                readonly property var current: box.currentIndex >= 0 ? field.options[box.currentIndex] : null
                name: current && current.icon ? current.icon : ""
                visible: name.length > 0
                size: 20
            }

            Text {
                Layout.fillWidth: true
                text: box.displayText
                color: Style.text
                font.pixelSize: 15
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }

        background: FieldBackground {
            focused: box.activeFocus
        }

        delegate: ItemDelegate {
            id: choice
            Accessible.onPressAction: { box.currentIndex = choice.index; box.activated(choice.index); box.popup.close() }
            required property var modelData
            required property int index
            width: box.width
            highlighted: box.highlightedIndex === index
            Accessible.name: modelData.label
            contentItem: RowLayout {
                spacing: 12
                Icon {
                    name: choice.modelData.icon || ""
                    visible: name.length > 0
                    size: 20
                }
                Text {
                    Layout.fillWidth: true
                    text: choice.modelData.label
                    color: Style.text
                    font.pixelSize: 15
                    font.bold: choice.modelData.value === field.value
                    elide: Text.ElideRight
                }
            }
        }
    }
}
