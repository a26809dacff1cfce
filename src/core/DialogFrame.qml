import QtQuick
import QtQuick.Controls
import Orbitra

// The frame the app's modal dialogs share: a card centred over a dimmed window that
// Escape or a click outside closes. The keyboard focus goes back to the control that had
// it (the one that opened the dialog) once the dialog has closed.
Popup {
    id: frame

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(implicitWidth, (parent ? parent.width : implicitWidth) - 32)
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24

    // What a screen reader calls the dialog, one modal dialog node (AccessibleDialogs); by
    // default the title its content shows (its dialog layout's `title`).
    property string title: contentItem && contentItem.title !== undefined ? contentItem.title : ""
    property Item returnFocusTo: null

    Component.onCompleted: AccessibleDialogs.expose(frame)

    onAboutToShow: {
        returnFocusTo = Dialogs.opener(parent ? parent.Window.window : null)
        Messages.dialogOpening()
    }
    onClosed: {
        const item = returnFocusTo
        returnFocusTo = null
        Dialogs.giveFocusBack(item)
    }

    // Moves the keyboard focus to the field whose `fieldKey` is `key` (the field a refused
    // save names), scrolling it into view.
    function focusField(key) {
        const field = findField(contentItem, key)
        if (field)
            field.focusInput()
    }

    function findField(item, key) {
        if (!item || !key)
            return null
        if (item.fieldKey === key && item.focusInput)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findField(item.children[i], key)
            if (found)
                return found
        }
        return null
    }

    // Material's dark dim is a light veil; a dark page wants a darker one.
    Overlay.modal: Rectangle {
        readonly property color base: Style.dark ? Style.background : Style.primary
        color: Qt.rgba(base.r, base.g, base.b, Style.dark ? 0.7 : 0.45)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    // The surface tone, one step off the cards and fields, so that filled fields (white in
    // light mode) stand out from it without a border line.
    background: Rectangle {
        radius: 28
        color: Style.surface
        border.width: Style.dark ? 1 : 0
        border.color: Style.outlineVariant
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
