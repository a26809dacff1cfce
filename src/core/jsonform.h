#pragma once

#include "core/datetime.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orbitra {

// The JSON form of records, both ways: FieldReader reads an object's fields by the record
// rules, and the field writers below write them back, as a tree (toJson) or as compact text
// (appendJson) that is byte for byte the tree's dump().

// A record (or a payload) that cannot be read. The message names the record, the key and
// what is wrong with it.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString &message) : std::runtime_error(toStd(message)) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The error for a field of a record, worded as every reader words it: record "key" problem.
RecordError fieldError(const char *record, const char *key, const char *problem);

// While one lives on a thread, texts that FieldReader reads there share one QString per
// distinct short text. A household repeats a handful of categories and recurrences in
// every one of a million history entries; sharing them saves an allocation and a
// conversion each, and their memory. Values and behaviour are the same either way.
class SharedTexts {
public:
    SharedTexts();
    ~SharedTexts();
    Q_DISABLE_COPY_MOVE(SharedTexts)

    static SharedTexts *current();
    QString text(std::string_view utf8);

private:
    // Long enough for any category word; longer texts (names, notes) rarely repeat.
    static constexpr size_t longest = 24;
    struct Slot {
        char utf8[longest];
        size_t size = longest + 1;  // matches no text until filled
        QString text;
    };
    // Direct-mapped by a hash of the bytes: a miss costs one comparison and a replacement.
    std::array<Slot, 256> m_slots;
    SharedTexts *m_previous;
};

// Reads the fields of one JSON object by the record rules: a required field that is
// missing, null or of the wrong kind throws RecordError; an optional field that is
// missing or null gives its default, and a text or flag of the wrong kind throws.
//
// An optional date, number or list of numbers that is there but cannot be read (not a
// date, not a number, out of range) is kept instead: the field is left empty (none, 0 or
// an empty list) and the member goes with the unread ones, so that the writers put it back
// as it was written for as long as the field stays empty.
//
// Every member a read looks up (null or not) counts as known; the others are what
// unreadMembers() gives back, for the record to keep and write again.
class FieldReader {
public:
    FieldReader(const Json &object, const char *record);

    QString requiredText(const char *key) const;
    QString text(const char *key, const QString &fallback) const;
    std::optional<QString> optionalText(const char *key) const;
    double requiredAmount(const char *key) const;
    // 0 when the member is kept as unreadable.
    double amount(const char *key, double fallback) const;
    bool flag(const char *key, bool fallback) const;
    DateTime requiredDate(const char *key) const;
    // Never throws: anything that is not a readable date is no date, and kept.
    std::optional<DateTime> optionalDate(const char *key) const;
    qint64 requiredWhole(const char *key) const;
    // 0 when the member is kept as unreadable.
    qint64 whole(const char *key, qint64 fallback) const;
    std::optional<qint64> optionalWhole(const char *key) const;
    // Empty when the member is kept as unreadable.
    QList<int> wholeList(const char *key, const QList<int> &fallback) const;
    QList<QString> tagList(const char *key) const;

    template <typename Record>
    QList<Record> records(const char *key) const
    {
        QList<Record> result;
        const Json *value = find(key);
        if (!value)
            return result;
        if (!value->is_array())
            fail(key, "not a list");
        result.reserve(qsizetype(value->size()));
        for (const Json &element : *value) {
            if (!element.is_object())
                fail(key, "holds an element that is not an object");
            result.append(Record::fromJson(element));
        }
        return result;
    }

    // A list of records that is optional beside the rest: one that cannot be read (not a
    // list, an element that is not a readable record) gives no records and is kept as it was
    // written, like an unreadable optional date.
    template <typename Record>
    QList<Record> keptRecords(const char *key) const
    {
        const auto *found = member(key);
        if (!found || found->second.is_null())
            return {};
        try {
            return records<Record>(key);
        } catch (const RecordError &) {
            keep(found);
            return {};
        }
    }

    const Json *find(const char *key) const;  // nullptr when missing or null
    [[noreturn]] void fail(const char *key, const char *problem) const;

