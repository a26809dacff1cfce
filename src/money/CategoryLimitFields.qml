import QtQuick
import QtQuick.Layouts
import Orbitra

// A field per category for its monthly limit (empty: no limit), with what the category has
// spent this month under it. The rows are read when the editor loads, so typing never
// rebuilds a field under the cursor.
ColumnLayout {
    id: fields

    required property CategoryBudgetEditor editor

    spacing: 12

    Repeater {
        model: fields.editor.rows

        delegate: ColumnLayout {
            id: row
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 2

            MoneyTextField {
                objectName: "limitField"
                Layout.fillWidth: true
                fieldKey: row.modelData.fieldKey
                error: fields.editor.errors[row.modelData.fieldKey] || ""
                label: row.modelData.category + " (£)"
                hint: "No limit"
                amount: true
                text: row.modelData.text
                onEdited: text => fields.editor.setLimitText(row.index, text)
            }

            Text {
                Layout.fillWidth: true
                text: row.modelData.spentText
                color: Style.textMuted
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }
}
