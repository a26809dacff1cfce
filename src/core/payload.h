#pragma once

#include "core/json.h"
#include "core/records.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

#include <string>
#include <string_view>

namespace orbitra {

// Everything the data payload holds: the seven record lists and the monthly budget, and
// in `extra` the payload's members this version does not read (a newer version's list),
// kept in their order and written back after the budget; null when there are none.
struct StoreData {
    QList<Bill> bills;
    QList<OrbitraReminder> reminders;
    QList<OrbitraDocument> documents;
    QList<Vehicle> vehicles;
    QList<DailyExpense> expenses;
    QList<IncomeSource> incomeSources;
    QList<SavingsGoal> savingsGoals;
    double monthlyBudget = 0;
    // The spending limits of some categories, in the order they were set; written only when
    // there are any, so a payload without them reads and writes as before.
    QList<CategoryBudget> categoryBudgets;
    Json extra{};

    friend bool operator==(const StoreData &, const StoreData &) = default;
};

// The payload object, keys in stored order.
Json dataPayload(const StoreData &data);
// Compact JSON text of the payload: byte for byte dataPayload(data).dump(), written
// straight from the records without the tree.
std::string encodePayload(const StoreData &data);
// The same text handed to sink a piece at a time, in order: each piece is about `piece`
// bytes, ends where a record ends (so it is whole UTF-8), and is gone once sink returns.
void encodePayloadInPieces(const StoreData &data, const std::function<void(std::string_view)> &sink,
                           size_t piece = size_t(1) << 20);
// The same as UTF-8 bytes; the text is freed on return, so only one copy of a large payload
// waits on a write.
QByteArray payloadBytesOf(const StoreData &data);

// Compact JSON text of one record, byte for byte its toJson().dump().
void appendJson(std::string &out, const BillPayment &record);
void appendJson(std::string &out, const Bill &record);
void appendJson(std::string &out, const IncomeReceipt &record);
void appendJson(std::string &out, const IncomeSource &record);
void appendJson(std::string &out, const DailyExpense &record);
void appendJson(std::string &out, const SavingsContribution &record);
void appendJson(std::string &out, const SavingsGoal &record);
void appendJson(std::string &out, const ServiceEntry &record);
void appendJson(std::string &out, const Vehicle &record);
void appendJson(std::string &out, const OrbitraDocument &record);
void appendJson(std::string &out, const OrbitraReminder &record);
void appendJson(std::string &out, const CategoryBudget &record);

// Reads a whole payload; any fault (not JSON, not an object, a list that is not an array,
// an element that is not an object, an unreadable record, a budget that is not a number,
// nesting deeper than any payload has) throws RecordError and nothing is kept.
// `capacity` is how many bytes from text.data() may be read: with SIMDJSON_PADDING (64)
// spare the text is read where it is, without a copy.
StoreData readPayload(std::string_view text, size_t capacity = 0);
// The two ways readPayload reads. On demand, from the bytes, is the fast one; it reads the
// payloads this version writes and gives nullopt for anything it leaves to the other, so it
// never refuses. With trees, each record through its small JSON tree, reads everything and
// words every error; it is what the first is checked against.
std::optional<StoreData> readPayloadOnDemand(std::string_view text, size_t capacity = 0);
StoreData readPayloadWithTrees(std::string_view text);
StoreData readPayloadObject(const Json &payload);
// Parses JSON text with a nesting limit, throwing RecordError on any fault.
Json parseJsonText(std::string_view text);

}  // namespace orbitra