    // Counts a key as known without reading it: one the record writes but reads only in
    // some cases (a legacy key), so that it is never kept as an unknown member.
    void skip(const char *key) const;
    // The members no read looked up, in their order, as an object; null when there are
    // none. Call after the last read.
    Json unreadMembers() const;

private:
    qint64 toWhole(const char *key, const Json &value, qint64 min, qint64 max) const;
    const Json::object_t::value_type *member(const char *key) const;
    // The member found by member() goes with the unread ones after all.
    void keep(const Json::object_t::value_type *found) const;

    const Json::object_t &m_members;
    const char *m_record;
    // Which members were looked up: a bit each for the first 64, which is every member of
    // any record this version writes, and a list only for a larger object.
    mutable quint64 m_looked = 0;
    mutable std::vector<bool> m_lookedBeyond;
    // Records are read in the order they are written, so each search starts just after the
    // member found last and nearly always ends at its first comparison.
    mutable size_t m_next = 0;
};

// A JSON value as the fast payload reader scans it: scalars by value, texts as views of the
// parser's unescaped strings, containers as a range of a ScannedValues' members or
// elements. Nothing is allocated per value; the views live as long as the parse.
struct ScannedValue {
    enum class Kind : quint8 { Null, Boolean, Integer, Unsigned, Float, Text, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;     // Integer
    quint64 whole = 0;      // Unsigned
    double number = 0;      // Float
    std::string_view text;  // Text
    quint32 first = 0;      // Array, Object: where its elements or members start
    quint32 count = 0;

    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Float; }
    double asDouble() const
    {
        return kind == Kind::Integer ? double(integer) : kind == Kind::Unsigned ? double(whole) : number;
    }
};

struct ScannedMember {
    std::string_view key;
    ScannedValue value;
};

// Where the scanned containers' contents are kept, each container's contiguous.
struct ScannedValues {
    std::vector<ScannedMember> members;
    std::vector<ScannedValue> elements;

    // The value as the tree reader would have built it (for members a record keeps unread).
    Json toJson(const ScannedValue &value) const;
};

// What ScannedReader throws for anything it does not read itself: a value of an unexpected
// kind, a missing required field, a date it cannot read, a repeated key. The caller then
// reads the whole payload with FieldReader over trees, which gives the result or the error.
struct ScanHandOver {};

struct Bill;
struct BillPayment;
struct IncomeSource;
struct IncomeReceipt;
struct DailyExpense;
struct SavingsGoal;
struct SavingsContribution;
struct Vehicle;
struct ServiceEntry;
struct OrbitraDocument;
struct OrbitraReminder;
class ScannedReader;

// Each record type's reader over a scanned object, beside its fromJson.
void readRecord(const ScannedReader &r, Bill &out);
void readRecord(const ScannedReader &r, BillPayment &out);
void readRecord(const ScannedReader &r, IncomeSource &out);
void readRecord(const ScannedReader &r, IncomeReceipt &out);
void readRecord(const ScannedReader &r, DailyExpense &out);
void readRecord(const ScannedReader &r, SavingsGoal &out);
void readRecord(const ScannedReader &r, SavingsContribution &out);
void readRecord(const ScannedReader &r, Vehicle &out);
void readRecord(const ScannedReader &r, ServiceEntry &out);
void readRecord(const ScannedReader &r, OrbitraDocument &out);
void readRecord(const ScannedReader &r, OrbitraReminder &out);

// FieldReader's reads over a scanned object, for the values FieldReader reads plainly; every
// other case (an error, a member FieldReader would keep as unreadable) throws ScanHandOver,
// so that a record read here is always the record FieldReader reads.
class ScannedReader {
public:
    // An object of at most 64 members.
    ScannedReader(const ScannedValues &values, const ScannedValue &object);

