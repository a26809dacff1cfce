// libFuzzer target over the stored-data readers: the whole payload reader, each record
// type's fromJson, the ISO date reader, the money-input reader and the category rules.
//
// The preference file reader runs over every input too, as open() and load() do: the file
// format (first line, header, lengths, the older JSON form), then the payload it holds.
//
// What counts as a finding (libFuzzer reports each as a crash and keeps the input):
// - any exception other than RecordError out of a reader (RecordError is the only
//   documented failure of stored data; everything else escapes and terminates);
// - a sanitizer report (ASan, UBSan; UBSan is built non-recoverable);
// - a payload or record that reads, but whose written form does not read back to an
//   equal value (members it does not know included): the store saves what it loaded, so
//   such data would be lost or changed on the next save;
// - readPayload, which makes records as their objects close, and readPayloadObject over
//   the whole tree disagreeing on a payload or on its error;
// - the on-demand reader reading a payload that the reader through trees refuses or reads
//   otherwise;
// - a record or payload whose compact text (appendJson, encodePayload) is not its tree's
//   dump();
// - a date parseIso accepts whose date text (toIsoText) parseIso does not read back to
//   the same date-time;
// - parseMoneyInput returning a value that is not finite;
// - a repeat rule parseRepeatText reads whose text (repeatText) does not read back to the
//   same rule, or whose steps go backwards or do not keep the time of day;
// - a preference file that reads, but whose written form does not read back to the same
//   values, or that throws anything but the documented read failure.
//
// Built and run by tools/fuzz (preset "fuzz"). Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_payload <file>

#include "core/categories.h"
#include "core/datetime.h"
#include "core/format.h"
#include "core/jsonform.h"
#include "core/payload.h"
#include "core/records.h"
#include "core/repeatrule.h"
#include "platform/preferencefile.h"

#include <QBuffer>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace orbitra;

constexpr qsizetype moneyInputLimit = 64;

std::string clipped(std::string_view text, std::size_t limit = 4000)
{
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + "... (" + std::to_string(text.size()) + " bytes)";
}

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "\n==fuzz_payload== INVARIANT BROKEN: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Names the first list element (or the budget) in which two payloads differ, with both
// written forms, so that a report says which record lost what.
template <typename Record>
bool describeListDifference(const char *key, const QList<Record> &before, const QList<Record> &after,
                            std::string &out)
{
    if (before == after)
        return false;
    out += std::string("list \"") + key + "\": " + std::to_string(before.size()) + " vs " +
           std::to_string(after.size()) + " records\n";
    for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (!(before[i] == after[i])) {
            out += "first different record, index " + std::to_string(i) + "\n  first read:  " +
                   clipped(before[i].toJson().dump()) + "\n  read back:   " + clipped(after[i].toJson().dump()) +
                   "\n";
            break;
        }
    }
    return true;
}

std::string describeDifference(const StoreData &before, const StoreData &after)
{
    std::string out;
    describeListDifference("bills", before.bills, after.bills, out) ||
        describeListDifference("reminders", before.reminders, after.reminders, out) ||
        describeListDifference("documents", before.documents, after.documents, out) ||
        describeListDifference("vehicles", before.vehicles, after.vehicles, out) ||
        describeListDifference("expenses", before.expenses, after.expenses, out) ||
        describeListDifference("incomeSources", before.incomeSources, after.incomeSources, out) ||
        describeListDifference("savingsGoals", before.savingsGoals, after.savingsGoals, out);
    if (before.monthlyBudget != after.monthlyBudget || std::isnan(before.monthlyBudget))
        out += "monthlyBudget: " + std::to_string(before.monthlyBudget) + " vs " +
               std::to_string(after.monthlyBudget) + "\n";
    if (before.extra != after.extra)
        out += "unknown members: " + clipped(before.extra.dump()) + " vs " + clipped(after.extra.dump()) + "\n";
    return out;
}

// Identifiers minted for history entries without one differ between two reads.
StoreData withoutMintedIds(StoreData data)
{
    for (IncomeSource &source : data.incomeSources) {
        for (IncomeReceipt &receipt : source.receipts)
            receipt.id.clear();
    }
    for (SavingsGoal &goal : data.savingsGoals) {
        for (SavingsContribution &contribution : goal.contributions)
            contribution.id.clear();
    }
    return data;
}

