#pragma once

#include "core/fielderrors.h"
#include "core/format.h"
#include "core/recordeditor.h"
#include "core/records.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orbitra {

// A whole number as typed: an optional sign and decimal digits, white space at the ends
// ignored. "48,250", "4.5" and "" are not whole numbers.
std::optional<qint64> parseWholeNumber(const QString &text);
// A maintenance cost: an amount as readAmount reads it, or 0 for an empty field.
AmountReading readServiceCost(const QString &text);
std::optional<double> parseServiceCost(const QString &text);

// The highest mileage among the vehicle's logged services, or none with none logged.
std::optional<qint64> highestServiceMileage(const Vehicle &vehicle);
// What a dialog asks before saving `mileage`: empty unless it is below the highest logged
// service mileage, which is more likely a typing slip than a new odometer.
QString lowMileageQuestion(const Vehicle &vehicle, qint64 mileage);

// A vehicle crossing to QML and back: dialogs hand it on as an opaque value.
QVariant vehicleValue(const Vehicle &vehicle);
std::optional<Vehicle> vehicleFrom(const QVariant &value);

// An editor that asks before it saves a mileage below the vehicle's logged services, more
// likely a typing slip than a new odometer: such a save sets lowMileageQuestion and answers
// false; the dialog asks it, then saveAnyway() saves and keepEditing() goes back to the form.
class MileageQuestionEditor : public RecordEditor {
    Q_OBJECT
    Q_PROPERTY(QString lowMileageQuestion READ lowMileageQuestion NOTIFY questionChanged)

public:
    explicit MileageQuestionEditor(QObject *parent = nullptr);

    QString lowMileageQuestion() const { return m_question; }
    Q_INVOKABLE bool saveAnyway();
    Q_INVOKABLE void keepEditing();

signals:
    void questionChanged();

protected:
    void refused() override { setQuestion({}); }
    void setQuestion(const QString &question);
    // Asks about `mileage` unless it was answered (saveAnyway) or is `unchanged`; answers
    // whether the save has to wait for the answer.
    bool askFirst(const Vehicle &vehicle, qint64 mileage, bool unchanged);

private:
    QString m_question;
    bool m_anyway = false;
};

// The working values and checks of the add/edit vehicle dialog. A refused save leaves the
// dialog open with what was typed. The mileage and maintenance editors below work the same way.
class VehicleEditor : public MileageQuestionEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant existing READ existing WRITE setExisting NOTIFY loaded)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY changed)
    Q_PROPERTY(QString makeModel READ makeModel WRITE setMakeModel NOTIFY changed)
    Q_PROPERTY(QString registration READ registration WRITE setRegistration NOTIFY changed)
    Q_PROPERTY(QString mileageText READ mileageText WRITE setMileageText NOTIFY changed)
    Q_PROPERTY(QString serviceMileageText READ serviceMileageText WRITE setServiceMileageText NOTIFY changed)
    Q_PROPERTY(QVariant motDue READ motDue WRITE setMotDue NOTIFY changed)
    Q_PROPERTY(QVariant taxDue READ taxDue WRITE setTaxDue NOTIFY changed)
    Q_PROPERTY(QVariant insuranceDue READ insuranceDue WRITE setInsuranceDue NOTIFY changed)
    Q_PROPERTY(QVariant serviceDue READ serviceDue WRITE setServiceDue NOTIFY changed)
    Q_PROPERTY(QVariantList warningDays READ warningDays WRITE setWarningDays NOTIFY changed)
    Q_PROPERTY(QString warningTitle READ warningTitle CONSTANT)
    Q_PROPERTY(QString warningSubtitle READ warningSubtitle CONSTANT)
    Q_PROPERTY(QVariantList warningChoices READ warningChoices CONSTANT)

public:
    explicit VehicleEditor(QObject *parent = nullptr);

    QVariant existing() const;
    void setExisting(const QVariant &value);
    void setExisting(const std::optional<Vehicle> &vehicle);
    bool editing() const override { return m_existing.has_value(); }
    QString title() const override;
    QString saveText() const override;

    QString nickname() const { return m_nickname; }
    void setNickname(const QString &value);
    QString makeModel() const { return m_makeModel; }
    void setMakeModel(const QString &value);
    QString registration() const { return m_registration; }
    void setRegistration(const QString &value);  // kept in upper case, as the plate reads
    QString mileageText() const { return m_mileageText; }
    void setMileageText(const QString &value);
    QString serviceMileageText() const { return m_serviceMileageText; }
    void setServiceMileageText(const QString &value);
    QVariant motDue() const;
    void setMotDue(const QVariant &value);
    QVariant taxDue() const;
    void setTaxDue(const QVariant &value);
    QVariant insuranceDue() const;
    void setInsuranceDue(const QVariant &value);
    QVariant serviceDue() const;
    void setServiceDue(const QVariant &value);
    QVariantList warningDays() const;
    void setWarningDays(const QVariantList &value);
    // The warning chooser's texts and its [{value, label}] options.
    QString warningTitle() const;
    QString warningSubtitle() const;
    QVariantList warningChoices() const;

    bool valid() const override;
    FieldErrors checks() const override;
    // The vehicle the dialog would save now, or none while a check fails.
    std::optional<Vehicle> build() const;

