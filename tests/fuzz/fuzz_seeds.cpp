// Writes the seeds of the file-reading fuzz targets that the project's own writers make, and
// the hand-made edge cases beside them, into the corpus folders:
//
//   build-fuzz/tests/fuzz/fuzz_seeds tests/fuzz
//
// Run it again when a writer changes, and commit what changed. It reads the payload
// corpus's full_payload.json for real records.

#include "core/payload.h"
#include "documents/documenttextindex.h"
#include "platform/notificationschedule.h"
#include "profile/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace orbitra;

namespace {

// main sets this from its one argument before the first read or write, because writeSeed joins
// each corpus folder to it and would otherwise build paths from an empty prefix.
QString root;  // tests/fuzz

// Ends the program with status 1, so callers need no error return and the code after a failed
// check can rely on the check having passed.
[[noreturn]] void die(const QString &message)
{
    std::fprintf(stderr, "fuzz_seeds: %s\n", qPrintable(message));
    std::exit(1);
}

QByteArray readAll(const QString &path)
{
    // Opened without the Text flag, so the bytes come back untranslated. That matters for the ZIP
    // archives read through here.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        die(path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

// Creates the corpus folder when it is missing and replaces a seed of the same name, so a second
// run refreshes the files in place. A seed that is renamed in this source leaves its old file
// behind, to be deleted by hand.
void writeSeed(const QString &corpus, const QString &name, const QByteArray &bytes)
{
    const QString folder = root + QLatin1Char('/') + corpus;
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    // A write that takes fewer bytes than it was given counts as a failure too, so a cut-off seed
    // is not reported as written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        die(file.fileName() + QStringLiteral(": ") + file.errorString());
    std::printf("%s/%s (%lld bytes)\n", qPrintable(corpus), qPrintable(name), static_cast<long long>(bytes.size()));
}

// Passes the length along with the pointer, so a NUL inside the text does not end it early. The
// bytes are copied, which lets callers hand in a temporary string.
QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A small PDF and a few bytes of PNG, as vault files.
const QByteArray pdfBytes = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                            "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000");

// Seeds the manifest as bare JSON text, without an archive around it. The vault entry is only an
// id paired with an entry name, so no such file has to exist here.
void backupManifests(const StoreData &full)
{
    const QString corpus = QStringLiteral("corpus_backup_manifest");
    const QList<std::pair<QString, QString>> vault{
        {QStringLiteral("1741180000000005"), QStringLiteral("vault/1741180000000005.pdf")}};
    // The id in the last list differs from the one in the vault map, so the same id does not
    // appear in both.
    writeSeed(corpus, QStringLiteral("exported.json"),
              bytesOf(manifestText(backupManifest(full, false, true, QStringLiteral("2025-03-05T14:23:45.123456"), vault,
                                                  {QStringLiteral("1741180000000099")}))));
    writeSeed(corpus, QStringLiteral("exported_empty.json"),
              bytesOf(manifestText(backupManifest(StoreData{}, true, false, QStringLiteral("2025-01-01T00:00:00.000"), {}, {}))));
    // A JSON backup of an older version: the payload itself.
    writeSeed(corpus, QStringLiteral("bare_payload.json"), bytesOf(encodePayload(full)));

    const std::pair<const char *, const char *> edges[] = {
        {"data_null.json", R"({"orbitraBackup":true,"data":null,"bills":[]})"},
        {"data_missing.json", R"({"orbitraBackup":true,"settings":{"darkMode":true}})"},
        {"data_not_object.json", R"({"data":[1,2,3]})"},
        {"data_twice.json", R"({"data":{"bills":[]},"data":{"monthlyBudget":5}})"},
        {"data_escaped_key.json", R"({"d\u0061ta":{"monthlyBudget":5},"settings":{}})"},
        {"data_braces_in_strings.json", R"({"data":{"x":"}]\"{[","monthlyBudget":1},"notes":{"a":"\"data\":{"}})"},
        {"data_trailing.json", R"({"data":{"monthlyBudget":1}} {"data":{}})"},
        {"settings_not_bool.json", R"({"data":{},"settings":{"darkMode":"yes","notificationsEnabled":null}})"},
        {"settings_not_object.json", R"({"data":{},"settings":true})"},
        {"not_object.json", R"([{"data":{}}])"},
        {"unterminated.json", R"({"data":{"bills":[{"id":"1")"},
        {"spaces.json", " \r\n\t{ \"data\" :\n{ } ,\n\"settings\" : { \"darkMode\" : false } }\n"},
    };
    for (const auto &[name, text] : edges)
        writeSeed(corpus, QString::fromLatin1(name), QByteArray(text));
}

