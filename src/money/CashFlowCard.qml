import QtQuick
import QtQuick.Layouts
import Orbitra

// This month's cash flow: the basis, what went out and what is left. `figures` comes from
// the page model: {pillText, pillUrgent, rows: [{label, amount, icon}], explanation}.
Card {
    id: card

    property var figures: ({})

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 40
    Accessible.name: ["This month", figures.pillText || "", figures.explanation || ""]
                     .filter(part => part.length > 0).join(", ")

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Text {
                Layout.fillWidth: true
                text: "This month"
                color: Style.text
                font.pixelSize: 16
                font.bold: true
            }

            StatusPill {
                objectName: "cashFlowPill"
                text: card.figures.pillText || ""
                urgent: card.figures.pillUrgent || false
            }
        }

        Repeater {
            model: card.figures.rows || []

            delegate: RowLayout {
                required property var modelData
                required property int index
                objectName: "cashFlowRow_" + index
                Layout.fillWidth: true
                spacing: 12
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ": " + modelData.amount

                Icon {
                    name: modelData.icon
                    size: 20
                    color: Style.textMuted
                }

                Text {
                    objectName: "rowLabel"
                    Layout.fillWidth: true
                    text: modelData.label
                    color: Style.text
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "rowAmount"
                    text: modelData.amount
                    color: Style.text
                    font.pixelSize: 14
                    font.bold: true
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Style.outlineVariant
        }

        Text {
            objectName: "cashFlowExplanation"
            Layout.fillWidth: true
            text: card.figures.explanation || ""
            color: Style.textMuted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }
}
