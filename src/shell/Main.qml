import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbitra

// The application root: first-run setup until onboarding is complete, then the security
// gate. Every view binds to the store, so each announcement reaches every tab at once.
Window {
    id: root

    required property OrbitraStore store
    required property OrbitraSecurityService security
    required property OrbitraNotificationService notifications

    title: "orbitra"
    x: 10
    y: 10
    width: 1280
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    visible: false
    color: Style.background

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Style.primary
    Material.primary: Style.primary
    Material.background: Style.background
    Material.foreground: Style.text

    Binding {
        target: Theme
        property: "dark"
        value: root.store.darkMode
    }

    SaveStatusBar {
        id: saveStatus
        objectName: "saveStatus"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        store: root.store
        security: root.security
    }

    Loader {
        id: home
        objectName: "home"
        anchors.top: saveStatus.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: root.store.onboardingComplete ? gateHost : onboarding
    }

    Component {
        id: onboarding
        FirstRunOnboarding {
            store: root.store
            security: root.security
            notifications: root.notifications
        }
    }

    Component {
        id: gateHost
        SecurityGateHost {
            store: root.store
            security: root.security
            notifications: root.notifications
        }
    }

    MessageBar {
        anchors.fill: parent
        history: root.store.history
        // The first-run flow has no navigation bar to keep clear of.
        bottomOffset: root.store.onboardingComplete ? Style.navBarHeight + 16 : 16
    }
}
