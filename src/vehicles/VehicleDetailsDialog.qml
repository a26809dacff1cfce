import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// One vehicle's renewal dates, mileage target, alerts and maintenance history. It follows
// the store while open, so mileage updates, new jobs and edits show at once. Open it with
// `vehicle` (a value from the page model) or, from screens that only hold the id,
// `vehicleId`.
DialogFrame {
    id: dialog
    objectName: "vehicleDetailsDialog"
    title: details.title

    required property OrbitraStore store
    property var vehicle
    property string vehicleId

    implicitWidth: 620 + leftPadding + rightPadding

    readonly property alias model: details

    VehicleDetailsModel {
        id: details
        store: dialog.store
    }

    Component.onCompleted: {
        if (dialog.vehicle)
            details.vehicle = dialog.vehicle
        else if (dialog.vehicleId.length > 0)
            details.vehicleId = dialog.vehicleId
    }

    // Dialogs opened from here hang from the window, not from this dialog, so that they
    // outlive it (the editor) or sit on top of it (mileage, maintenance).
    function openOver(name, properties) {
        return Dialogs.open(name, dialog.parent, properties)
    }

    function edit() {
        const store = dialog.store
        const current = details.current
        const context = dialog.parent
        dialog.close()
        return Dialogs.open("VehicleDialog.qml", context, { store: store, existing: current })
    }

    function updateMileage() {
        return openOver("MileageDialog.qml", { store: dialog.store, vehicle: details.current })
    }

    function addMaintenance() {
        return openOver("ServiceEntryDialog.qml", { store: dialog.store, vehicle: details.current })
    }

    // Corrects or deletes the job on history row `row`.
    function editEntry(row) {
        return openOver("ServiceEntryDialog.qml",
                        { store: dialog.store, vehicle: details.current, entry: details.entryAt(row) })
    }

    function confirmDelete() {
        const confirm = openOver("ConfirmDialog.qml", {
            objectName: "vehicleDeleteConfirm",
            title: details.deleteTitle,
            message: details.deleteMessage,
            actionText: "Delete"
        })
        if (confirm)
            confirm.accepted.connect(details.deleteVehicle)
        return confirm
    }

    Connections {
        target: details
        function onDeleteFinished() {
            if (dialog.opened)
                dialog.close()
        }
    }

    onOpened: doneButton.forceActiveFocus(Qt.TabFocusReason)

    // As the popup's only child, so that ids inside it need no deferred contentItem.
    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                objectName: "detailsTitle"
                Layout.fillWidth: true
                text: details.title
                color: Style.text
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            AbstractButton {
                id: editButton
                Accessible.onPressAction: editButton.clicked()
                objectName: "editVehicleButton"
                implicitWidth: 40
                implicitHeight: 40
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: "Edit vehicle"
                ToolTip.visible: hovered && dialog.opened
                ToolTip.text: "Edit vehicle"
                ToolTip.delay: 600
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: dialog.edit()

                contentItem: Icon {
                    name: "edit"
                }

                background: Rectangle {
                    radius: width / 2
                    color: editButton.down ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.12)
                         : editButton.hovered ? Qt.rgba(Style.text.r, Style.text.g, Style.text.b, 0.06)
                         : "transparent"
                    border.width: editButton.visualFocus ? 2 : 0
                    border.color: Style.primary
                }
            }
        }

        FormScroller {
            id: body
            objectName: "detailsBody"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(620, maximumHeight)
            maximumHeight: Math.max(240, (dialog.parent ? dialog.parent.height : 800) - 200)
            spacing: 16

            Text {
                objectName: "detailsSummary"
                Layout.fillWidth: true
                text: details.summary
                color: Style.textMuted
                font.pixelSize: 15
                elide: Text.ElideRight
            }

            Flow {
                objectName: "deadlineTiles"
                Layout.fillWidth: true
                spacing: 12

                Repeater {
                    model: details.tiles

                    delegate: VehicleDeadlineTile {
                        required property var modelData
                        objectName: "tile" + modelData.label
                        label: modelData.label
                        icon: modelData.icon
                        dateText: modelData.dateText
                        hasDate: modelData.hasDate
                        status: modelData.status
                        urgent: modelData.urgent
                    }
                }
            }

            InfoBanner {
                objectName: "mileageBanner"
                Layout.fillWidth: true
                visible: details.hasMileageTarget
                color: Style.surface
                icon: "speed"
                title: "Mileage service target"
                message: details.mileageMessage
            }

            InfoBanner {
                objectName: "alertsBanner"
                Layout.fillWidth: true
                color: Style.surface
                icon: "notifications_active"
                title: "Renewal alerts"
                message: details.alertsMessage
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Style.gap

                DialogButton {
                    id: mileageButton
                    objectName: "updateMileageButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Update mileage"
                    iconName: "speed"
                    onClicked: dialog.updateMileage()

                    // Outlined: the lesser of the two actions.
                    background: Rectangle {
                        implicitWidth: 72
                        implicitHeight: 40
                        radius: height / 2
                        color: "transparent"
                        border.width: 1
                        border.color: Style.outline

                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: Style.text
                            opacity: mileageButton.down ? 0.16 : mileageButton.hovered ? 0.08 : 0
                        }

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -3
                            radius: height / 2
                            color: "transparent"
                            border.width: 2
                            border.color: Style.primary
                            visible: mileageButton.visualFocus
                        }
                    }
                }

                DialogButton {
                    objectName: "addMaintenanceButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Add maintenance"
                    iconName: "add"
                    filled: true
                    onClicked: dialog.addMaintenance()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8

                SectionTitle {
                    Layout.fillWidth: true
                    text: "Maintenance history"
                }

                Text {
                    objectName: "historyTotal"
                    text: details.historyTotal
                    color: Style.text
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
            }

            Repeater {
                model: details.history

                delegate: ListCard {
                    required property int index
                    required icon
                    required title
                    required subtitle
                    required trailing
                    objectName: "historyEntry"
                    Layout.fillWidth: true
                    color: Style.surface
                    tappable: true
                    Accessible.description: "Opens Edit maintenance"
                    onTapped: dialog.editEntry(index)
                }
            }

            EmptyCard {
                objectName: "noHistoryCard"
                Layout.fillWidth: true
                visible: details.history.count === 0
                color: Style.surface
                icon: "car_repair"
                message: "No maintenance or repair history recorded yet."
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            DialogButton {
                objectName: "deleteVehicleButton"
                text: "Delete vehicle"
                iconName: "delete"
                enabled: !details.deleting
                onClicked: dialog.confirmDelete()
            }

            Item { Layout.fillWidth: true }

            DialogButton {
                id: doneButton
                objectName: "doneButton"
                text: "Done"
                filled: true
                onClicked: dialog.close()
            }
        }
    }
}
