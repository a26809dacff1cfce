import QtQuick
import QtQuick.Layouts
import Orbitra

// The month at a glance under the hero: "Cash left this month", "Income", "Spent" and "Saved", four in
// a row from 640 px, else two by two. `metrics` is HomePageModel.moneyStrip.
Rectangle {
    id: strip

    property var metrics: []
    readonly property int columns: width >= 640 ? 4 : 2

    color: Style.card
    radius: Style.cardRadius
    implicitHeight: grid.implicitHeight + 32
    Accessible.role: Accessible.Grouping
    Accessible.name: "This month"

    GridLayout {
        id: grid
        anchors.fill: parent
        anchors.margins: 16
        columns: strip.columns
        columnSpacing: Style.gap
        rowSpacing: Style.gap

        Repeater {
            model: strip.metrics

            RowLayout {
                required property var modelData
                objectName: "metric_" + modelData.label
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 10
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ": " + modelData.value

                Icon {
                    name: modelData.icon
                    color: Style.textMuted
                    size: 22
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Text {
                        Layout.fillWidth: true
                        text: modelData.value
                        color: Style.text
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    Text {
                        Layout.fillWidth: true
                        text: modelData.label
                        color: Style.textMuted
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
