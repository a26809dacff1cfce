import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Names and describes a document record: after an import ("Document details") or from the
// details view ("Edit document"). The working values live in DocumentEditor; Save starts
// the store's update and closes without waiting for it, and anything else that closes the
// dialog discards every change (after an import, the import too). finished(saved) tells the
// opener which it was.
DialogFrame {
    id: dialog
    objectName: "documentEditorDialog"
    title: editor.title

    required property OrbitraStore store
    property var document: undefined
    property bool newDocument: false

    // True once a save has been started; the answer finished() gives on closing.
    property bool saved: false
    signal finished(bool saved)

    readonly property alias editor: editor

    implicitWidth: 520 + leftPadding + rightPadding

    DocumentEditor {
        id: editor
        store: dialog.store
        newDocument: dialog.newDocument
        document: dialog.document
    }

    function save() {
        if (!editor.save())
            return  // a blank name: the dialog stays as it is
        dialog.saved = true
        dialog.close()
    }

    onOpened: {
        if (dialog.newDocument)
            nameField.input.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: {
        if (!dialog.saved)
            editor.discard()
        dialog.finished(dialog.saved)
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

            DocumentFormField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                label: "Document name"
                text: editor.name
                onEdited: text => editor.name = text
                onAccepted: dialog.save()
            }

            MoneyChoiceField {
                id: categoryField
                objectName: "categoryField"
                Layout.fillWidth: true
                label: "Category"
                options: editor.categoryChoices
                value: editor.shownCategory
                onChosen: value => editor.pickCategory(value)
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    text: "Notes"
                    color: Style.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }

                // Three lines high, growing to five; past that the notes scroll inside.
                Flickable {
                    id: notesFlick
                    objectName: "notesScroll"
                    Layout.fillWidth: true
                    readonly property real lineHeight: notesArea.font.pixelSize * 1.5
                    readonly property real padding: notesArea.topPadding + notesArea.bottomPadding
                    Layout.preferredHeight: Math.max(3 * lineHeight + padding,
                                                     Math.min(notesArea.implicitHeight, 5 * lineHeight + padding))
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
                        placeholderText: "Policy number, purchase details, what this document is for…"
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
                        Accessible.name: "Notes"
                        // Enter starts a new line here; Tab moves on rather than typing a tab.
                        KeyNavigation.priority: KeyNavigation.BeforeItem
                        Keys.onTabPressed: event => {
                            tagsField.focusInput()
                            event.accepted = true
                        }
                        Keys.onBacktabPressed: event => {
                            categoryField.box.forceActiveFocus(Qt.BacktabFocusReason)
                            event.accepted = true
                        }
                        onTextChanged: editor.notes = text

                        background: FieldBackground {
                            focused: notesArea.activeFocus
                        }
                    }
                }
            }

            DocumentFormField {
                id: tagsField
                objectName: "tagsField"
                Layout.fillWidth: true
                label: "Tags"
                hint: "e.g. car, renewal, important"
                icon: "sell"
                text: editor.tagsText
                onEdited: text => editor.tagsText = text
                onAccepted: dialog.save()
            }

            // The whole row toggles, so it is one focus stop that reads as a check box.
            AbstractButton {
                id: favoriteRow
                objectName: "favoriteRow"
                Layout.fillWidth: true
                padding: 0
                implicitHeight: Math.max(52, implicitContentHeight)
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.CheckBox
                Accessible.name: "Favourite"
                Accessible.description: "Keep this document at the top of the vault"
                Accessible.checkable: true
                Accessible.checked: editor.favorite
                Accessible.onToggleAction: favoriteRow.clicked()
                Accessible.onPressAction: favoriteRow.clicked()
                Keys.onReturnPressed: favoriteRow.clicked()
                Keys.onEnterPressed: favoriteRow.clicked()
                onClicked: editor.favorite = !editor.favorite

                leftInset: -8
                rightInset: -8
                topInset: -4
                bottomInset: -4

                background: RowHighlight { control: favoriteRow }

                contentItem: RowLayout {
                    spacing: 8

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: "Favourite"
                            color: Style.text
                            font.pixelSize: 15
                            font.bold: true
                            elide: Text.ElideRight
                        }

                        Text {
                            Layout.fillWidth: true
                            text: "Keep this document at the top of the vault"
                            color: Style.textMuted
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                        }
                    }

                    Switch {
                        id: favoriteSwitch
                        objectName: "favoriteSwitch"
                        checked: editor.favorite
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        onToggled: {
                            editor.favorite = checked
                            checked = Qt.binding(() => editor.favorite)
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Style.outlineVariant
            }

            AbstractButton {
                id: expiryRow
                objectName: "expiryRow"
                Layout.fillWidth: true
                padding: 0
                implicitHeight: Math.max(52, implicitContentHeight)
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Expiry / renewal date, " + editor.expiryText
                Accessible.description: "Opens the date picker"
                Accessible.onPressAction: expiryRow.clicked()
                Keys.onReturnPressed: expiryRow.clicked()
                Keys.onEnterPressed: expiryRow.clicked()
                onClicked: {
                    picker.today = editor.today
                    picker.show(editor.pickerPreset, editor.pickerFirstDay, editor.pickerLastDay)
                }

                leftInset: -8
                rightInset: -8
                topInset: -4
                bottomInset: -4

                background: RowHighlight { control: expiryRow; hidden: picker.visible }

                contentItem: RowLayout {
                    spacing: 12

                    Icon {
                        name: "event"
                        color: Style.text
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: "Expiry / renewal date"
                            color: Style.text
                            font.pixelSize: 15
                            font.bold: true
                            elide: Text.ElideRight
                        }

                        Text {
                            objectName: "expiryText"
                            Layout.fillWidth: true
                            text: editor.expiryText
                            color: Style.textMuted
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                    }

                    AbstractButton {
                        id: removeExpiry
                        objectName: "removeExpiryButton"
                        visible: editor.hasExpiry
                        implicitWidth: 36
                        implicitHeight: 36
                        focusPolicy: Qt.StrongFocus
                        hoverEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "Remove expiry date"
                        Accessible.onPressAction: removeExpiry.clicked()
                        ToolTip.visible: hovered
                        ToolTip.text: "Remove expiry date"
                        ToolTip.delay: 600
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: editor.clearExpiry()

                        contentItem: Icon {
                            name: "close"
                            size: 18
                            color: Style.textMuted
                        }

                        background: Rectangle {
                            radius: width / 2
                            color: removeExpiry.down ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.14)
                                 : removeExpiry.hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.07)
                                 : "transparent"
                            border.width: removeExpiry.visualFocus ? 2 : 0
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
                        expiryRow.hoverEnabled = false
                        expiryRow.hoverEnabled = true
                    }
                    onPicked: date => editor.pickExpiry(date)
                }
            }

            WarningMultiSelect {
                objectName: "alertSelect"
                Layout.fillWidth: true
                visible: editor.hasExpiry
                title: editor.warningTitle
                options: editor.warningChoices
                selected: editor.warningDays
                onChanged: selected => editor.warningDays = selected
            }
        }

        RowLayout {
            Layout.fillWidth: true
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
