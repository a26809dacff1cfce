import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The Documents tab: the vault's counts, what expires soon, what was opened lately, and the
// documents themselves with search, favourites and category filters. Everything shown comes
// from DocumentsPageModel, rebuilt on every store change and every filter change.
PageFrame {
    id: page
    objectName: "documentsPage"

    required property OrbitraStore store

    title: "Documents"
    subtitle: "Your private Orbitra document vault"

    readonly property alias model: pageModel

    function openDetails(document) {
        opener.showDocumentDetails(document)
    }

    function openEditor(document, newDocument) {
        return DocumentDialogs.showDocumentEditorDialog(page, page.store, document, newDocument)
    }

    function reviewInbox() {
        if (pageModel.inbox)
            return Dialogs.open("DocumentInboxReview.qml", page, { inbox: pageModel.inbox })
        return null
    }

    function addDocument() {
        opener.importDocument()
    }

    // What a drop on the window hands over while this tab shows.
    function filesDropped(urls) {
        opener.dropFiles(urls)
    }

    // Over the whole window while the tab shows, so that a drop anywhere on it is taken.
    DropArea {
        objectName: "documentDropArea"
        parent: page.Window.contentItem
        anchors.fill: parent
        enabled: page.visible && !opener.importing
        z: 1000
        onEntered: (drag) => drag.accepted = drag.hasUrls
        onDropped: (drop) => {
            if (!drop.hasUrls)
                return
            drop.acceptProposedAction()
            page.filesDropped(drop.urls)
        }
    }

    actions: [
        IconButton {
            objectName: "favoritesToggle"
            iconName: pageModel.favoritesOnly ? "star" : "star_border"
            iconFilled: pageModel.favoritesOnly
            label: pageModel.favoritesOnly ? "Show all documents" : "Show favourites only"
            onClicked: pageModel.favoritesOnly = !pageModel.favoritesOnly
        },
        IconButton {
            objectName: "addDocumentButton"
            iconName: "add"
            label: "Add document"
            tone: "primary"
            enabled: !opener.importing
            onClicked: page.addDocument()
        }
    ]

    DocumentsPageModel {
        id: pageModel
        store: page.store
    }

    DocumentOpener {
        id: opener
        store: page.store
        context: page
    }

    InfoBanner {
        objectName: "vaultBanner"
        Layout.fillWidth: true
        icon: "lock"
        title: "Orbitra Vault"
        message: "New uploads are copied into Orbitra's private app storage. They stay local on this device and are not uploaded to a cloud service."
    }

    // Files that arrived in the inbox folder, offered for the vault.
    Card {
        id: inboxOffer
        objectName: "inboxOffer"
        readonly property string offer: pageModel.inbox ? pageModel.inbox.offerText : ""
        Layout.fillWidth: true
        visible: offer.length > 0
        implicitHeight: inboxRow.implicitHeight + 24
        tappable: visible
        Accessible.name: offer + ". Review"
        onTapped: page.reviewInbox()

        RowLayout {
            id: inboxRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 16
            spacing: 12

            Icon { name: "move_to_inbox"; color: Style.primary }

            Text {
                Layout.fillWidth: true
                text: inboxOffer.offer + " · Review"
                color: Style.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }

            Icon { name: "chevron_right"; color: Style.textMuted }
        }
    }

    Connections {
        target: pageModel.inbox
        function onMessage(text) { Messages.show(text, page) }
    }

    // A copy into the vault under way (a large file takes a while).
    Card {
        id: copying
        objectName: "copyProgress"
        readonly property real total: pageModel.vault ? pageModel.vault.documentCopyTotal : 0
        readonly property real done: pageModel.vault ? pageModel.vault.documentCopyDone : 0
        Layout.fillWidth: true
        visible: total > 0
        implicitHeight: copyColumn.implicitHeight + 32
        Accessible.role: Accessible.ProgressBar
        Accessible.name: copyText.text

        ColumnLayout {
            id: copyColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 16
            spacing: 8

            Text {
                id: copyText
                Layout.fillWidth: true
                text: "Copying into the vault… " + (copying.total > 0 ? Math.floor(100 * copying.done / copying.total) : 0) + "%"
                color: Style.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }

            ProgressBar {
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, copying.total)
                value: copying.done
            }
        }
    }

    Flow {
        id: stats
        objectName: "documentStats"
        Layout.fillWidth: true
        spacing: 10
        readonly property real cardWidth: width >= 650 ? (width - 20) / 3 : (width - 10) / 2

        StatCard {
            objectName: "documentCountCard"
            width: stats.cardWidth
            label: "Documents"
            value: pageModel.documentCount
            icon: "file_copy"
        }

        StatCard {
            objectName: "expiringCountCard"
            width: stats.cardWidth
            label: "Expiring soon"
            value: pageModel.expiringCount
            icon: "event_busy"
        }

        StatCard {
            objectName: "missingCountCard"
            width: stats.cardWidth
            label: "Missing files"
            value: pageModel.missingCount
            icon: "link_off"
        }
    }

    SectionTitle {
        objectName: "expiringTitle"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: pageModel.expiring.length > 0
        text: "Expiring soon"
    }

    ColumnLayout {
        objectName: "expiringList"
        Layout.fillWidth: true
        visible: pageModel.expiring.length > 0
        spacing: 8

        Repeater {
            model: pageModel.expiring

            delegate: Card {
                id: tile
                required property var modelData
                objectName: "expiringTile"
                Layout.fillWidth: true
                tappable: true
                implicitHeight: tileRow.implicitHeight + 28
                Accessible.name: modelData.accessibleName
                onTapped: page.openDetails(modelData.document)

                RowLayout {
                    id: tileRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 14

                    Icon {
                        name: "event_busy"
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: tile.modelData.name
                            color: Style.text
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                        }

                        Text {
                            Layout.fillWidth: true
                            text: tile.modelData.line
                            color: Style.textMuted
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }

                    StatusPill {
                        objectName: "expiringPill"
                        text: tile.modelData.pill
                        urgent: tile.modelData.alert
                    }
                }
            }
        }
    }

    SectionTitle {
        objectName: "recentTitle"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: pageModel.recent.length > 0
        text: "Recently opened"
    }

    ListView {
        id: recentStrip
        objectName: "recentStrip"
        Layout.fillWidth: true
        Layout.preferredHeight: 116
        visible: pageModel.recent.length > 0
        orientation: ListView.Horizontal
        spacing: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageModel.recent
        Accessible.role: Accessible.List
        Accessible.name: "Recently opened"

        delegate: Card {
            id: recentCard
            required property var modelData
            objectName: "recentCard"
            width: 220
            height: 116
            tappable: true
            radius: 18
            Accessible.name: modelData.accessibleName
            onTapped: page.openDetails(modelData.document)
            // Tab into a card further along the strip scrolls it into view.
            onActiveFocusChanged: if (activeFocus) recentStrip.positionViewAtIndex(index, ListView.Contain)
            required property int index

            RowLayout {
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12

                DocumentThumbnail {
                    Layout.alignment: Qt.AlignTop
                    thumbnail: recentCard.modelData.thumbnail
                    size: 48
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4

                    Text {
                        Layout.fillWidth: true
                        text: recentCard.modelData.name
                        color: Style.text
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }

                    Text {
                        Layout.fillWidth: true
                        text: recentCard.modelData.opened
                        color: Style.textMuted
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    SearchField {
        id: search
        objectName: "documentSearch"
        Layout.fillWidth: true
        Layout.topMargin: 8
        placeholderText: "Search documents, notes, tags and categories"
        Accessible.name: "Search documents"
        Accessible.description: placeholderText
        text: pageModel.searchText
        onTextEdited: pageModel.searchText = text
        onCleared: pageModel.searchText = ""
    }

    ChipRow {
        objectName: "categoryChips"
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        visible: pageModel.chips.length >= 2
        model: pageModel.chips
        chipPrefix: "categoryChip_"
        selected: pageModel.category
        Accessible.name: "Categories"
        onChosen: chip => pageModel.category = chip
    }

    ListPreview {
        objectName: "documentList"
        title: "Documents"
        model: pageModel.documents
        delegate: documentDelegate
        spacing: 10
    }

    EmptyCard {
        objectName: "noDocumentsCard"
        Layout.fillWidth: true
        visible: !pageModel.hasShown
        icon: pageModel.emptyIcon
        message: pageModel.emptyText
    }

    // A document's card, in the first rows above and in the "Show all" list.
    Component {
        id: documentDelegate
        DocumentVaultCard {
            required property var modelData
            objectName: "documentCard"
            width: parent ? parent.width : 0
            document: modelData
            onTapped: page.openDetails(modelData.document)
        }
    }
}
