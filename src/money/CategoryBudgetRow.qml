import QtQuick
import QtQuick.Layouts
import Orbitra

// One limited category this month: spent of its limit, a bar, and what is left. Over the
// limit the bar and the line turn to the theme's error colour and the line says "over"
// with a warning icon, so it never rests on colour alone. A screen reader hears it as one
// bar that says everything.
ColumnLayout {
    id: row

    property string category
    property string icon
    property string spentText
    property string leftText
    property real share: 0
    property bool over: false
    property string accessibleText

    spacing: 6
    Accessible.role: Accessible.ProgressBar
    Accessible.name: accessibleText

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Icon {
            name: row.icon
            size: 20
        }

        Text {
            Layout.fillWidth: true
            text: row.category
            Accessible.ignored: true
            color: Style.text
            font.pixelSize: 14
            font.bold: true
            elide: Text.ElideRight
        }

        Text {
            objectName: "budgetSpent"
            text: row.spentText
            Accessible.ignored: true
            color: Style.text
            font.pixelSize: 14
            font.weight: Font.ExtraBold
        }
    }

    MoneyBar {
        objectName: "budgetBar"
        Accessible.ignored: true
        Layout.fillWidth: true
        implicitHeight: 8
        value: row.share
        fillColor: row.over ? Style.error : Style.primary
    }

    RowLayout {
        spacing: 4
        Icon {
            visible: row.over
            name: "warning"
            size: 16
            color: Style.error
        }
        Text {
            objectName: "budgetLeft"
            text: row.leftText
            Accessible.ignored: true
            color: row.over ? Style.error : Style.textMuted
            font.pixelSize: 13
            font.bold: row.over
        }
    }
}