// (a) and (b): the whole payload reader, then the save-and-load round trip.
void checkPayload(std::string_view text)
{
    std::optional<StoreData> first;
    std::string error;
    try {
        first = readPayload(text);
    } catch (const RecordError &e) {
        error = e.what();
    }

    // readPayload makes each record as its object closes; the whole tree read by
    // readPayloadObject must give the same payload, or the same error.
    std::optional<StoreData> fromTree;
    std::string treeError;
    try {
        fromTree = readPayloadObject(parseJsonText(text));
    } catch (const RecordError &e) {
        treeError = e.what();
    }
    if (error != treeError)
        fail("the streamed payload reader and the tree reader disagree on the error",
             "streamed: " + error + "\ntree:     " + treeError + "\ninput: " + clipped(text));
    if (first && fromTree && !(withoutMintedIds(*first) == withoutMintedIds(*fromTree)))
        fail("the streamed payload reader and the tree reader read different payloads",
             describeDifference(withoutMintedIds(*fromTree), withoutMintedIds(*first)) + "input: " + clipped(text));

    // The on-demand reader reads from the bytes and leaves what it is not sure of to the
    // reader through trees: whatever it reads, that one reads the same.
    if (const std::optional<StoreData> onDemand = readPayloadOnDemand(text)) {
        std::optional<StoreData> withTrees;
        std::string treesError;
        try {
            withTrees = readPayloadWithTrees(text);
        } catch (const RecordError &e) {
            treesError = e.what();
        }
        if (!withTrees)
            fail("the on-demand payload reader read what the tree reader refuses",
                 "tree: " + treesError + "\ninput: " + clipped(text));
        if (encodePayload(withoutMintedIds(*onDemand)) != encodePayload(withoutMintedIds(*withTrees))
            || !(withoutMintedIds(*onDemand) == withoutMintedIds(*withTrees)))
            fail("the on-demand payload reader and the tree reader read different payloads",
                 describeDifference(withoutMintedIds(*withTrees), withoutMintedIds(*onDemand)) + "input: "
                         + clipped(text));
    }
    if (!first)
        return;  // unreadable stored data is rejected; that is the documented outcome

    // Histories without "id" got fresh ids in the first read, and those ids are written,
    // so the first read and its read-back must already be equal.
    const std::string written = encodePayload(*first);
    if (const std::string tree = dataPayload(*first).dump(); tree != written)
        fail("the payload's text is not its tree's dump()", "text: " + clipped(written) + "\ntree: " + clipped(tree));
    std::optional<StoreData> second;
    try {
        second = readPayload(written);
    } catch (const RecordError &error) {
        fail("a payload that reads cannot be read back after writing",
             std::string("error: ") + error.what() + "\nwritten: " + clipped(written));
    }
    // Compared as written: a member kept as it was read may sit elsewhere among the unknown
    // ones after a round, which == sees but no file does. The fixed-point check below covers
    // the rest.
    if (encodePayload(*second) != written)
        fail("a payload read back after writing differs from the first read",
             describeDifference(*first, *second) + "written: " + clipped(written));

    // The written form is a fixed point: writing the read-back gives the same text.
    const std::string rewritten = encodePayload(*second);
    if (rewritten != written)
        fail("writing a read-back payload gives different text",
             "first:  " + clipped(written) + "\nsecond: " + clipped(rewritten));
}

// (c): one record type read straight from an object, and its own round trip.
template <typename Record>
void checkRecord(const Json &object, const char *name)
{
    std::optional<Record> record;
    try {
        record = Record::fromJson(object);
    } catch (const RecordError &) {
        return;
    }
    const Json written = record->toJson();
    std::string text;
    appendJson(text, *record);
    if (text != written.dump())
        fail("a record's text is not its tree's dump()",
             std::string(name) + "\ntext: " + clipped(text) + "\ntree: " + clipped(written.dump()));
    std::optional<Record> again;
    try {
        again = Record::fromJson(written);
    } catch (const RecordError &error) {
        fail("a record that reads cannot be read back after writing",
             std::string(name) + ": " + error.what() + "\nwritten: " + clipped(written.dump()));
    }
    // Compared as written: a member kept as it was read may sit elsewhere among the unknown
    // ones after a round, which the record's == sees but no file ever does.
    if (again->toJson().dump() != written.dump())
        fail("a record read back after writing differs from the first read",
             std::string(name) + "\nwritten:   " + clipped(written.dump()) +
                 "\nrewritten: " + clipped(again->toJson().dump()));
}

