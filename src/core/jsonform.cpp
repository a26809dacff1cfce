/*
 * Moves records between C++ values and JSON, with two readers and two writers that must agree.
 * FieldReader reads a parsed tree; ScannedReader reads a flat scan of the text, takes the ordinary
 * cases and throws ScanHandOver for what FieldReader has to judge. Both mark the members looked
 * up, so that unreadMembers, called after the fields, returns the rest for the record to carry.
 * JsonTreeWriter builds a tree and JsonTextWriter appends the text directly. In both, the field
 * calls come first and members() after them, because KeptMembers learns from the field calls which
 * keys are the record's own.
 */
#include "core/jsonform.h"

#include "core/format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <limits>

namespace orbitra {

namespace {

// Runs from the constructor's initialiser list, so a value that is not an object throws before the
// reader touches a member. The record name is there just for the message.
const Json::object_t &membersOf(const Json &object, const char *record)
{
    if (!object.is_object())
        throw RecordError(QStringLiteral("%1 is not a JSON object").arg(QLatin1StringView(record)));
    return object.get_ref<const Json::object_t &>();
}

}  // namespace

namespace {
// One pointer per thread, so the cache behind it needs no lock; it is null while no SharedTexts
// exists on the thread.
thread_local SharedTexts *sharedTexts = nullptr;
}  // namespace

// Creating one makes it the thread's current cache, and destroying it brings back the one before.
// Nested ones must therefore go in reverse order, on the thread that made them, as local variables
// do.
SharedTexts::SharedTexts() : m_previous(sharedTexts)
{
    sharedTexts = this;
}

SharedTexts::~SharedTexts()
{
    sharedTexts = m_previous;
}

SharedTexts *SharedTexts::current()
{
    return sharedTexts;
}

// Lets texts that repeat across records share one QString: a hit returns a copy that shares its
// characters, with no conversion. Each text has one possible slot, and a different text that lands
// there replaces it, so the cache never grows.
QString SharedTexts::text(std::string_view utf8)
{
    // Longer texts skip the cache, which bounds the bytes copied into slot.utf8 below.
    if (utf8.size() > longest)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    Slot &slot = m_slots[std::hash<std::string_view>{}(utf8) % m_slots.size()];
    // The hash just picks the slot; size and bytes decide whether it holds this text, so two texts
    // with the same hash are not mixed up.
    if (slot.size != utf8.size() || std::memcmp(slot.utf8, utf8.data(), utf8.size()) != 0) {
        std::memcpy(slot.utf8, utf8.data(), utf8.size());
        slot.size = utf8.size();
        slot.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    return slot.text;
}

FieldReader::FieldReader(const Json &object, const char *record)
    : m_members(membersOf(object, record)), m_record(record)
{
    // The first 64 members are marked in the bits of m_looked and later ones here: an object with
    // 70 members gets 6 entries, and the member at 64 uses entry 0.
    if (m_members.size() > 64)
        m_lookedBeyond.resize(m_members.size() - 64);
}

// Searches from just after the member found last and wraps round once. When a record asks for its
// fields in the order they were written, the first comparison usually hits. A key that is not
// there costs a full round and leaves the starting place unchanged. The members can be indexed
// because ordered_json keeps them in a vector.
const Json::object_t::value_type *FieldReader::member(const char *key) const
{
    const std::string_view wanted(key);
    const size_t count = m_members.size();
    size_t at = m_next;
    for (size_t tried = 0; tried < count; ++tried, ++at) {
        // m_next is equal to count after the last member was found, so the wrap is tested before
        // the access.
        if (at == count)
            at = 0;
        const std::string &name = m_members.data()[at].first;
        if (name.size() == wanted.size() && std::memcmp(name.data(), wanted.data(), wanted.size()) == 0) {
            m_next = at + 1;
            // Marked at look-up, whatever the value turns out to be; a caller that cannot use the
            // value takes the mark back with keep().
            if (at < 64)
                m_looked |= quint64(1) << at;
            else
                m_lookedBeyond[at - 64] = true;
            return &m_members.data()[at];
        }
    }
    return nullptr;
}

const Json *FieldReader::find(const char *key) const
{
    // A member that is there but null is known all the same: it is never an unread one.
    const auto *found = member(key);
    if (!found || found->second.is_null())
        return nullptr;
    return &found->second;
}

// Marks a member as known without reading it, so that unreadMembers leaves it out and it is not
// carried on.
void FieldReader::skip(const char *key) const
{
    member(key);
}

// Takes back the mark member() set, so a value that is there but unusable counts as unread and is
// carried on as it was written. The place is worked out from the pointer, so found must come from
// member() of this same reader.
void FieldReader::keep(const Json::object_t::value_type *found) const
{
    const size_t at = size_t(found - m_members.data());
    if (at < 64)
        m_looked &= ~(quint64(1) << at);
    else
        m_lookedBeyond[at - 64] = false;
}

// Answers a null Json, not an empty object, when nothing is left over. Members keep the order they
// had. It has to come after the last field was read, or fields not yet looked up would be returned
// as unread.
Json FieldReader::unreadMembers() const
{
    const size_t looked = size_t(std::popcount(m_looked))
                          + size_t(std::count(m_lookedBeyond.begin(), m_lookedBeyond.end(), true));
    // The common case, every member known, costs this comparison and nothing else.
    if (looked == m_members.size())
        return Json();
    Json unread(Json::value_t::object);
    Json::object_t &members = unread.get_ref<Json::object_t &>();
    members.reserve(m_members.size() - looked);
    for (size_t at = 0; at < m_members.size(); ++at) {
        const bool wasLooked = at < 64 ? (m_looked >> at) & 1 : bool(m_lookedBeyond[at - 64]);
        if (!wasLooked)
            members.emplace_back(m_members.data()[at]);  // keys are unique already: no look-up
    }
    return unread;
}

// The message names the record, the key and the problem, in the form: Bill "amount" is missing.
RecordError fieldError(const char *record, const char *key, const char *problem)
{
    return RecordError(QStringLiteral("%1 \"%2\" %3").arg(QLatin1StringView(record), QLatin1StringView(key),
                                                          QLatin1StringView(problem)));
}

// Always throws. The methods below count on that: they use the value right after a failed check
// without testing it again.
void FieldReader::fail(const char *key, const char *problem) const
{
    throw fieldError(m_record, key, problem);
}

// A null counts as missing, but an empty text is accepted.
QString FieldReader::requiredText(const char *key) const
{
    const std::optional<QString> value = optionalText(key);
    if (!value)
        fail(key, "is missing");
    return *value;
}

QString FieldReader::text(const char *key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

// Absent and null both give none; a value of another kind throws instead of being kept, so the
// writers never need to put back an unreadable text.
std::optional<QString> FieldReader::optionalText(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "is not a text");
    const std::string &utf8 = value->get_ref<const std::string &>();
    // The shared cache is used when the thread has one; the resulting text is the same either way.
    if (SharedTexts *shared = SharedTexts::current())
        return shared->text(utf8);
    return fromStd(utf8);
}

double FieldReader::requiredAmount(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        fail(key, "is missing");
    if (!value->is_number())
        fail(key, "is not a number");
    return value->get<double>();
}

// Three outcomes: absent or null gives the fallback, a number gives its value, and anything else
// gives 0 and stays among the unread members. With "abc" as the amount the record holds 0 while
// the original text is carried on, to be written back as long as the field still counts as empty.
double FieldReader::amount(const char *key, double fallback) const
{
    const auto *found = member(key);
    if (!found || found->second.is_null())
        return fallback;
    if (!found->second.is_number()) {
        keep(found);
        return 0;
    }
    return found->second.get<double>();
}

// Strict on purpose of the format: 0, 1 or the text "true" throw, since just a JSON boolean is
// accepted.
bool FieldReader::flag(const char *key, bool fallback) const
{
    const Json *value = find(key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        fail(key, "is not true or false");
    return value->get<bool>();
}

// Each way of failing has its own message, and none is forgiven; optionalDate answers none for an
// unreadable date instead.
DateTime FieldReader::requiredDate(const char *key) const
{
    const Json *value = find(key);
    if (!value)
        fail(key, "is missing");
    if (!value->is_string())
        fail(key, "is not a date text");
    const std::optional<DateTime> date = DateTime::parseIsoUtf8(value->get_ref<const std::string &>());
    if (!date)
        fail(key, "is not a readable date");
    return *date;
}

std::optional<DateTime> FieldReader::optionalDate(const char *key) const
{
    const auto *found = member(key);
    if (!found || found->second.is_null())
        return std::nullopt;
    const Json &value = found->second;
    // Texts, nearly all dates, are read without a QString; parseNullableDate has the rest.
    std::optional<DateTime> date = value.is_string() ? DateTime::parseIsoUtf8(value.get_ref<const std::string &>())
                                                     : parseNullableDate(value);
    // Null has returned already, so none here means a value that could not be read: it is kept for
    // writing back.
    if (!date)
        keep(found);
    return date;
}

namespace {

// The whole number value holds within [min, max], or none with why.
std::optional<qint64> wholeIn(const Json &value, qint64 min, qint64 max, const char *&problem)
{
    // Set before the branches, since a number outside the range falls through to the final return;
    // the last branch replaces it for values that are not numbers.
    problem = "is out of range";
    // is_number_integer() is true for unsigned numbers as well, so those are ruled out here and
    // get their own branch. Read as qint64, an unsigned value above 2^63 - 1 would turn negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const qint64 whole = value.get<qint64>();
        if (whole >= min && whole <= max)
            return whole;
    } else if (value.is_number_unsigned()) {
        const quint64 whole = value.get<quint64>();
        // min is not compared, because the ranges passed in this code begin below zero, where no
        // unsigned value can be. max must not be negative: the cast would make it huge.
        if (whole <= quint64(max))
            return qint64(whole);
    } else if (value.is_number_float()) {
        // Fractions drop toward zero; a value no whole number can hold is refused rather
        // than wrapped.
        // 2^63 itself is just past the range; every double below it converts exactly.
        const double truncated = std::trunc(value.get<double>());
        constexpr double limit = 9223372036854775808.0;
        // Has to come before the cast, which is undefined for a double outside the range. NaN
        // fails the comparisons and is refused too. Inside the range 3.9 becomes 3 and -2.7
        // becomes -2.
        if (truncated >= -limit && truncated < limit) {
            const qint64 whole = qint64(truncated);
            if (whole >= min && whole <= max)
                return whole;
        }
    } else {
        problem = "is not a number";
    }
    return std::nullopt;
}

}  // namespace

qint64 FieldReader::toWhole(const char *key, const Json &value, qint64 min, qint64 max) const
{
    const char *problem = nullptr;
    const std::optional<qint64> whole = wholeIn(value, min, max, problem);
    if (!whole)
        fail(key, problem);
    return *whole;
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
    const auto *found = member(key);
    if (!found || found->second.is_null())
        return fallback;
    // Absent and null were answered above, so none here means unreadable. That gives 0, not the
    // fallback, and optionalWhole has already kept the member.
    return optionalWhole(key).value_or(0);
}

std::optional<qint64> FieldReader::optionalWhole(const char *key) const
{
    const auto *found = member(key);
    if (!found || found->second.is_null())
        return std::nullopt;
    const char *problem = nullptr;
    const std::optional<qint64> whole =
            wholeIn(found->second, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), problem);
    // Covers values that are not numbers and numbers out of range, such as 1e30: none is returned
    // and the original stays among the unread members.
    if (!whole)
        keep(found);
    return whole;
}

// All or nothing: [7, "x", 1] stops at "x" with one element read, answers an empty list and keeps
// the member as written. An empty array is read normally and is not kept. Fractions are cut by
// wholeIn, so 7.9 counts as 7.
QList<int> FieldReader::wholeList(const char *key, const QList<int> &fallback) const
{
    const auto *found = member(key);
    if (!found || found->second.is_null())
        return fallback;
    const Json &value = found->second;
    QList<int> result;
    if (value.is_array()) {
        result.reserve(qsizetype(value.size()));
        const char *problem = nullptr;
        for (const Json &element : value) {
            const std::optional<qint64> whole =
                    wholeIn(element, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), problem);
            if (!whole)
                break;
            result.append(int(*whole));
        }
        // The loop stops at the first bad element, so equal sizes mean that every one was read.
        if (result.size() == qsizetype(value.size()))
            return result;
    }
    // One element that is not a whole number keeps the list as it was written.
    keep(found);
    return {};
}

