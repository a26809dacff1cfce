# The notification service and the plan of every record's warnings.
orbitra_sources(notifications
  CPP
    notificationplan.cpp
    notificationservice.cpp)