void checkRecords(std::string_view text)
{
    Json json;
    try {
        json = parseJsonText(text);
    } catch (const RecordError &) {
        return;
    }
    if (!json.is_object())
        return;
    checkRecord<Bill>(json, "Bill");
    checkRecord<BillPayment>(json, "BillPayment");
    checkRecord<IncomeSource>(json, "IncomeSource");
    checkRecord<IncomeReceipt>(json, "IncomeReceipt");
    checkRecord<DailyExpense>(json, "DailyExpense");
    checkRecord<SavingsGoal>(json, "SavingsGoal");
    checkRecord<SavingsContribution>(json, "SavingsContribution");
    checkRecord<Vehicle>(json, "Vehicle");
    checkRecord<ServiceEntry>(json, "ServiceEntry");
    checkRecord<OrbitraDocument>(json, "OrbitraDocument");
    checkRecord<OrbitraReminder>(json, "OrbitraReminder");
}

// (d): the text readers.
void checkTexts(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<DateTime> date = DateTime::parseIso(text)) {
        if (date->isNull())
            fail("parseIso gave a null date-time", toStd(text.left(200)));
        // Every date a record reads is written with toIsoText on the next save.
        const QString iso = date->toIsoText();
        const std::optional<DateTime> again = DateTime::parseIso(iso);
        if (!again || !(*again == *date))
            fail("a date parseIso reads does not survive its own date text",
                 "input:    " + toStd(text.left(200)) + "\nwritten:  " + toStd(iso) +
                     "\nread back: " + (again ? toStd(again->toIsoText()) : std::string("(unreadable)")));
    }

    // parseMoneyInput reads a typed amount. It strips characters with one regular-expression
    // match per character, which on payload-sized inputs took over half of all fuzzing time,
    // so it gets a field-sized prefix (characters, not bytes: no UTF-8 sequence is split).
    const QString typed = text.left(moneyInputLimit);
    if (const std::optional<double> amount = parseMoneyInput(typed); amount && !std::isfinite(*amount))
        fail("parseMoneyInput returned a value that is not finite", toStd(typed));

    // A calendar item's repeat rule, stored as a short text: it is written back as it reads,
    // and stepping it moves forward at the same time of day.
    if (const std::optional<RepeatRule> rule = parseRepeatText(QStringView(text).left(200))) {
        const std::optional<RepeatRule> again = parseRepeatText(repeatText(*rule));
        if (!again || !(*again == *rule))
            fail("a repeat rule does not survive its own text", toStd(text.left(200)) + " -> " + toStd(repeatText(*rule)));
        const DateTime from(QDate(2024, 2, 29), 1, 30);
        const DateTime next = nextStep(*rule, from);
        if (!(from < next) || next.usecOfDay() != from.usecOfDay())
            fail("a repeat rule's step goes backwards or moves the time", toStd(text.left(200)));
        if (const std::optional<RepeatAdvance> far = advanceRule(*rule, from, DateTime(QDate(2030, 1, 1), 12)))
            if (!(DateTime(QDate(2030, 1, 1), 12) < far->when))
                fail("advanceRule stopped before its moment", toStd(text.left(200)));
    }

    if (inferCategoryFromName(text).isEmpty())
        fail("inferCategoryFromName returned no category", toStd(text.left(200)));
    if (inferDocumentCategory(text).isEmpty())
        fail("inferDocumentCategory returned no category", toStd(text.left(200)));
}

// (e): the preference file, as open() reads it, then its payload as load() reads it.
void checkPreferenceFile(std::string_view text)
{
    QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PreferenceValues values;
    try {
        if (!readPreferenceFile(buffer, QStringLiteral("fuzz"), values).isEmpty())
            return;  // damaged content is set aside; that is the documented outcome
    } catch (const PreferenceReadError &) {
        return;  // a newer format is refused unread
    }
    QByteArrayList parts;
    if (!encodePreferenceFile(values, parts).isEmpty())
        return;
    QByteArray written = parts.join();
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    PreferenceValues reread;
    const QString error = readPreferenceFile(again, QStringLiteral("fuzz"), reread);
    if (!error.isEmpty() || reread != values)
        fail("a preference file that reads does not read back after writing",
             "error: " + toStd(error) + "\nwritten: " + clipped(std::string_view(written.constData(), size_t(written.size()))));
    if (const auto data = values.constFind(QStringLiteral("orbitra_data_v1")); data != values.cend()) {
        if (const QByteArray *payload = std::get_if<QByteArray>(&data.value()))
            checkPayload(std::string_view(payload->constData(), size_t(payload->size())));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The readers need no QCoreApplication. Dates are local wall-clock values, so pin the
    // zone (tools/fuzz also sets it) to make a reproducer behave the same everywhere;
    // an explicit TZ in the environment wins.
    setenv("TZ", "Europe/London", 0);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkPayload(text);
    checkRecords(text);
    checkTexts(data, size);
    checkPreferenceFile(text);
    return 0;
}
