#include "core/datetime.h"

#include <QRegularExpression>
#include <QTime>

namespace orbitra {

namespace {

// Rounds towards minus infinity where C++ division rounds towards zero, which matters before 1970:
// for -1 and 1000 the quotient 0 is lowered to -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 utcUsecOf(QDate date, qint64 usecOfDay)
{
    const QDateTime midnight(date, QTime(0, 0), Qt::UTC);
    return midnight.toMSecsSinceEpoch() * 1000 + usecOfDay;
}

// Fills from the right, so short values get leading zeros (7 in width 3 gives "007") and digits
// beyond the width are dropped. Returns the position after the field.
char *putDigits(char *out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// Longest text: a sign, ten year digits, then 23 characters.
constexpr int isoTextCapacity = 40;

// usecOfDay must lie within one day, or the two-digit hour would not fit. No terminator is
// written; callers take the length from the returned end.
char *writeIsoText(char *out, QDate date, qint64 usecOfDay)
{
    // Years outside 1–9999 (a zone or a step can move a date there) take a sign and at
    // least six digits, the ISO-8601 expanded form, so that everything written reads back.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);  // one calendar conversion rather than three
    if (year >= 1 && year <= 9999) {
        out = putDigits(out, quint64(year), 4);
    } else {
        *out++ = year < 0 ? '-' : '+';
        // Widened before negating, since the smallest int has no positive counterpart.
        const quint64 magnitude = year < 0 ? quint64(-qint64(year)) : quint64(year);
        // One digit is added for each one beyond six: 12345 is written "+012345", and 1234567
        // takes width 7.
        int width = 6;
        for (quint64 rest = magnitude / 1000000; rest; rest /= 10)
            ++width;
        out = putDigits(out, magnitude, width);
    }
    const qint64 secondOfDay = usecOfDay / DateTime::usecPerSecond;
    const int micro = int(usecOfDay % DateTime::usecPerSecond);
    *out++ = '-';
    out = putDigits(out, quint64(month), 2);
    *out++ = '-';
    out = putDigits(out, quint64(day), 2);
    *out++ = 'T';
    out = putDigits(out, quint64(secondOfDay / 3600), 2);
    *out++ = ':';
    out = putDigits(out, quint64(secondOfDay / 60 % 60), 2);
    *out++ = ':';
    out = putDigits(out, quint64(secondOfDay % 60), 2);
    *out++ = '.';
    out = putDigits(out, quint64(micro / 1000), 3);
    // Zero microseconds below the millisecond are left out: 123000 ends in ".123", 123456 in
    // ".123456". With a four-digit year that makes 23 or 26 characters, the lengths readStoredForm
    // accepts.
    if (const int sub = micro % 1000)
        out = putDigits(out, quint64(sub), 3);
    return out;
}

// The forms toIsoText writes (yyyy-MM-ddTHH:mm:ss.zzz, optionally three more digits) and
// a bare yyyy-MM-dd, read digit by digit: nearly every stored date is one of them, and the
// regular expression costs far more. Answers nothing for anything else, valid or not,
// and leaves it to the full reader.
template <typename Char>
std::optional<DateTime> readStoredForm(const Char *text, qsizetype size)
{
    // The length test also keeps every fixed index below inside the text.
    if (size != 10 && size != 23 && size != 26)
        return std::nullopt;
    // Once false, ok stays false: later digit loops stop and separator checks read nothing, so one
    // test at the end is enough.
    bool ok = true;
    auto number = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; ok && i < from + count; ++i) {
            const Char c = text[i];
            ok = c >= Char('0') && c <= Char('9');
            value = value * 10 + int(c - Char('0'));
        }
        return value;
    };
    auto is = [&](qsizetype at, char expected) { ok = ok && text[at] == Char(expected); };
    const int year = number(0, 4);
    is(4, '-');
    const int month = number(5, 2);
    is(7, '-');
    const int day = number(8, 2);
    int hour = 0, minute = 0, second = 0, fraction = 0;
    if (size > 10) {
        is(10, 'T');
        hour = number(11, 2);
        is(13, ':');
        minute = number(14, 2);
        is(16, ':');
        second = number(17, 2);
        is(19, '.');
        // Both lengths end up in microseconds: "123" becomes 123000 and "123456" stays as it is.
        fraction = size == 23 ? number(20, 3) * 1000 : number(20, 6);
    }
    if (!ok || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return DateTime::fromWallClock(date, ((qint64(hour) * 60 + minute) * 60 + second) * DateTime::usecPerSecond
                                                 + fraction);
}

}  // namespace

// Fields past their usual range carry over: hour 24 gives midnight of the next day.
DateTime::DateTime(QDate date, int hour, int minute, int second, int microsecond)
{
    *this = fromWallClock(date, ((qint64(hour) * 60 + minute) * 60 + second) * usecPerSecond + microsecond);
}

// Keeps m_usec from 0 to just under one day by moving whole days into the date. 25 hours becomes
// 01:00 a day later, and -1 becomes the last microsecond of the day before. An invalid date gives
// a null result.
DateTime DateTime::fromWallClock(QDate date, qint64 usecOfDay)
{
    DateTime result;
    if (!date.isValid())
        return result;
    const qint64 days = floorDiv(usecOfDay, usecPerDay);
    result.m_date = days ? date.addDays(days) : date;
    result.m_usec = usecOfDay - days * usecPerDay;
    return result;
}

qint64 DateTime::toUsecSinceEpoch() const
{
    // QTime holds only milliseconds, so the remaining microseconds are set aside and added back
    // afterwards.
    const qint64 subMilli = m_usec % 1000;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(m_usec / 1000));
    const QDateTime local(m_date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch() * 1000 + subMilli;
    // Qt 6.4 calls a wall-clock time in a spring-forward gap invalid. Read it with the
    // offset in force a day earlier, which moves it forward by the length of the gap.
    const qint64 asUtc = utcUsecOf(m_date, m_usec);
    const QDateTime dayBefore =
        QDateTime::fromMSecsSinceEpoch(floorDiv(asUtc, 1000) - 86400000LL, Qt::LocalTime);
    // With clocks going from +1 to +2 hours at 02:00, 02:30 minus the earlier offset is 01:30 UTC,
    // which reads as 03:30 local time.
    return asUtc - qint64(dayBefore.offsetFromUtc()) * usecPerSecond;
}

DateTime DateTime::fromUsecSinceEpoch(qint64 usec)
{
    // Flooring keeps the remainder added below between 0 and 999: -1 splits into millisecond -1
    // and 999 microseconds.
    const qint64 millis = floorDiv(usec, 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    if (!local.isValid())
        return {};
    return fromWallClock(local.date(),
                         qint64(local.time().msecsSinceStartOfDay()) * 1000 + (usec - millis * 1000));
}

QDateTime DateTime::toQDateTime() const
{
    if (isNull())
        return {};
    return QDateTime::fromMSecsSinceEpoch(floorDiv(toUsecSinceEpoch(), 1000), Qt::LocalTime);
}

DateTime DateTime::fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return fromUsecSinceEpoch(dateTime.toMSecsSinceEpoch() * 1000);
}

// Adds real elapsed time, not wall-clock time: 24 hours from noon across a one-hour spring change
// lands on 13:00.
DateTime DateTime::addElapsedUsecs(qint64 usec) const
{
    return fromUsecSinceEpoch(toUsecSinceEpoch() + usec);
}

QString DateTime::toIsoText() const
{
    if (isNull())
        return {};
    char text[isoTextCapacity];
    const char *end = writeIsoText(text, m_date, m_usec);
    return QString::fromLatin1(text, qsizetype(end - text));
}

void DateTime::appendIsoText(std::string &out) const
{
    if (isNull())
        return;
    char text[isoTextCapacity];
    const char *end = writeIsoText(text, m_date, m_usec);
    out.append(text, size_t(end - text));
}

std::optional<DateTime> DateTime::parseIsoUtf8(std::string_view text)
{
    if (std::optional<DateTime> stored = readStoredForm(text.data(), qsizetype(text.size())))
        return stored;
    return parseIso(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::optional<DateTime> DateTime::parseIso(QStringView text)
{
    if (std::optional<DateTime> stored = readStoredForm(text.utf16(), text.size()))
        return stored;
    // [0-9], not \d: \d also matches digits of other scripts. One per thread: the payload's
    // lists are read on several at once, and Qt promises only that the class is reentrant.
    static thread_local const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4}|[-+][0-9]{6,9})-?([0-9]{2})-?([0-9]{2})"
        "(?:[Tt ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "(?: ?([zZ])| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto number = [&m](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int hour = number(4), minute = number(5), second = number(6);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    qint64 fraction = 0;
    if (const QStringView digits = m.capturedView(7); !digits.isEmpty()) {
        QString six = digits.left(6).toString();
        six.resize(6, QLatin1Char('0'));
        fraction = six.toLongLong();
    }
    const qint64 usecOfDay = ((qint64(hour) * 60 + minute) * 60 + second) * usecPerSecond + fraction;
    const bool utc = !m.capturedView(8).isEmpty();
    const bool offset = !m.capturedView(9).isEmpty();
    if (!utc && !offset)
        return fromWallClock(date, usecOfDay);
    qint64 offsetSeconds = 0;
    if (offset) {
        const int zoneHours = number(10), zoneMinutes = number(11);
        if (zoneHours > 23 || zoneMinutes > 59)
            return std::nullopt;
        offsetSeconds = (zoneHours * 60 + zoneMinutes) * 60;
        if (m.capturedView(9) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    // An instant beyond what microseconds since 1970 can hold (about ±292,000 years) is not a
    // readable date.
    qint64 instant = 0;
    const qint64 midnightMs = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    if (__builtin_mul_overflow(midnightMs, qint64(1000), &instant)
        || __builtin_add_overflow(instant, usecOfDay - offsetSeconds * usecPerSecond, &instant))
        return std::nullopt;
    const DateTime result = fromUsecSinceEpoch(instant);
    if (result.isNull())
        return std::nullopt;
    return result;
}

}  // namespace orbitra
