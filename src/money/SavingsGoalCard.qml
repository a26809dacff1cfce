import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// One savings goal: progress towards the target and, unless `compact` or reached, a button
// to add to it. The texts come from the page model's goal rows.
Card {
    id: card

    property string name
    property string line        // "£750.00 to go • target 5 Mar" or "Goal reached"
    property string amountText  // "£250.00 of £1,000.00"
    property string percent     // "25%"
    property real progress: 0
    property bool reached: false
    property bool compact: false

    signal contribute()
    signal edit()

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 40
    Accessible.name: [name, line, amountText, percent].filter(part => part.length > 0).join(", ")

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: card.reached ? Style.primary : Style.surface
                border.color: Style.outlineVariant
                border.width: Style.dark && !card.reached ? 1 : 0

                Icon {
                    objectName: "goalAvatar"
                    anchors.centerIn: parent
                    name: card.reached ? "check_circle" : "flag"
                    color: card.reached ? Style.textPrimary : Style.text
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "goalName"
                    Layout.fillWidth: true
                    text: card.name
                    color: Style.text
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "goalLine"
                    Layout.fillWidth: true
                    text: card.line
                    color: Style.textMuted
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }

            IconButton {
                objectName: "editGoalButton"
                implicitWidth: 44
                implicitHeight: 44
                iconName: "edit"
                iconSize: 20
                label: "Edit goal"
                tone: "flat"
                onClicked: card.edit()
            }
        }

        MoneyBar {
            objectName: "goalBar"
            label: card.name + " saved"
            Layout.fillWidth: true
            value: card.progress
        }

        RowLayout {
            Layout.fillWidth: true

            Text {
                objectName: "goalAmount"
                Layout.fillWidth: true
                text: card.amountText
                color: Style.text
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }

            Text {
                objectName: "goalPercent"
                text: card.percent
                color: Style.textMuted
                font.pixelSize: 14
                font.bold: true
            }
        }

        DialogButton {
            objectName: "contributeButton"
            visible: !card.compact && !card.reached
            filled: true
            text: "Add savings contribution"
            iconName: "add"
            onClicked: card.contribute()
        }
    }
}
