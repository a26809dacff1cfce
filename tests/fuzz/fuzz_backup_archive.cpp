// libFuzzer target over the portable backup archive: the ZIP container (libzip's reading of
// it under our checks), its manifest, and the unpacking of every vault file it offers.
//
// What counts as a finding:
// - any exception other than BackupError and RecordError (what a restore catches);
// - a sanitizer report, a hang or a memory blow-up (libFuzzer's -timeout, -rss_limit_mb);
// - a vault entry that the checks should have left out: an id that is no plain file name,
//   a file name that is not the id with a plain lower-case extension, two entries meeting in
//   one id or in one file name without case, no content;
// - an unpacked file whose size is not the entry's, or progress that does not add up to it.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_backup_archive <file>

#include "fuzzsupport.h"

#include "core/jsonform.h"
#include "profile/backup.h"

#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using namespace orbitra;

constexpr char target[] = "fuzz_backup_archive";

struct Run {
    std::string_view input;

    [[noreturn]] void fail(const char *what, const std::string &detail) const
    {
        fuzz::fail(target, what, detail + "\nreproduce with the input file (" + std::to_string(input.size()) + " bytes)");
    }
};

std::string describe(const VaultEntry &entry)
{
    return "id " + fuzz::clipped(entry.id, 200) + ", file " + fuzz::clipped(entry.fileName, 200) + ", index "
           + std::to_string(entry.index) + ", size " + std::to_string(entry.size);
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool isPlainExtension(const QString &extension)
{
    if (extension.isEmpty() || extension.size() > 16)
        return false;
    for (const QChar c : extension) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    }
    return true;
}

void checkVault(const Run &run, const ArchiveContents &contents)
{
    QSet<QString> ids;
    QSet<QString> fileNames;
    for (const VaultEntry &entry : contents.vault) {
        if (!isPlainFileName(entry.id))
            run.fail("a vault entry's id is no plain file name", describe(entry));
        if (entry.fileName != entry.id
            && !(entry.fileName.startsWith(entry.id + QLatin1Char('.'))
                 && isPlainExtension(entry.fileName.mid(entry.id.size() + 1))))
            run.fail("a vault entry's file name is not its id with a plain extension", describe(entry));
        if (ids.contains(entry.id) || fileNames.contains(entry.fileName.toLower()))
            run.fail("two vault entries meet in one id or one file name", describe(entry));
        ids.insert(entry.id);
        fileNames.insert(entry.fileName.toLower());
        if (entry.size <= 0 || entry.index < 0)
            run.fail("a vault entry has no content or no place in the archive", describe(entry));
    }
}

void unpackAll(const Run &run, const QString &archive, const ArchiveContents &contents)
{
    // Never a name from the archive: one fixed file, removed after each entry.
    const QString unpacked = fuzz::privateFolder() + QStringLiteral("/unpacked");
    for (const VaultEntry &entry : contents.vault) {
        qint64 heard = 0;
        try {
            unpackArchiveEntry(archive, entry.index, unpacked, [&heard](qint64 bytes) { heard += bytes; });
            const qint64 size = QFileInfo(unpacked).size();
            if (size != entry.size || heard != entry.size)
                run.fail("an unpacked vault file is not the size of its entry",
                         describe(entry) + "\nunpacked " + std::to_string(size) + " bytes, progress told "
                             + std::to_string(heard));
        } catch (const BackupError &) {
            // A damaged entry: the restore stops with this message.
        } catch (const std::exception &error) {
            run.fail("unpackArchiveEntry threw an undocumented exception", describe(entry) + "\n" + error.what());
        }
        QFile::remove(unpacked);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The manifest's records hold local wall-clock dates: pin the zone; an explicit TZ wins.
    setenv("TZ", "Europe/London", 0);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Run run{std::string_view(reinterpret_cast<const char *>(data), size)};
    const QString archive = fuzz::privateFolder() + QStringLiteral("/backup.zip");
    fuzz::writeFile(archive, data, size);
    ArchiveContents contents;
    try {
        contents = readBackupArchive(archive);
    } catch (const BackupError &) {
        return 0;
    } catch (const RecordError &) {
        return 0;
    } catch (const std::exception &error) {
        run.fail("readBackupArchive threw an undocumented exception", error.what());
    }
    checkVault(run, contents);
    unpackAll(run, archive, contents);
    return 0;
}
