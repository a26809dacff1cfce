import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Shows Messages at the bottom of the window for four seconds, above the navigation bar.
// A new message replaces the current one. The message goes at once when its source stops
// being shown: hidden (another tab), taken out of this window, or destroyed; it does not
// come back when the source returns.
Item {
    id: bar

    // Above the dialogs too: a dialog's action (opening a document, say) may have something
    // to tell while the dialog stays open.
    parent: Overlay.overlay
    z: 1000
    // The bar spans the window but takes pointer input only where its message shows: over
    // the rest, a modal dialog's overlay would take the wheel events meant for its form.
    containmentMask: snack.visible ? snack : empty
    Item { id: empty }

    // Long enough to reach Undo by pointer; Ctrl+Z does the same from anywhere.
    readonly property int duration: undoable ? 8000 : 4000
    property string text
    // The store's history: after each change the message names it and offers Undo.
    property UndoHistory history: null
    property bool undoable: false
    property Item source: null
    // Set once a message has gone, so that it stays gone when its source comes back.
    property bool ended: true
    // Follows the source's visibility and every parent up to the window, and goes false
    // when the source is destroyed (the property then reads null).
    readonly property bool live: text.length > 0 && shown(source)
    readonly property bool showing: live && !ended
    // Gap between the window's bottom edge and the message: above the navigation bar by
    // default.
    property real bottomOffset: Style.navBarHeight + 16

    Binding {
        target: Messages
        property: "coveredHeight"
        value: bar.showing ? snack.height + bar.bottomOffset + 16 : 0
    }

    // Effective visibility covers hidden ancestors such as a StackLayout's other pages.
    function shown(item) {
        if (!item || !item.visible)
            return false
        let root = item
        while (root.parent)
            root = root.parent
        return root === bar.Window.contentItem
    }

    function dismiss() {
        timer.stop()
        undoable = false
        ended = true
        text = ""
        source = null
    }

    onLiveChanged: if (!live) ended = true

    Connections {
        target: Messages
        function onRequested(text, source) {
            // A screen out of view has nothing to tell; what shows now stays.
            if (text.length === 0 || !bar.shown(source))
                return
            bar.source = source
            bar.text = text
            bar.undoable = false
            bar.ended = false
            timer.restart()
        }
        function onDialogOpening() {
            if (bar.undoable)
                bar.dismiss()
        }
    }

    Connections {
        target: bar.history
        function onStepRecorded(text) {
            bar.source = bar.Window.contentItem
            bar.text = text
            bar.undoable = true
            bar.ended = false
            timer.restart()
        }
        function onStepUndone(text) { bar.dismiss() }
    }

    Timer {
        id: timer
        interval: bar.duration
        onTriggered: bar.dismiss()
    }

    Rectangle {
        id: snack
        objectName: "messageSnack"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: bar.bottomOffset
        width: Math.min(560, bar.width - 32)
        height: Math.max(52, row.implicitHeight + 16)
        radius: 14
        // Inverse of the page in both themes, so it stands out from cards and pages.
        color: Style.text
        visible: bar.showing
        opacity: bar.showing ? 1 : 0

        Behavior on opacity { NumberAnimation { duration: 150 } }

        Accessible.role: Accessible.AlertMessage
        Accessible.name: bar.text

        // Keeps clicks on the bar from reaching the page below.
        MouseArea {
            anchors.fill: parent
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 8
            spacing: 8

            Text {
                objectName: "messageText"
                Layout.fillWidth: true
                text: bar.text
                color: Style.card
                font.pixelSize: 14
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }

            Button {
                id: undo
                objectName: "messageUndo"
                visible: bar.undoable
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                text: "Undo"
                font.capitalization: Font.MixedCase
                font.pixelSize: 14
                font.weight: Font.Bold
                Accessible.name: "Undo " + bar.text
                Accessible.onPressAction: undo.clicked()
                Keys.onReturnPressed: undo.clicked()
                Keys.onEnterPressed: undo.clicked()
                leftPadding: 16
                rightPadding: 16
                topInset: 0
                bottomInset: 0
                onClicked: {
                    bar.history.undo()
                    bar.dismiss()
                }

                // The style's own text and ripple follow the page's colours, which the
                // message inverts: drawn here in the message's own.
                contentItem: Text {
                    text: undo.text
                    font: undo.font
                    color: Style.card
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                }

                background: Rectangle {
                    implicitWidth: 64
                    implicitHeight: 36
                    radius: height / 2
                    color: "transparent"
                    border.width: undo.visualFocus ? 2 : 0
                    border.color: Style.card

                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Style.card
                        opacity: undo.down ? 0.2 : undo.hovered ? 0.1 : 0
                    }
                }
            }

            AbstractButton {
                id: close
                Accessible.onPressAction: close.clicked()
                objectName: "messageDismiss"
                implicitWidth: 36
                implicitHeight: 36
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Dismiss message"
                ToolTip.visible: hovered
                ToolTip.text: "Dismiss"
                ToolTip.delay: 600
                onClicked: bar.dismiss()

                contentItem: Icon {
                    name: "close"
                    size: 18
                    color: Style.card
                }

                background: Rectangle {
                    radius: width / 2
                    color: Style.card
                    opacity: close.down ? 0.2 : close.hovered ? 0.1 : 0
                }
            }
        }
    }
}
