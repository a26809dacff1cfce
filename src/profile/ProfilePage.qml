import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orbitra

// The Profile tab. It holds no state of its own: every row shows the services' current
// values and calls their operations.
PageFrame {
    id: page
    objectName: "profilePage"

    required property OrbitraStore store
    required property OrbitraSecurityService security
    required property OrbitraNotificationService notifications
    readonly property bool lockOn: security ? security.lockEnabled : false
    readonly property bool notificationsOn: store ? store.notificationsEnabled : false

    title: "Profile"
    subtitle: "Orbitra preferences and local data"

    ProfilePageModel {
        id: model
        objectName: "profileModel"
        store: page.store
        notifications: page.notifications
        security: page.security
        onMessage: (text, source) => Messages.show(text, source)
        onRestoreChosen: (path, archive, title, text) => page.confirmRestore(path, archive, title, text)
    }

    MoneyExport {
        id: moneyExport
        onMessage: (text, source) => Messages.show(text, source)
    }

    Connections {
        target: model.inbox
        function onMessage(text) { Messages.show(text, page) }
    }

    Connections {
        target: page.security
        function onDeviceUnlockAnswered(enabled, done) {
            if (enabled && !done)
                Messages.show(model.words("Windows Hello / device authentication was not enabled."), page)
        }
    }

    // Each confirmation hangs from the window, and answers through the model, which lives
    // with the page: a page gone by then does nothing.
    function confirm(name, title, text, action, opener) {
        return Dialogs.open("ConfirmDialog.qml", opener || page,
                            { objectName: name, title: title, message: text, actionText: action })
    }

    function confirmRestore(path, archive, title, text) {
        const dialog = confirm("restoreConfirm", title, text, "Restore", restoreRow)
        if (dialog)
            dialog.accepted.connect(() => model.restore(path, archive, page))
    }

    function confirmReset() {
        const dialog = confirm("resetConfirm", "Reset Orbitra?",
                               "This removes all bills, expenses, income, savings goals, reminders, vehicles, maintenance history and document records stored by Orbitra.",
                               "Reset", resetButton)
        if (dialog)
            dialog.accepted.connect(() => model.reset(page))
    }

    function confirmFactoryReset() {
        const dialog = confirm("factoryResetConfirm", "Start completely fresh?",
                               model.words("This performs a factory reset of Orbitra on this Windows account. It removes all Orbitra records, managed vault files, notification settings and the Orbitra PIN, then returns to the Welcome setup. Create a backup first if you may want this data again."),
                               "Factory reset", factoryResetButton)
        if (dialog)
            dialog.accepted.connect(() => model.factoryReset(page))
    }

    // Appearance: the theme, and the currency (information only).
    Card {
        objectName: "appearanceCard"
        Layout.fillWidth: true
        implicitHeight: appearanceRows.implicitHeight + 16

        ProfileRows {
            id: appearanceRows

            ProfileSwitchRow {
                objectName: "darkModeRow"
                switchName: "darkModeSwitch"
                iconName: "dark_mode"
                title: "Dark mode"
                subtitle: "Use Orbitra with a darker interface"
                on: page.store ? page.store.darkMode : false
                onSwitchRequested: requested => model.setDarkMode(requested)
            }

            ProfileRow {
                objectName: "currencyRow"
                divided: true
                iconName: "currency_pound"
                title: "Currency"
                subtitle: "British Pound (GBP)"
                tappable: false

                // Plain text in the subtitle's colour: the currency is fixed, nothing to press.
                Text {
                    text: "£"
                    color: Style.textMuted
                    font.pixelSize: 15
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    // Notifications: the switch, and while on, what it covers and a test.
    Card {
        objectName: "notificationsCard"
        Layout.fillWidth: true
        implicitHeight: notificationRows.implicitHeight + 16

        ProfileRows {
            id: notificationRows

            ProfileSwitchRow {
                objectName: "notificationsRow"
                switchName: "notificationsSwitch"
                iconName: "notifications"
                title: "Reminders & notifications"
                subtitle: page.notificationsOn ? "On • " + page.notifications.zoneLabel
                                               : "Get alerts even when Orbitra is closed"
                on: page.notificationsOn
                onSwitchRequested: requested => model.setNotificationsEnabled(requested, page)
            }

            ProfileRow {
                objectName: "warningTimesRow"
                divided: true
                visible: page.notificationsOn
                iconName: "schedule"
                title: "Per-item warning times"
                subtitle: "Choose warning times separately for bills, calendar items, vehicles and paydays."
                tappable: false
            }

            ProfileRow {
                objectName: "testNotificationRow"
                divided: true
                visible: page.notificationsOn
                iconName: "notification_add"
                title: "Send test notification"
                subtitle: model.words("Check that Windows can display Orbitra alerts")
                chevron: true
                onClicked: model.sendTestNotification(page)
            }
        }
    }

    // The app lock: one row without a PIN; with one, device unlock, lock now and off.
    // Documents: whether photos and scanned PDFs are read for their words.
    Card {
        objectName: "documentsCard"
        Layout.fillWidth: true
        implicitHeight: documentRows.implicitHeight + 16

        ProfileRows {
            id: documentRows

            ProfileSwitchRow {
                objectName: "readScansRow"
                switchName: "readScansSwitch"
                iconName: "document_scanner"
                title: "Read text from scans"
                subtitle: "Search finds words in photos and scanned PDFs, read on this computer"
                on: page.store ? page.store.readScans : true
                onSwitchRequested: requested => model.setReadScans(requested)
            }
        }
    }

    Card {
        objectName: "appLockCard"
        Layout.fillWidth: true
        implicitHeight: lockRows.implicitHeight + 16

        ProfileRows {
            id: lockRows

            ProfileRow {
                id: appLockRow
                objectName: "appLockRow"
                iconName: "lock"
                title: "App lock"
                subtitle: page.lockOn ? "On • Orbitra asks for your PIN when it starts"
                                      : "Protect Orbitra with a 4–6 digit PIN"
                onClicked: page.lockOn ? PinDialogs.showChangePinDialog(appLockRow, page.security)
                                       : PinDialogs.showSetPinDialog(appLockRow, page.security)

                StatusPill {
                    visible: page.lockOn
                    text: "On"
                }

                DialogButton {
                    objectName: "setUpPinButton"
                    visible: !page.lockOn
                    text: "Set up"
                    onClicked: PinDialogs.showSetPinDialog(this, page.security)
                }
            }

            ProfileSwitchRow {
                objectName: "deviceUnlockRow"
                divided: true
                switchName: "deviceUnlockSwitch"
                visible: page.lockOn
                iconName: "fingerprint"
                title: model.words("Windows Hello / device unlock")
                subtitle: page.security && page.security.deviceSupported
                          ? "Use your device authentication as an alternative to the Orbitra PIN"
                          : "Device authentication is not available on this computer"
                tappable: page.security ? page.security.deviceSupported : false
                on: page.security ? page.security.deviceUnlockEnabled : false
                onSwitchRequested: requested => page.security.startSetDeviceUnlock(requested)
            }

            ProfileRow {
                objectName: "lockNowRow"
                divided: true
                visible: page.lockOn
                iconName: "lock_clock"
                title: "Lock Orbitra now"
                chevron: true
                onClicked: page.security.lock()
            }

            ProfileRow {
                id: turnOffRow
                objectName: "turnOffLockRow"
                divided: true
                visible: page.lockOn
                iconName: "no_encryption"
                title: "Turn off app lock"
                chevron: true
                onClicked: PinDialogs.showDisablePinDialog(turnOffRow, page.security)
            }
        }
    }

    // Moving data in and out. One backup or restore runs at a time, with its progress below.
    Card {
        objectName: "dataCard"
        Layout.fillWidth: true
        implicitHeight: dataRows.implicitHeight + 16

        ProfileRows {
            id: dataRows

            ProfileRow {
                objectName: "backupRow"
                iconName: "backup"
                title: "Create Orbitra backup"
                subtitle: "Create one portable ZIP with your Orbitra data and all managed vault files"
                chevron: true
                enabled: !model.busy
                onClicked: model.exportBackup(page)
            }

            ProfileRow {
                id: restoreRow
                objectName: "restoreRow"
                divided: true
                iconName: "restore"
                title: "Restore backup"
                subtitle: "Restore an Orbitra ZIP backup, including managed vault documents"
                chevron: true
                enabled: !model.busy
                onClicked: model.chooseBackupToRestore(page)
            }

            ProfileRow {
                id: inboxRow
                objectName: "inboxFolderRow"
                divided: true
                iconName: "move_to_inbox"
                title: "Inbox folder"
                subtitle: model.inbox ? model.inbox.folderText : "Not set"
                chevron: !clearInbox.visible
                onClicked: model.inbox.chooseFolder()

                IconButton {
                    id: clearInbox
                    objectName: "clearInboxButton"
                    visible: model.inbox !== null && model.inbox.folder.length > 0
                    iconName: "close"
                    label: "Clear inbox folder"
                    onClicked: model.inbox.clearFolder()
                }
            }

            ProfileRow {
                objectName: "moneyCsvRow"
                divided: true
                iconName: "table_view"
                title: "Export money history (CSV)"
                subtitle: "Open your transaction history in Excel or another spreadsheet app"
                chevron: true
                enabled: !moneyExport.busy
                onClicked: moneyExport.exportMoneyCsv(page.store, page)
            }

            // Shown while a backup or restore writes its files.
            ColumnLayout {
                objectName: "backupProgress"
                visible: model.busy && model.progress >= 0
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 4
                Layout.bottomMargin: 8
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    text: model.activity + " " + Math.floor(model.progress * 100) + "%"
                    color: Style.textMuted
                    font.pixelSize: 13
                    Accessible.ignored: true
                }

                ProgressBar {
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: Math.max(0, model.progress)
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: model.activity
                }
            }
        }
    }

    // How many records Orbitra keeps; information only.
    Card {
        objectName: "countsCard"
        Layout.fillWidth: true
        implicitHeight: countRows.implicitHeight + 16

        ProfileRows {
            id: countRows

            Repeater {
                model: [
                    { label: "Bills", icon: "receipt_long", count: model.bills },
                    { label: "Daily expenses", icon: "shopping_cart", count: model.expenses },
                    { label: "Income sources", icon: "payments", count: model.incomeSources },
                    { label: "Savings goals", icon: "savings", count: model.savingsGoals },
                    { label: "Calendar items", icon: "event", count: model.reminders },
                    { label: "Vehicles", icon: "directions_car", count: model.vehicles },
                    { label: "Documents", icon: "description", count: model.documents }
                ]

                delegate: ProfileRow {
                    required property var modelData
                    required property int index
                    objectName: "count" + modelData.label.replace(/ /g, "")
                    iconName: modelData.icon
                    title: modelData.label
                    tappable: false
                    divided: index > 0
                    implicitHeight: 48
                    Accessible.name: modelData.label + ": " + modelData.count

                    Text {
                        text: modelData.count.toLocaleString(Qt.locale(), "f", 0)
                        color: Style.text
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }

    InfoBanner {
        objectName: "localFirstBanner"
        Layout.fillWidth: true
        icon: "lock"
        title: "Local-first storage"
        message: "Your Orbitra records stay on this device. Backups are created only when you choose where to save them; your app PIN is kept in encrypted device storage."
    }

    DialogButton {
        id: resetButton
        objectName: "resetButton"
        Layout.alignment: Qt.AlignHCenter
        outlined: true
        iconName: "cleaning_services"
        text: "Reset Orbitra records"
        onClicked: page.confirmReset()
    }

    DialogButton {
        id: factoryResetButton
        objectName: "factoryResetButton"
        Layout.alignment: Qt.AlignHCenter
        outlined: true
        iconName: "restart_alt"
        text: "Factory reset / Start fresh"
        onClicked: page.confirmFactoryReset()
    }

    Text {
        objectName: "versionLine"
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        horizontalAlignment: Text.AlignHCenter
        text: model.versionLine
        color: Style.textMuted
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
