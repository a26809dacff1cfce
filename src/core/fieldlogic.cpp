/*
 * Works out what form fields show and accept: typed times, the range and opening day of a date
 * picker, the choices of warning times and the line under an amount at fault. The free functions
 * hold the rules on C++ types and take the clock as an argument. The FieldLogic methods are thin
 * wrappers for QML: they turn QVariant values into DateTime or QList<int>, call the free function
 * and convert its answer back. A store is used just for its clock, by way of clockOf. Nothing is
 * remembered between calls except the constant option tables.
 */
#include "core/fieldlogic.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"

#include "core/fielderrors.h"

#include <QDebug>

#include <algorithm>

namespace orbitra {

namespace {

// Days are added to the calendar date, not as hours to the current time, so a day of 23 or 25
// hours does not move the result off midnight. A negative count goes back, as datePickerFirstDay
// uses it.
DateTime midnightAfter(const Clock &clock, int days)
{
    return DateTime(clock.now().date().addDays(days));
}

// A field given no store still answers, from the application clock, rather than
// leaving the picker without a range.
const Clock &clockOf(const OrbitraStore *store)
{
    if (store)
        return store->clock();
    qWarning("FieldLogic: no store given; reading the application clock");
    return appClock();
}

// Keeps the order and the length of the list; an element that does not convert to a number becomes
// 0, as QVariant::toInt answers.
QList<int> toInts(const QVariantList &values)
{
    QList<int> ints;
    ints.reserve(values.size());
    for (const QVariant &value : values)
        ints.append(value.toInt());
    return ints;
}

QVariantList toVariants(const QList<int> &ints)
{
    QVariantList values;
    values.reserve(ints.size());
    for (int value : ints)
        values.append(value);
    return values;
}

}  // namespace

// Normalises the text first (lower case, no spaces, the am or pm taken off, points turned into
// colons), then splits it into hours and minutes, and checks ranges last. "9.30 PM" becomes
// "9.30pm", then "9.30" with half 2, then "9:30", and ends as 21:30. On refusal the time is empty
// and the error line is set; on success the error is empty.
TypedTime parseTypedTime(QStringView typed)
{
    const QString notATime = QStringLiteral("Not a time: type it like 9:30, 0930 or 9pm");
    QString text = typed.toString().toLower();
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return {std::nullopt, QStringLiteral("Enter a time, such as 9:30")};
    // Must come before points are turned into colons below, or "9p.m." would become "9p:m:" and no
    // suffix would match.
    text.replace(QStringLiteral("a.m."), QStringLiteral("am")).replace(QStringLiteral("p.m."), QStringLiteral("pm"));
    int half = 0;  // 1 am, 2 pm
    for (const auto &[suffix, which] : {std::pair{QStringView(u"am"), 1}, {QStringView(u"pm"), 2},
                                        {QStringView(u"a"), 1}, {QStringView(u"p"), 2}}) {
        // The text has to be longer than the suffix, so "am" alone is not cut down to nothing; it
        // stays as it is and fails the digit check.
        if (text.size() > suffix.size() && text.endsWith(suffix)) {
            text.chop(suffix.size());
            half = which;
            break;
        }
    }
    text.replace(QLatin1Char('.'), QLatin1Char(':'));
    QString hours, minutes;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        hours = text.left(colon);
        minutes = text.mid(colon + 1);
        // Exactly two minute digits are wanted after the colon: "9:3" could mean 9:03 or 9:30.
        // This also refuses "9:30:15", whose part after the first colon is "30:15".
        if (minutes.size() != 2)
            return {std::nullopt, notATime};
    } else if (text.size() <= 2) {
        // One or two characters are the hour alone; minutes stays empty and is read as 0 below.
        hours = text;
    } else if (text.size() <= 4) {
        // Without a colon the last two characters are the minutes: "930" gives 9 and 30, "0930"
        // gives 09 and 30.
        hours = text.left(text.size() - 2);
        minutes = text.right(2);
    } else {
        return {std::nullopt, notATime};
    }
    // Accepts ASCII digits alone. It is also true for an empty part, which lets missing minutes
    // through and is why hours is tested for being empty separately.
    const auto allDigits = [](const QString &part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (hours.isEmpty() || hours.size() > 2 || !allDigits(hours) || !allDigits(minutes))
        return {std::nullopt, notATime};
    int hour = hours.toInt();
    const int minute = minutes.isEmpty() ? 0 : minutes.toInt();
    if (minute > 59)
        return {std::nullopt, QStringLiteral("Minutes go from 00 to 59")};
    if (half) {
        if (hour < 1 || hour > 12)
            return {std::nullopt, QStringLiteral("With am or pm, hours go from 1 to 12")};
        // 12 counts as 0 within its half of the day: 12 am is 0, 12 pm is 0 + 12 = 12, and 9 pm is
        // 9 + 12 = 21.
        hour = hour % 12 + (half == 2 ? 12 : 0);
    } else if (hour > 23) {
        return {std::nullopt, QStringLiteral("Hours go from 0 to 23")};
    }
    return {QTime(hour, minute), QString()};
}

QString dateFieldText(const DateTime &value)
{
    return value.isNull() ? QStringLiteral("Not set") : longDate(value);
}

// 3650 days are ten times 365, so with leap days the range ends a few days short of the same date
// ten years away.
DateTime datePickerFirstDay(const Clock &clock)
{
    return midnightAfter(clock, -datePickerReachDays);
}

DateTime datePickerLastDay(const Clock &clock)
{
    return midnightAfter(clock, datePickerReachDays);
}

// A value's own day is returned even when it lies outside the picker's range; nothing is clamped
// here. With no value on 1 May the answer is 31 May, 30 days on.
DateTime datePickerPreset(const Clock &clock, const DateTime &value)
{
    return value.isNull() ? midnightAfter(clock, datePickerLeadDays) : value.startOfDay();
}

QString amountFaultMessage(AmountFault fault)
{
    // There is no default case, so a compiler can warn when a fault is added without a line here.
    // The return after the switch serves a value outside the enum.
    switch (fault) {
    case AmountFault::None:
        return {};
    case AmountFault::Empty:
        return fieldmessages::enterAmount();
    case AmountFault::NotNumber:
        return fieldmessages::amountNotNumber();
    case AmountFault::Grouping:
        return fieldmessages::amountGrouping();
    case AmountFault::Points:
        return fieldmessages::amountPoints();
    }
    return {};
}

QList<int> toggledValues(const QList<int> &selected, int value, bool on)
{
    QList<int> result = selected;
    // Removing comes first in both cases, which is what keeps the value single: turning 7 on in
    // {7, 3} gives {3, 7}, with 7 moved to the end.
    result.removeAll(value);
    if (on)
        result.append(value);
    return result;
}

QList<int> sortedLargestFirst(const QList<int> &values)
{
    QList<int> sorted = values;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    // std::unique drops equal neighbours only, so the sort has to come first: {3, 7, 3, 0} is
    // sorted to {7, 3, 3, 0} and then cut to {7, 3, 0}.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// The tables are built on the first call and live until the program ends, so the returned pointer
// can be held. Kinds match exactly, including case. Units differ by kind: calendar values are
// minutes, those of the other three are days.
const WarningOptionTable *warningOptionTable(QStringView kind)
{
    static const WarningOptionTable bill{
        QStringLiteral("Alert me"),
        QStringLiteral("Choose one or more warning times for this bill."),
        {{30, QStringLiteral("30 days")},
         {14, QStringLiteral("14 days")},
         {7, QStringLiteral("7 days")},
         {3, QStringLiteral("3 days")},
         {1, QStringLiteral("1 day")},
         {0, QStringLiteral("Due day")}},
    };
    static const WarningOptionTable income{
        QStringLiteral("Payday alerts"),
        QStringLiteral("Choose when Orbitra should remind you that money is due in."),
        {{7, QStringLiteral("7 days")},
         {3, QStringLiteral("3 days")},
         {1, QStringLiteral("1 day")},
         {0, QStringLiteral("Payday")}},
    };
    static const WarningOptionTable vehicle{
        QStringLiteral("Vehicle renewal alerts"),
        QStringLiteral("These warning times apply to MOT, tax, insurance and service dates."),
        {{60, QStringLiteral("60 days")},
         {30, QStringLiteral("30 days")},
         {14, QStringLiteral("14 days")},
         {7, QStringLiteral("7 days")},
         {1, QStringLiteral("1 day")},
         {0, QStringLiteral("Due day")}},
    };
    // Minutes before the start, unlike the tables above: 10080 is 7 × 1440, one week. The same
    // numbers are put into words by warningMinutesSummary.
    static const WarningOptionTable calendar{
        QStringLiteral("Alert me"),
        QStringLiteral("Choose one or more warning times for this calendar item."),
        {{10080, QStringLiteral("1 week")},
         {1440, QStringLiteral("1 day")},
         {120, QStringLiteral("2 hours")},
         {60, QStringLiteral("1 hour")},
         {30, QStringLiteral("30 min")},
         {15, QStringLiteral("15 min")},
         {0, QStringLiteral("At time")}},
    };
    if (kind == u"bill")
        return &bill;
    if (kind == u"income")
        return &income;
    if (kind == u"vehicle")
        return &vehicle;
    if (kind == u"calendar")
        return &calendar;
    return nullptr;
}

FieldLogic::FieldLogic(QObject *parent) : QObject(parent) {}

// Hour and minute are -1 when the text is not a time, because 0 is a real hour and a real minute.
QVariantMap FieldLogic::parseTime(const QString &text) const
{
    const TypedTime typed = parseTypedTime(text);
    return {{QStringLiteral("valid"), typed.time.has_value()},
            {QStringLiteral("hour"), typed.time ? typed.time->hour() : -1},
            {QStringLiteral("minute"), typed.time ? typed.time->minute() : -1},
            {QStringLiteral("error"), typed.error}};
}

// Tests the exact type held instead of asking whether it could convert, so a text that looks like
// a date is not taken for one. An invalid QDate answers a null DateTime, just as an unsupported
// type does.
DateTime FieldLogic::toDateTime(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return DateTime::fromQDateTime(value.toDateTime());
    if (value.metaType() == QMetaType::fromType<QDate>()) {
        const QDate date = value.toDate();
        return date.isValid() ? DateTime(date) : DateTime();
    }
    return {};
}

QString FieldLogic::longDate(const QVariant &date) const
{
    const DateTime value = toDateTime(date);
    // The namespace has to be spelled out here and in the wrappers below: inside the class the
    // plain name finds the member, which hides the free function.
    return value.isNull() ? QString() : orbitra::longDate(value);
}

QString FieldLogic::dateFieldText(const QVariant &value) const
{
    return orbitra::dateFieldText(toDateTime(value));
}

QDateTime FieldLogic::today(OrbitraStore *store) const
{
    return midnightAfter(clockOf(store), 0).toQDateTime();
}

QDateTime FieldLogic::pickerFirstDay(OrbitraStore *store) const
{
    return datePickerFirstDay(clockOf(store)).toQDateTime();
}

QDateTime FieldLogic::pickerLastDay(OrbitraStore *store) const
{
    return datePickerLastDay(clockOf(store)).toQDateTime();
}

QDateTime FieldLogic::pickerPreset(OrbitraStore *store, const QVariant &value) const
{
    return datePickerPreset(clockOf(store), toDateTime(value)).toQDateTime();
}

// Answers a new list and leaves the caller's untouched, so QML has to assign the result for the
// selection to change.
QVariantList FieldLogic::toggled(const QVariantList &selected, int value, bool on) const
{
    return toVariants(toggledValues(toInts(selected), value, on));
}

QVariantList FieldLogic::sortedLargestFirst(const QVariantList &selected) const
{
    return toVariants(orbitra::sortedLargestFirst(toInts(selected)));
}

QVariantMap FieldLogic::warningOptions(const QString &kind) const
{
    const WarningOptionTable *table = warningOptionTable(kind);
    // An unknown kind still gets the same three keys, so QML that reads title or options finds an
    // empty value instead of undefined. The warning in the log is the sign that the kind was
    // misspelt.
    if (!table) {
        qWarning() << "FieldLogic: no warning options for" << kind;
        return {{QStringLiteral("title"), QString()},
                {QStringLiteral("subtitle"), QString()},
                {QStringLiteral("options"), QVariantList()}};
    }
    QVariantList options;
    for (const WarningOption &option : table->options)
        options.append(QVariantMap{{QStringLiteral("value"), option.value}, {QStringLiteral("label"), option.label}});
    return {{QStringLiteral("title"), table->title},
            {QStringLiteral("subtitle"), table->subtitle},
            {QStringLiteral("options"), options}};
}

}  // namespace orbitra
