import QtQuick
import QtQuick.Controls
import Orbitra

// One line of filter chips that scrolls sideways, for chip lists that grow with the data
// (document categories). Each chip is named chipPrefix + its text; the one equal to
// `selected` is on; a click emits chosen(). Tab onto a chip out of view scrolls it in.
ListView {
    id: row

    property string chipPrefix
    property string selected
    signal chosen(string chip)

    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List

    delegate: Item {
        id: slot
        required property string modelData
        required property int index
        width: chip.implicitWidth
        height: 40

        ChoiceChip {
            id: chip
            objectName: row.chipPrefix + slot.modelData
            anchors.verticalCenter: parent.verticalCenter
            text: slot.modelData
            on: row.selected === slot.modelData
            onClicked: row.chosen(slot.modelData)
            onActiveFocusChanged: if (activeFocus) row.positionViewAtIndex(slot.index, ListView.Contain)
        }
    }
}
