#include "calendar/remindereditor.h"

#include "calendar/reminderoperations.h"
#include "core/background.h"
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/format.h"
#include "core/store.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace orbitra {

namespace {

struct Choice {
    const char *value;
    const char *label;
};

constexpr Choice recurrenceTable[] = {
    {"none", "Does not repeat"}, {"daily", "Daily"},     {"weekly", "Weekly"},
    {"fortnightly", "Every 2 weeks"}, {"monthly", "Monthly"}, {"yearly", "Yearly"},
};

constexpr int defaultHour = 9;

QVariantMap choice(const QVariant &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

const WarningOptionTable &calendarWarnings()
{
    return *warningOptionTable(u"calendar");
}

}  // namespace

QVariant reminderValue(const OrbitraReminder &reminder)
{
    return QVariant::fromValue(reminder);
}

std::optional<OrbitraReminder> reminderFrom(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<OrbitraReminder>())
        return std::nullopt;
    return value.value<OrbitraReminder>();
}

const QStringList &reminderCategories()
{
    static const QStringList categories{
        QStringLiteral("Personal"), QStringLiteral("Appointment"), QStringLiteral("Health"),
        QStringLiteral("Work"),     QStringLiteral("Task"),        QStringLiteral("Travel"),
        QStringLiteral("Finance"),  QStringLiteral("Other"),
    };
    return categories;
}

ReminderEditor::ReminderEditor(QObject *parent) : RecordEditor(parent)
{
    setExisting(std::nullopt);
}

QVariant ReminderEditor::existing() const
{
    return m_existing ? reminderValue(*m_existing) : QVariant();
}

void ReminderEditor::setExisting(const QVariant &value)
{
    setExisting(reminderFrom(value));
}

void ReminderEditor::setExisting(const std::optional<OrbitraReminder> &reminder)
{
    m_existing = reminder;
    if (reminder) {
        m_title = reminder->title;
        m_category = reminder->category;
        m_location = reminder->location;
        m_notes = reminder->notes;
        m_allDay = reminder->allDay;
        m_day = reminder->when.date();
        m_hour = reminder->when.hour();
        m_minute = reminder->when.minute();
        m_recurrence = reminder->recurrence;
        m_warnings = reminder->warningMinutes;
    } else {
        m_title.clear();
        m_category = QStringLiteral("Personal");
        m_location.clear();
        m_notes.clear();
        m_allDay = false;
        m_day.reset();
        m_hour = defaultHour;
        m_minute = 0;
        m_recurrence = QStringLiteral("none");
        m_warnings = {60};
    }
    setAttempted(false);
    emit loaded();
    emit changed();
}

QString ReminderEditor::title() const
{
    return editing() ? QStringLiteral("Edit calendar item") : QStringLiteral("Add calendar item");
}

QString ReminderEditor::saveText() const
{
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Add item");
}

void ReminderEditor::setItemTitle(const QString &value)
{
    if (value == m_title)
        return;
    m_title = value;
    emit changed();
}

void ReminderEditor::setCategory(const QString &value)
{
    if (value == m_category)
        return;
    m_category = value;
    emit changed();
}

QString ReminderEditor::shownCategory() const
{
    return reminderCategories().contains(m_category) ? m_category : QStringLiteral("Other");
}

QVariantList ReminderEditor::categoryChoices() const
{
    QVariantList choices;
    for (const QString &category : reminderCategories())
        choices.append(choice(category, category));
    return choices;
}

void ReminderEditor::setLocation(const QString &value)
{
    if (value == m_location)
        return;
    m_location = value;
    emit changed();
}

void ReminderEditor::setNotes(const QString &value)
{
    if (value == m_notes)
        return;
    m_notes = value;
    emit changed();
}

void ReminderEditor::setAllDay(bool value)
{
    if (value == m_allDay)
        return;
    m_allDay = value;
    emit changed();
}

QDate ReminderEditor::day() const
{
    // Now plus 24 hours of elapsed time, as a new item's starting point.
    return m_day ? *m_day : now().addElapsedUsecs(DateTime::usecPerDay).date();
}

QString ReminderEditor::dateText() const
{
    return longDate(DateTime(day()));
}

QDateTime ReminderEditor::pickerFirstDay() const
{
    return datePickerFirstDay(storeClock()).toQDateTime();
}

QDateTime ReminderEditor::pickerLastDay() const
{
    return datePickerLastDay(storeClock()).toQDateTime();
}

