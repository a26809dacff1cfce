import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The inbox's review: each offered file with the category its name suggests; a file can be
// left out, and one that cannot be added says why. "Add" hands the chosen names to the inbox,
// which copies them into the vault in one change.
DialogFrame {
    id: dialog
    objectName: "inboxReview"

    required property DocumentInbox inbox
    // Names the user left out, as keys; replaced (not changed in place) so bindings see it.
    property var leftOut: ({})
    readonly property var chosen: {
        const names = []
        for (const file of inbox.files)
            if (file.addable && !leftOut[file.name])
                names.push(file.name)
        return names
    }

    implicitWidth: 520

    onOpened: {
        if (fileList.count > 0)
            fileList.forceActiveFocus(Qt.TabFocusReason)
        else
            cancelButton.forceActiveFocus(Qt.TabFocusReason)
    }

    function toggle(name) {
        const next = Object.assign({}, leftOut)
        if (next[name])
            delete next[name]
        else
            next[name] = true
        leftOut = next
    }

    function accept() {
        if (dialog.chosen.length === 0)
            return
        dialog.inbox.add(dialog.chosen)
        dialog.close()
    }

    contentItem: ColumnLayout {
        readonly property string title: "Files in your inbox"
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: parent.title
            color: Style.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            Layout.fillWidth: true
            text: "Each file is moved into the vault and leaves the inbox once its copy is safely stored."
            color: Style.textMuted
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        ListView {
            id: fileList
            objectName: "inboxFiles"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 320)
            clip: true
            model: dialog.inbox.files
            keyNavigationEnabled: true
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Files in your inbox"
            // Space leaves the current file out or takes it back; Enter adds what is chosen.
            Keys.onSpacePressed: if (currentItem) currentItem.toggle()
            Keys.onReturnPressed: dialog.accept()
            Keys.onEnterPressed: dialog.accept()
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property bool addable: modelData.addable
                readonly property bool included: addable && !dialog.leftOut[modelData.name]
                objectName: "inboxFile_" + index
                width: ListView.view.width
                implicitHeight: rowLayout.implicitHeight + 16
                radius: 8
                color: ListView.isCurrentItem && fileList.activeFocus ? Style.secondaryContainer : "transparent"
                border.width: ListView.isCurrentItem && fileList.activeFocus ? 2 : 0
                border.color: Style.primary
                Accessible.role: addable ? Accessible.CheckBox : Accessible.StaticText
                Accessible.checkable: addable
                Accessible.checked: included
                Accessible.name: modelData.name + ", " + (addable ? modelData.category + ", " + modelData.size
                                                                  : modelData.reason)
                Accessible.onToggleAction: toggle()
                Accessible.onPressAction: toggle()

                function toggle() {
                    if (addable)
                        dialog.toggle(modelData.name)
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: row.addable
                    onClicked: {
                        fileList.currentIndex = row.index
                        row.toggle()
                    }
                }

                RowLayout {
                    id: rowLayout
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 12

                    Icon {
                        name: !row.addable ? "block" : row.included ? "check_box" : "check_box_outline_blank"
                        color: row.addable ? Style.primary : Style.textMuted
                        size: 22
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            color: Style.text
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            elide: Text.ElideMiddle
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.addable ? row.modelData.category + " · " + row.modelData.size + " · No expiry"
                                              : row.modelData.reason
                            color: row.addable ? Style.textMuted : Style.error
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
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
                objectName: "addButton"
                text: dialog.chosen.length === 1 ? "Add 1 document" : "Add " + dialog.chosen.length + " documents"
                filled: true
                enabled: dialog.chosen.length > 0 && !dialog.inbox.busy
                onClicked: dialog.accept()
            }
        }
    }
}
