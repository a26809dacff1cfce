import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The files of one drop before they are added: each file's name and the category its name
// suggests, or why it cannot be added. The main button adds every file that can be, as one
// change; Cancel, Escape or a click outside adds nothing.
DialogFrame {
    id: dialog
    objectName: "documentDropReview"

    required property var files        // rows of name, path, category, refusal
    required property string summary
    required property string actionText
    required property DocumentActions actions
    property Item source: null

    title: "Add dropped files"
    implicitWidth: 520

    onOpened: (actionButton.enabled ? actionButton : cancelButton).forceActiveFocus(Qt.TabFocusReason)

    function add() {
        const paths = []
        const names = []
        for (let i = 0; i < files.length; ++i) {
            if (files[i].refusal.length === 0) {
                paths.push(files[i].path)
                names.push(files[i].name)
            }
        }
        close()
        actions.importDropped(paths, names, source)
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: dialog.title
            color: Style.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "dropSummary"
            Layout.fillWidth: true
            text: dialog.summary
            color: Style.textMuted
            font.pixelSize: 15
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: list
            objectName: "dropFiles"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 320)
            clip: true
            model: dialog.files
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                required property var modelData
                width: ListView.view.width
                height: row.implicitHeight + 16
                radius: 10
                color: modelData.refusal.length > 0 ? Style.errorContainer : Style.surface
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name + ", " + (modelData.refusal.length > 0 ? "cannot be added: " + modelData.refusal
                                                                                         : modelData.category)

                RowLayout {
                    id: row
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 10

                    Icon {
                        name: modelData.refusal.length > 0 ? "block" : "description"
                        color: modelData.refusal.length > 0 ? Style.error : Style.textMuted
                        size: 22
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: modelData.name
                            color: Style.text
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            elide: Text.ElideMiddle
                        }

                        Text {
                            Layout.fillWidth: true
                            text: modelData.refusal.length > 0 ? "Cannot be added: " + modelData.refusal
                                                               : modelData.category + " · no expiry date"
                            color: modelData.refusal.length > 0 ? Style.error : Style.textMuted
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8

            Item { Layout.fillWidth: true }

            DialogButton {
                id: cancelButton
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            }

            DialogButton {
                id: actionButton
                objectName: "actionButton"
                text: dialog.actionText.length > 0 ? dialog.actionText : "Add documents"
                enabled: dialog.actionText.length > 0
                filled: true
                onClicked: dialog.add()
            }
        }
    }
}
