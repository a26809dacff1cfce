// libFuzzer target over the JSON backup reader (readBackupJson): a backup file chosen in
// the restore dialog, or the manifest of a portable archive.
//
// What counts as a finding:
// - any exception other than BackupError and RecordError, the reader's documented failures;
// - a sanitizer report;
// - the reader disagreeing with itself: a large backup's "data" is read straight from the
//   text, the rest through a tree; the same backup with its "data" key escaped (so that only
//   the tree reads it) must give the same contents, or the same error;
// - a backup that reads, written again as the exporter writes it (backupManifest,
//   manifestText), that does not read back to the same records and settings, or whose
//   pretty-printed text is not the same JSON as its compact parts.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_backup_manifest <file>

#include "fuzzsupport.h"

#include "core/jsonform.h"
#include "core/payload.h"
#include "profile/backup.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace orbitra;

constexpr char target[] = "fuzz_backup_manifest";

struct Outcome {
    std::optional<BackupContents> contents;
    std::string error;  // "BackupError: ..." or "RecordError: ..."
};

Outcome readOutcome(std::string_view text)
{
    Outcome outcome;
    try {
        outcome.contents = readBackupJson(text);
    } catch (const BackupError &error) {
        outcome.error = std::string("BackupError: ") + error.what();
    } catch (const RecordError &error) {
        outcome.error = std::string("RecordError: ") + error.what();
    } catch (const std::exception &error) {
        fuzz::fail(target, "readBackupJson threw an undocumented exception",
                   std::string(error.what()) + "\ninput: " + fuzz::clipped(text));
    }
    return outcome;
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

bool sameSettings(const BackupContents &a, const BackupContents &b)
{
    return a.darkMode == b.darkMode && a.notificationsEnabled == b.notificationsEnabled && a.hasSettings == b.hasSettings;
}

// The records compared as the store writes them: members kept as they were read may sit
// elsewhere in memory after a round, which no file ever shows.
bool sameContents(const BackupContents &a, const BackupContents &b)
{
    return encodePayload(a.data) == encodePayload(b.data) && sameSettings(a, b);
}

std::string describe(const Outcome &outcome)
{
    if (!outcome.contents)
        return outcome.error;
    const BackupContents &c = *outcome.contents;
    const auto flag = [](const std::optional<bool> &value) { return value ? (*value ? "true" : "false") : "unset"; };
    return "data " + fuzz::clipped(encodePayload(c.data), 2000) + "\nsettings " + (c.hasSettings ? "present" : "absent")
           + ", darkMode " + flag(c.darkMode) + ", notificationsEnabled " + flag(c.notificationsEnabled);
}

// The same backup as text whose "data" member only the whole parser finds: its key written
// with an escape, first. None when the text is no JSON object with an object "data".
std::optional<std::string> treeOnlyForm(std::string_view text)
{
    Json root;
    try {
        root = parseJsonText(text);
    } catch (const RecordError &) {
        return std::nullopt;
    }
    // Only an object "data" is the payload; otherwise the root is, members in order.
    if (!root.is_object() || !root.contains("data") || !root["data"].is_object())
        return std::nullopt;
    const Json data = root["data"];
    root.erase("data");
    std::string rest = root.dump();  // "{...}"
    std::string out = "{\"\\u0064ata\":" + data.dump();
    if (rest.size() > 2)
        out += "," + rest.substr(1);
    else
        out += "}";
    return out;
}

void checkTreeAgrees(std::string_view text, const Outcome &first)
{
    const std::optional<std::string> tree = treeOnlyForm(text);
    if (!tree)
        return;
    const Outcome again = readOutcome(*tree);
    const bool agree = first.contents ? again.contents && sameSettings(*first.contents, *again.contents)
                                            && withoutMintedIds(first.contents->data) == withoutMintedIds(again.contents->data)
                                      : !again.contents && again.error == first.error;
    if (!agree)
        fuzz::fail(target, "the backup reads differently when only the whole parser reads its data",
                   "as given:      " + describe(first) + "\nwhole parser:  " + describe(again)
                       + "\ninput: " + fuzz::clipped(text) + "\ntree form: " + fuzz::clipped(*tree));
}

void checkExportRoundTrip(std::string_view text, const BackupContents &contents)
{
    const bool darkMode = contents.darkMode.value_or(false);
    const bool notifications = contents.notificationsEnabled.value_or(true);
    QList<std::pair<QString, QString>> vault;
    for (const OrbitraDocument &document : contents.data.documents) {
        if (document.managed)
            vault.append({document.id, vaultEntryName(document.id, document.path)});
    }
    const BackupManifest manifest = backupManifest(contents.data, darkMode, notifications,
                                                   QStringLiteral("2025-03-05T14:23:45.123456"), vault,
                                                   QStringList{QStringLiteral("missing-1")});
    const std::string written = manifestText(manifest);

    Json pretty;
    Json compact;
    try {
        pretty = parseJsonText(written);
        compact = parseJsonText(manifest.head + manifest.payload + manifest.tail);
    } catch (const RecordError &error) {
        fuzz::fail(target, "the exporter wrote a manifest that is not JSON",
                   std::string(error.what()) + "\nwritten: " + fuzz::clipped(written) + "\ninput: " + fuzz::clipped(text));
    }
    if (pretty != compact)
        fuzz::fail(target, "the pretty-printed manifest is not the JSON of its compact parts",
                   "pretty:  " + fuzz::clipped(written) + "\ncompact: " + fuzz::clipped(manifest.payload));

    const Outcome back = readOutcome(written);
    BackupContents expected = contents;
    expected.darkMode = darkMode;
    expected.notificationsEnabled = notifications;
    expected.hasSettings = true;
    if (!back.contents || !sameContents(*back.contents, expected))
        fuzz::fail(target, "a backup written as the exporter writes it does not read back the same",
                   "first read: " + describe(Outcome{expected, {}}) + "\nread back:  " + describe(back)
                       + "\nwritten: " + fuzz::clipped(written) + "\ninput: " + fuzz::clipped(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Dates are local wall-clock values: pin the zone so that a reproducer behaves the same
    // everywhere; an explicit TZ in the environment wins.
    setenv("TZ", "Europe/London", 0);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const Outcome first = readOutcome(text);
    checkTreeAgrees(text, first);
    if (first.contents)
        checkExportRoundTrip(text, *first.contents);
    return 0;
}
