import QtQuick
import QtQuick.Controls
import Orbitra

// A Profile row with a switch at its end. The whole row is one check box for the keyboard
// and a screen reader; the switch shows `on` (the service's current value) and asks for the
// other value through switchRequested(), leaving the answer to whoever decides.
ProfileRow {
    id: row

    property bool on
    property alias switchName: control.objectName
    signal switchRequested(bool requested)

    // Checkable, so that a screen reader meets a check box (the control's own role wins over
    // one given in QML); the row's state is always the service's.
    checkable: true
    checked: on
    Accessible.role: Accessible.CheckBox
    Accessible.onToggleAction: if (tappable) row.clicked()
    onClicked: {
        checked = Qt.binding(() => row.on)
        row.switchRequested(!row.on)
    }

    Switch {
        id: control
        enabled: row.tappable
        focusPolicy: Qt.NoFocus
        checked: row.on
        Accessible.ignored: true
        // The switch shows the answer, not the click.
        onToggled: {
            const requested = checked
            checked = Qt.binding(() => row.on)
            row.switchRequested(requested)
        }
    }
}
