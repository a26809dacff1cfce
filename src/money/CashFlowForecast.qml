import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Orbitra

// The cash-flow forecast for the next 30, 60 or 90 days: a chooser, the figures as text, a
// line of the expected balance with its lowest point marked, and the bills and paydays
// behind it. Every figure comes from CashFlowForecastModel; the chart only places them, and
// a screen reader hears the same figures from the text.
ColumnLayout {
    id: forecast
    objectName: "cashFlowForecast"

    required property OrbitraStore store
    property alias days: forecastModel.days
    readonly property alias model: forecastModel

    spacing: 12

    CashFlowForecastModel {
        id: forecastModel
        store: forecast.store
    }

    Row {
        objectName: "forecastDays"
        spacing: 8
        Accessible.role: Accessible.Grouping
        Accessible.name: "Forecast length"
        Repeater {
            model: [30, 60, 90]
            delegate: ChoiceChip {
                required property int modelData
                objectName: "days" + modelData
                text: modelData + " days"
                on: forecastModel.days === modelData
                onClicked: forecastModel.days = modelData
            }
        }
    }

    Text {
        objectName: "forecastLowest"
        Layout.fillWidth: true
        text: forecastModel.lowestText
        color: forecastModel.lowestBelowZero ? Style.error : Style.text
        font.pixelSize: 18
        font.weight: Font.ExtraBold
        wrapMode: Text.Wrap
    }

    Text {
        Layout.fillWidth: true
        text: forecastModel.eventsSummary + " • " + forecastModel.startText + " • " + forecastModel.dailyText + " • End: " + forecastModel.endText
        color: Style.textMuted
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    // The balance day by day, the lowest point ringed; below zero shaded.
    Item {
        id: chart
        objectName: "forecastChart"
        Layout.fillWidth: true
        Layout.preferredHeight: 160
        Accessible.role: Accessible.Chart
        Accessible.name: forecastModel.accessibleText

        readonly property real valueSpan: Math.max(forecastModel.highest, 0) - Math.min(forecastModel.lowest, 0)
        readonly property real valueTop: Math.max(forecastModel.highest, 0)
        function xOf(day) { return forecastModel.balances.length > 1 ? day * (width - 12) / (forecastModel.balances.length - 1) + 6 : 6 }
        function yOf(value) { return valueSpan > 0 ? 6 + (valueTop - value) * (height - 12) / valueSpan : height / 2 }

        Rectangle {
            objectName: "zeroLine"
            visible: forecastModel.lowest < 0
            x: 0
            width: parent.width
            y: chart.yOf(0)
            height: 1
            color: Style.outline
        }

        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: Style.primary
                strokeWidth: 2.5
                fillColor: "transparent"
                joinStyle: ShapePath.RoundJoin
                PathPolyline {
                    path: {
                        const points = []
                        for (let i = 0; i < forecastModel.balances.length; ++i)
                            points.push(Qt.point(chart.xOf(i), chart.yOf(forecastModel.balances[i])))
                        return points
                    }
                }
            }
        }

        Rectangle {
            objectName: "lowestMarker"
            visible: forecastModel.balances.length > 0
            width: 14
            height: 14
            radius: 7
            x: chart.xOf(forecastModel.lowestDay) - 7
            y: chart.yOf(forecastModel.lowest) - 7
            color: Style.card
            border.width: 3
            border.color: forecastModel.lowestBelowZero ? Style.error : Style.primary
        }
    }

    // The chart's ends; the screen reader has the figures from the chart's name.
    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: "Today"
            color: Style.textMuted
            font.pixelSize: 12
            Accessible.ignored: true
        }
        Text {
            text: forecastModel.endDateText
            color: Style.textMuted
            font.pixelSize: 12
            Accessible.ignored: true
        }
    }

    SectionTitle {
        Layout.fillWidth: true
        text: "Bills and paydays"
        font.pixelSize: 16
    }

    Text {
        visible: eventList.count === 0
        text: "No bills or paydays in the next " + forecastModel.days + " days."
        color: Style.textMuted
        font.pixelSize: 14
    }

    // Built as rows scroll into view: a large household has many bills in 90 days.
    ListView {
        id: eventList
        objectName: "forecastEvents"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 280)
        clip: true
        model: forecastModel.events
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: "Bills and paydays"
        delegate: RowLayout {
            id: event
            required property string dateText
            required property string name
            required property string amountText
            required property bool payday
            required property bool behindLowest
            required property string balanceText
            width: ListView.view.width
            height: 40
            spacing: 10
            Accessible.role: Accessible.ListItem
            Accessible.name: dateText + ", " + name + ", " + amountText + ", balance " + balanceText
                             + (behindLowest ? ", before the lowest point" : "")
            Icon {
                name: event.payday ? "payments" : "receipt_long"
                size: 20
                color: event.behindLowest ? Style.text : Style.textMuted
            }
            Text {
                Layout.preferredWidth: 56
                text: event.dateText
                color: Style.textMuted
                font.pixelSize: 13
            }
            Text {
                Layout.fillWidth: true
                text: event.name
                color: Style.text
                font.pixelSize: 14
                font.bold: event.behindLowest
                elide: Text.ElideRight
            }
            Text {
                text: event.amountText
                color: Style.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Text {
                Layout.preferredWidth: 92
                horizontalAlignment: Text.AlignRight
                text: event.balanceText
                color: Style.textMuted
                font.pixelSize: 13
            }
        }
    }
}