// Absent and null give an empty list; anything but an array throws. The element 5 becomes the tag
// "5" and a null element becomes "null", by their JSON text, while " a " keeps its spaces.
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
        if (!text.trimmed().isEmpty())
            result.append(text);
    }
    return result;
}

Json ScannedValues::toJson(const ScannedValue &value) const
{
    using Kind = ScannedValue::Kind;
    switch (value.kind) {
    case Kind::Null: return Json(nullptr);
    case Kind::Boolean: return Json(value.boolean);
    case Kind::Integer: return Json(Json::number_integer_t(value.integer));
    case Kind::Unsigned: return Json(Json::number_unsigned_t(value.whole));
    case Kind::Float: return Json(value.number);
    case Kind::Text: return Json(std::string(value.text));
    case Kind::Array: {
        Json array(Json::value_t::array);
        Json::array_t &items = array.get_ref<Json::array_t &>();
        items.reserve(value.count);
        for (quint32 i = 0; i < value.count; ++i)
            items.push_back(toJson(elements[value.first + i]));
        return array;
    }
    case Kind::Object: {
        Json object(Json::value_t::object);
        Json::object_t &items = object.get_ref<Json::object_t &>();
        items.reserve(value.count);
        for (quint32 i = 0; i < value.count; ++i) {
            const ScannedMember &m = members[value.first + i];
            // The tree keeps one member for a repeated key; that is left to the tree reader.
            for (const auto &item : items) {
                // Items are appended without the map's own look-up, so a repeated key has to be
                // found here, by comparing with the items added so far.
                if (item.first == m.key)
                    throw ScanHandOver{};
            }
            items.emplace_back(std::string(m.key), toJson(m.value));
        }
        return object;
    }
    }
    return Json();
}

