/*
 * Puts money, dates, recurrences and warning times into the words shown, and reads typed amounts
 * and stored dates back. A typed amount goes through readAmount, which checks the punctuation and
 * names the fault, and then through parseDecimal, which does the conversion; parseMoneyInput drops
 * the fault for callers that want just the number. Date steps of a month or a year go by the
 * calendar, shorter ones by a fixed length of time. The one piece of changing state is the last
 * identifier newId gave, which is atomic because threads share it.
 */
#include "core/format.h"

#include "core/clock.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

namespace orbitra {

namespace {

// Works from the right so that an inserted comma does not shift the places still to come:
// "1234567" becomes "1234,567" and then "1,234,567". It expects digits alone: "-123" would come
// out as "-,123", so callers take the sign off first.
QString groupThousands(QString digits)
{
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// Keeps duplicates, unlike the function of the same name in fieldlogic.h. Including that header
// here would make the calls below ambiguous.
QList<int> sortedLargestFirst(QList<int> values)
{
    std::stable_sort(values.begin(), values.end(), std::greater<int>());
    return values;
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
QString joinEach(const QList<int> &values, QString (*describe)(int))
{
    QStringList parts;
    parts.reserve(values.size());
    for (int value : values)
        parts << describe(value);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString money(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("£—");
    // Rounded without its sign, which is put back in front of the pound sign at the end: -1234.5
    // gives "1234.50", then "£1,234.50", then "-£1,234.50".
    const QString fixed = QString::number(std::fabs(amount), 'f', 2);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString text = QStringLiteral("£") + groupThousands(fixed.left(point)) + fixed.mid(point);
    // Judged on the rounded text as well, so -0.004 shows as £0.00 and not as -£0.00.
    const bool negative = amount < 0 && fixed != QLatin1String("0.00");
    return negative ? QStringLiteral("-") + text : text;
}

QString wholeNumber(qint64 value)
{
    const QString digits = groupThousands(QString::number(value < 0 ? -value : value));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

const QLocale &appLocale()
{
    // The patterns fix the British day-month order; the locale gives English names.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString longDate(const DateTime &date)
{
    return appLocale().toString(date.date(), QStringLiteral("d MMMM yyyy"));
}

QString shortDate(const DateTime &date)
{
    return appLocale().toString(date.date(), QStringLiteral("d MMM"));
}

QString newId(const Clock &clock)
{
    // Records are read on several threads at once, and one without an id gets one there.
    static std::atomic<qint64> last{0};
    const qint64 time = clock.nowUsecSinceEpoch();
    qint64 seen = last.load();
    qint64 now = 0;
    // When another thread stores an identifier first, the exchange fails and loads that one into
    // seen, and the next round counts from it. With last and time both 1000 this gives 1001; if
    // 1001 was just taken, it gives 1002. A clock that is set back therefore makes identifiers
    // count up by one instead of repeating.
    do {
        now = time <= seen ? seen + 1 : time;
    } while (!last.compare_exchange_weak(seen, now));
    return QString::number(now);
}

QString newId()
{
    return newId(appClock());
}

// The checks run from the broadest to the narrowest, so the first that fails gives the most
// fitting line: wrong characters, then too many points, then misplaced commas. Nothing typed, or
// just "£", is Empty; a lone minus is NotNumber.
AmountReading readAmount(const QString &text)
{
    // A minus is caught before the pound sign (group 1) or after it (group 2), so "-£5" and "£-5"
    // both read as -5. "--5" fills both groups and is refused below. Group 3 is the number itself.
    static const QRegularExpression signs(QStringLiteral("^(-?)\\s*(?:£\\s*)?(-?)\\s*(.*)$"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression plain(QStringLiteral("^[0-9,.]+$"));
    static const QRegularExpression grouped(
        QStringLiteral("^(?:[0-9]+|[0-9]{1,3}(?:,[0-9]{3})+)(?:\\.[0-9]*)?$|^\\.[0-9]+$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch parts = signs.match(trimmed);
    const QString number = parts.captured(3);
    if (number.isEmpty()) {
        // Nothing typed, or only a sign: there is no amount yet.
        return {std::nullopt, trimmed.isEmpty() || trimmed == u"£" ? AmountFault::Empty : AmountFault::NotNumber};
    }
    const bool twoMinus = !parts.captured(1).isEmpty() && !parts.captured(2).isEmpty();
    // The plain pattern also lets through text made of commas and points alone, such as ".", which
    // is why a digit is asked for as well.
    if (twoMinus || !plain.match(number).hasMatch() || !number.contains(digit))
        return {std::nullopt, AmountFault::NotNumber};
    if (number.count(QLatin1Char('.')) > 1)
        return {std::nullopt, AmountFault::Points};
    // Commas need groups of exactly three after a first group of one to three: "1,250.50" passes,
    // "12,50" and "1250,000" do not. "5." and ".5" are accepted.
    if (!grouped.match(number).hasMatch())
        return {std::nullopt, AmountFault::Grouping};
    QString digits = number;
    digits.remove(QLatin1Char(','));
    const bool negative = !parts.captured(1).isEmpty() || !parts.captured(2).isEmpty();
    // What is left already has the form parseDecimal wants, so a refusal here means the number is
    // too large for a double.
    const std::optional<double> value = parseDecimal(negative ? QLatin1Char('-') + digits : digits);
    if (!value)
        return {std::nullopt, AmountFault::NotNumber};
    return {value, AmountFault::None};
}

std::optional<double> parseMoneyInput(const QString &text)
{
    return readAmount(text).value;
}

std::optional<double> parseDecimal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^-?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const double value = text.toDouble();
    // Hundreds of digits overflow to infinity, which the stored payload cannot hold.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// None stands both for null and for a text that is not a date. A caller that must tell them apart
// tests for null first, as FieldReader::optionalDate does. A value that is not a text is tried by
// its JSON form.
std::optional<DateTime> parseNullableDate(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const std::string text = value.is_string() ? value.get_ref<const std::string &>() : value.dump();
    return DateTime::parseIso(fromStd(text));
}

// Counts calendar days and ignores the time: from 23:59 to 00:01 the next day is 1. Negative when
// `to` is the earlier day.
int daysBetween(const DateTime &from, const DateTime &to)
{
    return int(from.date().daysTo(to.date()));
}

DateTime atTime(const DateTime &date)
{
    return DateTime(date.date(), 9);
}

bool sameMonth(const DateTime &a, const DateTime &b)
{
    return a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

bool sameCalendarDay(const DateTime &a, const DateTime &b)
{
    return a.date() == b.date();
}

DateTime addMonthsClamped(const DateTime &date, int months)
{
    const QDate from = date.date();
    // Months counted from January of the starting year, from 0: November plus 3 is 10 + 3 = 13,
    // which is February of the next year.
    const int index = from.month() - 1 + months;
    // Rounds down for negative counts too, where plain division would round toward zero: January
    // minus 1 gives index -1, a year step of -1 and month 12.
    const int yearStep = index >= 0 ? index / 12 : -((11 - index) / 12);
    const int year = from.year() + yearStep;
    const int month = index - yearStep * 12 + 1;
    // A day the target month lacks becomes its last one: 31 January plus one month is 28 February,
    // or 29 in a leap year.
    const int day = std::min(from.day(), QDate(year, month, 1).daysInMonth());
    return DateTime(QDate(year, month, day), date.hour(), date.minute(), date.second());
}

// A step starts from the date given, not from a remembered day, so a monthly date on 31 January
// goes to 28 February and then to 28 March. An unknown recurrence answers the same date, so a loop
// that steps until a date has passed must rule that out or it never ends.
DateTime advanceRecurringDate(const DateTime &date, const QString &recurrence)
{
    constexpr qint64 day = DateTime::usecPerDay;
    if (recurrence == QLatin1String("daily"))
        return date.addElapsedUsecs(day);
    if (recurrence == QLatin1String("weekly"))
        return date.addElapsedUsecs(7 * day);
    if (recurrence == QLatin1String("fortnightly"))
        return date.addElapsedUsecs(14 * day);
    if (recurrence == QLatin1String("monthly"))
        return addMonthsClamped(date, 1);
    if (recurrence == QLatin1String("yearly"))
        return addMonthsClamped(date, 12);
    return date;
}

QString recurrenceLabel(const QString &recurrence)
{
    if (recurrence == QLatin1String("daily"))
        return QStringLiteral("Daily");
    if (recurrence == QLatin1String("weekly"))
        return QStringLiteral("Weekly");
    if (recurrence == QLatin1String("fortnightly"))
        return QStringLiteral("Every 2 weeks");
    if (recurrence == QLatin1String("monthly"))
        return QStringLiteral("Monthly");
    if (recurrence == QLatin1String("yearly"))
        return QStringLiteral("Yearly");
    return QStringLiteral("One-off");
}

QString warningDaysSummary(const QList<int> &days)
{
    if (days.isEmpty())
        return QStringLiteral("No alerts");
    return joinEach(sortedLargestFirst(days), [](int value) {
        return value == 0 ? QStringLiteral("due day") : QStringLiteral("%1d before").arg(value);
    });
}

// Unlike warningDaysSummary, an empty list gives an empty text. Otherwise the largest unit that
// divides exactly is used: 10080 is "1w before", 2880 is "2d before", 120 is "2h before", and 90
// stays "90m before".
QString warningMinutesSummary(const QList<int> &minutes)
{
    return joinEach(sortedLargestFirst(minutes), [](int value) {
        // Zero has to be tested first, because it divides by everything and would read "0w
        // before".
        if (value == 0)
            return QStringLiteral("at time");
        if (value % 10080 == 0)
            return QStringLiteral("%1w before").arg(value / 10080);
        if (value % 1440 == 0)
            return QStringLiteral("%1d before").arg(value / 1440);
        if (value % 60 != 0)
            return QStringLiteral("%1m before").arg(value);
        return QStringLiteral("%1h before").arg(value / 60);
    });
}

}  // namespace orbitra
