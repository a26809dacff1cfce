#pragma once

#include "core/datetime.h"
#include "core/recordeditor.h"
#include "core/records.h"
#include "core/repeatrule.h"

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
    Q_PROPERTY(QString timeInput READ timeInput WRITE setTimeInput NOTIFY changed)
    Q_PROPERTY(QString timeError READ timeError NOTIFY changed)
    Q_PROPERTY(bool hasEnd READ hasEnd WRITE setHasEnd NOTIFY changed)
    Q_PROPERTY(QString endTimeInput READ endTimeInput WRITE setEndTimeInput NOTIFY changed)
    Q_PROPERTY(QString endError READ endError NOTIFY changed)
    Q_PROPERTY(QString endDateText READ endDateText NOTIFY changed)
    Q_PROPERTY(QDateTime endPickerPreset READ endPickerPreset NOTIFY changed)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY changed)
    Q_PROPERTY(QString repeatUnit READ repeatUnit WRITE setRepeatUnit NOTIFY changed)
    Q_PROPERTY(QVariantList repeatUnitChoices READ repeatUnitChoices CONSTANT)
    Q_PROPERTY(int repeatInterval READ repeatInterval WRITE setRepeatInterval NOTIFY changed)
    Q_PROPERTY(QString intervalUnitText READ intervalUnitText NOTIFY changed)
    Q_PROPERTY(QVariantList weekdayChoices READ weekdayChoices NOTIFY changed)
    Q_PROPERTY(QString monthlyBy READ monthlyBy WRITE setMonthlyBy NOTIFY changed)
    Q_PROPERTY(QVariantList monthlyChoices READ monthlyChoices NOTIFY changed)
    Q_PROPERTY(QString repeatEnds READ repeatEnds WRITE setRepeatEnds NOTIFY changed)
    Q_PROPERTY(QString untilText READ untilText NOTIFY changed)
    Q_PROPERTY(QDateTime untilPickerPreset READ untilPickerPreset NOTIFY changed)
    Q_PROPERTY(int repeatCount READ repeatCount WRITE setRepeatCount NOTIFY changed)
    Q_PROPERTY(QString untilError READ untilError NOTIFY changed)
    Q_PROPERTY(QString repeatSummary READ repeatSummaryText NOTIFY changed)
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

    // The time typed into the field; one that reads sets the time, one that does not gives
    // timeError (and holds the save) until it is mended or a time is picked.
    QString timeInput() const { return m_timeInput; }
    void setTimeInput(const QString &text);
    QString timeError() const;

    // An end: a later time the same day for a timed item, a last day for an all-day one.
    bool hasEnd() const { return m_hasEnd; }
    void setHasEnd(bool value);
    QString endTimeInput() const { return m_endInput; }
    void setEndTimeInput(const QString &text);
    QString endError() const;
    QDate endDay() const;
    QString endDateText() const;
    QDateTime endPickerPreset() const;
    Q_INVOKABLE void pickEndDate(const QVariant &day);

    // The old recurrence text the repeat now says ("none" when it does not repeat, "custom"
    // when no old text says it); setting one sets the repeat to it.
    QString recurrence() const;
    void setRecurrence(const QString &value);

    // The repeat: "none", "day", "week", "month" or "year", every repeatInterval of them.
    QString repeatUnit() const;
    void setRepeatUnit(const QString &value);
    QVariantList repeatUnitChoices() const;  // [{value, label}]
    int repeatInterval() const { return m_interval; }
    void setRepeatInterval(int value);
    QString intervalUnitText() const;  // "week" or "weeks", after the interval's box
    // Weekly: [{value (1 Monday … 7 Sunday), label "Mon", name "Monday", checked}]. None
    // checked means the item's own weekday, which is then shown checked.
    QVariantList weekdayChoices() const;
    Q_INVOKABLE void setWeekday(int weekday, bool on);
    // Monthly: "day" (the same day), "weekday" (the same weekday of the month, "second
    // Tuesday") or "last" (the last such weekday, offered when the day is in the month's last week).
    QString monthlyBy() const { return m_monthlyBy; }
    void setMonthlyBy(const QString &value);
    QVariantList monthlyChoices() const;  // [{value, label}]
    // "never", "on" (a last day) or "after" (a number of times).
    QString repeatEnds() const { return m_ends; }
    void setRepeatEnds(const QString &value);
    QDate untilDay() const;
    QString untilText() const;
    QDateTime untilPickerPreset() const;
    Q_INVOKABLE void pickUntil(const QVariant &day);
    int repeatCount() const { return m_count; }
    void setRepeatCount(int value);
    QString untilError() const;
    // "Every 2 weeks on Mon, Wed · until 30 Jun 2027"; "Does not repeat".
    QString repeatSummaryText() const;
    std::optional<RepeatRule> rule() const;

    QVariantList warningMinutes() const;
    void setWarningMinutes(const QVariantList &value);
    Q_INVOKABLE void setWarningMinute(int minutes, bool on);
    QString warningTitle() const;
    QString warningSubtitle() const;
    QVariantList warningChoices() const;  // [{value, label}]

    // A blank title is refused without a line: the dialog just stays open. A time that does
    // not read, an end before the start and a repeat that ends before it gets a line.
    bool valid() const override { return checks().isEmpty() && build().has_value(); }
    FieldErrors checks() const override;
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
    void loadRepeat(const std::optional<RepeatRule> &rule);
    void touchRepeat();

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
    QString m_timeInput;
    bool m_hasEnd = false;
    int m_endHour = 10;
    int m_endMinute = 0;
    QString m_endInput;
    std::optional<QDate> m_endDay;
    int m_endDaysAfter = 0;
    // The repeat: none (nullopt unit) or every m_interval of the unit.
    std::optional<RepeatRule::Unit> m_unit;
    int m_interval = 1;
    quint8 m_weekdays = 0;
    QString m_monthlyBy = QStringLiteral("day");
    // Monthly by day: whether to keep the day (a rule of its own) or step as the old
    // "monthly" does; an item read with the old text keeps stepping the old way.
    bool m_oldMonthly = false;
    QString m_ends = QStringLiteral("never");
    std::optional<QDate> m_until;
    int m_count = 10;
    // An item's repeat as read, kept while the repeat controls are left alone: an old text
    // this version does not know is saved again as it was.
    bool m_repeatTouched = false;
    QString m_readRecurrence;
    QString m_readRepeat;
    QList<int> m_warnings;
};

}  // namespace orbitra