    QString requiredText(const char *key) const;
    QString text(const char *key, const QString &fallback) const;
    std::optional<QString> optionalText(const char *key) const;
    double requiredAmount(const char *key) const;
    double amount(const char *key, double fallback) const;
    bool flag(const char *key, bool fallback) const;
    DateTime requiredDate(const char *key) const;
    std::optional<DateTime> optionalDate(const char *key) const;
    qint64 requiredWhole(const char *key) const;
    qint64 whole(const char *key, qint64 fallback) const;
    std::optional<qint64> optionalWhole(const char *key) const;
    QList<int> wholeList(const char *key, const QList<int> &fallback) const;
    QList<QString> tagList(const char *key) const;

    template <typename Record>
    QList<Record> records(const char *key) const
    {
        QList<Record> result;
        const ScannedValue *value = find(key);
        if (!value)
            return result;
        if (value->kind != ScannedValue::Kind::Array)
            throw ScanHandOver{};
        // Reserved first: resize alone grows the block to a power of two, spare room that
        // every history list would then keep for as long as it is loaded.
        result.reserve(qsizetype(value->count));
        result.resize(qsizetype(value->count));
        for (quint32 i = 0; i < value->count; ++i)
            readRecord(ScannedReader(m_values, m_values.elements[value->first + i]), result[qsizetype(i)]);
        return result;
    }

    void skip(const char *key) const { member(key); }
    Json unreadMembers() const;

private:
    const ScannedMember *member(const char *key) const;
    const ScannedValue *find(const char *key) const;  // nullptr when missing or null

    const ScannedValues &m_values;
    const ScannedMember *m_members;
    size_t m_count;
    mutable quint64 m_looked = 0;
    mutable size_t m_next = 0;
};

Json dateJson(const DateTime &date);
Json optionalDateJson(const std::optional<DateTime> &date);
Json wholeListJson(const QList<int> &values);
Json textJson(const QString &text);

template <typename Record>
Json recordsJson(const QList<Record> &records)
{
    Json array = Json::array();
    array.get_ref<Json::array_t &>().reserve(size_t(records.size()));
    for (const Record &record : records)
        array.push_back(record.toJson());
    return array;
}

// Writing. Each record type lists its fields once, in stored order, as calls of
// field(key, value) on a writer (see StoredFields beside the toJson functions). The same
// list builds the JSON tree (toJson) and writes compact JSON text straight from the
// record (appendJson), so the two cannot drift apart; the text is byte for byte what
// dump() gives for the tree.

// The text of value as a JSON string, quoted and escaped as dump() escapes it.
void appendJsonText(std::string &out, QStringView value);
// A double as dump() writes it: shortest round-trip digits, null when not finite.
void appendJsonNumber(std::string &out, double value);

// Counts the fields, so that the tree's object is made at its final size at once.
class JsonFieldCounter {
public:
    template <typename Value>
    void field(const char *, const Value &)
    {
        ++m_fields;
    }
    size_t fields() const { return m_fields; }

private:
    size_t m_fields = 0;
};

// The count of members in a record's unread members (null or an object).
inline size_t memberCount(const Json &extra)
{
    return extra.is_object() ? extra.size() : 0;
}

// Both writers are given the record's unread members: a field whose member was kept as
// unreadable (see FieldReader) is written as it was read while the field is still empty,
// in its own place; once the field holds a value, that value is written and the kept member
// dropped. Either way the member is not written again among the unread ones.
class KeptMembers {
public:
    explicit KeptMembers(const Json *extra)
        : m_extra(extra && extra->is_object() && !extra->empty() ? extra : nullptr)
    {
    }
    // Whether the record has unread members at all; nearly none has, and then every field
    // is written as it stands.
    bool any() const { return m_extra != nullptr; }
    // The kept member to write for field key, or nullptr to write the field itself.
    const Json *inPlaceOf(const char *key, bool fieldEmpty);
    // Whether an unread member is one of the fields (written already, or replaced).
    bool isField(const std::string &key) const;

private:
    const Json *m_extra;
    std::vector<const char *> m_fields;  // only while there are unread members
};

