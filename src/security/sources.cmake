# The app lock: PIN, device unlock, lock screen.
orbitra_sources(security
  CPP
    lockmarker.cpp
    pinhash.cpp
    pinviews.cpp
    securityservice.cpp
  QML
    DevicePasswordDialog.qml
    LockScreen.qml
    OrbitraLockGate.qml
    PinDialog.qml
    PinDialogs.qml
    PinField.qml)
