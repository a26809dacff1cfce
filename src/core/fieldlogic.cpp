#include "core/fieldlogic.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"

#include "core/fielderrors.h"

#include <QDebug>

#include <algorithm>

namespace orbitra {

namespace {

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

QString dateFieldText(const DateTime &value)
{
    return value.isNull() ? QStringLiteral("Not set") : longDate(value);
}

DateTime datePickerFirstDay(const Clock &clock)
{
    return midnightAfter(clock, -datePickerReachDays);
}

DateTime datePickerLastDay(const Clock &clock)
{
    return midnightAfter(clock, datePickerReachDays);
}

DateTime datePickerPreset(const Clock &clock, const DateTime &value)
{
    return value.isNull() ? midnightAfter(clock, datePickerLeadDays) : value.startOfDay();
}

QString amountFaultMessage(AmountFault fault)
{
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
    result.removeAll(value);
    if (on)
        result.append(value);
    return result;
}

QList<int> sortedLargestFirst(const QList<int> &values)
{
    QList<int> sorted = values;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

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
