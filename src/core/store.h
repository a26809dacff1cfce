#pragma once

#include "core/payload.h"
#include "notifications/notificationservice.h"
#include "security/securityservice.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

class Clock;
class PreferenceStore;

namespace prefkeys {
inline constexpr char darkMode[] = "orbitra_dark_mode";
inline constexpr char notificationsEnabled[] = "orbitra_notifications_enabled";
inline constexpr char onboardingComplete[] = "orbitra_onboarding_complete_v1";
inline constexpr char data[] = "orbitra_data_v1";
}  // namespace prefkeys

// The single owner of every record list and of the preferences. Every change goes through
// one of its operations, which replaces records by changed copies, announces (changed()),
// saves the whole payload and, where notifications are affected, re-plans them.
class OrbitraStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The store is made at start-up")
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY changed)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled NOTIFY changed)
    Q_PROPERTY(bool onboardingComplete READ onboardingComplete NOTIFY changed)
    Q_PROPERTY(double monthlyBudget READ monthlyBudget NOTIFY changed)
    Q_PROPERTY(orbitra::OrbitraNotificationService *notificationService READ notificationService CONSTANT)
    Q_PROPERTY(orbitra::OrbitraSecurityService *securityService READ securityService CONSTANT)

public:
    // Nothing is read or written until load().
    OrbitraStore(OrbitraNotificationService *notificationService, OrbitraSecurityService *securityService,
                 PreferenceStore *preferences, const Clock *clock, QObject *parent = nullptr);

    OrbitraNotificationService *notificationService() const { return m_notifications; }
    OrbitraSecurityService *securityService() const { return m_security; }
    const Clock &clock() const { return *m_clock; }

    const QList<Bill> &bills() const { return m_data.bills; }
    const QList<OrbitraReminder> &reminders() const { return m_data.reminders; }
    const QList<OrbitraDocument> &documents() const { return m_data.documents; }
    const QList<Vehicle> &vehicles() const { return m_data.vehicles; }
    const QList<DailyExpense> &expenses() const { return m_data.expenses; }
    const QList<IncomeSource> &incomeSources() const { return m_data.incomeSources; }
    const QList<SavingsGoal> &savingsGoals() const { return m_data.savingsGoals; }
    const StoreData &data() const { return m_data; }
    bool darkMode() const { return m_darkMode; }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    bool onboardingComplete() const { return m_onboardingComplete; }
    double monthlyBudget() const { return m_data.monthlyBudget; }

    QCoro::Task<> load();
    QCoro::Task<> save();

    QCoro::Task<> setDarkMode(bool value);
    // Answers the flag finally in force: asking for true gives false when permission is refused.
    QCoro::Task<bool> setNotificationsEnabled(bool requested);
    QCoro::Task<> completeOnboarding();
    QCoro::Task<> syncNotifications();

    // Money (money/moneyoperations.cpp).
    QCoro::Task<> setMonthlyBudget(double amount);  // negative amounts become 0

signals:
    void changed();

private:
    friend class StoreTestAccess;  // lets tests reach the private steps below

    Json dataPayload() const;
    void clearDataInMemory();

    OrbitraNotificationService *m_notifications;
    OrbitraSecurityService *m_security;
    PreferenceStore *m_prefs;
    const Clock *m_clock;

    StoreData m_data;
    bool m_darkMode = false;
    bool m_notificationsEnabled = false;
    bool m_onboardingComplete = true;
};

}  // namespace orbitra
