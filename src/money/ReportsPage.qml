import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts
import Orbitra

// Reports over a period of months: spending by category, money in and out, and one
// category over time. Each chart has its table beside it for a screen reader (and "Show as
// table" for everyone), a CSV export of that table, and a keyboard selection that moves
// over its bars; a bar opens the records behind it. ReportsPageModel computes every figure
// and text; this file lays them out.
PageFrame {
    id: page
    objectName: "reportsPage"

    required property OrbitraStore store
    readonly property alias model: reports
    signal closeRequested()
    // A vehicle's maintenance job was chosen among a bar's records; the shell opens its editor.
    signal serviceEntryRequested(string vehicleId, int entry)

    title: "Reports"
    subtitle: reports.periodText

    ReportsPageModel {
        id: reports
        objectName: "reportsModel"
        store: page.store
    }

    ReportExport {
        id: exporter
        onMessage: (text, source) => Messages.show(text, source)
    }

    Keys.onEscapePressed: page.closeRequested()

    // Opaque over the tabs it covers.
    Rectangle {
        parent: page
        anchors.fill: parent
        z: -1
        color: Style.background
    }

    // Lists the records behind a bar over the page; each opens its own editor.
    function openCell(chart, series, month) {
        if (reports.openCell(chart, series, month))
            page.showList(reports.cellHeading, reports.cellRecords, recordDelegate)
    }

    // Opens the editor of one movement, as the Money tab's history does.
    function openRecord(kind, id, entry) {
        if (kind === "expense")
            return Dialogs.open("ExpenseDialog.qml", page, { store: page.store, existing: id })
        if (kind === "service") {
            page.serviceEntryRequested(id, entry)
            return null
        }
        return Dialogs.open("MoneyEntryDialog.qml", page, { store: page.store, kind: kind, existing: id, entry: entry })
    }

    actions: [
        IconButton {
            objectName: "reportsBackButton"
            iconName: "arrow_back"
            label: "Back to Money"
            tone: "flat"
            onClicked: page.closeRequested()
        }
    ]

    // The period: one chip each, and two dates for a range of one's own.
    Flow {
        objectName: "periodChips"
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.List
        Accessible.name: "Period"

        Repeater {
            model: reports.periods
            delegate: ChoiceChip {
                required property string modelData
                required property int index
                objectName: "periodChip_" + index
                text: modelData
                on: reports.period === index
                onClicked: reports.period = index
            }
        }
    }

    RowLayout {
        objectName: "customRange"
        Layout.fillWidth: true
        visible: reports.customPeriod
        spacing: 12
        DateField {
            objectName: "customFrom"
            Layout.fillWidth: true
            store: page.store
            label: "From"
            value: reports.customFrom
            onChanged: value => { if (value) reports.customFrom = value }
        }
        DateField {
            objectName: "customTo"
            Layout.fillWidth: true
            store: page.store
            label: "To"
            value: reports.customTo
            onChanged: value => { if (value) reports.customTo = value }
        }
    }

    // 1. Spending by category, month by month, with the period's totals beside it.
    ReportSection {
        objectName: "spendingSection"
        title: "Spending by category"
        chart: ReportsPageModel.Spending
        columns: reports.spendingColumns
        table: reports.spendingTable

        GridLayout {
            Layout.fillWidth: true
            columns: width >= 760 ? 2 : 1
            columnSpacing: 16
            rowSpacing: 8

            ReportChart {
                id: spendingChart
                objectName: "spendingChart"
                Layout.fillWidth: true
                Layout.preferredHeight: 320
                chartId: ReportsPageModel.Spending
                subject: "Spending by category"
                seriesCount: reports.spendingSeries.length
                series: stacked
                stackedBars: true
                range: reports.spendingAxis

                StackedBarSeries {
                    id: stacked
                    barWidth: spendingChart.barWidth
                    axisX: BarCategoryAxis {
                        categories: reports.monthLabels
                        labelsColor: Style.textMuted
                        labelsFont.pixelSize: 11
                        gridVisible: false
                        lineVisible: false
                    }
                    axisY: MoneyAxis { range: spendingChart.range }
                    onClicked: (index, barset) => page.openCell(ReportsPageModel.Spending, spendingChart.setIndex(barset), index)
                }

                function rebuild() {
                    stacked.clear()
                    const all = reports.spendingSeries
                    for (let i = 0; i < all.length; ++i)
                        spendingChart.hide(stacked.append(all[i].label, all[i].values))
                    spendingChart.drawn(all, Style.chartColours)
                }
            }

            // The period's total per category, largest first, in the charts' colours.
            ColumnLayout {
                objectName: "categoryTotals"
                Layout.fillWidth: parent.columns === 1
                Layout.preferredWidth: 260
                Layout.alignment: Qt.AlignTop
                spacing: 10
                Accessible.role: Accessible.List
                Accessible.name: "Category totals"

                Text {
                    Layout.fillWidth: true
                    visible: !reports.hasSpending
                    text: "Nothing was spent in this period."
                    color: Style.textMuted
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                }

                Repeater {
                    model: reports.categoryTotals
                    delegate: RowLayout {
                        required property int index
                        required property string title
                        required property string amount
                        objectName: "categoryTotal_" + index
                        Layout.fillWidth: true
                        spacing: 10
                        Accessible.role: Accessible.ListItem
                        Accessible.name: title + ", " + amount
                        Rectangle {
                            implicitWidth: 12
                            implicitHeight: 12
                            radius: 3
                            color: Style.chartColours[Math.max(0, index) % Style.chartColours.length]
                        }
                        Text {
                            Layout.fillWidth: true
                            text: title
                            color: Style.text
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                        Text {
                            text: amount
                            color: Style.text
                            font.pixelSize: 14
                            font.bold: true
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: reports.hasSpending
                    Text { Layout.fillWidth: true; text: "Total"; color: Style.textMuted; font.pixelSize: 14 }
                    Text {
                        objectName: "spendingTotal"
                        text: reports.spendingTotal
                        color: Style.text
                        font.pixelSize: 15
                        font.weight: Font.ExtraBold
                    }
                }
            }
        }
    }

    // 2. Income, spending and savings per month, and what is left of the income as a line.
    ReportSection {
        objectName: "flowSection"
        title: "Money in and out"
        note: "Difference = income − spending − savings"
        chart: ReportsPageModel.Flow
        columns: reports.flowColumns
        table: reports.flowTable

        ReportChart {
            id: flowChart
            objectName: "flowChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 292
            chartId: ReportsPageModel.Flow
            subject: "Money in and out"
            seriesCount: 3
            series: flowBars
            barWidth: 0.75
            range: reports.flowAxis
            readonly property var colours: [Style.chartIncome, Style.chartSpending, Style.chartSavings]

            BarSeries {
                id: flowBars
                barWidth: flowChart.barWidth
                axisX: BarCategoryAxis {
                    id: flowMonths
                    categories: reports.monthLabels
                    labelsColor: Style.textMuted
                    labelsFont.pixelSize: 11
                    gridVisible: false
                    lineVisible: false
                }
                axisY: MoneyAxis { id: flowAxis; range: flowChart.range }
                onClicked: (index, barset) => page.openCell(ReportsPageModel.Flow, flowChart.setIndex(barset), index)
            }
            LineSeries {
                id: differenceLine
                name: "Difference"
                axisX: ValueAxis { visible: false; min: -0.5; max: Math.max(reports.monthLabels.length - 0.5, 0.5) }
                axisY: flowAxis
                color: Style.text
                width: 2
                pointsVisible: true
            }

            function rebuild() {
                const all = reports.flowSeries
                // The same three sets each time: new figures go into them in place, as
                // appending a set lays every bar of the chart out again.
                if (flowBars.count !== all.length)
                    flowBars.clear()
                for (let i = 0; i < all.length; ++i) {
                    const set = flowBars.at(i)
                    if (set) {
                        set.label = all[i].label
                        set.values = all[i].values
                    } else {
                        flowChart.hide(flowBars.append(all[i].label, all[i].values))
                    }
                }
                flowChart.drawn(all, flowChart.colours)
                const values = reports.differences
                if (differenceLine.count !== values.length)
                    differenceLine.clear()
                for (let m = 0; m < values.length; ++m) {
                    if (m < differenceLine.count)
                        differenceLine.replace(m, differenceLine.at(m).y, m, values[m])
                    else
                        differenceLine.append(m, values[m])
                }
            }
        }

        ChartLegend {
            objectName: "flowLegend"
            subject: "Money in and out"
            entries: reports.flowSeries.map((s, i) => ({ label: s.label, colour: flowChart.colours[i] }))
                     .concat([{ label: differenceLine.name, colour: differenceLine.color, line: true }])
        }
    }

    // 3. One category, chosen from the period's categories, month by month with its average.
    ReportSection {
        objectName: "trendSection"
        title: "A category over time"
        note: reports.trendSummary
        chart: ReportsPageModel.Trend
        columns: reports.trendColumns
        table: reports.trendTable

        ComboBox {
            id: categoryChoice
            objectName: "categoryChoice"
            Layout.preferredWidth: 280
            visible: reports.categories.length > 0
            model: reports.categories
            currentIndex: reports.categories.indexOf(reports.category)
            onActivated: index => reports.category = reports.categories[index]
            Accessible.name: "Category: " + currentText
        }

        ReportChart {
            id: trendChart
            objectName: "trendChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 252
            chartId: ReportsPageModel.Trend
            subject: "A category over time"
            seriesCount: reports.categories.length > 0 ? 1 : 0
            series: trendBars
            range: reports.trendAxis
            property color colour: Style.chartColours[0]

            BarSeries {
                id: trendBars
                barWidth: trendChart.barWidth
                axisX: BarCategoryAxis {
                    categories: reports.monthLabels
                    labelsColor: Style.textMuted
                    labelsFont.pixelSize: 11
                    gridVisible: false
                    lineVisible: false
                }
                axisY: MoneyAxis { id: trendAxis; range: trendChart.range }
                onClicked: (index, barset) => page.openCell(ReportsPageModel.Trend, 0, index)
            }
            LineSeries {
                id: averageLine
                name: "Average"
                axisX: ValueAxis { visible: false; min: -0.5; max: Math.max(reports.monthLabels.length - 0.5, 0.5) }
                axisY: trendAxis
                color: Style.text
                width: 2
                style: Qt.DashLine
            }

            function rebuild() {
                trendBars.clear()
                averageLine.clear()
                if (reports.categories.length === 0) {
                    trendChart.drawn([], [])
                    return
                }
                trendChart.hide(trendBars.append(reports.category, reports.trendValues))
                const at = reports.spendingSeries.findIndex(s => s.label === reports.category)
                trendChart.colour = Style.chartColours[Math.max(0, at) % Style.chartColours.length]
                trendChart.drawn([reports.trendValues], [trendChart.colour])
                averageLine.append(-0.5, reports.trendAverage)
                averageLine.append(reports.monthLabels.length - 0.5, reports.trendAverage)
            }
        }

        ChartLegend {
            objectName: "trendLegend"
            subject: "A category over time"
            visible: reports.categories.length > 0
            entries: [{ label: reports.category, colour: trendChart.colour },
                      { label: averageLine.name, colour: averageLine.color, line: true, dashed: true }]
        }
    }

    // What builds on these reports: this month's category limits, set from here too, and the
    // cash-flow forecast.
    CategoryBudgetsModel {
        id: limits
        store: page.store
    }

    ColumnLayout {
        objectName: "reportsFurtherSections"
        Layout.fillWidth: true
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8

            SectionTitle {
                Layout.fillWidth: true
                text: "Category budgets"
            }

            IconButton {
                objectName: "reportsCategoryBudgetsButton"
                iconName: "edit"
                label: "Set category limits"
                onClicked: Dialogs.open("CategoryBudgetDialog.qml", this, {store: page.store})
            }
        }

        Card {
            objectName: "reportsCategoryBudgets"
            Layout.fillWidth: true
            implicitHeight: limitColumn.implicitHeight + 40

            ColumnLayout {
                id: limitColumn
                anchors.fill: parent
                anchors.margins: 20
                spacing: 16

                Text {
                    Layout.fillWidth: true
                    visible: limits.empty
                    text: "No category has a monthly limit yet. Set one to see what is left of it each month."
                    color: Style.textMuted
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Repeater {
                    model: limits.rows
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

        SectionTitle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Cash-flow forecast"
        }

        Card {
            objectName: "reportsForecast"
            Layout.fillWidth: true
            implicitHeight: forecast.implicitHeight + 40

            CashFlowForecast {
                id: forecast
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 20
                store: page.store
            }
        }
    }

    Connections {
        target: reports
        function onChanged() { page.rebuildCharts() }
    }
    Connections {
        target: Theme
        function onDarkChanged() { page.rebuildCharts() }
    }
    Component.onCompleted: rebuildCharts()

    function rebuildCharts() {
        spendingChart.rebuild()
        flowChart.rebuild()
        trendChart.rebuild()
    }

    // A money axis in the theme's colours, in whole pounds on the model's round steps. Qt
    // Charts reads its label format as Latin-1, so the pound sign stands above the axis.
    component MoneyAxis: ValueAxis {
        property var range: ({ min: 0, max: 100, ticks: 5 })
        min: range.min
        max: range.max
        tickCount: range.ticks
        labelFormat: "%.0f"
        labelsFont.pixelSize: 11
        labelsColor: Style.textMuted
        // ChartBars draws the grid, beneath its bars.
        gridVisible: false
        lineVisible: false
    }

    // A chart in the theme's colours, with a keyboard selection over its bars: Left and
    // Right move between months, Up and Down between the bars of a month, Enter or Space
    // lists the records behind the selected bar. The selection is the chart's accessible
    // name after what the chart shows, so a screen reader says each bar as it is reached.
    component ReportChart: ChartView {
        id: chartView
        property int chartId
        // What it shows, for its accessible name (ChartView's own title would draw).
        property string subject
        property int seriesCount
        property AbstractBarSeries series
        property bool stackedBars: false
        // The share of a month's width its bars take, for the series and the bars drawn.
        property real barWidth: 0.6
        // The value axis's {min, max, ticks}, for the axis and the bars drawn beneath it.
        property var range: ({ min: 0, max: 100, ticks: 5 })
        property int selectedSeries: 0
        property int selectedMonth: Math.max(0, reports.monthLabels.length - 1)
        readonly property int monthCount: reports.monthLabels.length

        // A bar set of the chart's own: transparent, so that it only takes the clicks while
        // ChartBars draws it.
        function hide(barset) {
            barset.color = "transparent"
            barset.borderColor = "transparent"
            barset.borderWidth = 0
        }

        // The figures the bars beneath the chart draw: one entry per bar set (its values, or
        // {values}), in `colours` cycled.
        function drawn(all, colours) {
            drawnBars.colors = colours
            drawnBars.series = all
        }

        // Which bar set of the series this is: its position in the series.
        function setIndex(barset) {
            for (let i = 0; i < series.count; ++i)
                if (series.at(i) === barset)
                    return i
            return -1
        }

        antialiasing: true
        backgroundColor: "transparent"
        plotAreaColor: "transparent"
        backgroundRoundness: 0
        margins { left: 0; right: 0; top: 22; bottom: 0 }
        // Each chart's colours are named beside it (ChartLegend, the category totals).
        legend.visible: false
        animationOptions: ChartView.NoAnimation
        activeFocusOnTab: seriesCount > 0 && monthCount > 0

        Accessible.role: Accessible.Chart
        Accessible.name: subject + " chart: "
                         + reports.describe(chartId, Math.min(selectedSeries, seriesCount - 1), selectedMonth)
                         + (activeFocus ? ". Enter lists the records." : "")
        Accessible.focusable: true

        Keys.onLeftPressed: selectedMonth = Math.max(0, selectedMonth - 1)
        Keys.onRightPressed: selectedMonth = Math.min(monthCount - 1, selectedMonth + 1)
        Keys.onUpPressed: selectedSeries = Math.min(seriesCount - 1, selectedSeries + 1)
        Keys.onDownPressed: selectedSeries = Math.max(0, selectedSeries - 1)
        Keys.onReturnPressed: page.openCell(chartId, selectedSeries, selectedMonth)
        Keys.onEnterPressed: page.openCell(chartId, selectedSeries, selectedMonth)
        Keys.onSpacePressed: page.openCell(chartId, selectedSeries, selectedMonth)
        onSeriesCountChanged: selectedSeries = Math.max(0, Math.min(selectedSeries, seriesCount - 1))
        onMonthCountChanged: selectedMonth = Math.max(0, monthCount - 1)

        // Beneath the chart's own picture, whose background is transparent.
        ChartBars {
            id: drawnBars
            objectName: "chartBars"
            anchors.fill: parent
            z: -1
            plotArea: chartView.plotArea
            stacked: chartView.stackedBars
            barWidth: chartView.barWidth
            minimum: chartView.range.min
            maximum: chartView.range.max
            ticks: chartView.range.ticks
            gridColor: Style.outlineVariant
        }

        // The selected month's column, outlined while the chart has the focus.
        Rectangle {
            objectName: "barSelection"
            visible: chartView.activeFocus && chartView.monthCount > 0
            readonly property real step: chartView.plotArea.width / Math.max(1, chartView.monthCount)
            x: chartView.plotArea.x + step * chartView.selectedMonth + 2
            y: chartView.plotArea.y - 4
            width: step - 4
            height: chartView.plotArea.height + 8
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: Style.primary
        }

        Text {
            x: Math.max(0, chartView.plotArea.x - width - 6)
            y: chartView.plotArea.y - height - 8
            text: "£"
            color: Style.textMuted
            font.pixelSize: 12
            font.bold: true
        }

        // The bar chosen in the column, named above the chart while it has the focus.
        Text {
            objectName: "selectionText"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.rightMargin: 8
            visible: chartView.activeFocus
            text: reports.describe(chartView.chartId, chartView.selectedSeries, chartView.selectedMonth)
            color: Style.text
            font.pixelSize: 12
            font.bold: true
        }
    }

    // What a chart's colours stand for: a swatch (or a stroke, for a line) and a name each.
    component ChartLegend: Flow {
        id: legendFlow
        property var entries: []
        property string subject
        Layout.fillWidth: true
        spacing: 16
        Accessible.role: Accessible.List
        Accessible.name: "Legend: " + subject

        Repeater {
            model: legendFlow.entries
            delegate: Row {
                id: entry
                required property var modelData
                spacing: 6
                Accessible.role: Accessible.ListItem
                Accessible.name: entry.modelData.label + (entry.modelData.line ? " (line)" : "")
                Item {
                    width: 18
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        visible: !entry.modelData.line
                        anchors.centerIn: parent
                        width: 12
                        height: 12
                        radius: 3
                        color: entry.modelData.colour
                    }
                    // A stroke for a line: three dashes, or three joined into one.
                    Row {
                        visible: !!entry.modelData.line
                        anchors.centerIn: parent
                        spacing: entry.modelData.dashed ? 2 : 0
                        Rectangle { width: entry.modelData.dashed ? 4.6 : 6; height: 2; color: entry.modelData.colour }
                        Rectangle { width: entry.modelData.dashed ? 4.6 : 6; height: 2; color: entry.modelData.colour }
                        Rectangle { width: entry.modelData.dashed ? 4.6 : 6; height: 2; color: entry.modelData.colour }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.label
                    color: Style.text
                    font.pixelSize: 12
                }
            }
        }
    }

    // A chart's card: its title, "Show as table" and "Export as CSV", the chart, and its
    // table, which screen readers always find and everyone sees once asked for.
    component ReportSection: ColumnLayout {
        id: section
        property string title
        property string note
        property int chart
        property var columns: []
        property var table
        property bool showTable: false
        default property alias content: inner.data
        Layout.fillWidth: true
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SectionTitle { Layout.fillWidth: true; text: section.title }
            DialogButton {
                objectName: section.objectName + "_tableToggle"
                text: section.showTable ? "Hide table" : "Show as table"
                iconName: "table_rows"
                font.pixelSize: 13
                implicitHeight: 34
                // Three of each on the page: the name says which chart.
                Accessible.name: text + ": " + section.title
                onClicked: section.showTable = !section.showTable
            }
            DialogButton {
                objectName: section.objectName + "_export"
                text: "Export as CSV"
                iconName: "download"
                font.pixelSize: 13
                implicitHeight: 34
                enabled: !exporter.busy
                Accessible.name: text + ": " + section.title
                onClicked: exporter.exportTable(reports, section.chart, page)
            }
        }

        Card {
            Layout.fillWidth: true
            implicitHeight: inner.implicitHeight + 32
            ColumnLayout {
                id: inner
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                Text {
                    Layout.fillWidth: true
                    visible: section.note.length > 0
                    text: section.note
                    color: Style.textMuted
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
            }
        }

        // The table: a header row and one row per month (and the period's total or average).
        // Hidden from sight until asked for, but always in the accessibility tree's reach
        // through the chart's own name and each row's sentence.
        ReportTable {
            objectName: section.objectName + "_table"
            Layout.fillWidth: true
            visible: section.showTable
            title: section.title
            columns: section.columns
            rows: section.table
        }
    }

    component ReportTable: Card {
        id: tableCard
        property string title
        property var columns: []
        property var rows
        implicitHeight: tableColumn.implicitHeight + 24
        Accessible.role: Accessible.Table
        Accessible.name: "Table of " + title + ": " + columns.join(", ")

        ScrollView {
            anchors.fill: parent
            anchors.margins: 12
            contentWidth: Math.max(tableCard.width - 24, tableColumn.implicitWidth)
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            Column {
                id: tableColumn
                readonly property real cellWidth: Math.max(110, (tableCard.width - 24 - 150) / Math.max(1, tableCard.columns.length - 1))
                Row {
                    Repeater {
                        model: tableCard.columns
                        delegate: Text {
                            required property string modelData
                            required property int index
                            width: index === 0 ? 150 : tableColumn.cellWidth
                            text: modelData
                            color: Style.textMuted
                            font.pixelSize: 13
                            font.bold: true
                            elide: Text.ElideRight
                            horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                            Accessible.role: Accessible.ColumnHeader
                            Accessible.name: modelData
                            bottomPadding: 6
                        }
                    }
                }
                Repeater {
                    model: tableCard.rows
                    delegate: Row {
                        required property int index
                        required property string title
                        required property var cells
                        required property string spoken
                        objectName: "tableRow_" + index
                        Accessible.role: Accessible.Row
                        Accessible.name: spoken
                        Text {
                            width: 150
                            text: title
                            color: Style.text
                            font.pixelSize: 13
                            topPadding: 3
                            bottomPadding: 3
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Repeater {
                            model: cells
                            delegate: Text {
                                required property string modelData
                                width: tableColumn.cellWidth
                                text: modelData
                                color: Style.text
                                font.pixelSize: 13
                                horizontalAlignment: Text.AlignRight
                                topPadding: 3
                                bottomPadding: 3
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                }
            }
        }
    }

    // A record behind a bar, as the Money tab's history shows it; it opens its own editor.
    Component {
        id: recordDelegate
        ListCard {
            required property int index
            required icon
            required title
            required property string line
            required property string amount
            required property string rowId
            required property string kind
            required property int entry
            required property string opens
            objectName: "cellRecord_" + index
            width: parent ? parent.width : 0
            subtitle: line
            trailing: amount
            tappable: true
            Accessible.name: [title, line, amount].join(", ") + ". Opens " + opens
            onTapped: page.openRecord(kind, rowId, entry)
        }
    }
}
