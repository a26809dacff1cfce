import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orbitra

// The first-run setup: four steps in one card, shown until onboarding is complete.
Rectangle {
    id: flow

    required property OrbitraStore store
    required property OrbitraSecurityService security
    required property OrbitraNotificationService notifications

    color: Style.background

    OnboardingModel {
        id: model
        store: flow.store
        security: flow.security
        notifications: flow.notifications
        onMessage: text => Messages.show(text, flow)
    }

    Flickable {
        id: scroller
        // A message takes its own room at the bottom rather than covering the buttons.
        anchors.fill: parent
        anchors.bottomMargin: Messages.coveredHeight
        contentHeight: Math.max(height, card.height + 48)
        clip: true
        ScrollBar.vertical: ScrollBar {}
        // Keeps the buttons in view when a message takes room from the bottom.
        onHeightChanged: {
            const most = Math.max(0, contentHeight - height)
            if (contentY > most || card.y + card.height - contentY > height)
                contentY = most
        }

        Rectangle {
            id: card
            objectName: "onboardingCard"
            width: Math.min(680, scroller.width - 32)
            height: cardColumn.implicitHeight + 56
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - height) / 2)
            radius: Style.cardRadius
            color: Style.card

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 28
                spacing: 20

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    Avatar { icon: "auto_awesome" }

                    Text {
                        Layout.fillWidth: true
                        text: "Orbitra"
                        color: Style.text
                        font.pixelSize: 28
                        font.weight: Font.Black
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    Text {
                        objectName: "stepLabel"
                        text: model.stepLabel
                        color: Style.textMuted
                        font.pixelSize: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                ProgressBar {
                    objectName: "progress"
                    Layout.fillWidth: true
                    value: model.progress
                    Accessible.name: model.stepLabel
                }

                // The steps lie on top of each other; the current one fades in over the old.
                Item {
                    id: steps
                    Layout.fillWidth: true
                    implicitHeight: [welcome, preferences, notifications, appLock][model.step].implicitHeight

                    OnboardingStep {
                        id: welcome
                        index: 0
                        current: model.step
                        headline: "Welcome to Orbitra"
                        headlineSize: 30
                        lead: "Your life, organised. Keep money, appointments, vehicles and important documents together in one private place."

                        FeatureRow {
                            icon: "account_balance_wallet"
                            title: "Stay on top of money"
                            line: "Track bills, spending, income, paydays and savings goals."
                        }
                        FeatureRow {
                            icon: "calendar_month"
                            title: "Know what is coming up"
                            line: "Appointments, renewals and deadlines flow into one smart calendar."
                        }
                        FeatureRow {
                            icon: "lock"
                            title: "Private by default"
                            line: "Your Orbitra records stay on this device unless you create a backup."
                        }
                    }

                    OnboardingStep {
                        id: preferences
                        index: 1
                        current: model.step
                        headline: "Make it yours"
                        lead: "Set the basics now. You can change them later in Profile."

                        SettingsCard {
                            SettingRow {
                                icon: "dark_mode"
                                title: "Dark mode"
                                subtitle: "Use Orbitra with a darker interface"
                                Switch {
                                    id: darkSwitch
                                    objectName: "darkModeSwitch"
                                    Accessible.onToggleAction: { darkSwitch.toggle(); darkSwitch.toggled() }
                                    checked: flow.store.darkMode
                                    Accessible.name: "Dark mode"
                                    onToggled: {
                                        model.setDarkMode(checked)
                                        checked = Qt.binding(() => flow.store.darkMode)
                                    }
                                }
                            }
                            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Style.outlineVariant; opacity: 0.5 }
                            SettingRow {
                                icon: "currency_pound"
                                title: "Currency"
                                subtitle: "British Pound (GBP)"
                                Text {
                                    text: "£"
                                    color: Style.text
                                    font.pixelSize: 18
                                    font.bold: true
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            Text {
                                text: "Monthly budget (optional)"
                                color: Style.text
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }

                            TextField {
                                id: budgetField
                                objectName: "budgetField"
                                Layout.fillWidth: true
                                placeholderText: "e.g. 2000"
                                text: model.budgetText
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                leftPadding: 48
                                Accessible.name: "Monthly budget (optional)"
                                Accessible.description: model.budgetError.length > 0
                                                        ? model.budgetError
                                                        : "Used for your dashboard cash-flow estimate."
                                // Drops anything but digits, ".", "," and "£", typed or pasted.
                                onTextEdited: {
                                    const kept = model.filterBudget(text)
                                    if (kept !== text) {
                                        const cursor = cursorPosition - (text.length - kept.length)
                                        text = kept
                                        cursorPosition = Math.max(0, cursor)
                                    }
                                    model.budgetText = text
                                }
                                background: Rectangle {
                                    radius: Style.fieldRadius
                                    color: Style.field
                                    border.width: budgetField.activeFocus ? 2 : 0
                                    border.color: Style.primary
                                }

                                Icon {
                                    name: "savings"
                                    color: Style.textMuted
                                    anchors.left: parent.left
                                    anchors.leftMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }

                            FieldError {
                                objectName: "budgetError"
                                text: model.budgetError
                            }

                            Text {
                                Layout.fillWidth: true
                                text: "Used for your dashboard cash-flow estimate."
                                color: Style.textMuted
                                font.pixelSize: 12
                                wrapMode: Text.WordWrap
                            }
                        }
                    }

                    OnboardingStep {
                        id: notifications
                        index: 2
                        current: model.step
                        headline: "Never miss the important stuff"
                        lead: "Orbitra can remind you about bills, appointments, vehicle renewals and document expiries."

                        SettingsCard {
                            SettingRow {
                                icon: "notifications"
                                title: "Reminders & notifications"
                                titleWeight: Font.ExtraBold
                                subtitle: model.notificationSubtitle
                                Switch {
                                    id: notifySwitch
                                    objectName: "notificationsSwitch"
                                    Accessible.onToggleAction: { notifySwitch.toggle(); notifySwitch.toggled() }
                                    enabled: !model.busy
                                    checked: flow.store.notificationsEnabled
                                    Accessible.name: "Reminders & notifications"
                                    onToggled: {
                                        model.setNotifications(checked)
                                        checked = Qt.binding(() => flow.store.notificationsEnabled)
                                    }
                                }
                            }
                        }

                        InfoBanner {
                            Layout.fillWidth: true
                            icon: "schedule"
                            title: "You stay in control"
                            message: "Warning times are chosen per item, so a bill can alert you days before while an appointment can alert you minutes or hours before."
                        }
                    }

                    OnboardingStep {
                        id: appLock
                        index: 3
                        current: model.step
                        headline: "Protect your Orbitra"
                        lead: "A PIN is optional. If you enable one, Orbitra will ask for it when the app starts."

                        SettingsCard {
                            SettingRow {
                                icon: model.lockEnabled ? "lock" : "lock_open"
                                title: model.lockEnabled ? "App lock is on" : "No PIN set"
                                subtitle: model.lockEnabled
                                          ? model.lockExistsText
                                          : "You can use Orbitra without an app PIN."
                                DialogButton {
                                    objectName: "pinButton"
                                    text: model.lockEnabled ? "Clear PIN" : "Set PIN"
                                    filled: !model.lockEnabled
                                    // The step follows the security service's announcement.
                                    onClicked: model.lockEnabled
                                               ? flow.security.startClearForFactoryReset()
                                               : PinDialogs.showSetPinDialog(this, flow.security)
                                }
                            }
                        }

                        InfoBanner {
                            Layout.fillWidth: true
                            icon: "shield"
                            title: "Your PIN is not put in backups"
                            message: "Security stays tied to this device. Portable Orbitra backups contain your organiser data and managed vault documents, not your PIN."
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    DialogButton {
                        objectName: model.step === 0 ? "skipButton" : "backButton"
                        text: model.step === 0 ? "Skip setup" : "Back"
                        iconName: model.step === 0 ? "" : "arrow_back"
                        enabled: !model.busy
                        onClicked: model.step === 0 ? model.finish() : model.back()
                    }

                    Item { Layout.fillWidth: true }

                    DialogButton {
                        id: forward
                        objectName: model.lastStep ? "startButton" : "continueButton"
                        filled: true
                        focus: true
                        text: model.lastStep ? "Start using Orbitra" : "Continue"
                        iconName: model.lastStep ? "check" : "arrow_forward"
                        iconAtEnd: true
                        enabled: !model.busy
                        onClicked: model.lastStep ? model.finish() : model.next()
                    }
                }
            }
        }
    }

    component Avatar: Rectangle {
        property string icon
        implicitWidth: 44
        implicitHeight: 44
        radius: 22
        color: Style.surface
        border.color: Style.outlineVariant
        border.width: Style.dark ? 1 : 0
        Icon {
            anchors.centerIn: parent
            name: parent.icon
        }
    }

    component FeatureRow: RowLayout {
        property string icon
        property string title
        property string line
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: title + ". " + line
        spacing: 14
        Avatar { icon: parent.icon }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: parent.parent.title
                color: Style.text
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                text: parent.parent.line
                color: Style.textMuted
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
        }
    }

    component SettingsCard: Rectangle {
        default property alias rows: rowsColumn.data
        Layout.fillWidth: true
        implicitHeight: rowsColumn.implicitHeight + 16
        radius: Style.cardRadius
        color: Style.surface
        ColumnLayout {
            id: rowsColumn
            anchors.fill: parent
            anchors.margins: 8
            spacing: 0
        }
    }

    component SettingRow: RowLayout {
        property string icon
        property string title
        property string subtitle
        property int titleWeight: Font.Bold
        default property alias trailing: trailingSlot.data
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: subtitle.length > 0 ? title + ". " + subtitle : title
        Layout.margins: 8
        spacing: 14
        Icon { name: parent.icon }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: parent.parent.title
                color: Style.text
                font.pixelSize: 15
                font.weight: parent.parent.titleWeight
            }
            Text {
                Layout.fillWidth: true
                text: parent.parent.subtitle
                color: Style.textMuted
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }
        Item {
            id: trailingSlot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
