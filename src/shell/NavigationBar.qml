import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// Bottom navigation: outlined icons that fill when their destination is selected.
Rectangle {
    id: bar

    property int currentIndex: 0
    signal selected(int index)

    readonly property var destinations: [
        { label: "Home", icon: "home" },
        { label: "Money", icon: "account_balance_wallet" },
        { label: "Calendar", icon: "calendar_month" },
        { label: "Vehicles", icon: "directions_car" },
        { label: "Documents", icon: "folder" },
        { label: "Profile", icon: "person" }
    ]

    implicitHeight: Style.navBarHeight
    color: Style.navBar

    Accessible.role: Accessible.PageTabList
    Accessible.name: "Sections"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 0

        Repeater {
            model: bar.destinations

            // A TabButton, so that a screen reader hears a page tab; it is not checkable here,
            // the bar's index says which tab is current.
            delegate: TabButton {
                id: destination

                required property var modelData
                required property int index
                readonly property bool current: index === bar.currentIndex

                objectName: "tab_" + modelData.label
                // Equal shares of the bar, whatever the labels' lengths: a label then fits
                // its share, not the other way round.
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 0
                Layout.fillHeight: true
                focusPolicy: Qt.TabFocus
                checkable: false
                padding: 0
                topInset: 0
                bottomInset: 0
                Accessible.name: modelData.label
                Accessible.selected: current
                // Qt Quick's own press action does nothing for a screen reader in this Qt version.
                Accessible.onPressAction: bar.selected(index)
                Keys.onReturnPressed: bar.selected(index)
                Keys.onEnterPressed: bar.selected(index)
                onClicked: bar.selected(index)

                contentItem: Column {
                    spacing: 4
                    topPadding: 12

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(64, destination.width - 4)
                        height: 32
                        radius: 16
                        color: destination.current ? Style.navIndicator : "transparent"
                        border.width: destination.visualFocus ? 2 : 0
                        border.color: Style.primary

                        Icon {
                            anchors.centerIn: parent
                            name: destination.modelData.icon
                            filled: destination.current
                        }
                    }

                    // In a narrow window a label shrinks a little, then elides: it never runs
                    // into its neighbour.
                    Text {
                        objectName: "tabLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, destination.width - 4)
                        text: destination.modelData.label
                        color: Style.text
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                    }
                }

                background: Item {}
            }
        }
    }
}
