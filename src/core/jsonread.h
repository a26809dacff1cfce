#pragma once

#include "core/datetime.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orbitra {

// A record (or a payload) that cannot be read. The message names the record, the key and
// what is wrong with it.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString &message) : std::runtime_error(toStd(message)) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Reads the fields of one JSON object by the record rules: a required field that is
// missing, null or of the wrong kind throws RecordError; an optional field that is
// missing or null gives its default, and one of the wrong kind throws.
class FieldReader {
public:
    FieldReader(const Json &object, const char *record);

    QString requiredText(const char *key) const;
    QString text(const char *key, const QString &fallback) const;
    std::optional<QString> optionalText(const char *key) const;
    double requiredAmount(const char *key) const;
    double amount(const char *key, double fallback) const;
    bool flag(const char *key, bool fallback) const;
    DateTime requiredDate(const char *key) const;
    // Never throws: anything that is not a readable date is no date.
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

    const Json *find(const char *key) const;  // nullptr when missing or null
    [[noreturn]] void fail(const char *key, const char *problem) const;

private:
    qint64 toWhole(const char *key, const Json &value, qint64 min, qint64 max) const;

    const Json &m_object;
    const char *m_record;
};

Json dateJson(const DateTime &date);
Json optionalDateJson(const std::optional<DateTime> &date);
Json wholeListJson(const QList<int> &values);
Json textJson(const QString &text);

template <typename Record>
Json recordsJson(const QList<Record> &records)
{
    Json array = Json::array();
    for (const Record &record : records)
        array.push_back(record.toJson());
    return array;
}

}  // namespace orbitra
