import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// A 24-hour time in a modal dialog: an hour and a minute wheel. Open it with
// show(hour, minute); OK or Enter emit picked(hour, minute), and any other way of closing
// picks nothing. Up/Down turn the focused wheel, Tab moves between them.
DialogFrame {
    id: picker
    title: "Select time"

    property int hour: 9
    property int minute: 0

    signal picked(int hour, int minute)

    implicitWidth: 320

    function show(h, m) {
        hour = h
        minute = m
        open()
    }

    function accept() {
        const h = hours.currentIndex, m = minutes.currentIndex
        close()
        picker.picked(h, m)
    }

    // Jumps straight to the preset; setting currentIndex alone spins the wheels there.
    onAboutToShow: {
        hours.currentIndex = Math.max(0, Math.min(23, hour))
        minutes.currentIndex = Math.max(0, Math.min(59, minute))
        hours.positionViewAtIndex(hours.currentIndex, Tumbler.Center)
        minutes.positionViewAtIndex(minutes.currentIndex, Tumbler.Center)
    }
    onOpened: hours.forceActiveFocus(Qt.TabFocusReason)

    contentItem: ColumnLayout {
        spacing: 12

        Keys.onReturnPressed: picker.accept()
        Keys.onEnterPressed: picker.accept()

        Text {
            text: "Select time"
            color: Style.textMuted
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: wheels.implicitHeight

            // The band behind the current row of both wheels.
            Rectangle {
                anchors.centerIn: parent
                width: wheels.width + 16
                height: 48
                radius: Style.fieldRadius
                color: Style.field
                border.width: Style.dark ? 0 : 1
                border.color: Style.outlineVariant
            }

            Row {
                id: wheels
                anchors.centerIn: parent
                spacing: 8

                Wheel {
                    id: hours
                    objectName: "hourTumbler"
                    model: 24
                    Accessible.name: "Hour"
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    color: Style.text
                    font.pixelSize: 28
                    font.weight: Font.ExtraBold
                }

                Wheel {
                    id: minutes
                    objectName: "minuteTumbler"
                    model: 60
                    Accessible.name: "Minute"
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item { Layout.fillWidth: true }

            DialogButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: picker.close()
            }

            DialogButton {
                objectName: "okButton"
                text: "OK"
                filled: true
                onClicked: picker.accept()
            }
        }
    }

    component Wheel: Tumbler {
        id: wheel

        implicitWidth: 72
        implicitHeight: 200
        visibleItemCount: 5
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.SpinBox
        Accessible.description: String(currentIndex).padStart(2, "0")

        // Spelled out: 6.4 does not wrap a delegate in a Component inside an inline component.
        delegate: Component {
            Text {
                required property int index
                text: String(index).padStart(2, "0")
                color: Style.text
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
                font.pixelSize: Math.abs(Tumbler.displacement) < 0.5 ? 28 : 20
                font.weight: Math.abs(Tumbler.displacement) < 0.5 ? Font.ExtraBold : Font.Normal
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: 48
            radius: Style.fieldRadius
            color: "transparent"
            border.width: 2
            border.color: Style.primary
            visible: wheel.visualFocus
        }
    }
}
