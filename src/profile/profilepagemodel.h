#pragma once

#include "core/datetime.h"
#include "core/fileexport.h"
#include "documents/documentinbox.h"
#include "notifications/notificationservice.h"
#include "security/securityservice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orbitra {

class OrbitraStore;

// "Orbitra_backup_2025-03-09_1742.zip" for that local time.
QString backupFileName(const DateTime &localTime);
// "Orbitra backup saved with 3 vault files." (no "s" for one).
QString backupSavedMessage(int vaultFiles);

// What the Profile screen shows beyond the store's own flags (the record counts, the version
// line) and the flows its rows start: notifications, the test notification, backup, restore
// and the two resets. The notification service words a refusal and sends the test; the
// factory reset also clears the security service's app lock. Each flow tells its outcome through message(), only while the page
// that started it is still on view; none throws. A backup or restore runs as an export does:
// one at a time, busy meanwhile.
class ProfilePageModel : public FileExport {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(orbitra::OrbitraNotificationService *notifications MEMBER m_notifications NOTIFY notificationsChanged)
    Q_PROPERTY(orbitra::OrbitraSecurityService *security MEMBER m_security NOTIFY securityChanged)
    Q_PROPERTY(int bills READ bills NOTIFY countsChanged)
    Q_PROPERTY(int expenses READ expenses NOTIFY countsChanged)
    Q_PROPERTY(int incomeSources READ incomeSources NOTIFY countsChanged)
    Q_PROPERTY(int savingsGoals READ savingsGoals NOTIFY countsChanged)
    Q_PROPERTY(int reminders READ reminders NOTIFY countsChanged)
    Q_PROPERTY(int vehicles READ vehicles NOTIFY countsChanged)
    Q_PROPERTY(int documents READ documents NOTIFY countsChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    // This device's inbox folder (the "Inbox folder" row); null without a store.
    Q_PROPERTY(orbitra::DocumentInbox *inbox READ inbox NOTIFY storeChanged)
    // What the backup or restore under way is doing ("Creating backup…"), and how far (0 to
    // 1; below 0 while unknown).
    Q_PROPERTY(QString activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit ProfilePageModel(QObject *parent = nullptr);

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    int bills() const;
    int expenses() const;
    int incomeSources() const;
    int savingsGoals() const;
    int reminders() const;
    int vehicles() const;
    int documents() const;
    QString versionLine() const;
    DocumentInbox *inbox() const;
    QString activity() const { return m_activity; }
    double progress() const { return m_progress; }

    // A sentence as this desktop words it (no Windows names off Windows).
    Q_INVOKABLE QString words(const QString &windowsText) const;

    Q_INVOKABLE void setDarkMode(bool dark);
    Q_INVOKABLE void setReadScans(bool on);
    // The notifications switch: asks for permission when switching on, and says when it
    // was refused.
    Q_INVOKABLE void setNotificationsEnabled(bool enabled, QQuickItem *page);
    Q_INVOKABLE void sendTestNotification(QQuickItem *page);
    // Asks where to save, then writes the backup archive there.
    Q_INVOKABLE void exportBackup(QQuickItem *page);
    // Asks which backup to restore; a choice comes back as restoreChosen, for the page to
    // confirm, and then restore() with it.
    Q_INVOKABLE void chooseBackupToRestore(QQuickItem *page);
    Q_INVOKABLE void restore(const QString &path, bool archive, QQuickItem *page);
    Q_INVOKABLE void reset(QQuickItem *page);
    Q_INVOKABLE void factoryReset(QQuickItem *page);

signals:
    void storeChanged();
    void notificationsChanged();
    void securityChanged();
    void countsChanged();
    void activityChanged();
    void progressChanged();
    // title and text of the confirmation to ask before restore(path, archive).
    void restoreChosen(const QString &path, bool archive, const QString &title, const QString &text);

private:
    using Show = std::function<void(const QString &)>;
    Show shower(QQuickItem *page);
    // Runs a backup or restore unless one is under way.
    void startBusy(QQuickItem *page, const QString &activity, std::function<QCoro::Task<>(Show show)> work);
    void setActivity(const QString &activity);
    std::function<void(double)> progressSink();
    void setProgress(double progress);

    QPointer<OrbitraStore> m_store;
    QPointer<OrbitraNotificationService> m_notifications;
    QPointer<OrbitraSecurityService> m_security;
    QMetaObject::Connection m_storeChanged;
    QString m_activity;
    double m_progress = -1;
};

}  // namespace orbitra
