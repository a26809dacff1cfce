import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The Vehicles tab: the two headline figures, the most urgent renewals and one card per
// vehicle. Everything shown comes from VehiclesPageModel, rebuilt on every store change.
PageFrame {
    id: page
    objectName: "vehiclesPage"

    required property OrbitraStore store

    title: "Vehicles"
    subtitle: "MOT, tax, insurance, servicing, mileage and running history"

    function addVehicle() {
        return Dialogs.open("VehicleDialog.qml", page, { store: page.store })
    }

    function openDetails(vehicle) {
        return Dialogs.open("VehicleDetailsDialog.qml", page, { store: page.store, vehicle: vehicle })
    }

    actions: [
        IconButton {
            objectName: "addVehicleButton"
            iconName: "add"
            label: "Add vehicle"
            tone: "primary"
            onClicked: page.addVehicle()
        }
    ]

    VehiclesPageModel {
        id: pageModel
        store: page.store
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.gap

        StatCard {
            objectName: "vehicleCountCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Vehicles"
            value: pageModel.vehicleCount
            icon: "directions_car"
        }

        StatCard {
            objectName: "recordedSpendCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Recorded spend"
            value: pageModel.recordedSpend
            icon: "build_circle"
        }
    }

    SectionTitle {
        objectName: "needsAttentionTitle"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: pageModel.alerts.count > 0
        text: "Needs attention"
    }

    ColumnLayout {
        objectName: "alertList"
        Layout.fillWidth: true
        visible: pageModel.alerts.count > 0
        spacing: 8

        Repeater {
            model: pageModel.alerts

            delegate: ListCard {
                required icon
                required title
                required subtitle
                required trailing
                objectName: "vehicleAlert"
                Layout.fillWidth: true
            }
        }
    }

    SectionTitle {
        objectName: "myVehiclesTitle"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "My vehicles"
    }

    ListPreview {
        objectName: "vehicleList"
        title: "My vehicles"
        model: pageModel.vehicles
        delegate: vehicleDelegate
        spacing: Style.gap
    }

    EmptyCard {
        objectName: "noVehiclesCard"
        Layout.fillWidth: true
        visible: !pageModel.hasVehicles
        icon: "directions_car"
        message: "Add your first vehicle to track MOT, tax, insurance and servicing."
    }

    // A vehicle's card, in the first rows above and in the "Show all" list.
    Component {
        id: vehicleDelegate
        VehicleCard {
            required property var modelData
            objectName: "vehicleCard"
            width: parent ? parent.width : 0
            vehicle: modelData
            onTapped: page.openDetails(modelData.vehicle)
        }
    }
}
