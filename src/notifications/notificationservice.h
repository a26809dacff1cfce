#pragma once

#include "core/datetime.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

namespace orbitra {

// Stable identifier of a notification key: 32-bit FNV-1a over the UTF-16 code units, the
// top bit cleared after every step, so the same key names the same notification in every
// run and a later run can cancel what an earlier one scheduled.
quint32 notificationId(const QString &key);

// The application's only door to desktop notifications and the local zone's name. Until a
// notification facility is attached, initialize() leaves it inert: initialized stays false,
// scheduling does nothing and requestPermissions answers false.
class OrbitraNotificationService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start-up")
    Q_PROPERTY(bool initialized READ initialized CONSTANT)
    Q_PROPERTY(QString zoneLabel READ zoneLabel CONSTANT)

public:
    explicit OrbitraNotificationService(QObject *parent = nullptr);
    ~OrbitraNotificationService() override = default;

    bool initialized() const { return m_initialized; }
    QString zoneLabel() const { return m_zoneLabel; }

    virtual QCoro::Task<> initialize();
    virtual QCoro::Task<> schedule(const QString &key, const QString &title, const QString &body, const QString &payload,
                           const DateTime &at);
    virtual QCoro::Task<> cancel(const QString &key);
    virtual QCoro::Task<> cancelAll();
    virtual QCoro::Task<bool> requestPermissions();

private:
    bool m_initialized = false;
    QString m_zoneLabel = QStringLiteral("Device local time");
};

}  // namespace orbitra
