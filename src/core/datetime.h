#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace orbitra {

// A local wall-clock date-time with microsecond precision and no zone. QDateTime stops at
// milliseconds, and stored dates must keep their microseconds, so the time of day is held
// as microseconds since local midnight. Converted to an instant only for elapsed-time
// steps and scheduling.
class DateTime {
public:
    static constexpr qint64 usecPerSecond = 1000000;
    static constexpr qint64 usecPerDay = 86400 * usecPerSecond;

    DateTime() = default;  // null
    DateTime(QDate date, int hour = 0, int minute = 0, int second = 0, int microsecond = 0);
    static DateTime fromWallClock(QDate date, qint64 usecOfDay);

    bool isNull() const { return !m_date.isValid(); }
    QDate date() const { return m_date; }
    qint64 usecOfDay() const { return m_usec; }
    int hour() const { return int(m_usec / (3600 * usecPerSecond)); }
    int minute() const { return int(m_usec / (60 * usecPerSecond) % 60); }
    int second() const { return int(m_usec / usecPerSecond % 60); }
    int microsecond() const { return int(m_usec % usecPerSecond); }  // within the second

    // The instant this wall-clock time denotes in the local zone. A time inside a
    // spring-forward gap is moved forward by the gap (01:30 becomes 02:30 summer time).
    qint64 toUsecSinceEpoch() const;
    static DateTime fromUsecSinceEpoch(qint64 usec);
    QDateTime toQDateTime() const;  // local time, milliseconds
    static DateTime fromQDateTime(const QDateTime &dateTime);

    DateTime addElapsedUsecs(qint64 usec) const;
    DateTime withTimeOfDay(qint64 usecOfDay) const { return fromWallClock(m_date, usecOfDay); }
    DateTime startOfDay() const { return withTimeOfDay(0); }

    // 2025-03-05T14:23:45.123 or, when the sub-millisecond part is not zero,
    // 2025-03-05T14:23:45.123456. Years outside 1–9999 are written +010000 or -000001.
    QString toIsoText() const;
    // The same text appended as UTF-8, for writing JSON without a QString per date.
    void appendIsoText(std::string &out) const;
    // ISO-8601: a date alone (local midnight), a space or T before the time, optional
    // seconds and any number of fractional digits (kept to microseconds), and an optional
    // zone designator (Z, +01:00, +0100, +01), read as that instant and held as local time.
    static std::optional<DateTime> parseIso(QStringView text);
    // The same reader over UTF-8 text, as JSON strings hold it.
    static std::optional<DateTime> parseIsoUtf8(std::string_view text);

    friend bool operator==(const DateTime &, const DateTime &) = default;
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b)
    {
        if (a.m_date != b.m_date)
            return a.m_date.toJulianDay() <=> b.m_date.toJulianDay();
        return a.m_usec <=> b.m_usec;
    }

private:
    QDate m_date;
    qint64 m_usec = 0;
};

}  // namespace orbitra
