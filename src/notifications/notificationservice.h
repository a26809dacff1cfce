#pragma once

#include "core/datetime.h"
#include "core/notificationplanner.h"
#include "platform/notificationschedule.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

namespace orbitra {

class Clock;
class NotificationFacility;

// Stable identifier of a notification key: 32-bit FNV-1a over the UTF-16 code units, the
// top bit cleared after every step, so the same key names the same notification in every
// run and a later run can cancel what an earlier one scheduled.
quint32 notificationId(const QString &key);

// Schedules and cancels gathered to reach the facility as one change (one write of the
// schedule), in the order they were made.
class NotificationBatch {
public:
    struct Step {
        ScheduleChange::Kind kind;
        QString key;  // Schedule, Cancel
        QString title;
        QString body;
        QString payload;  // Schedule, CancelRecord
        qint64 atUsec = 0;  // Schedule: the moment, microseconds since the Unix epoch
    };

    void schedule(QString key, QString title, QString body, QString payload, qint64 atUsec);
    void cancel(QString key);
    // Every entry of the record whose payload this is, whatever its key.
    void cancelRecord(QString payload);
    void cancelAll();

    const QList<Step> &steps() const { return m_steps; }
    bool isEmpty() const { return m_steps.isEmpty(); }
    void reserve(qsizetype size) { m_steps.reserve(size); }

private:
    QList<Step> m_steps;
};

// A zone's name as a person would say it: "London time" for Europe/London, "UTC" for the
// universal zones (Etc/UTC, GMT, Zulu, ...), "UTC+10" for Etc/GMT-10 (whose sign is POSIX's,
// the other way round), and "Device local time" when the system names none.
QString friendlyZoneName(const QByteArray &zoneId);

// The application's only door to desktop notifications and the local zone's name. Without a
// facility (or when initialize() fails) it stays inert: initialized stays false, scheduling
// does nothing and requestPermissions answers false. Platform failures are written as one
// diagnostic line and swallowed, except by showTest.
class OrbitraNotificationService : public QObject, public NotificationPlanner {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start-up")
    Q_PROPERTY(bool initialized READ initialized CONSTANT)
    Q_PROPERTY(QString zoneLabel READ zoneLabel CONSTANT)
    Q_PROPERTY(QString refusal READ refusal)

public:
    static constexpr quint32 testNotificationId = 2147000000;

    explicit OrbitraNotificationService(QObject *parent = nullptr);
    // Neither is owned; both outlive the service.
    OrbitraNotificationService(NotificationFacility *facility, const Clock *clock, QObject *parent = nullptr);
    ~OrbitraNotificationService() override = default;

    bool initialized() const { return m_initialized; }
    QString zoneLabel() const { return m_zoneLabel; }
    // Why the last requestPermissions() answered false, as the user is told it; empty after
    // one that answered true.
    QString refusal() const { return m_refusal; }

    virtual QCoro::Task<> initialize();
    virtual QCoro::Task<> schedule(const QString &key, const QString &title, const QString &body, const QString &payload,
                                   const DateTime &at);
    virtual QCoro::Task<> cancel(const QString &key);
    QCoro::Task<> cancelAll() override;
    // Applies the whole batch as one change; moments not after now are left out. A failure is
    // written as one line per kind of step ("could not schedule", "could not cancel").
    virtual QCoro::Task<> apply(NotificationBatch batch);
    // Throws NotificationError when the notification cannot be shown.
    virtual QCoro::Task<> showTest();
    QCoro::Task<bool> requestPermissions() override;
    // Delivery while Orbitra is closed, on or off with the user's switch; a failure is one
    // diagnostic line.
    QCoro::Task<> setBackgroundDelivery(bool on) override;

    // What the store asks after its changes (notificationplan.cpp).
    bool canPlan() const override { return m_initialized; }
    QCoro::Task<> planAll(const StoreData &data, qint64 nowUsec, bool replaceAll) override;
    QCoro::Task<> cancelNotifications(const Bill &bill) override;
    QCoro::Task<> cancelNotifications(const IncomeSource &income) override;
    QCoro::Task<> cancelNotifications(const Vehicle &vehicle) override;
    QCoro::Task<> cancelNotifications(const OrbitraDocument &document) override;
    QCoro::Task<> cancelNotifications(const OrbitraReminder &reminder) override;
    QCoro::Task<> cancelNotifications(const CategoryBudget &budget) override;

private:
    NotificationFacility *m_facility = nullptr;
    const Clock *m_clock = nullptr;
    bool m_initialized = false;
    QString m_zoneLabel = QStringLiteral("Device local time");
    QString m_refusal;
};

}  // namespace orbitra
