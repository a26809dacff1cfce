# Vehicles, their deadlines, services and mileage: operations, editors and screens.
orbitra_sources(vehicles
  CPP
    vehicledeadlines.cpp
    vehicledetailsmodel.cpp
    vehicleeditors.cpp
    vehicleoperations.cpp
    vehiclespagemodel.cpp
  QML
    MileageDialog.qml
    MileageQuestion.qml
    ServiceEntryDialog.qml
    VehicleCard.qml
    VehicleDeadlineTile.qml
    VehicleDetailsDialog.qml
    VehicleDialog.qml
    VehicleFormField.qml
    VehiclesPage.qml)