ScannedReader::ScannedReader(const ScannedValues &values, const ScannedValue &object)
    : m_values(values), m_members(values.members.data() + object.first), m_count(object.count)
{
    // m_looked has 64 bits and there is no second store as in FieldReader, so a larger object is
    // handed over, as is a value that is not an object.
    if (object.kind != ScannedValue::Kind::Object || object.count > 64)
        throw ScanHandOver{};
}

// The mark is set even when the value is null, as in FieldReader. There is no way to take it back
// here: a value that cannot be used hands the whole record over instead.
const ScannedMember *ScannedReader::member(const char *key) const
{
    // As FieldReader searches: from just after the member found last.
    const std::string_view wanted(key);
    size_t at = m_next;
    for (size_t tried = 0; tried < m_count; ++tried, ++at) {
        if (at == m_count)
            at = 0;
        if (m_members[at].key == wanted) {
            m_next = at + 1;
            m_looked |= quint64(1) << at;
            return &m_members[at];
        }
    }
    return nullptr;
}

const ScannedValue *ScannedReader::find(const char *key) const
{
    const ScannedMember *found = member(key);
    if (!found || found->value.kind == ScannedValue::Kind::Null)
        return nullptr;
    return &found->value;
}

// Same answer as FieldReader::unreadMembers: null when all were looked up, otherwise the rest in
// their order.
Json ScannedReader::unreadMembers() const
{
    const size_t looked = size_t(std::popcount(m_looked));
    if (looked == m_count)
        return Json();
    // A repeated key would leave one of its values unread, where FieldReader's object holds
    // one member with the last value: such an object is read the careful way. Records read no
    // key twice, so when every member is looked up no key repeats.
    for (size_t i = 0; i < m_count; ++i) {
        // With at most 64 members this is no more than 64 × 63 / 2 = 2016 comparisons, and just
        // for objects with something unread. It has to pass before the members are appended below
        // without a look-up.
        for (size_t j = i + 1; j < m_count; ++j) {
            if (m_members[i].key == m_members[j].key)
                throw ScanHandOver{};
        }
    }
    Json unread(Json::value_t::object);
    Json::object_t &members = unread.get_ref<Json::object_t &>();
    members.reserve(m_count - looked);
    for (size_t at = 0; at < m_count; ++at) {
        if (!((m_looked >> at) & 1))
            members.emplace_back(std::string(m_members[at].key), m_values.toJson(m_members[at].value));
    }
    return unread;
}

