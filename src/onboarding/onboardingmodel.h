#pragma once

#include <QCoroTask>
#include "core/format.h"
#include "core/store.h"
#include "notifications/notificationservice.h"
#include "security/securityservice.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orbitra {


// The budget text as the first-run field lets it through: only digits, ".", "," and "£".
QString filterBudgetInput(const QString &typed);
// The budget the first-run field means, read as every amount field reads one (readAmount):
// "2,5" is refused rather than taken as 25. An empty field reads as no budget to set.
AmountReading budgetFromText(const QString &text);

// The first-run flow's state and decisions: the step, the busy flag, the budget text and
// what finishing does. The view lays it out and forwards the user's actions. The lock and
// notification lines follow the security and notification services.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(orbitra::OrbitraSecurityService *security READ security WRITE setSecurity NOTIFY securityChanged)
    Q_PROPERTY(orbitra::OrbitraNotificationService *notifications READ notifications WRITE setNotificationService
                       NOTIFY notificationsChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString budgetText READ budgetText WRITE setBudgetText NOTIFY budgetTextChanged)
    // Why the budget was refused, shown under the field; empty when it was not.
    Q_PROPERTY(QString budgetError READ budgetError NOTIFY budgetErrorChanged)
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY stepChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY stepChanged)
    Q_PROPERTY(bool lastStep READ lastStep NOTIFY stepChanged)
    Q_PROPERTY(QString notificationSubtitle READ notificationSubtitle NOTIFY storeStateChanged)
    Q_PROPERTY(bool lockEnabled READ lockEnabled NOTIFY storeStateChanged)
    Q_PROPERTY(QString lockExistsText READ lockExistsText CONSTANT)

public:
    static constexpr int stepCount = 4;
    static constexpr int budgetStep = 1;

    explicit OnboardingModel(QObject *parent = nullptr);

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    OrbitraSecurityService *security() const { return m_security; }
    void setSecurity(OrbitraSecurityService *security);
    OrbitraNotificationService *notifications() const { return m_notifications; }
    void setNotificationService(OrbitraNotificationService *notifications);
    int step() const { return m_step; }
    bool busy() const { return m_busy; }
    QString budgetText() const { return m_budgetText; }
    void setBudgetText(const QString &text);
    QString budgetError() const { return m_budgetError; }
    QString stepLabel() const;
    qreal progress() const { return qreal(m_step + 1) / stepCount; }
    bool lastStep() const { return m_step == stepCount - 1; }
    QString notificationSubtitle() const;
    bool lockEnabled() const;
    QString lockExistsText() const;

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE QString filterBudget(const QString &typed) const { return filterBudgetInput(typed); }
    // Both run in the background; the view need not wait.
    Q_INVOKABLE void finish();
    Q_INVOKABLE void setNotifications(bool on);
    Q_INVOKABLE void setDarkMode(bool on);

    // The awaitable forms, for callers that wait.
    QCoro::Task<> finishFlow();
    QCoro::Task<> switchNotifications(bool on);

signals:
    void storeChanged();
    void securityChanged();
    void notificationsChanged();
    void stepChanged();
    void busyChanged();
    void budgetTextChanged();
    void budgetErrorChanged();
    void storeStateChanged();
    // A transient message for the user.
    void message(const QString &text);

private:
    void setBusy(bool busy);
    // False, with the reason under the field and the flow back on its step, for a budget
    // that cannot be read.
    bool budgetReadable();

    QPointer<OrbitraStore> m_store;
    QPointer<OrbitraSecurityService> m_security;
    QPointer<OrbitraNotificationService> m_notifications;
    int m_step = 0;
    bool m_busy = false;
    QString m_budgetText;
    QString m_budgetError;
};

}  // namespace orbitra
