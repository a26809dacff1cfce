import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The columns of a CSV statement: a few of its rows, what each column holds (one choice per
// column), and, when the file leaves them open, its encoding, date order and decimal mark.
// Import reads the file with these choices; a line it cannot read is said here and the
// dialog stays. Cancel, Escape or a click outside ends the import.
DialogFrame {
    id: dialog
    objectName: "statementMappingDialog"

    required property StatementImport importer
    property bool accepted: false

    implicitWidth: 880
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    // The keyboard starts on the first column's choice.
    onOpened: {
        const first = columns.itemAtIndex(0)
        ;(first ? first.roleBox : columns).forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: if (!accepted) importer.cancel()

    Connections {
        target: dialog.importer
        function onMappingClosed() {
            dialog.accepted = true
            dialog.close()
        }
    }

    function accept() {
        if (importButton.enabled)
            importer.acceptMapping()
    }

    contentItem: MoneyDialogLayout {
        title: "Columns of " + dialog.importer.fileName
        onConfirmRequested: dialog.accept()

        Text {
            objectName: "mappingNote"
            Layout.fillWidth: true
            text: dialog.importer.mappingNote
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: columns
            objectName: "mappingColumns"
            Layout.fillWidth: true
            Layout.preferredHeight: 92 + 34 * Math.max(1, dialog.importer.previewRows.length)
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.importer.columnTitles
            Accessible.role: Accessible.Table
            Accessible.name: "Columns of the statement"
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: ColumnLayout {
                id: column
                required property int index
                required property string modelData
                readonly property alias roleBox: roleBox
                readonly property int role: dialog.importer.columnRoles[index] || 0
                width: 168
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    text: column.modelData
                    color: Style.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Accessible.role: Accessible.ColumnHeader
                    Accessible.name: text
                }

                ComboBox {
                    id: roleBox
                    objectName: "role_" + column.index
                    Layout.fillWidth: true
                    model: dialog.importer.roleNames
                    currentIndex: column.role
                    Accessible.role: Accessible.ComboBox
                    Accessible.name: column.modelData + " holds: " + displayText
                    Accessible.onPressAction: roleBox.popup.open()
                    onActivated: index => dialog.importer.setColumnRole(column.index, index)
                    // Stepping through the roles with the arrows would hand each one to this
                    // column on the way, taking it from the column that had it: open the list.
                    Keys.onUpPressed: event => roleBox.openList(event)
                    Keys.onDownPressed: event => roleBox.openList(event)
                    function openList(event) {
                        if (popup.visible)
                            event.accepted = false
                        else
                            popup.open()
                    }
                    onActiveFocusChanged: if (activeFocus) columns.positionViewAtIndex(column.index, ListView.Contain)
                }

                Repeater {
                    model: dialog.importer.previewRows
                    delegate: Rectangle {
                        id: cell
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        implicitHeight: 28
                        radius: 6
                        color: column.role > 0 ? Style.field : "transparent"
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            verticalAlignment: Text.AlignVCenter
                            text: cell.modelData[column.index] || ""
                            color: column.role > 0 ? Style.text : Style.textMuted
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            Accessible.role: Accessible.Cell
                            Accessible.name: text
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                text: "Header rows above the first transaction"
                color: Style.text
                font.pixelSize: 14
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
            SpinBox {
                objectName: "headerRows"
                from: 0
                to: Math.max(0, dialog.importer.rowCount - 1)
                value: dialog.importer.headerRows
                editable: true
                Accessible.name: "Header rows above the first transaction"
                onValueModified: dialog.importer.headerRows = value
            }
        }

        Choice {
            objectName: "encodingChoice"
            visible: dialog.importer.askEncoding
            label: "The file's characters could be read more than one way. Its encoding:"
            options: dialog.importer.encodings
            selected: dialog.importer.encoding
            onChosen: index => dialog.importer.encoding = index
        }

        Choice {
            objectName: "dateOrderChoice"
            visible: dialog.importer.askDateOrder
            label: "Every date could be day first or month first. The dates are:"
            options: dialog.importer.dateOrders
            selected: dialog.importer.dateOrder
            onChosen: index => dialog.importer.dateOrder = index
        }

        Choice {
            objectName: "decimalMarkChoice"
            visible: dialog.importer.askDecimalMark
            label: "The amounts' decimal mark:"
            options: dialog.importer.decimalMarks
            selected: dialog.importer.decimalMark
            onChosen: index => dialog.importer.decimalMark = index
        }

        FieldError {
            objectName: "mappingProblem"
            text: dialog.importer.mappingProblem
        }

        actions: [
            Item { Layout.fillWidth: true },
            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            },
            DialogButton {
                id: importButton
                objectName: "importButton"
                text: "Import"
                filled: true
                enabled: dialog.importer.mappingProblem.length === 0 && !dialog.importer.reading
                onClicked: dialog.accept()
            }
        ]
    }

    component Choice: ColumnLayout {
        id: choice
        property string label
        property var options: []
        property int selected
        signal chosen(int index)
        Layout.fillWidth: true
        spacing: 6
        Text {
            Layout.fillWidth: true
            text: choice.label
            color: Style.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: choice.options
                delegate: ChoiceChip {
                    required property string modelData
                    required property int index
                    objectName: choice.objectName + "_" + index
                    text: modelData
                    on: choice.selected === index
                    onClicked: choice.chosen(index)
                }
            }
        }
    }
}