namespace {

// Uses the thread's cache as FieldReader::optionalText does, so both readers share texts in the
// same way.
QString scannedText(std::string_view utf8)
{
    if (SharedTexts *shared = SharedTexts::current())
        return shared->text(utf8);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A whole number held exactly in range; anything else (a fraction included) FieldReader reads.
qint64 scannedWhole(const ScannedValue &value, qint64 min, qint64 max)
{
    if (value.kind == ScannedValue::Kind::Integer && value.integer >= min && value.integer <= max)
        return value.integer;
    // As in wholeIn, min is left out, which holds as long as the range begins at or below zero.
    if (value.kind == ScannedValue::Kind::Unsigned && value.whole <= quint64(max))
        return qint64(value.whole);
    throw ScanHandOver{};
}

}  // namespace

// No message is made here: ScanHandOver just ends this reading, and FieldReader, reading the same
// record, throws the RecordError that says what is wrong.
QString ScannedReader::requiredText(const char *key) const
{
    const std::optional<QString> value = optionalText(key);
    if (!value)
        throw ScanHandOver{};
    return *value;
}

QString ScannedReader::text(const char *key, const QString &fallback) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return fallback;
    if (value->kind != ScannedValue::Kind::Text)
        throw ScanHandOver{};
    return scannedText(value->text);
}