// One entry for handMadeZip. The name is a borrowed pointer, so it has to outlive the call; the
// string literals used here do.
struct ZipEntry {
    const char *name;
    QByteArray bytes;
    // False means deflate, so an entry given as just a name and bytes is compressed.
    bool stored = false;
    // When set, the entry is marked as a symbolic link and its bytes are the link's target path.
    bool symlink = false;
};

// A ZIP made straight with libzip, for the shapes the exporter never writes.
QByteArray handMadeZip(const QString &folder, const QList<ZipEntry> &entries)
{
    // Every call reuses this one path, which works because the finished archive is read into
    // memory before the next call removes the file.
    const QString path = folder + QStringLiteral("/hand.zip");
    QFile::remove(path);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        die(QStringLiteral("cannot create %1").arg(path));
    QList<QByteArray> keep;  // libzip reads the buffers when the archive is closed
    for (const ZipEntry &entry : entries) {
        // The copy shares its heap block with the entry's array. When the list grows, the
        // QByteArray objects may move but their blocks do not, so pointers already given to libzip
        // stay valid.
        keep.append(entry.bytes);
        // The closing 0 tells libzip not to free the buffer, which still belongs to the list.
        zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            die(QString::fromUtf8(zip_strerror(archive)));
        // The level 9 matters only to deflated entries; a stored entry has nothing to compress.
        zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        // For Unix entries the file mode sits in the upper 16 bits of the external attributes:
        // S_IFLNK | 0777 is 0xA1FF, which becomes 0xA1FF0000 after the shift.
        if (entry.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // Closing is what writes the archive to disk, so the file can only be read back after this
    // succeeds.
    if (zip_close(archive) != 0)
        die(QString::fromUtf8(zip_strerror(archive)));
    return readAll(path);
}

// The archive with the first central-directory entry's uncompressed size replaced: a file
// that says it is larger (or smaller) than it is.
QByteArray withClaimedSize(QByteArray zip, quint32 size)
{
    // Takes the first match of the central-directory signature, so no entry's data ahead of it may
    // contain those four bytes. The array was passed by value, which leaves the caller's copy
    // unchanged.
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    if (central < 0)
        die(QStringLiteral("no central directory"));
    // The uncompressed size lies 24 bytes into a central-directory header, lowest byte first: 100
    // becomes 64 00 00 00 in hex, and 1 << 30 becomes 00 00 00 40. The size in the local header is
    // left alone, so the two can disagree.
    for (int i = 0; i < 4; ++i)
        zip[central + 24 + i] = char((size >> (8 * i)) & 0xFF);
    return zip;
}

void backupArchives(const StoreData &full, const QString &folder)
{
    const QString corpus = QStringLiteral("corpus_backup_archive");
    const QString pdf = folder + QStringLiteral("/policy.pdf");
    const QString png = folder + QStringLiteral("/scan.png");
    // The exporter is given paths rather than bytes, so both vault files are put on disk before
    // the first archive is made.
    for (const auto &[path, bytes] : {std::pair{pdf, pdfBytes}, std::pair{png, pngBytes}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            die(path);
    }
    // The exporter's own: two vault files, and an archive of a household without any.
    StoreData small;
    small.documents = full.documents;
    const QString pdfId = QStringLiteral("1741180000000005");
    const QString pngId = QStringLiteral("1741180000000006");
    // The first list pairs an entry name with the file on disk, the second an id with an entry
    // name. Both take the name from vaultEntryName, which keeps the manifest in step with the
    // entries in the archive.
    const QList<std::pair<QString, QString>> files{{vaultEntryName(pdfId, pdf), pdf}, {vaultEntryName(pngId, png), png}};
    const QList<std::pair<QString, QString>> map{{pdfId, vaultEntryName(pdfId, pdf)}, {pngId, vaultEntryName(pngId, png)}};
    const QString out = folder + QStringLiteral("/backup.zip");
    // Gives each export a work folder of its own, so nothing left by the first can reach the
    // second.
    const auto workFolder = [&folder](const char *name) {
        const QString work = folder + QLatin1Char('/') + QLatin1String(name);
        if (!QDir().mkpath(work))
            die(work);
        return work;
    };
    writeBackupArchive(out, files, backupManifest(small, false, true, QStringLiteral("2025-03-05T14:23:45.123456"), map, {}),
                       workFolder("work-two"));
    // Has to be read now, since the next export writes to the same path.
    writeSeed(corpus, QStringLiteral("exported_two_vault_files.zip"), readAll(out));
    // No files and an empty map, but one id in the last list, so the manifest is not simply blank.
    writeBackupArchive(out, {}, backupManifest(StoreData{}, true, false, QStringLiteral("2025-01-01T00:00:00.000"), {},
                                               {QStringLiteral("gone")}),
                       workFolder("work-none"));
    writeSeed(corpus, QStringLiteral("exported_no_vault.zip"), readAll(out));

    // Shared by several archives below, so some names it maps have no entry in a given one, and
    // "vault/missing" has none in any. In the raw string "vault\\b.png" is JSON for a single
    // backslash, which matches the entry name written as an ordinary literal. Two keys and their
    // entry names differ only in case, one key is empty and one holds a slash.
    const QByteArray manifest = R"({"orbitraBackup":true,"schemaVersion":2,"data":{"monthlyBudget":5},"vaultFiles":{)"
                                R"("a":"vault/a.pdf","b":"vault\\b.png","c":"vault/../c","d":"vault/link","E":"vault/e.TXT",)"
                                R"("e":"vault/E.txt","f":"vault/f","g/h":"vault/g","":"vault/empty","z":"vault/missing"}})";
    // The long run of one letter compresses well, so the stored and deflated forms of this entry
    // differ greatly in size.
    const QByteArray bytes = QByteArray(4000, 'x') + pdfBytes;
    writeSeed(corpus, QStringLiteral("hand_stored_and_deflated.zip"),
              handMadeZip(folder, {{"vault/a.pdf", bytes, true},
                                   {"vault\\b.png", pngBytes},
                                   {"orbitra.json", manifest, true}}));
    // The placeholder name has the same 12 characters as the real one, so the replacement shifts
    // no offset. It changes the name in both the local header and the central directory, and the
    // checksums still hold because they cover only the data. The result has two entries called
    // orbitra.json, the second holding just {}.
    writeSeed(corpus, QStringLiteral("hand_unsafe_entries.zip"),
              handMadeZip(folder, {{"vault/../c", pdfBytes},
                                   {"vault/link", QByteArray("/etc/passwd"), true, true},
                                   {"vault/e.TXT", QByteArray("upper")},
                                   {"vault/E.txt", QByteArray("lower")},
                                   {"vault/f", QByteArray()},
                                   {"vault/g", QByteArray("g")},
                                   {"vault/empty", QByteArray("e")},
                                   {"orbitra.json", manifest},
                                   {"orbitra.jsox", QByteArray("{}")}})
                      .replace("orbitra.jsox", "orbitra.json"));  // libzip adds no name twice
    // The claim falls on the first entry, vault/a.pdf, which holds more than 4000 bytes but says
    // 100.
    writeSeed(corpus, QStringLiteral("hand_bad_size.zip"),
              withClaimedSize(handMadeZip(folder, {{"vault/a.pdf", bytes, true}, {"orbitra.json", manifest, true}}), 100));
    // The opposite case: a deflated entry of a few thousand bytes that claims 1 GiB.
    writeSeed(corpus, QStringLiteral("hand_bad_size_deflated.zip"),
              withClaimedSize(handMadeZip(folder, {{"vault/a.pdf", bytes}, {"orbitra.json", manifest}}), 1u << 30));
    writeSeed(corpus, QStringLiteral("hand_no_manifest.zip"), handMadeZip(folder, {{"vault/a.pdf", pdfBytes}}));
    writeSeed(corpus, QStringLiteral("hand_empty_manifest.zip"), handMadeZip(folder, {{"orbitra.json", QByteArray()}}));
    writeSeed(corpus, QStringLiteral("hand_manifest_not_json.zip"), handMadeZip(folder, {{"orbitra.json", QByteArray("PK\x03\x04")}}));
    writeSeed(corpus, QStringLiteral("empty"), QByteArray());
}

// Lets NotificationSchedule write its own file twice, once with entries and once emptied, then
// adds texts that bend its format.
void notificationSchedules(const QString &folder)
{
    const QString corpus = QStringLiteral("corpus_notification_schedule");
    const QString path = folder + QStringLiteral("/notifications.json");
    constexpr qint64 t0 = 1'741'180'000'000;
    // In milliseconds, the unit of t0, so t0 - 2 * hour is 1741172800000.
    constexpr qint64 hour = 3600 * 1000;
    {
        NotificationSchedule schedule(path);
        const auto entry = [](quint32 id, const char *key, const QString &title, const char *payload, qint64 at) {
            return ScheduleChange{ScheduleChange::Schedule,
                                  {id, QString::fromLatin1(key), title, QStringLiteral("Due today"), QString::fromLatin1(payload), at}};
        };
        // The times fall before, exactly at and after t0, and two entries share the payload
        // bill:1. The second title carries a quote, a backslash, control characters and characters
        // beyond ASCII, which the writer has to escape or encode.
        schedule.apply({entry(11, "bill:1:due", QStringLiteral("Council tax"), "bill:1", t0 - 2 * hour),
                        entry(12, "bill:1:warn", QStringLiteral("Quote \" back\\slash \n tab\t \x01 € 🚗"), "bill:1", t0),
                        entry(13, "reminder:3", QStringLiteral("Dentist"), "reminder:3", t0 + 26 * hour),
                        entry(14, "vehicle:7:mot", QStringLiteral("MOT"), "vehicle:7", t0 - 30 * hour)});
        // Marks only id 11, with the same time it was scheduled for; the text fields are left
        // empty.
        schedule.markDelivered({{11, {}, {}, {}, {}, t0 - 2 * hour}}, t0);
    }
    writeSeed(corpus, QStringLiteral("written.json"), readAll(path));
    {
        // Without the removal the second schedule would be opened on the file the first one wrote.
        QFile::remove(path);
        NotificationSchedule schedule(path);
        schedule.apply({{ScheduleChange::Schedule, {1, QStringLiteral("k"), QStringLiteral("t"), {}, QStringLiteral("bill:1"), t0}}});
        // Scheduling first and then cancelling makes this the file of a schedule that was emptied,
        // not of one that was never used.
        schedule.apply({{ScheduleChange::CancelAll, {}}});
    }
    writeSeed(corpus, QStringLiteral("written_empty.json"), readAll(path));

    // The numbers sit at the limits of integer types: 2147483648 is one more than a signed 32-bit
    // integer holds, the times include the lowest and highest signed 64-bit values and the highest
    // unsigned one, and 1e300 fits none of them. The repeated id comes with different keys and
    // times, so it shows which entry a reader keeps.
    const std::pair<const char *, const char *> edges[] = {
        {"format_not_string.json", R"({"format":1,"version":1,"entries":[]})"},
        {"version_not_number.json", R"({"format":"orbitra-notifications","version":"1","entries":[]})"},
        {"version_newer.json", R"({"format":"orbitra-notifications","version":2,"entries":[]})"},
        {"version_huge.json", R"({"format":"orbitra-notifications","version":1e300,"entries":[]})"},
        {"shown_not_array.json", R"({"format":"orbitra-notifications","version":1,"entries":[],"shown":{}})"},
        {"entries_missing.json", R"({"format":"orbitra-notifications","version":1})"},
        {"id_out_of_range.json",
         R"({"format":"orbitra-notifications","version":1,"entries":[{"id":2147483648,"key":"k","title":"t","body":"b","payload":"p","at":1}]})"},
        {"at_extremes.json",
         R"({"format":"orbitra-notifications","version":1,"entries":[{"id":1,"key":"k","title":"t","body":"b","payload":"p","at":-9223372036854775808},)"
         R"({"id":2,"key":"k","title":"t","body":"b","payload":"p","at":18446744073709551615}],"shown":[{"id":1,"at":9223372036854775807}]})"},
        {"at_fraction.json",
         R"({"format":"orbitra-notifications","version":1,"entries":[{"id":1,"key":"k","title":"t","body":"b","payload":"p","at":1.5}]})"},
        {"same_id_twice.json",
         R"({"format":"orbitra-notifications","version":1,"entries":[{"id":1,"key":"a","title":"\ud83d\ude97\u0000","body":"","payload":"p","at":5},)"
         R"({"id":1,"key":"b","title":"t","body":"b","payload":"p","at":4}],"shown":[{"id":1,"at":4}]})"},
        {"not_json", "\x01\x02 not json"},
    };
    for (const auto &[name, text] : edges)
        writeSeed(corpus, QString::fromLatin1(name), QByteArray(text));
    writeSeed(corpus, QStringLiteral("empty"), QByteArray());
}

// Waits for the index to finish its work by running a local event loop until idle is emitted. It
// needs the application object that main creates.
void settle(DocumentTextIndex &index)
{
    // With nothing pending there may be no further idle signal, and the loop below would then not
    // return.
    if (index.pending() == 0)
        return;
    QEventLoop loop;
    QObject::connect(&index, &DocumentTextIndex::idle, &loop, &QEventLoop::quit);
    loop.exec();
}

void documentTextIndexes(const QString &folder)
{
    const QString corpus = QStringLiteral("corpus_document_text_index");
    const QString path = folder + QStringLiteral("/document-text.json");
    {
        DocumentTextIndex index(path);
        // The doubled space, the line break and the tab give the index white space to deal with.
        index.put(QStringLiteral("1741180000000005"), QStringLiteral("/home/sam/.local/share/Orbitra/vault/1741180000000005.pdf"),
                  QStringLiteral("Policy  number QK-88\n Renewal\tMarch 2026"));
        // Some of these letters change length when their case is changed or folded, such as ß to
        // ss, so positions in the folded text need not match those in the original.
        index.put(QStringLiteral("1741180000000006"), QStringLiteral("/home/sam/.local/share/Orbitra/vault/1741180000000006.pdf"),
                  QStringLiteral("ÉCOLE Straße İstanbul 🚗 \"quoted\" back\\slash"));
        // The file is read just after this block, so the pending work has to be done first.
        settle(index);
    }
    writeSeed(corpus, QStringLiteral("written.json"), readAll(path));

    // Mostly one departure from the format per text. Where a sound record stands beside a bad one,
    // as in member_of_wrong_kind.json, the seed shows whether a reader drops the record or the
    // whole file.
    const std::pair<const char *, const char *> edges[] = {
        {"format_other.json", R"({"format":"orbitra-document-text 2","documents":[]})"},
        {"format_not_string.json", R"({"format":1,"documents":[]})"},
        {"documents_object.json",
         R"({"format":"orbitra-document-text 1","documents":{"a":{"id":"a","path":"/p","text":"x"}}})"},
        {"documents_missing.json", R"({"format":"orbitra-document-text 1"})"},
        {"same_id_twice.json",
         R"({"format":"orbitra-document-text 1","documents":[{"id":"a","path":"/one","text":"One"},{"id":"a","path":"/two","text":"  Two\n"}]})"},
        {"member_of_wrong_kind.json",
         R"({"format":"orbitra-document-text 1","documents":[{"id":"a","path":"/p","text":"ok"},{"id":1,"path":"/p","text":"x"}]})"},
        {"text_missing.json", R"({"format":"orbitra-document-text 1","documents":[{"id":"a","path":"/p"}]})"},
        {"escapes.json",
         R"({"format":"orbitra-document-text 1","documents":[{"id":"\u0000","path":"","text":"\u00a0\u2028 \ud83d\ude97 \u0130"}]})"},
        {"not_object.json", R"(["orbitra-document-text 1"])"},
        {"not_json", "\xff\xfe garbage"},
    };
    for (const auto &[name, text] : edges)
        writeSeed(corpus, QString::fromLatin1(name), QByteArray(text));
    writeSeed(corpus, QStringLiteral("empty"), QByteArray());
}

}  // namespace

int main(int argc, char **argv)
{
    // Set before any Qt object exists, so times are converted under one zone whatever the machine
    // uses. The 0 keeps a TZ that the caller has already set.
    setenv("TZ", "Europe/London", 0);
    QCoreApplication app(argc, argv);
    if (argc != 2)
        die(QStringLiteral("usage: fuzz_seeds <tests/fuzz folder>"));
    root = QString::fromLocal8Bit(argv[1]);
    const QByteArray fullText = readAll(root + QStringLiteral("/corpus/full_payload.json"));
    // The view borrows the bytes of fullText, which therefore has to stay alive during the call.
    const StoreData full = readPayload(std::string_view(fullText.constData(), size_t(fullText.size())));
    // Shared by the three writers that need real files, each using its own file names in it. It is
    // deleted with its contents when main returns.
    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("no temporary folder"));
    backupManifests(full);
    backupArchives(full, work.path());
    notificationSchedules(work.path());
    documentTextIndexes(work.path());
    return 0;
}
