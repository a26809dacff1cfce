import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Warning times as filter chips, e.g. for FieldLogic.warningOptions("bill"). The caller
// keeps the selection: toggling a chip emits changed() with a new array and never
// touches `selected`. Any number may be chosen, none included.
ColumnLayout {
    id: select

    property string title
    property string subtitle
    property var options: []   // [{value, label}], shown in this order
    property var selected: []  // values

    signal changed(var selected)

    spacing: 4

    Text {
        objectName: "selectTitle"
        Layout.fillWidth: true
        text: select.title
        visible: text.length > 0
        color: Style.text
        font.pixelSize: 15
        font.bold: true
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Text {
        objectName: "selectSubtitle"
        Layout.fillWidth: true
        text: select.subtitle
        visible: text.length > 0
        color: Style.textMuted
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    Flow {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8

        Repeater {
            model: select.options

            delegate: FilterChip {
                required property var modelData

                objectName: "chip_" + modelData.value
                text: modelData.label
                on: (select.selected || []).indexOf(modelData.value) >= 0
                onClicked: select.changed(FieldLogic.toggled(select.selected || [], modelData.value, !on))
            }
        }
    }
}
