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

            delegate: AbstractButton {
                id: chip
                Accessible.onToggleAction: chip.clicked()

                required property var modelData
                readonly property bool on: (select.selected || []).indexOf(modelData.value) >= 0

                objectName: "chip_" + modelData.value
                text: modelData.label
                checkable: false  // the caller's `selected` decides, not a click
                checked: on
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                implicitWidth: chipRow.implicitWidth + 2 * 14
                implicitHeight: 34
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: on
                Accessible.name: text

                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: select.changed(FieldLogic.toggled(select.selected || [], modelData.value, !on))

                background: Rectangle {
                    radius: 10
                    color: chip.on ? Style.primary : "transparent"
                    border.width: chip.on ? 0 : 1
                    border.color: Style.outline

                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: chip.on ? Style.textPrimary : Style.text
                        opacity: chip.down ? 0.14 : chip.hovered ? 0.07 : 0
                    }

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: parent.radius + 3
                        color: "transparent"
                        border.width: 2
                        border.color: Style.primary
                        visible: chip.visualFocus
                    }
                }

                contentItem: Item {
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "check"
                            size: 16
                            color: Style.textPrimary
                            visible: chip.on
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.text
                            color: chip.on ? Style.textPrimary : Style.text
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
