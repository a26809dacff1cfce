import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A modal sheet that slides up from the bottom of the window, as tall as its content
// (scrolling past 90 % of the window) and at most 640 px wide. Its tiles call
// close(choice); Escape or a click outside close it with null. closedWith(choice) comes
// once the sheet has gone, so a dialog opened in answer keeps the focus.
Popup {
    id: sheet

    default property alias content: column.data
    // What a screen reader calls the sheet, one modal dialog node (AccessibleDialogs).
    property string title
    signal closedWith(var choice)

    property var choice: null
    // 0 hidden below the window, 1 fully up; the transitions animate it.
    property real reveal: 1

    function close(choice) {
        sheet.choice = choice === undefined ? null : choice
        visible = false
    }

    parent: Overlay.overlay
    width: Math.min(640, parent ? parent.width : 640)
    height: Math.min(implicitHeight, parent ? parent.height * 0.9 : implicitHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * reveal : 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    topPadding: 36
    bottomPadding: 24
    leftPadding: 24
    rightPadding: 24


    property Item returnFocusTo: null

    Component.onCompleted: AccessibleDialogs.expose(sheet)

    onAboutToShow: {
        choice = null
        returnFocusTo = Dialogs.opener(parent ? parent.Window.window : null)
    }
    // The focus goes back before closedWith(), so that a dialog opened in answer gives it
    // back to the same control when it closes in turn.
    onClosed: {
        const answer = choice
        const item = returnFocusTo
        choice = null
        returnFocusTo = null
        Dialogs.giveFocusBack(item)
        sheet.closedWith(answer)
    }

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; from: 1; to: 0; duration: 160; easing.type: Easing.InCubic }
    }

    Overlay.modal: Rectangle {
        readonly property color base: Style.dark ? Style.background : Style.primary
        color: Qt.rgba(base.r, base.g, base.b, Style.dark ? 0.7 : 0.45)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    background: Item {
        // Reaches past the window's bottom edge, so only the top corners show round.
        Rectangle {
            width: parent.width
            height: parent.height + radius
            radius: 28
            color: Style.raised
            border.width: Style.dark ? 1 : 0
            border.color: Style.outlineVariant
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: 36
            height: 4
            radius: 2
            color: Style.outline
        }
    }

    contentItem: Flickable {
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        interactive: contentHeight > height
        clip: interactive
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 12
        }
    }
}
