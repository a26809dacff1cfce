#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace orbitra {

// What an iCalendar file (RFC 5545) holds, read through libical: each VEVENT and VTODO as the
// review needs it, with times already converted out of the file's zones. Knows nothing of
// records; the review turns these into items.

// A repeat as RRULE says it, with what the calendar can follow. Parts it cannot (BYSETPOS,
// BYHOUR, a secondly rule…) make `simplified` true: the review says the repeat was simplified.
struct CalendarFileRepeat {
    enum class Unit { Day, Week, Month, Year };
    Unit unit = Unit::Day;
    int interval = 1;
    int count = 0;                  // 0: no count
    std::optional<QDateTime> until;  // the last start allowed (a date's end of day for all-day)
    // BYDAY: Qt's day numbers (Monday 1 … Sunday 7), each with its position in the month or
    // year (0: every such day; 2: the second; -1: the last).
    struct Weekday {
        int day = 1;
        int position = 0;
        friend bool operator==(const Weekday &, const Weekday &) = default;
    };
    QList<Weekday> weekdays;
    QList<int> monthDays;  // BYMONTHDAY: 1…31, or -1 for the last day
    QList<int> months;     // BYMONTH: 1…12
    bool simplified = false;
    QString text;  // the rule as the file wrote it, for the review
};

struct CalendarFileEvent {
    QString uid;
    bool task = false;  // a VTODO
    QString summary;
    QString description;
    QString location;
    bool allDay = false;
    // Timed: instants. All-day: the first day's midnight in the user's zone; `end` is then the
    // midnight after the last day (DTEND is exclusive for dates too).
    QDateTime start;
    std::optional<QDateTime> end;
    std::optional<CalendarFileRepeat> repeat;
    QList<QDateTime> exceptions;  // EXDATE, and starts replaced by a changed occurrence
    QList<int> alarmMinutes;      // minutes before the start that VALARMs ring (0: at the start)
    bool done = false;            // a task COMPLETED or STATUS:COMPLETED
    int ordinal = 0;              // 1-based position among the file's events, for messages
};

struct CalendarFileRead {
    QList<CalendarFileEvent> events;
    QStringList skipped;  // one line per component left out, and why
    QString error;        // set: the file is refused as a whole, and events is empty
};

// Largest file and most events read: beyond them the file is refused rather than half read.
inline constexpr qsizetype calendarFileByteLimit = 32 * 1024 * 1024;
inline constexpr qsizetype calendarFileEventLimit = 100'000;

// Reads the bytes of an .ics file. Floating times (no zone) and dates are the user's zone's.
// Never throws; safe off the UI thread (one reading at a time: libical's error state is
// global).
CalendarFileRead readCalendarFile(QByteArrayView bytes, const QTimeZone &userZone);

}  // namespace orbitra
