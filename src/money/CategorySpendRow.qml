import QtQuick
import QtQuick.Layouts
import Orbitra

// One category with its amount and a thin bar for its share of the total.
ColumnLayout {
    id: row

    property string category
    property string icon
    property string amount  // formatted
    property real share: 0

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: category + ": " + amount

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
            color: Style.text
            font.pixelSize: 14
            font.bold: true
            elide: Text.ElideRight
        }

        Text {
            objectName: "categoryAmount"
            text: row.amount
            color: Style.text
            font.pixelSize: 14
            font.weight: Font.ExtraBold
        }
    }

    MoneyBar {
        objectName: "categoryBar"
        Layout.fillWidth: true
        implicitHeight: 6
        value: row.share
    }
}
