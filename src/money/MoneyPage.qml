import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The Money tab: budget, this month's figures and cash flow, savings goals, income,
// expenses, category breakdowns, bills and the latest activity, top to bottom. Every
// text and list comes from MoneyPageModel; this file lays them out and opens dialogs.
PageFrame {
    id: page
    objectName: "moneyPage"

    required property OrbitraStore store
    readonly property alias model: money

    title: "Money"
    subtitle: "Cash flow, bills, spending, income and savings"

    MoneyPageModel {
        id: money
        store: page.store
    }

    // Opens a money dialog over this page: "expense", "income", "bill", "goal", plus
    // "contribution" and "budget". `id` picks the record to edit; none adds a new one.
    function openDialog(kind, id) {
        if (kind === "statement")
            return StatementDialogs.startImport(page, page.store)
        const files = {
            expense: "ExpenseDialog.qml", income: "IncomeDialog.qml", bill: "BillDialog.qml",
            goal: "SavingsGoalDialog.qml", contribution: "ContributionDialog.qml", budget: "BudgetDialog.qml",
            categoryBudgets: "CategoryBudgetDialog.qml", forecast: "CashFlowForecastDialog.qml"
        }
        const properties = { store: page.store }
        if (id !== undefined && id !== null)
            properties.existing = id
        return Dialogs.open(files[kind], page, properties)
    }

    // Reads the statement file at `url` (a file: URL) and goes on to its review.
    function importStatement(url) {
        return StatementDialogs.startImport(page, page.store, url)
    }

    // The review of a statement the readers have read (a StatementAccount), over this page.
    function openStatementReview(account) {
        return StatementDialogs.showReview(page, page.store, account)
    }

    CategoryBudgetsModel {
        id: categoryBudgets
        store: page.store
    }

    CashFlowForecastModel {
        id: forecastSummary
        store: page.store
        days: 30
        summaryOnly: true
    }

    // A vehicle's maintenance job was chosen in the history; the shell opens its editor.
    signal serviceEntryRequested(string vehicleId, int entry)
    // "Reports" was pressed; the shell opens the Reports page over the tabs.
    signal reportsRequested()

    // Opens the editor of one history row: the expense itself, or the payment, receipt or
    // contribution at `entry` of record `id`.
    function openActivity(kind, id, entry) {
        if (kind === "expense")
            return page.openDialog("expense", id)
        if (kind === "service") {
            page.serviceEntryRequested(id, entry)
            return null
        }
        return Dialogs.open("MoneyEntryDialog.qml", page, { store: page.store, kind: kind, existing: id, entry: entry })
    }

    // A statement file dropped anywhere on the tab starts its import. Out of the page's
    // column: it covers the whole tab and takes no pointer events.
    DropArea {
        objectName: "statementDrop"
        parent: page
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            if (drop.hasUrls && drop.urls.length > 0) {
                drop.accept(Qt.CopyAction)
                page.importStatement(drop.urls[0])
            }
        }
    }

    actions: [
        IconButton {
            objectName: "reportsButton"
            iconName: "bar_chart"
            label: "Reports"
            onClicked: page.reportsRequested()
        },
        IconButton {
            objectName: "budgetButton"
            iconName: "savings"
            label: "Monthly budget"
            onClicked: page.openDialog("budget")
        },
        IconButton {
            id: addButton
            objectName: "addButton"
            iconName: "add"
            label: "Add money item"
            tone: "primary"
            ToolTip.visible: hovered && !addMenu.visible
            onClicked: addMenu.open()

            Menu {
                id: addMenu
                objectName: "addMenu"
                y: addButton.height + 6
                x: addButton.width - width
                width: 300
                modal: false
                // Lifted off the page in both themes; Material's own menu colour is the
                // page's background here.
                background: Rectangle {
                    implicitWidth: 300
                    radius: 16
                    color: Style.raised
                    border.width: Style.dark ? 1 : 0
                    border.color: Style.outlineVariant
                }

                AddItem { objectName: "menu_expense"; key: "expense"; glyph: "shopping_cart"; text: "Add expense" }
                AddItem { objectName: "menu_income"; key: "income"; glyph: "payments"; text: "Add income / payday" }
                AddItem { objectName: "menu_bill"; key: "bill"; glyph: "receipt_long"; text: "Add bill / subscription" }
                AddItem { objectName: "menu_goal"; key: "goal"; glyph: "flag"; text: "Add savings goal" }
                AddItem { objectName: "menu_statement"; key: "statement"; glyph: "account_balance"; text: "Import bank statement…" }
            }
        }
    ]

    component AddItem: MenuItem {
        id: item
        property string key
        property string glyph
        Accessible.name: text
        Accessible.onPressAction: {
            addMenu.close()
            page.openDialog(key)
        }
        onTriggered: page.openDialog(key)
        contentItem: RowLayout {
            spacing: 14
            Icon { name: item.glyph; size: 20 }
            Text {
                Layout.fillWidth: true
                text: item.text
                color: Style.text
                font.pixelSize: 15
            }
        }
    }

    // A section heading with an optional small text button at its right.
    component Header: RowLayout {
        id: header
        property string text
        property string buttonText
        property string buttonName
        property string buttonIcon: "add"
        property string trailing
        signal buttonClicked()
        Layout.fillWidth: true
        spacing: 8
        SectionTitle { Layout.fillWidth: true; text: header.text }
        Text {
            visible: header.trailing.length > 0
            text: header.trailing
            color: Style.text
            font.pixelSize: 15
            font.bold: true
        }
        DialogButton {
            objectName: header.buttonName
            visible: header.buttonText.length > 0
            text: header.buttonText
            iconName: header.buttonIcon
            font.pixelSize: 13
            implicitHeight: 34
            leftPadding: 12
            rightPadding: 12
            onClicked: header.buttonClicked()
        }
    }

    component Section: ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
    }

    // 1. Budget
    BudgetProgressCard {
        objectName: "budgetCard"
        Layout.fillWidth: true
        visible: money.hasBudget
        figures: money.budgetCard
        onEdit: page.openDialog("budget")
    }

    Card {
        id: setBudget
        objectName: "setBudgetRow"
        Layout.fillWidth: true
        visible: !money.hasBudget
        tappable: true
        implicitHeight: setBudgetRow.implicitHeight + 36
        Accessible.name: "Set a monthly budget"
        onTapped: page.openDialog("budget")

        RowLayout {
            id: setBudgetRow
            anchors.fill: parent
            anchors.margins: 18
            spacing: 14

            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: Style.secondaryContainer
                Icon { anchors.centerIn: parent; name: "savings"; color: Style.textSecondaryContainer }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: "Set a monthly budget"
                    color: Style.text
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    Layout.fillWidth: true
                    text: "Use a budget as your fallback monthly cash amount until you begin recording income."
                    color: Style.textMuted
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
            }

            Icon { name: "chevron_right"; color: Style.textMuted }
        }
    }

    // 2. Stat cards: four to a row from 720 px, else two.
    Flow {
        id: stats
        objectName: "statCards"
        Layout.fillWidth: true
        spacing: 12
        readonly property int perRow: width >= 720 ? 4 : 2
        readonly property real cardWidth: Math.floor((width - 12 * (perRow - 1)) / perRow)

        Repeater {
            model: money.statCards
            delegate: StatCard {
                required property var modelData
                required property int index
                objectName: "statCard_" + index
                width: stats.cardWidth
                label: modelData.label
                value: modelData.value
                icon: modelData.icon
            }
        }
    }

    // 3. Cash flow
    Section {
        SectionTitle { Layout.fillWidth: true; text: "Monthly cash flow" }
        CashFlowCard {
            objectName: "cashFlowCard"
            Layout.fillWidth: true
            figures: money.cashFlow
        }
    }

    // 3b. The forecast, opening in full
    Section {
        SectionTitle { Layout.fillWidth: true; text: "Cash-flow forecast" }
        Card {
            objectName: "forecastCard"
            Layout.fillWidth: true
            implicitHeight: forecastRow.implicitHeight + 32
            tappable: true
            Accessible.name: "Cash-flow forecast. Next 30 days. " + forecastSummary.lowestText + ". "
                             + forecastSummary.eventsSummary + ". Opens the full forecast"
            onTapped: page.openDialog("forecast")
            RowLayout {
                id: forecastRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                Icon { name: "show_chart"; size: 24 }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: "Next 30 days"
                        color: Style.textMuted
                        font.pixelSize: 13
                    }
                    Text {
                        objectName: "forecastLowest"
                        Layout.fillWidth: true
                        text: forecastSummary.lowestText
                        color: forecastSummary.lowestBelowZero ? Style.error : Style.text
                        font.pixelSize: 16
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: forecastSummary.eventsSummary
                        color: Style.textMuted
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                }
                Icon { name: "chevron_right"; size: 24 }
            }
        }
    }

    // 4. Savings goals
    Section {
        Header {
            text: "Savings goals"
            buttonText: "New goal"
            buttonName: "newGoalButton"
            onButtonClicked: page.openDialog("goal")
        }
        ListPreview {
            objectName: "goalsPreview"
            title: "Savings goals"
            model: money.goals
            delegate: goalDelegate
        }
        EmptyCard {
            objectName: "goalsEmpty"
            Layout.fillWidth: true
            visible: money.goals.count === 0
            icon: "flag"
            message: "Create a goal for an emergency fund, holiday, car, deposit or anything else you are saving for."
            tappable: true
            onTapped: page.openDialog("goal")
        }
    }

    // 5. Income
    Section {
        Header {
            text: "Income & paydays"
            buttonText: "Add income"
            buttonName: "addIncomeButton"
            onButtonClicked: page.openDialog("income")
        }
        ListPreview {
            objectName: "incomePreview"
            title: "Income & paydays"
            model: money.incomes
            delegate: incomeDelegate
        }
        EmptyCard {
            objectName: "incomeEmpty"
            Layout.fillWidth: true
            visible: money.incomes.count === 0
            icon: "payments"
            message: "Add salary, benefits, side income or another payday to track money coming in."
            tappable: true
            onTapped: page.openDialog("income")
        }
    }

    // 6. Daily expenses
    Section {
        Header {
            text: "Daily expenses"
            buttonText: "Add expense"
            buttonName: "addExpenseButton"
            onButtonClicked: page.openDialog("expense")
        }
        ListPreview {
            objectName: "expensesPreview"
            title: "Daily expenses"
            model: money.expenses
            delegate: expenseDelegate
        }
        EmptyCard {
            objectName: "expensesEmpty"
            Layout.fillWidth: true
            visible: money.expenses.count === 0
            icon: "shopping_cart"
            message: "Record one-off spending such as food, shopping, fuel or entertainment."
            tappable: true
            onTapped: page.openDialog("expense")
        }
        Text {
            objectName: "dailyExpensesLine"
            Layout.fillWidth: true
            visible: text.length > 0
            text: money.dailyExpensesLine
            color: Style.textMuted
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }
    }

    // 7. Recurring cost breakdown
    Section {
        SectionTitle { Layout.fillWidth: true; text: "Recurring cost breakdown" }
        EmptyCard {
            objectName: "recurringEmpty"
            Layout.fillWidth: true
            visible: money.recurringCategories.count === 0
            icon: "pie_chart"
            message: "Add a recurring bill to see your monthly category breakdown."
        }
        CategoryCard {
            objectName: "recurringCard"
            shareOf: "recurring costs"
            visible: money.recurringCategories.count > 0
            rows: money.recurringCategories
        }
    }

    // 8. This month's spending by category
    Section {
        visible: money.spendingCategories.count > 0
        Header {
            objectName: "spentHeader"
            text: "Spent this month"
            trailing: money.spentTotal
        }
        CategoryCard {
            objectName: "spendingCard"
            rows: money.spendingCategories
        }
    }

    // 8b. Category limits this month
    Section {
        visible: !categoryBudgets.empty
        Header {
            objectName: "categoryBudgetsHeader"
            text: "Category budgets"
            buttonText: "Edit"
            buttonName: "editCategoryBudgets"
            buttonIcon: "edit"
            onButtonClicked: page.openDialog("categoryBudgets")
        }
        Card {
            objectName: "categoryBudgetsCard"
            Layout.fillWidth: true
            implicitHeight: budgetColumn.implicitHeight + 40
            ColumnLayout {
                id: budgetColumn
                anchors.fill: parent
                anchors.margins: 20
                spacing: 16
                Repeater {
                    model: categoryBudgets.rows
                    delegate: CategoryBudgetRow {
                        required property var modelData
                        Layout.fillWidth: true
                        category: modelData.category
                        icon: modelData.icon
                        spentText: modelData.spentText
                        leftText: modelData.leftText
                        share: modelData.share
                        over: modelData.over
                        accessibleText: modelData.accessibleText
                    }
                }
            }
        }
    }

    component CategoryCard: Card {
        id: categoryCard
        property var rows
        property string shareOf: "spending"
        Layout.fillWidth: true
        implicitHeight: categoryColumn.implicitHeight + 40
        ColumnLayout {
            id: categoryColumn
            anchors.fill: parent
            anchors.margins: 20
            spacing: 16
            Repeater {
                model: categoryCard.rows
                delegate: CategorySpendRow {
                    required property string title
                    required icon
                    required amount
                    required share
                    Layout.fillWidth: true
                    category: title
                    shareOf: categoryCard.shareOf
                }
            }
        }
    }

    // 9. Upcoming bills
    Section {
        SectionTitle { Layout.fillWidth: true; text: "Upcoming bills" }
        ListPreview {
            objectName: "billsPreview"
            title: "Upcoming bills"
            model: money.upcomingBills
            delegate: billDelegate
        }
        EmptyCard {
            objectName: "billsEmpty"
            Layout.fillWidth: true
            visible: money.upcomingBills.count === 0
            icon: "receipt_long"
            message: "No unpaid bills. Add one from the + menu."
        }
    }

    // 10. Paid one-off bills
    Section {
        visible: money.paidBills.count > 0
        SectionTitle { Layout.fillWidth: true; text: "Paid one-off bills" }
        ListPreview {
            objectName: "paidBillsPreview"
            title: "Paid one-off bills"
            model: money.paidBills
            delegate: paidBillDelegate
        }
    }

    // 11. Transaction history
    Section {
        visible: money.activities.count > 0
        Header {
            text: "Transaction history"
            Text {
                objectName: "historyCount"
                text: money.historyCount
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Style.textMuted
                font.pixelSize: 13
            }
        }
        Repeater {
            model: money.activities
            delegate: ListCard {
                required property int index
                required icon
                required title
                required property string line
                required property string amount
                required property string rowId
                required property string kind
                required property int entry
                required property string opens
                objectName: "activity_" + index
                Layout.fillWidth: true
                subtitle: line
                trailing: amount
                tappable: true
                Accessible.name: [title, line, amount].join(", ") + ". Opens " + opens
                onTapped: page.openActivity(kind, rowId, entry)
            }
        }
    }

    // 12. Tracked spending
    InfoBanner {
        objectName: "trackedBanner"
        Layout.fillWidth: true
        visible: money.showBanner
        icon: "insights"
        title: money.bannerTitle
        message: money.bannerText
    }

    // The rows of the long lists, shared by each section's first rows and its "Show all"
    // list. Each takes its width from the column or list it is placed in.
    Component {
        id: goalDelegate
        SavingsGoalCard {
            required property string rowId
            required property string title
            required line
            required property string amount
            required percent
            required property real share
            required property bool done
            objectName: "goalCard_" + rowId
            width: parent ? parent.width : 0
            name: title
            amountText: amount
            progress: share
            reached: done
            onContribute: page.openDialog("contribution", rowId)
            onEdit: page.openDialog("goal", rowId)
        }
    }

    Component {
        id: incomeDelegate
        MoneyRecordRow {
            required property string rowId
            required icon
            required title
            required line
            required amount
            required actionText
            objectName: "incomeRow_" + rowId
            width: parent ? parent.width : 0
            tappable: true
            onTapped: page.openDialog("income", rowId)
            onActionClicked: money.receiveIncome(rowId)
        }
    }

    Component {
        id: expenseDelegate
        MoneySwipeRow {
            id: expenseRow
            // The row's `icon` is read through `model`: a swipe row is a button, whose own
            // `icon` is the button's.
            required property var model
            required property string rowId
            required property string title
            required property string line
            required property string amount
            objectName: "expenseRow_" + rowId
            width: parent ? parent.width : 0
            name: [title, line, amount].join(", ")
            onClicked: page.openDialog("expense", rowId)
            onRemoveRequested: money.deleteExpense(rowId)
            contentItem: ListCard {
                icon: expenseRow.model.icon
                title: expenseRow.title
                subtitle: expenseRow.line
                trailing: expenseRow.amount
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: Style.text
                    opacity: expenseRow.pressedLook
                }
            }
        }
    }

    Component {
        id: billDelegate
        MoneySwipeRow {
            id: billRow
            required property string rowId
            required property var model  // for `icon`, as in the expense row
            required property string title
            required property string line
            required property string amount
            required property string actionText
            required property string status
            objectName: "billRow_" + rowId
            width: parent ? parent.width : 0
            name: [title, status, line, amount].filter(t => t.length > 0).join(", ")
            onClicked: page.openDialog("bill", rowId)
            onRemoveRequested: money.deleteBill(rowId)
            contentItem: MoneyRecordRow {
                objectName: "billCard"
                icon: billRow.model.icon
                title: billRow.title
                line: billRow.line
                amount: billRow.amount
                actionText: billRow.actionText
                status: billRow.status
                pressedLook: billRow.pressedLook
                onActionClicked: money.toggleBill(billRow.rowId)
            }
        }
    }

    Component {
        id: paidBillDelegate
        ListCard {
            required property string rowId
            required icon
            required title
            required property string line
            required property string amount
            objectName: "paidBill_" + rowId
            width: parent ? parent.width : 0
            subtitle: line
            trailing: amount
            tappable: true
            onTapped: money.toggleBill(rowId)
        }
    }
}
