import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// One document: a preview of its file, its facts and every action on it. It follows the
// store while open (the record with `documentId`), so favourites, edits, relinks and moves
// show at once; once the record is gone only the dimmed window is left. Messages go to
// `source`, the screen that opened it.
DialogFrame {
    id: dialog
    objectName: "documentDetailsDialog"
    title: details.name

    required property OrbitraStore store
    required property string documentId
    property Item source: null

    implicitWidth: 640 + leftPadding + rightPadding
    padding: details.hasDocument ? 24 : 0
    background.visible: details.hasDocument

    readonly property alias model: details

    DocumentDetailsModel {
        id: details
        store: dialog.store
        documentId: dialog.documentId
    }

    DocumentActions {
        id: actions
        store: dialog.store
        onMessage: (text, source) => Messages.show(text, source)
    }

    function edit() {
        return DocumentDialogs.showDocumentEditorDialog(dialog.parent, dialog.store, details.current, false)
    }

    function confirmDelete() {
        const id = dialog.documentId
        const confirm = Dialogs.open("ConfirmDialog.qml", dialog.parent, {
            objectName: "documentDeleteConfirm",
            title: "Delete document?",
            message: details.deleteMessage,
            actionText: "Delete"
        })
        if (confirm) {
            confirm.accepted.connect(function() {
                if (dialog.opened)
                    dialog.close()
                // The delete runs on after this dialog and its actions object are gone.
                actions.deleteSoon(id)
            })
        }
        return confirm
    }

    onOpened: if (details.hasDocument) doneButton.forceActiveFocus(Qt.TabFocusReason)

    // As the popup's only child, so that ids inside it need no deferred contentItem.
    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        visible: details.hasDocument

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                objectName: "detailsTitle"
                Layout.fillWidth: true
                text: details.name
                color: Style.text
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            IconButton {
                objectName: "favoriteButton"
                iconName: details.favorite ? "star" : "star_border"
                iconFilled: details.favorite
                label: details.favorite ? "Remove favourite" : "Add to favourites"
                tone: "flat"
                onClicked: actions.toggleFavorite(dialog.documentId)
            }
        }

        FormScroller {
            id: body
            objectName: "detailsBody"
            Layout.fillWidth: true
            Layout.leftMargin: -margin
            Layout.rightMargin: -margin
            Layout.preferredHeight: implicitHeight
            maximumHeight: Math.max(240, (dialog.parent ? dialog.parent.height : 800) - 220)
            spacing: 16

            Loader {
                objectName: "preview"
                Layout.fillWidth: true
                sourceComponent: details.previewKind === "image" ? imagePreview
                               : details.previewKind === "fakePdf" ? fakePdfBanner
                               : details.previewKind === "pdf" ? pdfPreview
                               : details.previewKind === "icon" ? iconPreview : null
            }

            Flow {
                objectName: "detailPills"
                Layout.fillWidth: true
                spacing: 10

                Repeater {
                    model: details.pills
                    delegate: StatusPill {
                        required property var modelData
                        text: modelData.text
                        urgent: modelData.alert
                    }
                }
            }

            Flow {
                objectName: "detailTags"
                Layout.fillWidth: true
                visible: details.tags.length > 0
                spacing: 8

                Repeater {
                    model: details.tags
                    delegate: Rectangle {
                        required property string modelData
                        implicitWidth: tagText.implicitWidth + 24
                        implicitHeight: 32
                        radius: 10
                        color: "transparent"
                        border.width: 1
                        border.color: Style.outline
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData

                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: parent.modelData
                            color: Style.text
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            InfoBanner {
                objectName: "missingBanner"
                Layout.fillWidth: true
                visible: details.missing
                color: Style.card
                icon: "link_off"
                title: "File cannot be found"
                message: "The document record is safe, but the original file path no longer exists. Relink the file to repair it."
            }

            InfoBanner {
                objectName: "expiryBanner"
                Layout.fillWidth: true
                visible: details.hasExpiry
                color: Style.card
                icon: "event"
                title: details.expiryTitle
                message: details.expiryText
            }

            InfoBanner {
                objectName: "notesBanner"
                Layout.fillWidth: true
                visible: details.notes.length > 0
                color: Style.card
                icon: "notes"
                title: "Notes"
                message: details.notes
            }

            Card {
                objectName: "fileCard"
                Layout.fillWidth: true
                implicitHeight: fileColumn.implicitHeight + 24

                ColumnLayout {
                    id: fileColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    spacing: 10

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Added " + details.addedText

                        Icon { name: "calendar_today" }

                        Text {
                            Layout.fillWidth: true
                            text: "Added"
                            color: Style.text
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }

                        Text {
                            objectName: "addedText"
                            text: details.addedText
                            color: Style.textMuted
                            font.pixelSize: 14
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Style.outlineVariant
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Stored file " + details.path

                        Icon {
                            Layout.alignment: Qt.AlignTop
                            name: "folder"
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Text {
                                text: "Stored file"
                                color: Style.text
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }

                            Text {
                                objectName: "pathText"
                                Layout.fillWidth: true
                                text: details.path
                                color: Style.textMuted
                                font.pixelSize: 13
                                wrapMode: Text.WrapAnywhere
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Style.gap

                DialogButton {
                    objectName: "openButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: details.openText
                    iconName: "open_in_new"
                    filled: true
                    enabled: !details.missing
                    onClicked: actions.open(details.current, dialog.source)
                }

                DialogButton {
                    objectName: "editButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Edit details"
                    iconName: "edit"
                    outlined: true
                    onClicked: dialog.edit()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Style.gap

                DialogButton {
                    objectName: "relinkButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Relink file"
                    iconName: "link"
                    outlined: true
                    onClicked: actions.relink(dialog.documentId, dialog.source)
                }

                DialogButton {
                    objectName: "moveButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    visible: !details.managed
                    text: "Move into vault"
                    iconName: "move_to_inbox"
                    outlined: true
                    enabled: !details.missing
                    onClicked: actions.moveIntoVault(dialog.documentId, dialog.source)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            DialogButton {
                objectName: "deleteButton"
                text: "Delete"
                iconName: "delete"
                onClicked: dialog.confirmDelete()
            }

            Item { Layout.fillWidth: true }

            DialogButton {
                id: doneButton
                objectName: "doneButton"
                text: "Done"
                filled: true
                onClicked: dialog.close()
            }
        }
    }

    Component {
        id: imagePreview

        Item {
            implicitHeight: Math.min(320, picture.implicitHeight > 0 ? picture.paintedHeight : 120)

            Image {
                id: picture
                objectName: "imagePreview"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                height: 320
                source: details.fileUrl
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                // Decoded no larger than shown: a camera photo would otherwise take 100 MB.
                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(320 * Screen.devicePixelRatio)
                cache: false
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Preview of " + details.name
            }

            // Rounded corners: a ring in the dialog's colour just outside the painted image.
            Rectangle {
                anchors.centerIn: picture
                width: picture.paintedWidth + 16
                height: picture.paintedHeight + 16
                radius: 18 + 8
                color: "transparent"
                border.width: 8
                border.color: Style.surface
                visible: picture.status === Image.Ready
            }

            Text {
                anchors.centerIn: parent
                visible: picture.status === Image.Error
                text: "This image cannot be shown."
                color: Style.textMuted
                font.pixelSize: 14
            }
        }
    }

    Component {
        id: fakePdfBanner

        InfoBanner {
            objectName: "fakePdfBanner"
            color: Style.errorContainer
            icon: "warning"
            title: "PDF preview unavailable"
            message: "This file has a .pdf name, but its contents do not appear to be a valid PDF. Orbitra will not try to render it. You can relink it to a valid PDF or open the original file externally."
        }
    }

    Component {
        id: pdfPreview

        ColumnLayout {
            spacing: 8

            PdfPreview {
                objectName: "pdfPreview"
                Layout.fillWidth: true
                Layout.preferredHeight: 360
                source: details.fileUrl
            }

            Text {
                Layout.fillWidth: true
                text: "PDF preview • scroll or zoom here, or use Open PDF for your desktop's full PDF viewer."
                color: Style.textMuted
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    Component {
        id: iconPreview

        Item {
            implicitHeight: 92

            DocumentThumbnail {
                objectName: "iconPreview"
                anchors.horizontalCenter: parent.horizontalCenter
                thumbnail: details.thumbnail
                size: 92
                backdrop: Style.surface
            }
        }
    }
}
