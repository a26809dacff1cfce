#include "core/datetime.h"

#include <QRegularExpression>
#include <QTime>

namespace orbitra {

namespace {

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

}  // namespace

DateTime::DateTime(QDate date, int hour, int minute, int second, int microsecond)
{
    *this = fromWallClock(date, ((qint64(hour) * 60 + minute) * 60 + second) * usecPerSecond + microsecond);
}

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
    return asUtc - qint64(dayBefore.offsetFromUtc()) * usecPerSecond;
}

DateTime DateTime::fromUsecSinceEpoch(qint64 usec)
{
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

DateTime DateTime::addElapsedUsecs(qint64 usec) const
{
    return fromUsecSinceEpoch(toUsecSinceEpoch() + usec);
}

QString DateTime::toIsoText() const
{
    if (isNull())
        return {};
    // Years outside 1–9999 (a zone or a step can move a date there) take a sign and six
    // digits, the ISO-8601 expanded form, so that everything written reads back.
    const int year = m_date.year();
    QString text = (year >= 1 && year <= 9999) ? QString::asprintf("%04d", year) : QString::asprintf("%+07d", year);
    text += QString::asprintf("-%02d-%02dT%02d:%02d:%02d.%03d", m_date.month(), m_date.day(), hour(), minute(),
                              second(), microsecond() / 1000);
    if (const int sub = microsecond() % 1000)
        text += QString::asprintf("%03d", sub);
    return text;
}

std::optional<DateTime> DateTime::parseIso(QStringView text)
{
    // [0-9], not \d: \d also matches digits of other scripts.
    static const QRegularExpression pattern(QStringLiteral(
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
    const DateTime result = fromUsecSinceEpoch(utcUsecOf(date, usecOfDay) - offsetSeconds * usecPerSecond);
    if (result.isNull())
        return std::nullopt;
    return result;
}

}  // namespace orbitra
