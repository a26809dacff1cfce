import QtQuick
import QtQuick.Controls
import Orbitra

// A row that a leftward swipe deletes at once: the card slides away over a red strip with
// a white bin, and completing the swipe emits removeRequested(). There is no undo. The
// Delete key does the same for a keyboard user. `card` is the row's content.
SwipeDelegate {
    id: row

    property string name  // for the screen reader
    signal removeRequested()

    // Material's delegate pads vertically; the card inside brings its own spacing.
    padding: 0
    verticalPadding: 0
    horizontalPadding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: name
    Accessible.description: "Swipe left or press Delete to delete"
    Accessible.onPressAction: row.clicked()

    // How the card shows a press or hover while the row takes the taps.
    readonly property real pressedLook: row.down ? 0.12 : row.hovered ? 0.05 : 0

    Keys.onDeletePressed: row.removeRequested()
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()

    background: Item {}

    swipe.right: Rectangle {
        objectName: "swipeDeleteBackground"
        // Only as wide as the swipe has uncovered (plus the corner it slides past), and
        // gone once the card is back at rest: a full-size strip behind a resting card
        // shows through the card's antialiased corners as a faint red edge.
        visible: row.swipe.position < 0
        width: Math.min(row.width, -row.swipe.position * row.width + 2 * Style.cardRadius)
        height: row.height
        anchors.right: parent.right
        radius: Style.cardRadius
        color: "#D32F2F"

        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 28
            anchors.verticalCenter: parent.verticalCenter
            name: "delete"
            color: "white"
        }
    }

    swipe.onCompleted: row.removeRequested()
    // In a list that reuses its rows, a row scrolled away must not come back half swiped.
    ListView.onPooled: row.swipe.close()

    Rectangle {
        anchors.fill: parent
        radius: Style.cardRadius
        color: "transparent"
        border.width: 2
        border.color: Style.primary
        visible: row.visualFocus
        z: 2
    }
}
