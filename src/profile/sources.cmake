# Settings, backups, restores and resets.
orbitra_sources(profile
  CPP
    backup.cpp
    backupoperations.cpp
    profilepagemodel.cpp
    resetoperations.cpp
    restorejournal.cpp
  QML
    ProfilePage.qml
    ProfileRow.qml
    ProfileRows.qml
    ProfileSwitchRow.qml)