QDateTime ReminderEditor::pickerPreset() const
{
    // An item stored outside the picker's range opens it at the nearest end (the picker
    // clamps); the item keeps its day unless one is picked.
    return DateTime(day()).toQDateTime();
}

QDateTime ReminderEditor::today() const
{
    return DateTime(now().date()).toQDateTime();
}

void ReminderEditor::pickDate(const QVariant &day)
{
    const DateTime picked = FieldLogic::toDateTime(day);
    if (!picked.isNull())
        pickDate(picked.date());
}

void ReminderEditor::pickDate(const QDate &picked)
{
    const QDate today = now().date();
    if (!picked.isValid() || picked < today.addDays(-datePickerReachDays) || picked > today.addDays(datePickerReachDays))
        return;
    if (m_day == picked)
        return;
    m_day = picked;
    emit changed();
}

QString ReminderEditor::timeText() const
{
    // The desktop's short form, without the seconds some locales put in it (C gives
    // HH:mm:ss): an item is only ever set to the minute.
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[.:]ss?")));
    return locale.toString(QTime(m_hour, m_minute), format);
}

void ReminderEditor::pickTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    if (hour == m_hour && minute == m_minute)
        return;
    m_hour = hour;
    m_minute = minute;
    emit changed();
}

void ReminderEditor::setRecurrence(const QString &value)
{
    if (value == m_recurrence)
        return;
    m_recurrence = value;
    emit changed();
}

QVariantList ReminderEditor::recurrenceChoices() const
{
    QVariantList choices;
    for (const Choice &c : recurrenceTable)
        choices.append(choice(QString::fromLatin1(c.value), QString::fromLatin1(c.label)));
    return choices;
}

QVariantList ReminderEditor::warningMinutes() const
{
    QVariantList values;
    for (int minutes : m_warnings)
        values.append(minutes);
    return values;
}

void ReminderEditor::setWarningMinutes(const QVariantList &value)
{
    QList<int> minutes;
    for (const QVariant &m : value) {
        if (!minutes.contains(m.toInt()))
            minutes.append(m.toInt());
    }
    if (minutes == m_warnings)
        return;
    m_warnings = minutes;
    emit changed();
}

void ReminderEditor::setWarningMinute(int minutes, bool on)
{
    if (m_warnings.contains(minutes) == on)
        return;
    m_warnings = toggledValues(m_warnings, minutes, on);
    emit changed();
}

QString ReminderEditor::warningTitle() const
{
    return calendarWarnings().title;
}

QString ReminderEditor::warningSubtitle() const
{
    return calendarWarnings().subtitle;
}

QVariantList ReminderEditor::warningChoices() const
{
    QVariantList choices;
    for (const WarningOption &option : calendarWarnings().options)
        choices.append(choice(option.value, option.label));
    return choices;
}

std::optional<OrbitraReminder> ReminderEditor::build() const
{
    const QString title = m_title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    // An all-day item keeps 09:00, whatever time was chosen before switching it on.
    const DateTime when = m_allDay ? DateTime(day(), defaultHour) : DateTime(day(), m_hour, m_minute);
    // From the record itself, so its id, done flag and what a newer version wrote stay.
    OrbitraReminder reminder = m_existing.value_or(OrbitraReminder{});
    reminder.title = title;
    reminder.when = when;
    reminder.warningMinutes = sortedLargestFirst(m_warnings);
    reminder.category = m_category;
    reminder.location = m_location.trimmed();
    reminder.notes = m_notes.trimmed();
    reminder.allDay = m_allDay;
    reminder.recurrence = m_recurrence;
    return reminder;
}

bool ReminderEditor::commit()
{
    const std::optional<OrbitraReminder> reminder = build();
    if (!reminder)
        return false;
    if (editing()) {
        runInBackground(upsertReminder(*m_store, *reminder), QStringLiteral("calendar item save"));
    } else {
        runInBackground(addReminder(*m_store, reminder->title, reminder->when, reminder->warningMinutes,
                                    reminder->allDay, reminder->category, reminder->location, reminder->notes,
                                    reminder->recurrence),
                        QStringLiteral("calendar item save"));
    }
    return true;
}

QCoro::Task<> ReminderEditor::removeAndWait()
{
    if (!m_store || !m_existing || busy())
        co_return;
    QCoro::Task<> removal = orbitra::deleteReminder(*m_store, m_existing->id);
    co_await awaitRemoval(std::move(removal), QStringLiteral("calendar item delete"));
}

void ReminderEditor::remove()
{
    runInBackground(removeAndWait(), QStringLiteral("calendar item delete"));
}

}  // namespace orbitra
