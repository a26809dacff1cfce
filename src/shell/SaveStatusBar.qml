import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// What the user must know about their data, above everything else: a save that failed
// (until a later one succeeds), data that cannot be saved at all this run, or stored data
// that was set aside at start. It takes its own room, so it never covers a control.
Rectangle {
    id: bar

    required property OrbitraStore store
    required property OrbitraSecurityService security

    readonly property string problem: store.readOnlyReason.length > 0
                                      ? "Orbitra cannot save changes: " + store.readOnlyReason
                                      : store.saveError.length > 0
                                        ? "Orbitra could not save your changes: " + store.saveError
                                        : ""
    readonly property string text: problem.length > 0 ? problem
                                   : store.notice.length > 0 ? store.notice : security.notice
    readonly property bool urgent: problem.length > 0

    visible: text.length > 0
    implicitHeight: visible ? row.implicitHeight + 20 : 0
    color: urgent ? Style.errorContainer : Style.secondaryContainer

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: bar.urgent ? "error" : "info"
            color: bar.urgent ? Style.textErrorContainer : Style.textSecondaryContainer
        }

        Text {
            objectName: "saveStatusText"
            Layout.fillWidth: true
            text: bar.text
            color: bar.urgent ? Style.textErrorContainer : Style.textSecondaryContainer
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        DialogButton {
            objectName: "saveRetryButton"
            // Nothing can change while the data is read-only.
            visible: bar.store.readOnlyReason.length === 0 && bar.store.saveError.length > 0
            text: "Try again"
            onClicked: bar.store.retrySave()
        }

        DialogButton {
            objectName: "noticeDismissButton"
            visible: !bar.urgent
            text: "Dismiss"
            onClicked: bar.store.notice.length > 0 ? bar.store.dismissNotice()
                                                   : bar.security.dismissNotice()
        }
    }
}