std::optional<QString> ScannedReader::optionalText(const char *key) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->kind != ScannedValue::Kind::Text)
        throw ScanHandOver{};
    return scannedText(value->text);
}

double ScannedReader::requiredAmount(const char *key) const
{
    const ScannedValue *value = find(key);
    if (!value || !value->isNumber())
        throw ScanHandOver{};
    return value->asDouble();
}

// A value that is not a number is not turned into 0 here as in FieldReader::amount, since this
// reader has no keep() to save the original; it hands over instead.
double ScannedReader::amount(const char *key, double fallback) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return fallback;
    if (!value->isNumber())
        throw ScanHandOver{};
    return value->asDouble();
}

bool ScannedReader::flag(const char *key, bool fallback) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return fallback;
    if (value->kind != ScannedValue::Kind::Boolean)
        throw ScanHandOver{};
    return value->boolean;
}

DateTime ScannedReader::requiredDate(const char *key) const
{
    if (std::optional<DateTime> date = optionalDate(key))
        return *date;
    throw ScanHandOver{};
}

// An unreadable date hands over, so that FieldReader can answer none and keep the text. A none
// returned from here therefore means absent or null, nothing else.
std::optional<DateTime> ScannedReader::optionalDate(const char *key) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->kind != ScannedValue::Kind::Text)
        throw ScanHandOver{};
    std::optional<DateTime> date = DateTime::parseIsoUtf8(value->text);
    if (!date)
        throw ScanHandOver{};
    return date;
}