protected:
    // Starts upsertVehicle.
    bool commit() override;

private:
    void setDate(std::optional<DateTime> &field, const QVariant &value);

    std::optional<Vehicle> m_existing;
    QString m_nickname;
    QString m_makeModel;
    QString m_registration;
    QString m_mileageText;
    QString m_serviceMileageText;
    std::optional<DateTime> m_motDue;
    std::optional<DateTime> m_taxDue;
    std::optional<DateTime> m_insuranceDue;
    std::optional<DateTime> m_serviceDue;
    QList<int> m_warningDays{30, 7, 0};
};

// The working values and checks of the maintenance entry dialog. With `entry` (a position
// in the vehicle's history) it corrects or deletes that job instead of adding one; the job
// as it was loaded goes with the change, so one that changed or moved meanwhile is left alone.
class ServiceEntryEditor : public RecordEditor {
    Q_OBJECT
    QML_ELEMENT
    // A vehicle value, or the id of one of the store's vehicles.
    Q_PROPERTY(QVariant vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(int entry READ entry WRITE setEntry NOTIFY vehicleChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY loaded)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString costText READ costText WRITE setCostText NOTIFY changed)
    Q_PROPERTY(QString mileageText READ mileageText WRITE setMileageText NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(QDateTime date READ date NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QDateTime pickerFirstDay READ pickerFirstDay NOTIFY changed)
    Q_PROPERTY(QDateTime pickerLastDay READ pickerLastDay NOTIFY changed)
    Q_PROPERTY(QDateTime pickerPreset READ pickerPreset NOTIFY changed)
    Q_PROPERTY(QDateTime today READ today NOTIFY changed)

public:
    // A job is dated at most ten years back and one year ahead.
    static constexpr int daysBack = 3650;
    static constexpr int daysAhead = 365;

    explicit ServiceEntryEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    QVariant vehicle() const;
    void setVehicle(const QVariant &value);
    void setVehicle(const Vehicle &vehicle);
    int entry() const { return m_entry; }
    void setEntry(int entry);
    bool editing() const override { return m_seen.has_value(); }
    QString deleteQuestion() const;
    // Deletes the job being corrected; removed() follows once the store has saved.
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

    QString description() const { return m_description; }
    void setDescription(const QString &value);
    QString costText() const { return m_costText; }
    void setCostText(const QString &value);
    QString mileageText() const { return m_mileageText; }
    void setMileageText(const QString &value);
    QString notes() const { return m_notes; }
    void setNotes(const QString &value);
    QDateTime date() const;
    DateTime entryDate() const { return m_date; }
    QString dateText() const;
    QDateTime pickerFirstDay() const;
    QDateTime pickerLastDay() const;
    QDateTime pickerPreset() const;
    QDateTime today() const;
    // A day from the picker, at local midnight; one outside the range changes nothing.
    Q_INVOKABLE void pickDate(const QVariant &day);
    void pickDate(const DateTime &day);

    bool valid() const override;
    FieldErrors checks() const override;
    std::optional<ServiceEntry> build() const;

signals:
    void vehicleChanged();

protected:
    // The date starts at the moment the dialog opens, by the store's clock.
    void storeSet() override;
    // Starts addServiceEntry, or updateServiceEntry for a job being corrected.
    bool commit() override;

private:
    std::optional<qint64> entryMileage() const;
    // The store's vehicle with the id given in place of a vehicle, once there is a store.
    void findVehicle();
    // Fills the working values from the job at `entry` of the vehicle as the store has it.
    void loadEntry();

    std::optional<Vehicle> m_vehicle;
    QString m_vehicleId;  // given before the store, not found yet
    int m_entry = -1;
    std::optional<ServiceEntry> m_seen;
    QString m_description;
    QString m_costText;
    QString m_mileageText;
    QString m_notes;
    DateTime m_date;
};

// The working value and check of the mileage dialog.
class MileageEditor : public MileageQuestionEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(QString mileageText READ mileageText WRITE setMileageText NOTIFY changed)

public:
    explicit MileageEditor(QObject *parent = nullptr);

    QString title() const override;
    QString saveText() const override;
    QVariant vehicle() const;
    void setVehicle(const QVariant &value);
    void setVehicle(const Vehicle &vehicle);
    QString mileageText() const { return m_mileageText; }
    void setMileageText(const QString &value);

    bool valid() const override { return mileage().has_value(); }
    FieldErrors checks() const override;
    // The reading to store: a whole number of at least 0.
    std::optional<qint64> mileage() const;

signals:
    void vehicleChanged();

protected:
    // Starts updateVehicleMileage.
    bool commit() override;

private:
    std::optional<Vehicle> m_vehicle;
    QString m_mileageText;
};

}  // namespace orbitra
