import QtQuick
import QtTest
import Orbitra

// The Reports page: a bar opens the records behind it, by mouse or keyboard, and each record
// opens its own editor. testStore's clock reads 2025-03-05 12:00; each test leaves the store
// as it found it.
Item {
    id: root
    width: 1000
    height: 2400

    Component { id: pageComponent; ReportsPage { anchors.fill: parent } }
    MoneyPageModel { id: money; store: testStore }

    TestCase {
        id: test
        name: "ReportsPage"
        when: windowShown

        function dialogNamed(name) {
            let top = root
            while (top.parent)
                top = top.parent
            return findChild(top, name)
        }

        function openedDialog(name) {
            tryVerify(() => dialogNamed(name) !== null)
            const dialog = dialogNamed(name)
            tryCompare(dialog, "opened", true)
            return dialog
        }

        // An expense of `amount` today, through its dialog; answers the page once it shows it.
        function pageWithExpense(amount) {
            const page = createTemporaryObject(pageComponent, root, { store: testStore })
            const dialog = Dialogs.open("ExpenseDialog.qml", page, { store: testStore })
            tryCompare(dialog, "opened", true)
            dialog.editor.description = "Groceries"
            dialog.editor.amountText = amount
            dialog.editor.category = "Food & Dining"
            dialog.save()
            tryVerify(() => dialogNamed("expenseDialog") === null)
            tryCompare(page.model.categoryTotals, "count", 1)
            return page
        }

        // Leaves the store without expenses, whatever a test did.
        function cleanup() {
            while (money.expenses.count > 0) {
                const count = money.expenses.count
                const dialog = Dialogs.open("ExpenseDialog.qml", root, { store: testStore, existing: money.expenses.get(0).rowId })
                tryCompare(dialog, "opened", true)
                dialog.editor.remove()
                tryVerify(() => dialogNamed("expenseDialog") === null)
                tryCompare(money.expenses, "count", count - 1)
            }
        }

        function reveal(page, item) {
            const flick = findChild(page, "pageFlickable")
            const y = item.mapToItem(flick.contentItem, 0, 0).y
            flick.contentY = Math.max(0, Math.min(y - 40, flick.contentHeight - flick.height))
            wait(50)
        }

        function expectEditorOf(page) {
            tryVerify(() => findChild(page, "cellRecord_0") !== null)
            const record = findChild(page, "cellRecord_0")
            compare(record.Accessible.name, "Groceries, Food & Dining • expense • 5 Mar, -£42.50. Opens Edit expense")
            mouseClick(record)
            const dialog = openedDialog("expenseDialog")
            compare(findChild(dialog, "dialogTitle").text, "Edit expense")
            keyClick(Qt.Key_Escape)
            tryVerify(() => dialogNamed("expenseDialog") === null)
            page.closeList()
        }

        function test_clickingABarReachesItsRecord() {
            const page = pageWithExpense("42.50")
            const chart = findChild(page, "spendingChart")
            reveal(page, chart)
            const month = page.model.monthLabels.length - 1
            compare(page.model.monthLabels[month], "Mar")
            const bar = chart.mapToPosition(Qt.point(month, 21.25), chart.series)
            mouseClick(chart, bar.x, bar.y)
            compare(page.model.cellTitle, "Food & Dining, March 2025: £42.50")
            compare(findChild(page, "fullListTitle").text, "Food & Dining in March 2025")
            expectEditorOf(page)
        }

        // The keyboard reaches every bar: the selection starts on this month and moves with
        // the arrows, saying each bar as its name; Enter lists its records.
        function test_keyboardSelectsABar() {
            const page = pageWithExpense("42.50")
            const chart = findChild(page, "spendingChart")
            reveal(page, chart)
            chart.forceActiveFocus(Qt.TabFocusReason)
            verify(chart.activeFocus)
            compare(chart.Accessible.name, "Spending by category chart: Food & Dining, March 2025: £42.50. Enter lists the records.")
            keyClick(Qt.Key_Left)
            compare(chart.Accessible.name, "Spending by category chart: Food & Dining, February 2025: £0.00. Enter lists the records.")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            expectEditorOf(page)
        }

        // Every chart's figures are in its table, one spoken row per month.
        function test_tablesCarryTheFigures() {
            const page = pageWithExpense("42.50")
            const table = page.model.spendingTable
            compare(table.count, 13)
            compare(table.get(11).spoken, "March 2025: Food & Dining £42.50. Total £42.50")
            compare(table.get(12).spoken, "Total: Food & Dining £42.50. Total £42.50")
            compare(page.model.flowTable.get(11).spoken,
                    "March 2025: income £0.00, spending £42.50, savings £0.00, difference -£42.50")
            compare(page.model.trendTable.get(12).spoken, "Average: £3.54")
            const toggle = findChild(page, "spendingSection_tableToggle")
            reveal(page, toggle)
            mouseClick(toggle)
            verify(findChild(page, "spendingSection_table").visible)
        }

        // The money in and out chart draws the model's figures whatever period came before it:
        // as many months (its bars changed in place) or another count.
        function test_flowChartFollowsThePeriod_data() {
            return [
                { tag: "twelve months after twelve", first: 3, then: 5 },
                { tag: "one month after twelve", first: 3, then: 0 },
                { tag: "twelve months after one", first: 0, then: 3 },
            ]
        }
        function test_flowChartFollowsThePeriod(data) {
            const page = pageWithExpense("42.50")
            const bars = findChild(page, "flowChart").series
            page.model.period = data.first
            page.model.period = data.then
            const all = page.model.flowSeries
            compare(bars.count, all.length)
            for (let i = 0; i < all.length; ++i) {
                compare(bars.at(i).label, all[i].label)
                compare(bars.at(i).values, all[i].values)
            }
        }

        // An expense of `amount` today in `category`, through its dialog.
        function addExpense(page, amount, category) {
            const dialog = Dialogs.open("ExpenseDialog.qml", page, { store: testStore })
            tryCompare(dialog, "opened", true)
            dialog.editor.description = category + " today"
            dialog.editor.amountText = amount
            dialog.editor.category = category
            dialog.save()
            tryVerify(() => dialogNamed("expenseDialog") === null)
        }

        // The bars drawn beneath a chart lie on the chart's own transparent bars, which take
        // the clicks: the middle of each drawn bar shows its colour, and a click there lists
        // that bar's records.
        function test_drawnBarsTakeTheirClicks_data() {
            return [
                { tag: "spending, the largest category", chart: "spendingChart", series: 0,
                  colour: () => Style.chartColours[0], records: "Food & Dining in March 2025" },
                { tag: "spending, the next stacked on it", chart: "spendingChart", series: 1,
                  colour: () => Style.chartColours[1], records: "Transport in March 2025" },
                { tag: "spending beside income and savings", chart: "flowChart", series: 1,
                  colour: () => Style.chartSpending, records: "Spending in March 2025" },
                { tag: "a category over time", chart: "trendChart", series: 0,
                  colour: () => Style.chartColours[0], records: "Food & Dining in March 2025" },
            ]
        }
        function test_drawnBarsTakeTheirClicks(data) {
            const page = pageWithExpense("42.50")
            addExpense(page, "20.00", "Transport")
            tryCompare(page.model.categoryTotals, "count", 2)
            const chart = findChild(page, data.chart)
            reveal(page, chart)
            const month = page.model.monthLabels.length - 1
            const rect = findChild(chart, "chartBars").barRect(data.series, month)
            verify(rect.height > 4, "bar " + data.series + " of " + data.chart + " is " + rect)
            const x = rect.x + rect.width / 2
            const y = rect.y + rect.height / 2
            const picture = grabImage(root)
            const at = chart.mapToItem(root, x, y)
            verify(Qt.colorEqual(picture.pixel(at.x, at.y), data.colour()),
                   "the middle of the bar is " + picture.pixel(at.x, at.y) + ", not " + data.colour())
            mouseClick(chart, x, y)
            compare(page.model.cellHeading, data.records)
            page.closeList()
        }

        // The period chips pick the months; a custom range starts as the months shown and
        // follows its two dates.
        function test_periodChooser() {
            const page = pageWithExpense("42.50")
            const chip = findChild(page, "periodChip_0")
            mouseClick(chip)
            tryCompare(page.model, "periodText", "March 2025")
            compare(page.model.monthLabels, ["Mar"])
            verify(!findChild(page, "customRange").visible)
            mouseClick(findChild(page, "periodChip_6"))
            verify(findChild(page, "customRange").visible)
            compare(page.model.periodText, "March 2025")
            findChild(page, "customFrom").changed(new Date(2025, 0, 31))
            compare(page.model.periodText, "January 2025 to March 2025")
            compare(page.model.spendingTable.get(2).spoken, "March 2025: Food & Dining £42.50. Total £42.50")
            const year = findChild(page, "periodChip_3")
            year.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(page.model.periodText, "April 2024 to March 2025")
        }
    }
}