qint64 ScannedReader::requiredWhole(const char *key) const
{
    const ScannedValue *value = find(key);
    if (!value)
        throw ScanHandOver{};
    return scannedWhole(*value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

// A fraction such as 2.5 is handed over too, although FieldReader reads it as 2; the rounding rule
// stays in wholeIn alone.
qint64 ScannedReader::whole(const char *key, qint64 fallback) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return fallback;
    return scannedWhole(*value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

std::optional<qint64> ScannedReader::optionalWhole(const char *key) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return std::nullopt;
    return scannedWhole(*value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

// One element that is not a whole number in the range of int gives up the whole reading, and
// FieldReader::wholeList then decides to keep the member. The range check is what allows the cast
// to int without loss.
QList<int> ScannedReader::wholeList(const char *key, const QList<int> &fallback) const
{
    const ScannedValue *value = find(key);
    if (!value)
        return fallback;
    if (value->kind != ScannedValue::Kind::Array)
        throw ScanHandOver{};
    QList<int> result;
    result.reserve(qsizetype(value->count));
    for (quint32 i = 0; i < value->count; ++i) {
        const ScannedValue &element = m_values.elements[value->first + i];
        result.append(int(scannedWhole(element, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
    return result;
}

QList<QString> ScannedReader::tagList(const char *key) const
{
    QList<QString> result;
    const ScannedValue *value = find(key);
    if (!value)
        return result;
    if (value->kind != ScannedValue::Kind::Array)
        throw ScanHandOver{};
    for (quint32 i = 0; i < value->count; ++i) {
        const ScannedValue &element = m_values.elements[value->first + i];
        // An element of another kind counts by its JSON text, which FieldReader::tagList makes
        // with dump(), so it is left to that.
        if (element.kind != ScannedValue::Kind::Text)
            throw ScanHandOver{};
        QString text = QString::fromUtf8(element.text.data(), qsizetype(element.text.size()));
        if (!text.trimmed().isEmpty())
            result.append(std::move(text));
    }
    return result;
}

namespace {

// UTF-16 to UTF-8 as QString::toUtf8 converts, including its '?' for a lone surrogate,
// escaping as dump() escapes when Escape is set.
template <bool Escape>
void appendUtf8(std::string &out, QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        // Runs of plain ASCII, most of every text, are copied in one step.
        const char16_t *const run = p;
        // Without Escape all ASCII belongs to the run, control characters included; with it the
        // run stops at quotes, backslashes and anything below 0x20.
        while (p < end && *p < 0x80 && (!Escape || (*p >= 0x20 && *p != u'"' && *p != u'\\')))
            ++p;
        // The string grows once for the whole run and is then filled in place, instead of being
        // extended for each character.
        if (p != run) {
            const size_t at = out.size();
            out.resize(at + size_t(p - run));
            char *to = out.data() + at;
            for (const char16_t *from = run; from != p; ++from)
                *to++ = char(*from);
            continue;
        }
        const char16_t c = *p++;
        // Reached with Escape set only, since the run above takes every ASCII character otherwise.
        if (c < 0x80) {
            static constexpr char hex[] = "0123456789abcdef";
            switch (c) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\t': out += "\\t"; break;
            case u'\n': out += "\\n"; break;
            case u'\f': out += "\\f"; break;
            case u'\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            }
        } else if (c < 0x800) {
            // Two bytes, the upper bits first: the pound sign, 0xa3, gives 0xc2 and 0xa3.
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            // The pair is joined into one code point and written as four bytes: U+1F600 becomes f0
            // 9f 98 80. Writing each half as three bytes would not be valid UTF-8. A high
            // surrogate at the very end fails the p < end test and is treated as a lone one.
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            out += char(0xf0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3f));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            out += '?';
        } else {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
}

void appendWhole(std::string &out, qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and its error code need not be looked at.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}

}  // namespace

void appendJsonText(std::string &out, QStringView value)
{
    out += '"';
    appendUtf8<true>(out, value);
    out += '"';
}

void appendJsonNumber(std::string &out, double value)
{
    // JSON has no way to write NaN or infinity; null is what dump() writes for them as well.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The routine dump() itself uses, so that every double reads the same as before.
    char digits[64];
    const char *end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, size_t(end - digits));
}

Json dateJson(const DateTime &date)
{
    std::string text;
    date.appendIsoText(text);
    return text;
}

Json optionalDateJson(const std::optional<DateTime> &date)
{
    return date ? dateJson(*date) : Json(nullptr);
}

Json wholeListJson(const QList<int> &values)
{
    Json array = Json::array();
    array.get_ref<Json::array_t &>().reserve(size_t(values.size()));
    for (int value : values)
        array.push_back(value);
    return array;
}

// Not escaped here, because dump() escapes when the tree is written; doing both would double the
// backslashes. The reserved size fits plain ASCII, and other texts grow past it.
Json textJson(const QString &text)
{
    std::string utf8;
    utf8.reserve(size_t(text.size()));
    appendUtf8<false>(utf8, text);
    return utf8;
}

// Decides whether a member kept as unreadable goes in place of a field. An amount read from "abc"
// is 0 in the record: while it counts as empty, "abc" is written back; once the user has entered
// 12, the field wins and the old value is dropped.
const Json *KeptMembers::inPlaceOf(const char *key, bool fieldEmpty)
{
    if (!m_extra)
        return nullptr;
    // Noted even when the field is not empty, so that members() later leaves out a kept value the
    // field has replaced. The pointer is stored, not the text, so the key must outlive the writer,
    // as a string literal does.
    m_fields.push_back(key);
    if (!fieldEmpty)
        return nullptr;
    const auto &members = m_extra->get_ref<const Json::object_t &>();
    const auto found = std::find_if(members.begin(), members.end(), [key](const auto &member) {
        return member.first == std::string_view(key);
    });
    return found == members.end() ? nullptr : &found->second;
}

// Compares the text of the key, not the pointer. It knows just the fields written so far, so it
// gives the full answer once the last field call is done.
bool KeptMembers::isField(const std::string &key) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [&key](const char *field) { return key == field; });
}

JsonTreeWriter::JsonTreeWriter(size_t fields, const Json *extra) : m_json(Json::object()), m_kept(extra)
{
    m_json.get_ref<Json::object_t &>().reserve(fields);
}

// The result tells the field call that its place is taken; adding the field as well would put the
// same key in twice.
bool JsonTreeWriter::writeKeptMember(const char *key, bool fieldEmpty)
{
    const Json *kept = m_kept.inPlaceOf(key, fieldEmpty);
    if (kept)
        add(key, *kept);
    return kept;
}

void JsonTreeWriter::add(const char *key, Json value)
{
    // Keys are unique by construction, so the map's own look-up for an existing one is skipped.
    m_json.get_ref<Json::object_t &>().emplace_back(key, std::move(value));
}

// Appends the unread members after the record's own. The null Json that unreadMembers returns when
// nothing is left is not an object, so it adds nothing.
void JsonTreeWriter::members(const Json &extra)
{
    if (!extra.is_object())
        return;
    // Unread keys are among the record's own only when kept as unreadable, and those have
    // been written in their place already.
    Json::object_t &members = m_json.get_ref<Json::object_t &>();
    for (const auto &member : extra.get_ref<const Json::object_t &>()) {
        if (!m_kept.isField(member.first))
            members.emplace_back(member);
    }
}

void JsonTreeWriter::field(const char *key, const QString &value)
{
    // Never empty for this purpose: a text of the wrong kind throws on reading and is not kept, so
    // there is nothing to put back. The same holds for the flag, plain date and tag list fields.
    if (writeKept(key, false))
        return;
    add(key, textJson(value));
}

void JsonTreeWriter::field(const char *key, const std::optional<QString> &value)
{
    if (writeKept(key, false))
        return;
    // A missing value is written as null rather than left out, so the key keeps its place in the
    // record.
    add(key, value ? textJson(*value) : Json(nullptr));
}

void JsonTreeWriter::field(const char *key, double value)
{
    if (writeKept(key, isEmptyField(value)))
        return;
    add(key, Json(value));
}

void JsonTreeWriter::field(const char *key, qint64 value)
{
    if (writeKept(key, isEmptyField(value)))
        return;
    add(key, Json(value));
}

void JsonTreeWriter::field(const char *key, const std::optional<qint64> &value)
{
    if (writeKept(key, isEmptyField(value)))
        return;
    add(key, value ? Json(*value) : Json(nullptr));
}

void JsonTreeWriter::field(const char *key, bool value)
{
    if (writeKept(key, false))
        return;
    add(key, Json(value));
}

void JsonTreeWriter::field(const char *key, const DateTime &value)
{
    if (writeKept(key, false))
        return;
    add(key, dateJson(value));
}

void JsonTreeWriter::field(const char *key, const std::optional<DateTime> &value)
{
    // An unreadable date was read as none and kept, so an empty field here puts the original back
    // instead of null.
    if (writeKept(key, isEmptyField(value)))
        return;
    add(key, optionalDateJson(value));
}

void JsonTreeWriter::field(const char *key, const QList<int> &values)
{
    // Serves a list that was kept whole because of one bad element: while the record's list is
    // empty, the original is written in its place.
    if (writeKept(key, isEmptyField(values)))
        return;
    add(key, wholeListJson(values));
}

void JsonTreeWriter::field(const char *key, const QList<QString> &values)
{
    if (writeKept(key, false))
        return;
    Json array = Json::array();
    array.get_ref<Json::array_t &>().reserve(size_t(values.size()));
    for (const QString &value : values)
        array.push_back(textJson(value));
    add(key, std::move(array));
}

// Appends to whatever out already holds, so a record can be written in the middle of a larger
// text. The brace opened here is closed by close(), which has to be the last call.
JsonTextWriter::JsonTextWriter(std::string &out, const Json *extra) : m_out(out), m_kept(extra)
{
    m_out += '{';
}

bool JsonTextWriter::writeKeptMember(const char *key, bool fieldEmpty)
{
    const Json *kept = m_kept.inPlaceOf(key, fieldEmpty);
    if (!kept)
        return false;
    name(key);
    // Writes through the adapter straight to the end of m_out. The space is the indent character,
    // which goes unused because pretty printing is off.
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(m_out), ' ');
    serializer.dump(*kept, false, false, 0);
    return true;
}

void JsonTextWriter::close()
{
    m_out += '}';
}

void JsonTextWriter::members(const Json &extra)
{
    // An empty object has to stop here too: its braces would be taken off below and leave a comma
    // with nothing after it.
    if (!extra.is_object() || extra.empty())
        return;
    // Kept members of the record's own fields were written in their place.
    bool ownAmongThem = false;
    for (const auto &member : extra.get_ref<const Json::object_t &>())
        ownAmongThem = ownAmongThem || m_kept.isField(member.first);
    // Copies just the members that are not the record's own and starts again with them. The second
    // call finds none of its own, so it goes no deeper, and when nothing is left it returns at the
    // top.
    if (ownAmongThem) {
        Json rest(Json::value_t::object);
        for (const auto &member : extra.get_ref<const Json::object_t &>()) {
            if (!m_kept.isField(member.first))
                rest.get_ref<Json::object_t &>().emplace_back(member);
        }
        members(rest);
        return;
    }
    // dump()'s own serializer writes them, so keys and values are escaped and numbers
    // written exactly as in the tree's text; its "{...}" then loses its braces.
    const size_t at = m_out.size();
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(m_out), ' ');
    serializer.dump(extra, false, false, 0);
    m_out.pop_back();
    if (m_first)
        m_out.erase(at, 1);
    else
        m_out[at] = ',';
    m_first = false;
}

// Writes the comma between members, so the value must follow at once and nothing else may add a
// separator before a key.
void JsonTextWriter::name(const char *key)
{
    if (!m_first)
        m_out += ',';
    m_first = false;
    // Keys are the program's own identifiers: nothing in them needs escaping.
    m_out += '"';
    m_out += key;
    m_out += "\":";
}

void JsonTextWriter::field(const char *key, const QString &value)
{
    if (writeKept(key, false))
        return;
    name(key);
    appendJsonText(m_out, value);
}

void JsonTextWriter::field(const char *key, const std::optional<QString> &value)
{
    // The overload for a plain text checks the kept members itself, so that is done here just for
    // the missing value; otherwise the key would be noted twice.
    if (value) {
        field(key, *value);
    } else if (!writeKept(key, false)) {
        name(key);
        m_out += "null";
    }
}

void JsonTextWriter::field(const char *key, double value)
{
    if (writeKept(key, isEmptyField(value)))
        return;
    name(key);
    appendJsonNumber(m_out, value);
}

void JsonTextWriter::field(const char *key, qint64 value)
{
    if (writeKept(key, isEmptyField(value)))
        return;
    name(key);
    appendWhole(m_out, value);
}

void JsonTextWriter::field(const char *key, const std::optional<qint64> &value)
{
    if (writeKept(key, isEmptyField(value)))
        return;
    name(key);
    if (value)
        appendWhole(m_out, *value);
    else
        m_out += "null";
}

void JsonTextWriter::field(const char *key, bool value)
{
    if (writeKept(key, false))
        return;
    name(key);
    m_out += value ? "true" : "false";
}

void JsonTextWriter::field(const char *key, const DateTime &value)
{
    if (writeKept(key, false))
        return;
    name(key);
    m_out += '"';
    value.appendIsoText(m_out);  // digits, signs, '-', ':', '.' and 'T': nothing to escape
    m_out += '"';
}

void JsonTextWriter::field(const char *key, const std::optional<DateTime> &value)
{
    // A date that is there goes to the plain overload, which never gives way to a kept member.
    // Just a missing one can be replaced by the unreadable text it was read from.
    if (value) {
        field(key, *value);
    } else if (!writeKept(key, isEmptyField(value))) {
        name(key);
        m_out += "null";
    }
}

// Has to match the text dump() gives for the list wholeListJson builds: no spaces after the
// commas, and [] for an empty list.
void JsonTextWriter::field(const char *key, const QList<int> &values)
{
    if (writeKept(key, isEmptyField(values)))
        return;
    name(key);
    m_out += '[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            m_out += ',';
        appendWhole(m_out, values[i]);
    }
    m_out += ']';
}

void JsonTextWriter::field(const char *key, const QList<QString> &values)
{
    if (writeKept(key, false))
        return;
    name(key);
    m_out += '[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            m_out += ',';
        appendJsonText(m_out, values[i]);
    }
    m_out += ']';
}

}  // namespace orbitra
