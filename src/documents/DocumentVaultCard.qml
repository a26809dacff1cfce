import QtQuick
import QtQuick.Layouts
import Orbitra

// One document in the vault list. `document` is the card's data from DocumentsPageModel; a
// tap (or Enter/Space) emits tapped(), which opens the details.
Card {
    id: card

    property var document: ({})

    tappable: true
    radius: 18
    implicitWidth: 320
    implicitHeight: row.implicitHeight + 28
    Accessible.name: document.accessibleName || ""

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 14

        DocumentThumbnail {
            Layout.alignment: Qt.AlignTop
            thumbnail: card.document.thumbnail || ({})
            size: 54
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Text {
                    objectName: "documentName"
                    Layout.fillWidth: implicitWidth > width
                    Layout.maximumWidth: implicitWidth
                    text: card.document.name || ""
                    color: Style.text
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Icon {
                    objectName: "favoriteMark"
                    visible: !!card.document.favorite
                    name: "star"
                    filled: true
                    size: 16
                    color: Style.primary
                }

                Item { Layout.fillWidth: true }
            }

            Text {
                objectName: "documentDetail"
                Layout.fillWidth: true
                text: card.document.detail || ""
                color: Style.textMuted
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 2
                visible: (card.document.tags || []).length > 0
                spacing: 6

                Repeater {
                    model: card.document.tags || []

                    delegate: Rectangle {
                        required property string modelData
                        implicitWidth: tagText.implicitWidth + 16
                        implicitHeight: tagText.implicitHeight + 6
                        radius: height / 2
                        color: Style.containerHighest

                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: parent.modelData
                            color: Style.text
                            font.pixelSize: 11
                            font.weight: Font.Bold
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 6

                Icon {
                    visible: (card.document.statusIcon || "").length > 0
                    name: card.document.statusIcon || ""
                    size: 16
                    color: status.color
                }

                Text {
                    id: status
                    objectName: "documentStatus"
                    Layout.fillWidth: true
                    text: card.document.statusText || ""
                    color: card.document.statusAlert ? Style.error : card.document.statusBold ? Style.text : Style.textMuted
                    font.pixelSize: 13
                    font.weight: card.document.statusBold ? Font.Bold : Font.Normal
                    elide: Text.ElideRight
                }
            }
        }

        Icon {
            name: "chevron_right"
            color: Style.textMuted
        }
    }
}
