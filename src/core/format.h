#pragma once

#include "core/datetime.h"
#include "core/json.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace orbitra {

class Clock;

// £1,234.50, -£12.30; two decimals always.
QString money(double amount);
// Whole numbers grouped with commas: 12,345.
QString wholeNumber(qint64 value);
// The application's only locale, for date patterns of its own: English month and day names.
const QLocale &appLocale();
QString longDate(const DateTime &date);   // 5 March 2025
QString shortDate(const DateTime &date);  // 5 Mar

// Microseconds since the Unix epoch, in decimal. Never the same text twice in one process:
// when the clock has not moved past the last identifier, the next is the last plus one.
QString newId();
QString newId(const Clock &clock);

// Why a typed amount is not a number. Each fault has its own line under the field.
enum class AmountFault { None, Empty, NotNumber, Grouping, Points };

struct AmountReading {
    std::optional<double> value;  // set exactly when fault is None
    AmountFault fault = AmountFault::None;
};

// A typed amount: white space at the ends, an optional "£" and one optional minus before
// the digits, commas only between groups of three digits before the point, at most one
// point. Anything else is refused rather than read as the digits it happens to contain:
// "12,5x" is not 125. "12,5" is refused too: a comma there is a decimal comma or a slip,
// and either reading could be ten times out.
AmountReading readAmount(const QString &text);
// What readAmount reads, or none.
std::optional<double> parseMoneyInput(const QString &text);
// A plain decimal: an optional leading minus, digits with at most one point, at least one
// digit, nothing else; none unless it is one and finite.
std::optional<double> parseDecimal(const QString &text);
std::optional<DateTime> parseNullableDate(const Json &value);

int daysBetween(const DateTime &from, const DateTime &to);
DateTime atTime(const DateTime &date);  // the same day at 09:00
bool sameMonth(const DateTime &a, const DateTime &b);
bool sameCalendarDay(const DateTime &a, const DateTime &b);
DateTime addMonthsClamped(const DateTime &date, int months);
DateTime advanceRecurringDate(const DateTime &date, const QString &recurrence);
QString recurrenceLabel(const QString &recurrence);
QString warningDaysSummary(const QList<int> &days);
QString warningMinutesSummary(const QList<int> &minutes);

}  // namespace orbitra
