import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The monthly budget against the recurring commitments. `figures` comes from the page
// model: {fill, headroom, ratio, spentLine}.
Card {
    id: card

    property var figures: ({})
    signal edit()

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 40
    Accessible.name: ["Monthly budget", figures.headroom || "", figures.ratio || "", figures.spentLine || ""]
                     .filter(part => part.length > 0).join(", ")

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Icon { name: "savings" }

            Text {
                Layout.fillWidth: true
                text: "Monthly budget"
                color: Style.text
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
            }

            DialogButton {
                objectName: "editBudgetButton"
                text: "Edit"
                iconName: "edit"
                font.pixelSize: 13
                implicitHeight: 34
                leftPadding: 12
                rightPadding: 12
                onClicked: card.edit()
            }
        }

        MoneyBar {
            objectName: "budgetBar"
            label: "Monthly budget used"
            Layout.fillWidth: true
            implicitHeight: 12
            value: card.figures.fill || 0
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Text {
                objectName: "budgetHeadroom"
                Layout.fillWidth: true
                text: card.figures.headroom || ""
                color: Style.text
                font.pixelSize: 14
                font.bold: true
                wrapMode: Text.WordWrap
            }

            Text {
                objectName: "budgetRatio"
                text: card.figures.ratio || ""
                color: Style.textMuted
                font.pixelSize: 13
            }
        }

        Text {
            objectName: "budgetSpent"
            Layout.fillWidth: true
            text: card.figures.spentLine || ""
            color: Style.textMuted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }
}