inline bool isEmptyField(const std::optional<DateTime> &value) { return !value; }
inline bool isEmptyField(const std::optional<qint64> &value) { return !value; }
inline bool isEmptyField(double value) { return value == 0; }
inline bool isEmptyField(qint64 value) { return value == 0; }
inline bool isEmptyField(const QList<int> &values) { return values.isEmpty(); }
// Fields of any other kind are never kept as unreadable.
template <typename Value>
bool isEmptyField(const Value &)
{
    return false;
}

class JsonTreeWriter {
public:
    explicit JsonTreeWriter(size_t fields, const Json *extra = nullptr);

    void field(const char *key, const QString &value);
    void field(const char *key, const std::optional<QString> &value);
    void field(const char *key, double value);
    void field(const char *key, qint64 value);
    void field(const char *key, const std::optional<qint64> &value);
    void field(const char *key, bool value);
    void field(const char *key, const DateTime &value);
    void field(const char *key, const std::optional<DateTime> &value);
    void field(const char *key, const QList<int> &values);
    void field(const char *key, const QList<QString> &values);
    template <typename Record>
    void field(const char *key, const QList<Record> &records)
    {
        if (!writeKept(key, false))
            add(key, recordsJson(records));
    }
    // Any other type (an int, a C string) would convert silently to one of the above.
    template <typename Value>
    void field(const char *key, const Value &value) = delete;
    // A record's unread members, after its fields.
    void members(const Json &extra);

    Json take() { return std::move(m_json); }

private:
    void add(const char *key, Json value);
    // Writes the member kept for key in its place; false when the field is to be written.
    bool writeKept(const char *key, bool fieldEmpty) { return m_kept.any() && writeKeptMember(key, fieldEmpty); }
    bool writeKeptMember(const char *key, bool fieldEmpty);

    Json m_json;
    KeptMembers m_kept;
};

class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string &out, const Json *extra = nullptr);  // opens the object
    void close();

    void field(const char *key, const QString &value);
    void field(const char *key, const std::optional<QString> &value);
    void field(const char *key, double value);
    void field(const char *key, qint64 value);
    void field(const char *key, const std::optional<qint64> &value);
    void field(const char *key, bool value);
    void field(const char *key, const DateTime &value);
    void field(const char *key, const std::optional<DateTime> &value);
    void field(const char *key, const QList<int> &values);
    void field(const char *key, const QList<QString> &values);
    template <typename Record>
    void field(const char *key, const QList<Record> &records)
    {
        if (writeKept(key, false))
            return;
        name(key);
        m_out += '[';
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i)
                m_out += ',';
            appendJson(m_out, records[i]);  // declared beside each record type's toJson
            if (m_afterRecord)
                (*m_afterRecord)();
        }
        m_out += ']';
    }
    // Called after each record of a list this writer writes (not those nested in a record),
    // where the text so far may be handed on and cleared.
    void setAfterRecord(const std::function<void()> *hook) { m_afterRecord = hook; }
    template <typename Value>
    void field(const char *key, const Value &value) = delete;
    // A record's unread members, after its fields, as dump() writes them.
    void members(const Json &extra);

private:
    void name(const char *key);
    bool writeKept(const char *key, bool fieldEmpty) { return m_kept.any() && writeKeptMember(key, fieldEmpty); }
    bool writeKeptMember(const char *key, bool fieldEmpty);

    std::string &m_out;
    bool m_first = true;
    KeptMembers m_kept;
    const std::function<void()> *m_afterRecord = nullptr;
};

// The tree and the text of a record whose fields Fields::write(record, writer) lists,
// followed by the members it did not read (record.extra).
template <typename Fields, typename Record>
Json jsonTreeOf(const Record &record)
{
    JsonFieldCounter counter;
    Fields::write(record, counter);
    JsonTreeWriter tree(counter.fields() + memberCount(record.extra), &record.extra);
    Fields::write(record, tree);
    tree.members(record.extra);
    return tree.take();
}

template <typename Fields, typename Record>
void appendJsonTextOf(std::string &out, const Record &record)
{
    JsonTextWriter text(out, &record.extra);
    Fields::write(record, text);
    text.members(record.extra);
    text.close();
}

}  // namespace orbitra
