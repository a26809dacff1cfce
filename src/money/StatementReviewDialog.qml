import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The review of a bank statement before it is imported: what each line will become, each
// changeable, then one import of them all. Every text comes from StatementReview.
//
// Keyboard: the list takes the focus; Up and Down move between lines, Enter or Space opens
// the line's choices, C its category; Tab goes on to Cancel and Import.
DialogFrame {
    id: dialog
    objectName: "statementReviewDialog"

    required property OrbitraStore store
    property var account  // a StatementAccount, as the readers hand it on
    readonly property alias review: review

    title: "Review bank statement"
    implicitWidth: 760
    height: Math.min(720, parent ? parent.height - 32 : 720)

    StatementReview {
        id: review
        store: dialog.store
        onFinished: dialog.close()
        onMatched: {
            list.currentIndex = 0
            list.positionViewAtBeginning()
        }
        onFailed: message => Messages.show(message, dialog.parent)
    }

    Component.onCompleted: if (dialog.account !== undefined) review.review(dialog.account)
    onOpened: list.forceActiveFocus()
    onClosed: review.cancel()

    // Opens the menu of `kind` ("fate" or "category") for row `row`, under `anchor`.
    function openMenu(kind, row, anchor) {
        if (row < 0 || row >= list.count)
            return
        list.currentIndex = row
        const item = anchor || list.currentItem
        choiceMenu.kind = kind
        choiceMenu.row = row
        choiceMenu.texts = kind === "fate" ? review.choices(row) : review.categories
        choiceMenu.current = kind === "fate" ? review.choiceIndex(row)
                                             : review.categories.indexOf(review.rows.get(row).category)
        choiceMenu.parent = item
        choiceMenu.x = item ? item.width - choiceMenu.width : 0
        choiceMenu.y = item ? item.height : 0
        choiceMenu.open()
        // The choice in force is where the keyboard starts.
        choiceMenu.currentIndex = Math.max(0, choiceMenu.current)
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.title
            color: Style.text
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "reviewHeading"
            Layout.fillWidth: true
            visible: text.length > 0
            text: [review.accountLabel, review.dateRange].filter(t => t.length > 0).join(" · ")
            color: Style.textMuted
            font.pixelSize: 14
            elide: Text.ElideRight
        }

        Text {
            objectName: "reviewSummary"
            Layout.fillWidth: true
            visible: !review.busy
            text: review.summary.length > 0 ? review.summary : "No lines to import"
            color: Style.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            Layout.fillWidth: true
            visible: !review.busy
            text: review.tolerance
            color: Style.textMuted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }

        ColumnLayout {
            objectName: "reviewProgress"
            Layout.fillWidth: true
            visible: review.busy
            spacing: 8
            Text {
                text: "Matching the statement with your records…"
                color: Style.text
                font.pixelSize: 15
            }
            ProgressBar {
                Layout.fillWidth: true
                value: review.progress
                Accessible.name: "Matching progress"
            }
        }

        ListView {
            id: list
            objectName: "reviewList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 160
            clip: true
            model: review.rows
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Accessible.role: Accessible.List
            Accessible.name: "Statement lines"

            Keys.onReturnPressed: dialog.openMenu("fate", currentIndex, null)
            Keys.onEnterPressed: dialog.openMenu("fate", currentIndex, null)
            Keys.onSpacePressed: dialog.openMenu("fate", currentIndex, null)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_C && currentItem && currentItem.categorised) {
                    dialog.openMenu("category", currentIndex, null)
                    event.accepted = true
                }
            }

            delegate: ReviewRow {
                width: ListView.view.width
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
                objectName: "importButton"
                text: review.importText
                filled: true
                enabled: !review.busy && review.importCount > 0
                onClicked: review.importAll()
            }
        }
    }

    // One tooltip for every line's category pill, shown over the pill under the mouse.
    function showCategoryTip(pill, text) {
        if (!pill) {
            categoryTip.close()
            return
        }
        categoryTip.parent = pill
        categoryTip.text = text
        categoryTip.open()
    }

    ToolTip {
        id: categoryTip
        objectName: "categoryTip"
    }

    Menu {
        id: choiceMenu
        objectName: "choiceMenu"
        property string kind
        property int row: -1
        property var texts: []
        property int current: -1
        width: 280
        modal: true
        background: Rectangle {
            implicitWidth: 280
            radius: 16
            color: Style.raised
            border.width: Style.dark ? 1 : 0
            border.color: Style.outlineVariant
        }
        onClosed: list.forceActiveFocus()

        Instantiator {
            model: choiceMenu.texts
            delegate: MenuItem {
                required property int index
                required property string modelData
                objectName: "choice_" + index
                text: modelData
                checkable: true
                checked: index === choiceMenu.current
                font.capitalization: Font.MixedCase
                // A tick for the choice in force: Material's box draws a white tick on the
                // accent, which is white itself in the dark theme.
                indicator: Icon {
                    x: parent.leftPadding
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 20
                    visible: parent.checked
                }
                Accessible.name: text
                onTriggered: {
                    if (choiceMenu.kind === "fate")
                        review.choose(choiceMenu.row, index)
                    else
                        review.setCategory(choiceMenu.row, modelData)
                }
            }
            onObjectAdded: (index, object) => choiceMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => choiceMenu.removeItem(object)
        }
    }

    // One line of the statement. Rows are pooled and handed another line as the list
    // scrolls, so a row keeps no state of its own beyond its line's roles (every text made
    // by StatementReview), and it is built from plain items at fixed sizes: a reused row
    // only lays out its texts again.
    component ReviewRow: Rectangle {
        id: row
        required property int index
        required property string name
        required property string amount
        required property bool credit
        required property string fateText
        required property string detail
        required property bool skipped
        required property bool flagged
        required property bool categorised
        required property string spoken
        required property string fateSpoken
        required property string categorySpoken
        required property string categoryHint
        readonly property bool current: ListView.isCurrentItem

        height: 64
        // Opaque in the dialog's own colour unless current: the renderer then skips what lies
        // under a row and keeps its record of what changed simple, which halves a frame's
        // drawing while the list scrolls.
        color: current ? Style.containerHighest : dialog.background.color
        radius: current ? 12 : 0
        // The focus ring of the current line while the list has the keyboard.
        border.width: current && list.activeFocus ? 2 : 0
        border.color: Style.primary
        Accessible.role: Accessible.ListItem
        Accessible.name: spoken

        MouseArea {
            anchors.fill: parent
            onClicked: list.currentIndex = row.index
        }

        Item {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            opacity: row.skipped ? 0.6 : 1

            Icon {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                name: row.flagged ? "error" : row.credit ? "south_west" : "north_east"
                size: 20
                color: row.flagged ? Style.error : Style.textMuted
            }

            Column {
                anchors.left: mark.right
                anchors.leftMargin: 12
                anchors.right: amountText.left
                anchors.rightMargin: 12
                y: Math.round((parent.height - height) / 2)  // on whole pixels, as a layout puts it
                spacing: 2
                Text {
                    width: parent.width
                    text: row.name
                    color: Style.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: row.detail
                    color: row.flagged ? Style.error : Style.textMuted
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }

            Text {
                id: amountText
                x: fatePill.x - 12 - Math.ceil(implicitWidth)
                y: Math.round((parent.height - height) / 2)
                text: row.amount
                color: row.credit ? Style.primary : Style.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }

            ChoicePill {
                id: fatePill
                objectName: "fate_" + row.index
                anchors.right: parent.right
                anchors.rightMargin: 52
                width: 210
                Accessible.name: row.fateSpoken
                onActivated: dialog.openMenu("fate", row.index, fatePill)

                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    verticalAlignment: Text.AlignVCenter
                    text: row.fateText
                    color: Style.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
            }

            ChoicePill {
                id: categoryPill
                objectName: "category_" + row.index
                anchors.right: parent.right
                width: 40
                visible: row.categorised
                Accessible.name: row.categorySpoken
                onHoveredChanged: dialog.showCategoryTip(hovered ? categoryPill : null, row.categoryHint)
                onActivated: dialog.openMenu("category", row.index, categoryPill)

                Icon {
                    anchors.centerIn: parent
                    name: "category"
                    size: 18
                }
            }
        }
    }

    // An outlined pill that opens a line's choices, drawn as DialogButton draws an outlined
    // button but from one rectangle. Clicked with the mouse only: the keyboard reaches the
    // same menus from the list.
    component ChoicePill: Rectangle {
        id: pill
        readonly property alias hovered: area.containsMouse
        signal activated

        anchors.verticalCenter: parent.verticalCenter
        height: 34
        radius: 17
        color: area.pressed || hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, area.pressed ? 0.16 : 0.08)
                                       : "transparent"
        border.width: 1
        border.color: Style.outline
        Accessible.role: Accessible.Button
        Accessible.onPressAction: pill.activated()

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: pill.activated()
        }
    }
}
