# The application root and the six-tab shell that put the features together.
orbitra_sources(shell
  QML
    Main.qml
    NavigationBar.qml
    SaveStatusBar.qml
    SecurityGateHost.qml
    Shell.qml)
