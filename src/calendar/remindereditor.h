#pragma once

#include "core/datetime.h"
#include "core/recordeditor.h"
#include "core/records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orbitra {

// A calendar item crossing to QML and back: screens hand it on as an opaque value.
QVariant reminderValue(const OrbitraReminder &reminder);
std::optional<OrbitraReminder> reminderFrom(const QVariant &value);

// The categories a calendar item can have, in the order the drop-down lists them.
const QStringList &reminderCategories();

// The working values of the calendar item dialog. Adding starts tomorrow (by the store's
// clock) at 09:00 with a one-hour warning; editing starts from the record, and a save keeps
// its id and whether it is done.
class ReminderEditor : public RecordEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant existing READ existing WRITE setExisting NOTIFY loaded)
    Q_PROPERTY(QString itemTitle READ itemTitle WRITE setItemTitle NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QString shownCategory READ shownCategory NOTIFY changed)
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices CONSTANT)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(bool allDay READ allDay WRITE setAllDay NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QDateTime pickerFirstDay READ pickerFirstDay NOTIFY changed)
    Q_PROPERTY(QDateTime pickerLastDay READ pickerLastDay NOTIFY changed)
    Q_PROPERTY(QDateTime pickerPreset READ pickerPreset NOTIFY changed)
    Q_PROPERTY(QDateTime today READ today NOTIFY changed)
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    Q_PROPERTY(int minute READ minute NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY changed)
    Q_PROPERTY(QVariantList recurrenceChoices READ recurrenceChoices CONSTANT)
    Q_PROPERTY(QVariantList warningMinutes READ warningMinutes WRITE setWarningMinutes NOTIFY changed)
    Q_PROPERTY(QString warningTitle READ warningTitle CONSTANT)
    Q_PROPERTY(QString warningSubtitle READ warningSubtitle CONSTANT)
    Q_PROPERTY(QVariantList warningChoices READ warningChoices CONSTANT)

public:
    explicit ReminderEditor(QObject *parent = nullptr);

    QVariant existing() const;
    // Starts the working values over: from the record, or the defaults of a new item.
    void setExisting(const QVariant &value);
    void setExisting(const std::optional<OrbitraReminder> &reminder);
    bool editing() const override { return m_existing.has_value(); }
    QString title() const override;
    QString saveText() const override;

    QString itemTitle() const { return m_title; }
    void setItemTitle(const QString &value);
    // The record's own text until one is picked, even one the list does not offer.
    QString category() const { return m_category; }
    void setCategory(const QString &value);
    // What the drop-down shows: the category, or "Other" for one it does not list.
    QString shownCategory() const;
    QVariantList categoryChoices() const;  // [{value, label}]
    QString location() const { return m_location; }
    void setLocation(const QString &value);
    QString notes() const { return m_notes; }
    void setNotes(const QString &value);
    // Switching it on hides the time of day without forgetting it.
    bool allDay() const { return m_allDay; }
    void setAllDay(bool value);

    QDate day() const;
    QString dateText() const;
    QDateTime pickerFirstDay() const;
    QDateTime pickerLastDay() const;
    QDateTime pickerPreset() const;
    QDateTime today() const;
    // A day from the picker replaces the chosen day; a day outside its range changes nothing.
    Q_INVOKABLE void pickDate(const QVariant &day);
    void pickDate(const QDate &day);

    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    QString timeText() const;  // in the desktop's own time-of-day format
    Q_INVOKABLE void pickTime(int hour, int minute);

    QString recurrence() const { return m_recurrence; }
    void setRecurrence(const QString &value);
    QVariantList recurrenceChoices() const;  // [{value, label}]

    QVariantList warningMinutes() const;
    void setWarningMinutes(const QVariantList &value);
    Q_INVOKABLE void setWarningMinute(int minutes, bool on);
    QString warningTitle() const;
    QString warningSubtitle() const;
    QVariantList warningChoices() const;  // [{value, label}]

    // A blank title is refused without a line: the dialog just stays open.
    bool valid() const override { return build().has_value(); }
    // The item a save would store now, or none while the title is blank. A new item has no
    // id yet: the store gives it one.
    std::optional<OrbitraReminder> build() const;
    // Deletes the item being edited; removed() follows once the store has saved.
    Q_INVOKABLE void remove();
    QCoro::Task<> removeAndWait();

protected:
    // Starts addReminder or upsertReminder.
    bool commit() override;

private:
    std::optional<OrbitraReminder> m_existing;
    QString m_title;
    QString m_category;
    QString m_location;
    QString m_notes;
    bool m_allDay = false;
    // None until a day is known: a new item's day follows the store's clock until picked.
    std::optional<QDate> m_day;
    int m_hour = 9;
    int m_minute = 0;
    QString m_recurrence;
    QList<int> m_warnings;
};

}  // namespace orbitra
