import QtQuick
import QtQuick.Layouts
import Orbitra

// The Home screen's money snapshot. Without money data it invites setting a budget; with
// it, the headline figure, the budget's fill when there is a budget, and the month's values.
// `summary` is HomePageModel.moneySummary.
Card {
    id: card

    property var summary: ({})
    signal budgetRequested()

    implicitHeight: content.implicitHeight + 32

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 16
        spacing: 12

        RowLayout {
            objectName: "moneySetup"
            visible: !card.summary.hasData
            Layout.fillWidth: true
            spacing: 12

            Icon {
                name: "account_balance_wallet"
                color: Style.textMuted
            }

            Text {
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: "Set a monthly budget or add a payday to unlock your cash-flow snapshot."
                color: Style.text
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }

            DialogButton {
                objectName: "setBudgetButton"
                text: "Set budget"
                onClicked: card.budgetRequested()
            }
        }

        RowLayout {
            visible: !!card.summary.hasData
            Layout.fillWidth: true
            spacing: 8

            Text {
                objectName: "moneyHeadline"
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: card.summary.headline || ""
                color: Style.text
                font.pixelSize: 18
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }

            DialogButton {
                objectName: "budgetButton"
                visible: !!card.summary.hasBudget
                text: "Budget"
                iconName: "edit"
                onClicked: card.budgetRequested()
            }
        }

        MoneyBar {
            objectName: "budgetProgress"
            label: "Monthly budget used"
            visible: !!card.summary.hasData && !!card.summary.hasBudget
            Layout.fillWidth: true
            value: card.summary.progress || 0
        }

        // The categories past their monthly limit, named: a word, not a colour alone.
        RowLayout {
            objectName: "overBudget"
            visible: !!card.summary.overBudget
            Layout.fillWidth: true
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: card.summary.overBudget || ""

            Icon {
                name: "warning"
                size: 18
                color: Style.error
            }

            Text {
                Layout.fillWidth: true
                text: card.summary.overBudget || ""
                color: Style.error
                font.pixelSize: 14
                font.bold: true
                wrapMode: Text.WordWrap
            }
        }

        Flow {
            visible: !!card.summary.hasData
            Layout.fillWidth: true
            spacing: 16

            Repeater {
                model: card.summary.values || []

                Row {
                    required property var modelData
                    spacing: 4
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label + " " + modelData.value

                    Text {
                        text: modelData.label
                        color: Style.textMuted
                        font.pixelSize: 13
                    }

                    Text {
                        text: modelData.value
                        color: Style.text
                        font.pixelSize: 13
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }
}
