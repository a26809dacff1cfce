import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbitra

// Shown instead of the application when the data file cannot be read at all: it says which
// file and why, and that nothing was changed. Orbitra does not start over it as a new
// installation, which would hide the user's data and invite them to start again.
Window {
    id: window

    required property string path
    required property string reason
    // The process's exit code once the window is closed: start-up did not succeed.
    readonly property int exitCode: 1

    title: "orbitra"
    x: 10
    y: 10
    width: 720
    height: 420
    minimumWidth: 360
    minimumHeight: 320
    visible: false
    color: Style.background

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Style.primary
    Material.background: Style.background
    Material.foreground: Style.text

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        clip: true

        ColumnLayout {
            id: column
            x: 32
            y: 32
            width: parent.width - 64
            spacing: 16

            Icon {
                name: "error"
                size: 40
                color: Style.error
            }

            Text {
                Layout.fillWidth: true
                text: "Orbitra cannot open your data"
                color: Style.text
                font.pixelSize: 24
                font.weight: Font.ExtraBold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "dataErrorText"
                Layout.fillWidth: true
                text: "Orbitra could not read " + window.path + ": " + window.reason
                color: Style.text
                font.pixelSize: 15
                wrapMode: Text.WrapAnywhere
                Accessible.name: text
            }

            Text {
                Layout.fillWidth: true
                text: "Nothing was changed, moved or written. Once the file can be read again (check that its disk or folder is connected and that you may read it), start Orbitra again."
                color: Style.textMuted
                font.pixelSize: 14
                wrapMode: Text.Wrap
                Accessible.name: text
            }

            DialogButton {
                id: quitButton
                Layout.alignment: Qt.AlignRight
                filled: true
                text: "Quit"
                focus: true
                onClicked: window.close()
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }

    Component.onCompleted: quitButton.forceActiveFocus()
}
