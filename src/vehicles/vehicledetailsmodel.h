#pragma once

#include "core/records.h"
#include "core/rowsmodel.h"
#include "core/store.h"
#include "core/storefollower.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orbitra {

// "1,750 miles until the mileage service target." or "Service target passed by 250 miles."
QString mileageTargetMessage(qint64 mileage, qint64 target);

// What the vehicle details dialog shows. It follows the store while open: the store's
// vehicle with the given id, or the given vehicle itself once the store no longer has one.
class VehicleDetailsModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY vehicleChanged)
    Q_PROPERTY(bool hasVehicle READ hasVehicle NOTIFY changed)
    Q_PROPERTY(QVariant current READ current NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool hasMileageTarget READ hasMileageTarget NOTIFY changed)
    Q_PROPERTY(QString mileageMessage READ mileageMessage NOTIFY changed)
    Q_PROPERTY(QString alertsMessage READ alertsMessage NOTIFY changed)
    Q_PROPERTY(QString historyTotal READ historyTotal NOTIFY changed)
    Q_PROPERTY(orbitra::RowValuesModel *history READ history CONSTANT)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

public:
    explicit VehicleDetailsModel(QObject *parent = nullptr);

    QVariant vehicle() const;
    void setVehicle(const QVariant &value);
    void setVehicle(const Vehicle &vehicle);
    QString vehicleId() const { return m_id; }
    void setVehicleId(const QString &id);

    // The vehicle shown now.
    std::optional<Vehicle> shown() const { return m_shown; }
    bool hasVehicle() const { return m_shown.has_value(); }
    QVariant current() const;
    QString title() const { return m_title; }
    QString summary() const { return m_summary; }
    // Always MOT, Tax, Insurance and Service, in that order (see deadlineTile).
    QVariantList tiles() const { return m_tiles; }
    bool hasMileageTarget() const { return m_hasMileageTarget; }
    QString mileageMessage() const { return m_mileageMessage; }
    QString alertsMessage() const { return m_alertsMessage; }
    QString historyTotal() const { return m_historyTotal; }
    // Newest first: title = description, subtitle = date, mileage and notes, trailing = cost.
    ListRowsModel *history() { return &m_history; }
    // The stored position of the job on history row `row`, which the maintenance dialog
    // opens; -1 past the end.
    Q_INVOKABLE int entryAt(int row) const;
    QString deleteTitle() const { return QStringLiteral("Delete vehicle?"); }
    QString deleteMessage() const;
    bool deleting() const { return m_deleting; }

    // Deletes the vehicle shown and announces deleteFinished() once the store is done,
    // whether or not the save succeeded (a failure goes to the debug console).
    Q_INVOKABLE void deleteVehicle();

    void recompute() override;

protected:
    StoreParts reads() const override { return StorePart::Vehicles; }

signals:
    void vehicleChanged();
    void deletingChanged();
    void deleteFinished();

private:
    friend struct DetailsDeletion;

    std::optional<Vehicle> m_given;
    QString m_id;
    std::optional<Vehicle> m_shown;
    QString m_title;
    QString m_summary;
    QVariantList m_tiles;
    bool m_hasMileageTarget = false;
    QString m_mileageMessage;
    QString m_alertsMessage;
    QString m_historyTotal;
    ListRowsModel m_history;
    QList<int> m_historyPositions;  // per history row
    bool m_deleting = false;
};

}  // namespace orbitra
