#pragma once

#include "core/datetime.h"
#include "core/format.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

class Clock;
class OrbitraStore;

// A date field's picker reaches ten years either side of today and, with no value yet,
// opens a month ahead, where most due dates fall.
inline constexpr int datePickerReachDays = 3650;
inline constexpr int datePickerLeadDays = 30;

QString dateFieldText(const DateTime &value);  // "5 March 2025", or "Not set" when null
DateTime datePickerFirstDay(const Clock &clock);
DateTime datePickerLastDay(const Clock &clock);
// The value's day, or the lead day when the value is null; always at local midnight.
DateTime datePickerPreset(const Clock &clock, const DateTime &value);

// The line under the field for a fault, in the forms' words; empty for None.
QString amountFaultMessage(AmountFault fault);

// A copy of `selected` with `value` added (once, at the end) or removed; every other
// value stays, including ones the option table does not offer.
QList<int> toggledValues(const QList<int> &selected, int value, bool on);
// Distinct values, largest first: the order warning lists are saved in.
QList<int> sortedLargestFirst(const QList<int> &values);

// A time of day as people type it: "9", "930", "0930", "9:30", "21:05", "9.30", "9pm",
// "9:30 am". Either the time, or the line that says why the text is not one.
struct TypedTime {
    std::optional<QTime> time;
    QString error;
};
TypedTime parseTypedTime(QStringView text);

struct WarningOption {
    int value;
    QString label;
};

struct WarningOptionTable {
    QString title;
    QString subtitle;
    QList<WarningOption> options;
};

// The warning times offered for "bill", "income", "vehicle" or "calendar"; nullptr for
// any other kind.
const WarningOptionTable *warningOptionTable(QStringView kind);

// What the shared fields compute, for QML. Dates cross as JS Date values (local time);
// "now" is always read from the clock of the store a field is given.
class FieldLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("core/store.h")

public:
    explicit FieldLogic(QObject *parent = nullptr);

    Q_INVOKABLE QString longDate(const QVariant &date) const;  // empty for no date
    Q_INVOKABLE QString dateFieldText(const QVariant &value) const;
    Q_INVOKABLE QDateTime today(orbitra::OrbitraStore *store) const;  // local midnight
    Q_INVOKABLE QDateTime pickerFirstDay(orbitra::OrbitraStore *store) const;
    Q_INVOKABLE QDateTime pickerLastDay(orbitra::OrbitraStore *store) const;
    Q_INVOKABLE QDateTime pickerPreset(orbitra::OrbitraStore *store, const QVariant &value) const;

    Q_INVOKABLE QVariantList toggled(const QVariantList &selected, int value, bool on) const;
    Q_INVOKABLE QVariantList sortedLargestFirst(const QVariantList &selected) const;
    // {title, subtitle, options: [{value, label}]}; empty texts and no options for an
    // unknown kind.
    Q_INVOKABLE QVariantMap warningOptions(const QString &kind) const;

    // {valid, hour, minute, error} of parseTypedTime.
    Q_INVOKABLE QVariantMap parseTime(const QString &text) const;

    // A JS Date (or QDateTime/QDate) as a local DateTime; null for null, undefined or
    // anything else.
    static DateTime toDateTime(const QVariant &value);
};

}  // namespace orbitra
