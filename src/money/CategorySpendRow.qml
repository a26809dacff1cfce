import QtQuick
import QtQuick.Layouts
import Orbitra

// One category with its amount and a thin bar for its share of the total. A screen reader
// hears it as one bar that says all three, e.g. "Groceries, £240.00, 51% of spending".
ColumnLayout {
    id: row

    property string category
    property string icon
    property string amount  // formatted
    property real share: 0
    property string shareOf: "spending"  // what the share is of, for a screen reader

    spacing: 8
    Accessible.role: Accessible.ProgressBar
    Accessible.name: category + ", " + amount + ", " + bar.percentText + " of " + shareOf

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Icon {
            name: row.icon
            size: 20
        }

        Text {
            objectName: "categoryName"
            Layout.fillWidth: true
            text: row.category
            Accessible.ignored: true
            color: Style.text
            font.pixelSize: 14
            font.bold: true
            elide: Text.ElideRight
        }

        Text {
            objectName: "categoryAmount"
            text: row.amount
            Accessible.ignored: true
            color: Style.text
            font.pixelSize: 14
            font.weight: Font.ExtraBold
        }
    }

    MoneyBar {
        id: bar
        objectName: "categoryBar"
        Accessible.ignored: true
        Layout.fillWidth: true
        implicitHeight: 6
        value: row.share
    }
}
