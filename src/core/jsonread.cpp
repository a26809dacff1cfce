/*
 * Reads typed values out of one JSON object and turns values back into JSON. Each reader looks its
 * key up through find(), which treats a null like a missing key, then checks the kind of the value
 * before extracting it; problems are reported through fail(), which throws RecordError. Whole
 * numbers, single or in a list, share one range check in toWhole(). The free functions at the end
 * go the other way, writing an absent date as null so that find() reads it back as missing.
 */
#include "core/jsonread.h"

#include "core/format.h"

#include <cmath>
#include <limits>

namespace orbitra {

// Keeps a reference to the object and the bare record pointer, copying neither, so both must
// outlive the reader.
FieldReader::FieldReader(const Json &object, const char *record) : m_object(object), m_record(record)
{
    if (!object.is_object())
        throw RecordError(QStringLiteral("%1 is not a JSON object").arg(QLatin1StringView(record)));
}

// The pointer leads into the JSON object itself, so it holds only while that object lives
// unchanged.
const Json *FieldReader::find(const char *key) const
{
    const auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void FieldReader::fail(const char *key, const char *problem) const
{
    // The three-argument arg() fills all places in one pass, so a key that contains "%3" is not
    // expanded again. For record "Task" and key "id" the text reads: Task "id" is missing.
    throw RecordError(QStringLiteral("%1 \"%2\" %3").arg(QLatin1StringView(m_record), QLatin1StringView(key),
                                                         QLatin1StringView(problem)));
}

QString FieldReader::requiredText(const char *key) const
{
    const std::optional<QString> value = optionalText(key);
    // Only an absent or null value is missing; an empty string passes as a value.
    if (!value)
        fail(key, "is missing");
    return *value;
}

QString FieldReader::text(const char *key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

std::optional<QString> FieldReader::optionalText(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    // Checked before get_ref(), which would otherwise throw the JSON library's own exception
    // instead of a RecordError.
    if (!value->is_string())
        fail(key, "is not a text");
    return fromStd(value->get_ref<const std::string &>());
}

double FieldReader::requiredAmount(const char *key) const
{
    if (!find(key))
        fail(key, "is missing");
    // The 0 is never returned, because the key was just found.
    return amount(key, 0);
}

double FieldReader::amount(const char *key, double fallback) const
{
    const Json *value = find(key);
    if (!value)
        return fallback;
    if (!value->is_number())
        fail(key, "is not a number");
    return value->get<double>();
}

bool FieldReader::flag(const char *key, bool fallback) const
{
    const Json *value = find(key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        fail(key, "is not true or false");
    return value->get<bool>();
}

DateTime FieldReader::requiredDate(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        fail(key, "is missing");
    if (!value->is_string())
        fail(key, "is not a date text");
    const std::optional<DateTime> date = DateTime::parseIso(fromStd(value->get_ref<const std::string &>()));
    if (!date)
        fail(key, "is not a readable date");
    return *date;
}

std::optional<DateTime> FieldReader::optionalDate(const char *key) const
{
    const Json *value = find(key);
    return value ? parseNullableDate(*value) : std::nullopt;
}

// Handles the three ways the library stores a number: signed, unsigned and floating. With the int
// range, 2.9 gives 2, -2.9 gives -2, and 3000000000 is refused.
qint64 FieldReader::toWhole(const char *key, const Json &value, qint64 min, qint64 max) const
{
    // is_number_integer() is also true for unsigned values, so they are excluded here and compared
    // as quint64 below; 18446744073709551615 would otherwise turn into -1.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const qint64 whole = value.get<qint64>();
        if (whole >= min && whole <= max)
            return whole;
    } else if (value.is_number_unsigned()) {
        const quint64 whole = value.get<quint64>();
        // Needs no test against min, since both callers pass a negative one, and max must not be
        // negative for this cast.
        if (whole <= quint64(max))
            return qint64(whole);
    } else if (value.is_number_float()) {
        // Fractions drop toward zero; a value no whole number can hold is refused rather
        // than wrapped.
        const double truncated = std::trunc(value.get<double>());
        // double(max) rounds up to 2^63 for the full qint64 range, one more than fits, so the
        // tighter 9.2e18 bounds keep the cast defined. NaN fails these comparisons too.
        if (truncated >= double(min) && truncated <= double(max) && truncated < 9.2e18 && truncated > -9.2e18)
            return qint64(truncated);
    } else {
        fail(key, "is not a number");
    }
    fail(key, "is out of range");
}

qint64 FieldReader::requiredWhole(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        fail(key, "is missing");
    return toWhole(key, *value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

qint64 FieldReader::whole(const char *key, qint64 fallback) const
{
    return optionalWhole(key).value_or(fallback);
}

std::optional<qint64> FieldReader::optionalWhole(const char *key) const
{
    if (!find(key))
        return std::nullopt;
    return requiredWhole(key);
}

// An empty array gives an empty list; the fallback is only for a missing or null key.
QList<int> FieldReader::wholeList(const char *key, const QList<int> &fallback) const
{
    const Json *value = find(key);
    if (!value)
        return fallback;
    if (!value->is_array())
        fail(key, "is not a list");
    QList<int> result;
    result.reserve(qsizetype(value->size()));
    for (const Json &element : *value) {
        if (!element.is_number())
            fail(key, "holds an element that is not a number");
        // The int limits make the narrowing cast lossless. One bad element fails the whole list.
        result.append(int(toWhole(key, element, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
    return result;
}

QList<QString> FieldReader::tagList(const char *key) const
{
    QList<QString> result;
    const Json *value = find(key);
    if (!value)
        return result;
    if (!value->is_array())
        fail(key, "is not a list");
    for (const Json &element : *value) {
        // Any element counts, by its text; blank ones are dropped, kept ones stay untrimmed.
        const QString text = element.is_string() ? fromStd(element.get_ref<const std::string &>())
                                                 : fromStd(element.dump());
        // For example, ["a", " ", 5, null] gives "a", "5" and "null".
        if (!text.trimmed().isEmpty())
            result.append(text);
    }
    return result;
}

Json dateJson(const DateTime &date)
{
    return toStd(date.toIsoText());
}

Json optionalDateJson(const std::optional<DateTime> &date)
{
    return date ? dateJson(*date) : Json(nullptr);
}

Json wholeListJson(const QList<int> &values)
{
    // Starting from an explicit array makes an empty list come out as [] and not null, which
    // wholeList() would read as missing and replace with its fallback.
    Json array = Json::array();
    for (int value : values)
        array.push_back(value);
    return array;
}

Json textJson(const QString &text)
{
    return toStd(text);
}

}  // namespace orbitra
