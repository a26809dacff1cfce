/*
 * Exercises a preference store that keeps flags and texts in one file, by driving it against real
 * files in temporary folders and comparing both what it answers from memory and the bytes it
 * leaves on disk. A typical test opens a store, awaits one or more changes, lets the store go out
 * of scope and opens a second one on the same path, so that what it reads can only have come from
 * the file. Failures are provoked with real obstacles: damaged bytes, files in place of folders,
 * links to nothing, permissions and a lowered file-size limit. Message handler, umask and resource
 * limits belong to the whole process, so a test that changes one affects the tests after it until
 * it is put back.
 */
#include "fakes/testsupport.h"
#include "platform/filepreferencestore.h"
#include "platform/atomicfile.h"
#include "core/json.h"
#include "core/store.h"
#include "core/clock.h"
#include "money/moneyoperations.h"
#include "notifications/notificationservice.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using orbitra::FilePreferenceStore;
using orbitra::PreferenceWriteError;
using orbitra::test::writeErrorOf;

namespace {

// Runs an event loop until open has finished, and lets an exception from it through, so a test
// that gets past this call has a store that accepts writes. Where open is expected to fail, the
// test uses readErrorOf instead.
void openStore(FilePreferenceStore &store)
{
    QCoro::waitFor(store.open());
}

// A file that cannot be opened answers a marker text rather than empty bytes, so a comparison with
// an empty file does not pass because the file is missing.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

// Replaces the content in place, as a foreign program or an editor would, without going through
// the store. A short write answers false. The file is closed on return, so a store opened next
// sees the bytes.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A preference file: the first line, the header line, the texts' bytes.
QByteArray prefsFile(const QByteArray &header, const QByteArray &texts = QByteArray())
{
    // The header line gives the length of each text in bytes and the texts follow with nothing
    // between them. For example the header {"t":2} with the texts "ab" gives the first line, then
    // {"t":2} and a newline, then ab. The lengths are not checked here, which lets the tests build
    // files whose header and texts disagree.
    return QByteArrayLiteral("orbitra-preferences 1\n") + header + '\n' + texts;
}

// Names carry the time to the second; starting early in a second makes calls that follow
// each other quickly share it, so the name clash is certain rather than likely.
void waitForFreshSecond()
{
    // Returns within the first 200 ms of a second, leaving roughly 800 ms for the calls that must
    // share it. Called at .950 it sleeps in steps of 20 ms until the milliseconds have wrapped
    // round to a small number.
    while (QDateTime::currentDateTime().time().msec() > 200)
        QThread::msleep(20);
}

// Makes a text of exactly the given number of UTF-16 units, mixing one-, two-, three- and
// four-byte UTF-8 characters with the quote and backslash that JSON escapes. The running number
// makes every repetition different, so a lost, doubled or swapped block shows up as a difference.
QString varied(qsizetype size)
{
    const QString unit = QStringLiteral("Zoë 日本 🙂 \"\\ ");
    QString text;
    text.reserve(size + unit.size());
    for (int i = 0; text.size() < size; ++i)
        text += unit + QString::number(i);
    // The cut counts UTF-16 units, so a size that falls inside the emoji would leave half a
    // surrogate pair, which does not survive conversion to UTF-8. The sizes in use avoid that: for
    // 4096, the units numbered 0 to 99 take 10 × 14 + 90 × 15 = 1490, then 162 of 16 take 2592,
    // and the 14 left are the 13 fixed ones and one digit. Check a new size the same way.
    text.truncate(size);
    return text;
}

// Answers how the store differs from the expected value (a bool flag, a QString text, or
// an invalid QVariant for no entry), or an empty text when it does not.
QString mismatch(const FilePreferenceStore &store, const QString &key, const QVariant &expected)
{
    // Both kinds are asked for every time, because a key must answer as one kind only: a flag that
    // replaced a text but left the text behind counts as a mismatch.
    const std::optional<bool> flag = store.flag(key);
    const std::optional<QString> text = store.text(key);
    const QString actual = flag ? QStringLiteral("flag %1").arg(*flag)
                           : text ? QStringLiteral("text of %1 characters").arg(text->size())
                                  : QStringLiteral("nothing");
    // An empty text is a valid QVariant and so does not come this way: a key holding "" and a key
    // that is absent are told apart.
    if (!expected.isValid())
        return flag || text ? QStringLiteral("expected nothing, got %1").arg(actual) : QString();
    // Comparing the optional with a bool is false when there is no flag, so a missing entry is not
    // taken for a stored false.
    if (expected.typeId() == QMetaType::Bool)
        return flag == expected.toBool() && !text ? QString()
                                                  : QStringLiteral("expected flag %1, got %2").arg(expected.toBool()).arg(actual);
    const QString want = expected.toString();
    if (!text || flag)
        return QStringLiteral("expected a text, got %1").arg(actual);
    if (*text == want)
        return {};
    // Only the position of the first difference is reported, since some of the texts are 5 MB
    // long. Expecting "abc" and finding "abd" gives "texts of 3 and 3 characters differ at 2";
    // when one text is the beginning of the other, the position is the length of the shorter one.
    qsizetype at = 0;
    while (at < text->size() && at < want.size() && text->at(at) == want.at(at))
        ++at;
    return QStringLiteral("texts of %1 and %2 characters differ at %3").arg(want.size()).arg(text->size()).arg(at);
}

// Collects what the store writes to the debug console.
class DiagnosticLog {
public:
    // Starts with an empty list, since the lines are shared by all instances. Use one at a time,
    // and declare it before the store it listens to, so that it is still installed while that
    // store is being destroyed.
    DiagnosticLog()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DiagnosticLog::collect);
    }
    // Puts back the handler that was in place before, so the test framework gets its messages
    // again.
    ~DiagnosticLog() { qInstallMessageHandler(m_previous); }
    Q_DISABLE_COPY_MOVE(DiagnosticLog)

    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Qt takes a plain function pointer with no place for an object, which is why this function
    // and the list it fills are static. The mutex is needed because Qt calls the handler on
    // whichever thread writes the message, while the test reads the list on its own.
    static void collect(QtMsgType, const QMessageLogContext &, const QString &line)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(line);
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The one group captures the path of the copy, which is how the tests find a file whose name
// depends on the time.
const QRegularExpression keptLine(QStringLiteral("^Orbitra preferences could not be read: .+; kept as (.+)$"));
// The optional number at the end is what separates two copies made within one second. The name
// starts with that of the file set aside, so this pattern fits tests whose unreadable file is
// preferences.json.
const QRegularExpression keptName(QStringLiteral("^preferences\\.json\\.unreadable-\\d{8}T\\d{6}(-\\d+)?$"));

}  // namespace

// Qt Test runs the private slots in the order they are declared here. A slot whose name ends in
// _data is not a test: it runs before the slot it is named after, which then runs once for each
// row it added. A new test needs its declaration here to be run at all.
class TestFilePreferenceStore : public QObject {
    Q_OBJECT

private slots:
    void missingFileOpensEmptyAndCreatesNothing();
    void roundTrip_data();
    void roundTrip();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void unreadableFilesInOneSecondAreBothKept();
    void fileHoldsTextsAsTheyAre();
    void handWrittenFilesRead_data();
    void handWrittenFilesRead();
    void textsGivenAsUtf8();
    void olderFileIsReadOnce_data();
    void olderFileIsReadOnce();
    void valuesOfOtherKindsAreIgnored();
    void lastWriteWins();
    void queuedWritesLandBeforeTheStoreIsGone();
    void writeBeforeOpenLeavesTheFileAlone();
    void unwritableLocation_data();
    void unwritableLocation();
    void keepAside_data();
    void keepAside();
    void keepAsideTwiceInOneSecond();
    void keepAsideIntoUnwritableLocation();
    void refusedWriteKeepsTheOldFile();
    void readFailuresTouchNothing_data();
    void readFailuresTouchNothing();
    void fileChangedBehindItsBackIsNotOverwritten();
    void filesArePrivateWhateverTheUmask();
    void unreadableDataOnAFullDiskIsNeverOverwritten();
    void textsTheWriterHoldsAreWrittenAgain_data();
    void textsTheWriterHoldsAreWrittenAgain();
    void textsReadLeaveRoomToReadAhead();
    void encodedTextIntoAFolderNotYetMade();
    void replacementEncodedOnTheWriter_data();
    void replacementEncodedOnTheWriter();
};

void TestFilePreferenceStore::missingFileOpensEmptyAndCreatesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later/preferences.json"));
    DiagnosticLog log;
    // The folder "later" does not exist. Opening must take that for a first start, not for a
    // failure, and must leave making the folder to the first write.
    FilePreferenceStore store(path);
    openStore(store);
    QCOMPARE(mismatch(store, QStringLiteral("a"), QVariant()), QString());
    QCOMPARE(log.lines(), QStringList());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("later"))));
}

void TestFilePreferenceStore::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    // The column is a QVariant so that one test body can serve both kinds of value and the
    // removal.
    QTest::addColumn<QVariant>("value");  // flag, text, or invalid for a removal

    const QString key = QStringLiteral("setting");
    QTest::addRow("flag true") << key << QVariant(true);
    QTest::addRow("flag false") << key << QVariant(false);
    QTest::addRow("empty text") << key << QVariant(QStringLiteral(""));
    // Besides several scripts and a joined emoji, this row holds what a line-based or
    // zero-terminated format would break on: carriage return, newline, a NUL and U+2028. The e
    // followed by U+0301 must come back as two characters, not composed into one.
    QTest::addRow("unicode text") << key
                                  << QVariant(QStringLiteral("Zoë ру́сский 日本語 עברית 🙂👩‍👩‍👧 e\u0301 tab\t cr\r nl\n ")
                                              + QChar(0) + QStringLiteral(" \u2028 end"));
    QTest::addRow("5 MB text") << key << QVariant(varied(5 * 1024 * 1024));
    // The text has JSON's own quotes and backslashes in it, and both an escaped and a doubly
    // escaped sequence, so one round of escaping or unescaping too many changes it.
    QTest::addRow("text holding JSON")
            << key << QVariant(QStringLiteral(R"({"bills": [{"name": "say \"hi\"", "path": "C:\\x\\", "u": "\u00e9\\u00e9"}], "end": "\\"})"));
    QTest::addRow("key with quotes and unicode") << QStringLiteral("we\"ird\\ ключ 🙂") << QVariant(QStringLiteral("v"));
    QTest::addRow("removal") << key << QVariant();
}

void TestFilePreferenceStore::roundTrip()
{
    // Each row replaces an entry that already holds a text, so the flag rows also show that
    // changing the kind of a value drops the old one, and the removal row has something to remove.
    // The neighbour shows that rewriting the file for one key carries the others along.
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    // The folders do not exist yet: the first write makes them.
    const QString path = dir.filePath(QStringLiteral("not/yet/preferences.json"));
    {
        FilePreferenceStore store(path);
        openStore(store);
        // writeErrorOf awaits the task and answers an empty text when the write succeeded, so
        // comparing with an empty QString checks for success and prints the message otherwise.
        QCOMPARE(writeErrorOf(store.setText(QStringLiteral("neighbour"), QStringLiteral("stays"))), QString());
        QCOMPARE(writeErrorOf(store.setText(key, QStringLiteral("earlier"))), QString());

        // The call already changes memory, before the task is awaited. The checks below depend on
        // that order: first memory, then the result of the write.
        QCoro::Task<> change = !value.isValid()                       ? store.remove(key)
                               : value.typeId() == QMetaType::Bool ? store.setFlag(key, value.toBool())
                                                                   : store.setText(key, value.toString());
        // Memory answers at once, before the write has landed.
        QCOMPARE(mismatch(store, key, value), QString());
        QCOMPARE(writeErrorOf(std::move(change)), QString());
    }
    // The first store is gone by now, so this one cannot answer from memory or race with a write
    // still under way.
    FilePreferenceStore reread(path);
    openStore(reread);
    QCOMPARE(mismatch(reread, key, value), QString());
    QCOMPARE(reread.text(QStringLiteral("neighbour")), QStringLiteral("stays"));
}

void TestFilePreferenceStore::unreadableFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The length is given because the bytes begin with a NUL, at which a conversion from a plain
    // literal would stop and leave an empty array. The count of 16 takes in the 15 bytes written
    // out and the NUL that ends the literal.
    QTest::addRow("garbage bytes") << QByteArray("\x00\xff\xfe\x01 not json {", 16);
    QTest::addRow("JSON array") << QByteArray(R"([{"a": true}])");
    QTest::addRow("JSON text") << QByteArray(R"("a")");
    // A lone e9 byte is é in Latin-1 but starts a three-byte sequence in UTF-8. The flag "b"
    // beside it is sound, yet the whole file counts as unreadable.
    QTest::addRow("invalid UTF-8 in a text") << QByteArray("{\"a\": \"caf\xe9\", \"b\": true}");
    QTest::addRow("cut off") << QByteArray(R"({"a": true, "b": "half)");
    QTest::addRow("object and trailing garbage") << QByteArray(R"({"a": true} x)");
    QTest::addRow("empty file") << QByteArray();
    QTest::addRow("misspelt first line") << QByteArray("orbitra-preferencez 1\n{\"a\":true}\n");
    // The object is complete and only its newline is missing, so the end of the header cannot be
    // told from a file that was cut off.
    QTest::addRow("header line not ended") << QByteArray("orbitra-preferences 1\n{\"a\":true}");
    QTest::addRow("header not JSON") << prefsFile("{a:true}");
    QTest::addRow("header not an object") << prefsFile("[true]");
    QTest::addRow("header gives a text") << prefsFile(R"({"a":true,"t":"x"})");
    QTest::addRow("negative length") << prefsFile(R"({"a":true,"t":-1})");
    // The length 1.0 equals the one byte that follows, so nothing but the way the number is
    // written can be the reason to refuse it.
    QTest::addRow("fractional length") << prefsFile(R"({"a":true,"t":1.0})", "x");
    QTest::addRow("nested header value") << prefsFile(R"({"a":true,"t":{"u":1}})");
    // The two lengths add up to the two bytes present, so a check of the total alone would accept
    // this file and one of the texts would be lost.
    QTest::addRow("repeated key") << prefsFile(R"({"a":true,"t":1,"t":1})", "xx");
    QTest::addRow("text cut short") << prefsFile(R"({"a":true,"t":10})", "short");
    QTest::addRow("bytes after the texts") << prefsFile(R"({"a":true,"t":3})", "abcdef");
    // The lengths wrap round in 64-bit arithmetic: 18446744073709551615 + 2 comes to 1, exactly
    // the one byte that follows. A reader that adds up first and compares afterwards would accept
    // the file and then read far past its end.
    QTest::addRow("lengths past any file") << prefsFile(R"({"a":true,"t":18446744073709551615,"u":2})", "x");
    // c0 af is a two-byte form of the slash, which UTF-8 allows only as one byte. In the next rows
    // ed a0 80 encodes the surrogate U+D800 and f4 90 80 80 encodes U+110000, one past the last
    // code point.
    QTest::addRow("overlong UTF-8") << prefsFile(R"({"a":true,"t":4})", "ab\xc0\xaf");
    QTest::addRow("UTF-8 surrogate") << prefsFile(R"({"a":true,"t":3})", "\xed\xa0\x80");
    // e2 82 needs a third byte, and the header ends the text "t" there: the x after it belongs to
    // "u". A sequence may not run across the border between two texts.
    QTest::addRow("UTF-8 sequence cut off") << prefsFile(R"({"a":true,"t":2,"u":1})", "\xe2\x82x");
    QTest::addRow("beyond U+10FFFF") << prefsFile(R"({"a":true,"t":4})", "\xf4\x90\x80\x80");
    QTest::addRow("lone continuation byte") << prefsFile(R"({"a":true,"t":1})", "\x80");
}

// Content that cannot be understood must not cost the user the file: opening succeeds with no
// values, the bytes move to a new name beside the old one, and a single line in the log says
// where.
void TestFilePreferenceStore::unreadableFileIsKeptAside()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QVERIFY(writeBytes(path, bytes));

    DiagnosticLog log;
    FilePreferenceStore store(path);
    openStore(store);
    // Several rows hold a readable "a" next to the damage. It must not be answered, since a store
    // filled halfway would write that half back as the whole.
    QCOMPARE(mismatch(store, QStringLiteral("a"), QVariant()), QString());
    QCOMPARE(log.lines().size(), 1);
    const QRegularExpressionMatch line = keptLine.match(log.lines().constFirst());
    QVERIFY2(line.hasMatch(), qPrintable(log.lines().constFirst()));
    const QFileInfo kept(line.captured(1));
    // The copy stays in the same folder, where the user can find it next to the preferences.
    QCOMPARE(kept.absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY2(keptName.match(kept.fileName()).hasMatch(), qPrintable(kept.fileName()));
    QCOMPARE(readBytes(kept.filePath()), bytes);

    // Saving afterwards leaves the kept copy alone, and the next start reads cleanly.
    QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("a"), true)), QString());
    QCOMPARE(readBytes(kept.filePath()), bytes);
    FilePreferenceStore next(path);
    openStore(next);
    QCOMPARE(next.flag(QStringLiteral("a")), true);
    // Still the one line from the first open: the write produced a sound file, and reading it had
    // nothing to report.
    QCOMPARE(log.lines().size(), 1);
}

// The time in the name is the same for both copies, so the second has to get another name instead
// of replacing the first.
void TestFilePreferenceStore::unreadableFilesInOneSecondAreBothKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    const QList<QByteArray> contents{"first {", "second {"};
    DiagnosticLog log;
    waitForFreshSecond();
    for (const QByteArray &bytes : contents) {
        QVERIFY(writeBytes(path, bytes));
        // The store lives for one round only. It has moved the first file away before the next
        // round writes the second one to the same path.
        FilePreferenceStore store(path);
        openStore(store);
    }
    QCOMPARE(log.lines().size(), 2);
    QStringList kept;
    for (const QString &line : log.lines())
        kept.append(keptLine.match(line).captured(1));
    QVERIFY2(kept.at(0) != kept.at(1), qPrintable(kept.join(QLatin1Char(' '))));
    QCOMPARE(readBytes(kept.at(0)), contents.at(0));
    QCOMPARE(readBytes(kept.at(1)), contents.at(1));
}

// Texts are stored as their bytes, neither escaped nor converted, after a header that
// lists every key in order.
void TestFilePreferenceStore::fileHoldsTextsAsTheyAre()
{
    QTemporaryDir dir;
    // The name ends in .dat, the current name of the file; several other tests use .json as the
    // path directly, which the store also takes.
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    const QByteArray note = "Zoë \"quoted\" \\ back\nslash 🙂";
    const QByteArray data = R"({"bills":[{"name":"\u00e9 é"}]})";
    {
        FilePreferenceStore store(path);
        openStore(store);
        QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("dark"), true)), QString());
        QCOMPARE(writeErrorOf(store.setText(QStringLiteral("note"), QString::fromUtf8(note))), QString());
        QCOMPARE(writeErrorOf(store.setUtf8Text(QStringLiteral("data"), data)), QString());
        QCOMPARE(writeErrorOf(store.setText(QStringLiteral("empty"), QString())), QString());
    }
    // Keys appear sorted, not in the order they were set, and the texts follow in that same order:
    // data, the empty text, note. With 32 bytes of data and 31 of note, the header is
    // {"dark":true,"data":32,"empty":0,"note":31}. A null QString is stored as a text of length 0,
    // not left out.
    const QByteArray header = "{\"dark\":true,\"data\":" + QByteArray::number(data.size()) + ",\"empty\":0,\"note\":"
                              + QByteArray::number(note.size()) + "}";
    QCOMPARE(readBytes(path), prefsFile(header, data + note));
}

void TestFilePreferenceStore::handWrittenFilesRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariantMap>("values");  // bool flags, QByteArray texts

    QTest::addRow("nothing") << prefsFile("{}") << QVariantMap();
    QTest::addRow("flags") << prefsFile(R"({"a":true,"b":false})") << QVariantMap{{"a", true}, {"b", false}};
    // The reader has to follow the order of the header, though the store itself writes sorted
    // keys. Here z takes the first three bytes, f is a flag and takes none, a takes the next two
    // and m takes zero.
    QTest::addRow("texts in the header's order")
            << prefsFile(R"({"z":3,"f":true,"a":2,"m":0})", "zzzaa")
            << QVariantMap{{"z", QByteArray("zzz")}, {"f", true}, {"a", QByteArray("aa")}, {"m", QByteArray()}};
    // Anything at all may be inside a text, a header of its own included.
    const QByteArray anything = QByteArrayLiteral("nul \0 \"q\" \\ \n\r\t max \xf4\x8f\xbf\xbf ")
                                + prefsFile(R"({"x":1})", "y");
    // Only the length tells where the text ends, so the copy of a first line and header inside it
    // is not looked at. The bytes f4 8f bf bf in it are U+10FFFF, the highest code point there is,
    // next to the refused one among the unreadable rows.
    QTest::addRow("text holding anything")
            << prefsFile("{\"t\":" + QByteArray::number(anything.size()) + ",\"after\":true}", anything)
            << QVariantMap{{"t", anything}, {"after", true}};
}

void TestFilePreferenceStore::handWrittenFilesRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariantMap, values);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    QVERIFY(writeBytes(path, bytes));

    DiagnosticLog log;
    FilePreferenceStore store(path);
    openStore(store);
    QCOMPARE(log.lines(), QStringList());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it->typeId() == QMetaType::Bool) {
            QCOMPARE(mismatch(store, it.key(), *it), QString());
        } else {
            // Each text is asked for in both forms, since the store can answer the bytes
            // themselves as well as a QString made from them.
            QCOMPARE(store.utf8Text(it.key()), std::optional<QByteArray>(it->toByteArray()));
            QCOMPARE(store.text(it.key()), std::optional<QString>(QString::fromUtf8(it->toByteArray())));
        }
    }
    // Reading alone does not rewrite the file, even when its keys are in an order the store would
    // not have written.
    QCOMPARE(readBytes(path), bytes);
}

// Bytes that are not UTF-8 would leave a file that cannot be read: they are refused, and
// nothing changes.
void TestFilePreferenceStore::textsGivenAsUtf8()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    const QByteArray good = "caf\xc3\xa9 \xf0\x9f\x99\x82";
    const QString key = QStringLiteral("t");
    {
        FilePreferenceStore store(path);
        openStore(store);
        QCOMPARE(writeErrorOf(store.setUtf8Text(key, good)), QString());
        QCOMPARE(store.text(key), std::optional<QString>(QString::fromUtf8(good)));
        const QByteArray before = readBytes(path);

        // The last byte is é in Latin-1. The refusal has to come before anything changes, hence
        // the checks that memory still answers the earlier text and the file has the same bytes.
        const QString error = writeErrorOf(store.setUtf8Text(key, "caf\xe9"));
        QVERIFY2(error.contains(QLatin1String("not UTF-8")), qPrintable(error));
        QCOMPARE(store.utf8Text(key), std::optional<QByteArray>(good));
        QCOMPARE(readBytes(path), before);

        // A refused text does not spoil the store: the next write goes through, and a text given
        // as a QString can be read back as UTF-8.
        QCOMPARE(writeErrorOf(store.setText(QStringLiteral("u"), QStringLiteral("Zoë"))), QString());
        QCOMPARE(store.utf8Text(QStringLiteral("u")), std::optional<QByteArray>("Zo\xc3\xab"));
        QCOMPARE(store.utf8Text(QStringLiteral("missing")), std::nullopt);
    }
    FilePreferenceStore reread(path);
    openStore(reread);
    QCOMPARE(reread.utf8Text(key), std::optional<QByteArray>(good));
}

// Before this format the preferences were JSON in preferences.json. With no file of the new
// name yet, that one is read, and removed once its values are saved in the new one.
void TestFilePreferenceStore::olderFileIsReadOnce_data()
{
    QTest::addColumn<QByteArray>("older");    // preferences.json
    // An empty value means that no file is made, not that an empty one is; an empty file would
    // count as unreadable.
    QTest::addColumn<QByteArray>("current");  // preferences.dat, or none when empty
    QTest::addColumn<QVariant>("value");      // what "k" reads as
    QTest::addColumn<bool>("olderRemains");   // after the first write

    QTest::addRow("older file only") << QByteArray(R"({"k": "old", "f": true})") << QByteArray()
                                     << QVariant(QStringLiteral("old")) << false;
    // The older name does not decide the format. The first line of the content does, so a file in
    // the new layout is read under the old name too.
    QTest::addRow("older file in the new format") << prefsFile(R"({"f":true,"k":3})", "old") << QByteArray()
                                                  << QVariant(QStringLiteral("old")) << false;
    // The two files give "k" different values, which shows which one was read. The older one was
    // not the source here, so the first write does not remove it.
    QTest::addRow("both files: the new one counts") << QByteArray(R"({"k": "old", "f": true})")
                                                    << prefsFile(R"({"f":true,"k":3})", "new")
                                                    << QVariant(QStringLiteral("new")) << true;
    // The file is moved aside when the store opens, so it is gone from its old name without having
    // been removed by the write.
    QTest::addRow("older file unreadable") << QByteArray("{oops") << QByteArray() << QVariant() << false;
}

void TestFilePreferenceStore::olderFileIsReadOnce()
{
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, current);
    QFETCH(QVariant, value);
    QFETCH(bool, olderRemains);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    const QString olderPath = dir.filePath(QStringLiteral("preferences.json"));
    QVERIFY(writeBytes(olderPath, older));
    if (!current.isEmpty())
        QVERIFY(writeBytes(path, current));
    // An invalid value stands for the row whose older file is damaged, which changes what is
    // expected of the log, of the copy and of "f".
    const bool readable = value.isValid();

    DiagnosticLog log;
    {
        FilePreferenceStore store(path);
        openStore(store);
        QCOMPARE(mismatch(store, QStringLiteral("k"), value), QString());
        QCOMPARE(log.lines().size(), readable ? 0 : 1);
        if (!readable) {
            const QRegularExpressionMatch line = keptLine.match(log.lines().constFirst());
            QVERIFY2(line.hasMatch(), qPrintable(log.lines().constFirst()));
            QVERIFY2(keptName.match(QFileInfo(line.captured(1)).fileName()).hasMatch(), qPrintable(line.captured(1)));
            QCOMPARE(readBytes(line.captured(1)), older);
        } else if (current.isEmpty()) {
            QCOMPARE(readBytes(olderPath), older);  // nothing goes before the values are safe
        }
        // This write carries the values taken from the older file into the new one, together with
        // "x". Only after it may the older file disappear, or a crash in between would lose both.
        QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("x"), true)), QString());
    }
    QCOMPARE(QFileInfo::exists(olderPath), olderRemains);
    if (olderRemains)
        QCOMPARE(readBytes(olderPath), older);
    FilePreferenceStore reread(path);
    openStore(reread);
    QCOMPARE(mismatch(reread, QStringLiteral("k"), value), QString());
    // The test sets no "f" itself, so finding it shows that the whole older file was taken over,
    // not just the key looked at first.
    QCOMPARE(mismatch(reread, QStringLiteral("f"), readable ? QVariant(true) : QVariant()), QString());
    QCOMPARE(mismatch(reread, QStringLiteral("x"), true), QString());
}

void TestFilePreferenceStore::valuesOfOtherKindsAreIgnored()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // Deep nesting must be skipped, not overflow the stack or count as unreadable.
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    // "nested" and "text" also occur inside an object. The inner ones must not come up to the top
    // level: "nested" has to be absent and "text" has to answer "kept", not "inner".
    const QByteArray bytes = R"({"flag": true, "number": 3, "null": null, "list": [1, "x"],
        "object": {"text": "inner", "nested": true}, "deep": )" + deep + R"(, "text": "kept"})";
    QVERIFY(writeBytes(path, bytes));

    DiagnosticLog log;
    FilePreferenceStore store(path);
    openStore(store);
    QCOMPARE(log.lines(), QStringList());
    QCOMPARE(mismatch(store, QStringLiteral("flag"), true), QString());
    QCOMPARE(mismatch(store, QStringLiteral("text"), QStringLiteral("kept")), QString());
    for (const char *ignored : {"number", "null", "list", "object", "deep", "nested"})
        QCOMPARE(mismatch(store, QLatin1String(ignored), QVariant()), QString());
    // The ignored values are still in the file after opening, because nothing has been written.
    QCOMPARE(readBytes(path), bytes);
}

void TestFilePreferenceStore::lastWriteWins()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    FilePreferenceStore store(path);
    openStore(store);

    // The slow first write must not land after the quick ones that follow it.
    std::vector<QCoro::Task<>> writes;
    writes.push_back(store.setText(QStringLiteral("note"), varied(5 * 1024 * 1024)));
    for (int i = 0; i < 20; ++i)
        writes.push_back(store.setText(QStringLiteral("note"), QString::number(i)));
    writes.push_back(store.setFlag(QStringLiteral("on"), true));
    writes.push_back(store.setFlag(QStringLiteral("on"), false));
    writes.push_back(store.setText(QStringLiteral("gone"), QStringLiteral("x")));
    writes.push_back(store.remove(QStringLiteral("gone")));
    // A task can only be moved, not copied, so each is handed over to writeErrorOf and its place
    // in the vector is spent afterwards.
    for (QCoro::Task<> &write : writes)
        QCOMPARE(writeErrorOf(std::move(write)), QString());

    FilePreferenceStore reread(path);
    openStore(reread);
    // The loop ends with "19". The flag goes from true to false and "gone" is set and then
    // removed, so each of the three keys would show a write that landed out of turn.
    QCOMPARE(mismatch(reread, QStringLiteral("note"), QStringLiteral("19")), QString());
    QCOMPARE(mismatch(reread, QStringLiteral("on"), false), QString());
    QCOMPARE(mismatch(reread, QStringLiteral("gone"), QVariant()), QString());
}

void TestFilePreferenceStore::queuedWritesLandBeforeTheStoreIsGone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // The size makes it likely that the write is still under way when the scope ends, so the
    // destructor has real work to wait for.
    const QString big = varied(5 * 1024 * 1024);
    {
        FilePreferenceStore store(path);
        openStore(store);
        // Started but never awaited, as when the program quits right after a change.
        store.setText(QStringLiteral("big"), big);
        store.setFlag(QStringLiteral("last"), true);
    }
    FilePreferenceStore reread(path);
    openStore(reread);
    QCOMPARE(mismatch(reread, QStringLiteral("big"), big), QString());
    QCOMPARE(mismatch(reread, QStringLiteral("last"), true), QString());
}

void TestFilePreferenceStore::writeBeforeOpenLeavesTheFileAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    const QByteArray bytes = R"({"a": true, "b": "mine"})";
    QVERIFY(writeBytes(path, bytes));

    FilePreferenceStore store(path);
    // Before open the store does not know what the file holds. A write now would contain "c" alone
    // and wipe out "a" and "b", so it must fail.
    QVERIFY(!writeErrorOf(store.setFlag(QStringLiteral("c"), true)).isEmpty());
    QCOMPARE(readBytes(path), bytes);
}

void TestFilePreferenceStore::unwritableLocation_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("flag") << QStringLiteral("flag");
    QTest::addRow("text") << QStringLiteral("text");
    QTest::addRow("removal") << QStringLiteral("removal");
}

// The failure shows up at the write, not at open: a location with no file in it reads as a first
// start. The message has to name the path, as it is all the user gets to find the cause.
void TestFilePreferenceStore::unwritableLocation()
{
    QFETCH(QString, change);
    QTemporaryDir dir;
    // A regular file where the folder should be: no folder can be made there, even as root.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QVERIFY(writeBytes(blocker, "a file"));
    FilePreferenceStore store(blocker + QStringLiteral("/orbitra/preferences.json"));
    openStore(store);

    const QString key = QStringLiteral("k");
    // The removal concerns a key that was not there, and it must report the failure too, so it may
    // not be skipped as a change without effect.
    QCoro::Task<> write = change == QLatin1String("flag")   ? store.setFlag(key, true)
                          : change == QLatin1String("text") ? store.setText(key, QStringLiteral("t"))
                                                            : store.remove(key);
    const QString error = writeErrorOf(std::move(write));
    QVERIFY2(error.startsWith(QLatin1String("Orbitra preferences could not be saved: ")), qPrintable(error));
    QVERIFY2(error.contains(blocker), qPrintable(error));
    // The change stays in memory for the rest of the session.
    const QVariant expected = change == QLatin1String("flag")   ? QVariant(true)
                              : change == QLatin1String("text") ? QVariant(QStringLiteral("t"))
                                                                : QVariant();
    QCOMPARE(mismatch(store, key, expected), QString());
    QCOMPARE(readBytes(blocker), QByteArray("a file"));
}

void TestFilePreferenceStore::keepAside_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("namePattern");

    // No number is allowed before the ending, since each row gets a folder of its own and no two
    // names can clash.
    const QString stamp = QStringLiteral("\\.unreadable-\\d{8}T\\d{6}\\.json$");
    // The value is deliberately broken JSON. It must be kept byte for byte, as text that could not
    // be understood is just what there is to keep.
    QTest::addRow("JSON and unicode") << QStringLiteral("payload")
                                      << QStringLiteral(R"({"bills": [{"name": "Zoë \"🙂\"", "x": "\\"}]} ]]] not closed)")
                                      << QStringLiteral("^payload") + stamp;
    QTest::addRow("empty value") << QStringLiteral("payload") << QString() << QStringLiteral("^payload") + stamp;
    // The pattern is matched against the file name alone, which has no slash in any case. What
    // catches a key that leads out of the folder is the comparison of folders in the test.
    QTest::addRow("key that looks like a path") << QStringLiteral("../up/and away") << QStringLiteral("v")
                                                << QStringLiteral("^[^/]+") + stamp;
}

void TestFilePreferenceStore::keepAside()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, namePattern);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orbitra/preferences.json"));
    FilePreferenceStore store(path);
    openStore(store);

    // keepAside answers the path of the file it made. The folder "orbitra" does not exist before
    // this call, so it has to be made here and not only by a write of the preferences.
    const QString kept = QCoro::waitFor(store.keepAside(key, value));
    QVERIFY(!kept.isEmpty());
    QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY2(QRegularExpression(namePattern).match(QFileInfo(kept).fileName()).hasMatch(), qPrintable(kept));
    QCOMPARE(readBytes(kept), value.toUtf8());
    // Keeping a value aside is not a change of the preferences, so no preference file comes of it.
    QVERIFY(!QFileInfo::exists(path));
}

void TestFilePreferenceStore::keepAsideTwiceInOneSecond()
{
    QTemporaryDir dir;
    FilePreferenceStore store(dir.filePath(QStringLiteral("preferences.json")));
    openStore(store);

    waitForFreshSecond();
    // Both calls are made before either is awaited, so the second picks its name while the first
    // may not have finished its file yet.
    QCoro::Task<QString> first = store.keepAside(QStringLiteral("payload"), QStringLiteral("one"));
    QCoro::Task<QString> second = store.keepAside(QStringLiteral("payload"), QStringLiteral("two"));
    const QString firstPath = QCoro::waitFor(first);
    const QString secondPath = QCoro::waitFor(second);
    QVERIFY(!firstPath.isEmpty());
    QVERIFY2(firstPath != secondPath, qPrintable(firstPath));
    QCOMPARE(readBytes(firstPath), QByteArray("one"));
    QCOMPARE(readBytes(secondPath), QByteArray("two"));
}

void TestFilePreferenceStore::keepAsideIntoUnwritableLocation()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QVERIFY(writeBytes(blocker, "a file"));
    FilePreferenceStore store(blocker + QStringLiteral("/preferences.json"));
    openStore(store);

    DiagnosticLog log;
    // Unlike a failed write, this failure is not thrown: the answer is an empty path, and the log
    // line names the key whose value could not be kept.
    QCOMPARE(QCoro::waitFor(store.keepAside(QStringLiteral("payload"), QStringLiteral("v"))), QString());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().constFirst().contains(QLatin1String("payload")), qPrintable(log.lines().constFirst()));
}

// A disk that refuses the bytes (here a file-size limit, as a full disk would) must leave the
// previous file whole, and the write must report the failure in the system's words.
void TestFilePreferenceStore::refusedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    {
        FilePreferenceStore store(path);
        openStore(store);
        QCOMPARE(writeErrorOf(store.setText(QStringLiteral("k"), QStringLiteral("kept"))), QString());
    }
    const QByteArray before = readBytes(path);

    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
    // Going over the limit sends SIGXFSZ, which ends the process unless it is ignored. Once
    // ignored, the write fails with an ordinary error that the store can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so an unprivileged process can raise the
    // soft limit again afterwards.
    rlimit tiny = previous;
    // Even the 22 bytes of the first line do not fit, so the new file cannot be completed whatever
    // the text is.
    tiny.rlim_cur = 16;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
    // The error is kept and looked at after the limit is lifted. A failing check returns from the
    // test at once, and made earlier it would leave every later test with files of at most 16
    // bytes.
    QString error;
    {
        FilePreferenceStore store(path);
        openStore(store);
        error = writeErrorOf(store.setText(QStringLiteral("k"), QString(4096, QLatin1Char('x'))));
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(error.startsWith(QLatin1String("Orbitra preferences could not be saved: ")), qPrintable(error));
    // The ending is the system's text for EFBIG, so the cause reaches the user and is not replaced
    // by a general message.
    QVERIFY2(error.endsWith(QLatin1String(": File too large")), qPrintable(error));
    QCOMPARE(readBytes(path), before);
}

// What cannot be read for another reason than its content (not there, not a file, not
// ours to read, a newer format) is a failure of its own: nothing is moved aside, nothing
// written, and the store cannot be used.
void TestFilePreferenceStore::readFailuresTouchNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A link that leads nowhere is not a first start: the target may be on a drive that is not
    // there at the moment, and starting empty would put new preferences in place of the link or
    // the data behind it.
    QTest::addRow("link to nothing") << "dangling link" << "which is not there";
    QTest::addRow("folder is a link to nothing") << "dangling folder" << "which is not there";
    // Opening a FIFO for reading waits until somebody writes to it, so the store has to look at
    // the kind of file first or the program would hang.
    QTest::addRow("FIFO") << "fifo" << "not a regular file";
    QTest::addRow("folder at the path") << "folder" << "not a regular file";
    QTest::addRow("newer format") << "newer" << "newer version of Orbitra (format 2";
    QTest::addRow("older form of a newer format") << "newer legacy" << "newer version of Orbitra (format 7";
    QTest::addRow("no permission") << "no permission" << "Permission denied";
}

void TestFilePreferenceStore::readFailuresTouchNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("orbitra/preferences.dat"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("orbitra"))));
    // The content is valid apart from its format number. It must not be set aside as damaged,
    // since a newer program can still read it.
    const QByteArray newer = "orbitra-preferences 2\n{\"a\":true}\n";
    if (kind == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("unmounted/preferences.dat")), path));
    } else if (kind == QLatin1String("dangling folder")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("unmounted")), dir.filePath(QStringLiteral("synced"))));
        path = dir.filePath(QStringLiteral("synced/preferences.dat"));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("newer")) {
        QVERIFY(writeBytes(path, newer));
    } else if (kind == QLatin1String("newer legacy")) {
        // Only the older JSON file: a newer first line there is no older form.
        path = dir.filePath(QStringLiteral("orbitra/preferences.dat"));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("orbitra/preferences.json")), "orbitra-preferences 7\n{}\n"));
    } else {
        // Root is not held back by permissions, so the file would be read and the test would see
        // the reason for a newer format instead.
        if (::geteuid() == 0)
            QSKIP("root reads every file, whatever its permissions");
        // The content is of a newer format on purpose: if it could be read after all, the reason
        // would speak of format 2 and not of the permission.
        QVERIFY(writeBytes(path, newer));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    // Lists the top folder and "orbitra" in it. A copy set aside, a leftover temporary file or a
    // newly made "unmounted" folder would each add a name. QDir::System is needed because FIFOs
    // and links to nothing are left out of a listing otherwise.
    const auto listing = [&dir] {
        QStringList names;
        for (const QString &folder : {QStringLiteral(""), QStringLiteral("orbitra")})
            names += QDir(dir.filePath(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        return names;
    };
    const QStringList before = listing();

    DiagnosticLog log;
    FilePreferenceStore store(path);
    const std::optional<orbitra::PreferenceReadError> error = orbitra::test::readErrorOf(store.open());
    QVERIFY(error);
    QVERIFY2(error->reason().contains(reason), qPrintable(error->reason()));
    QVERIFY2(error->path().endsWith(QLatin1String(".dat")) || error->path().endsWith(QLatin1String(".json")),
             qPrintable(error->path()));
    // After a failed open the store stays closed to writes, as it does not know what it would
    // replace.
    QVERIFY(!writeErrorOf(store.setFlag(QStringLiteral("b"), true)).isEmpty());
    QCOMPARE(listing(), before);
    if (kind == QLatin1String("newer"))
        QCOMPARE(readBytes(path), newer);
}

// Another program (or another copy of Orbitra) replaced the file after it was read: writing
// the whole of what this store holds would silently undo that, so it is refused, and stays
// refused.
void TestFilePreferenceStore::fileChangedBehindItsBackIsNotOverwritten()
{
    // The second round starts without a file. There the other store expects to find none, and the
    // file made meanwhile by the first store must count as a change just the same.
    for (const bool existedAtStart : {true, false}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.dat"));
        if (existedAtStart) {
            FilePreferenceStore first(path);
            openStore(first);
            QCOMPARE(writeErrorOf(first.setFlag(QStringLiteral("start"), true)), QString());
        }
        FilePreferenceStore mine(path);
        // Both stores open before either writes, so each holds the state from before the other's
        // change.
        FilePreferenceStore other(path);
        openStore(mine);
        openStore(other);
        QCOMPARE(writeErrorOf(mine.setFlag(QStringLiteral("mine"), true)), QString());
        // The other store read the file before that write, and now writes over it unaware.
        const QString otherError = writeErrorOf(other.setFlag(QStringLiteral("other"), true));
        // Had the write gone through, it would have contained "other" but not "mine", because
        // every write puts down the whole of what the store holds.
        QVERIFY2(otherError.contains(QLatin1String("was changed by another program")), qPrintable(otherError));
        // A second attempt must not succeed just because the store has by now seen the changed
        // file.
        QVERIFY(!writeErrorOf(other.setFlag(QStringLiteral("again"), true)).isEmpty());
        // The first store still writes: the file is the one it last wrote.
        QCOMPARE(writeErrorOf(mine.setFlag(QStringLiteral("later"), true)), QString());

        FilePreferenceStore reread(path);
        openStore(reread);
        QCOMPARE(mismatch(reread, QStringLiteral("mine"), true), QString());
        QCOMPARE(mismatch(reread, QStringLiteral("later"), true), QString());
        QCOMPARE(mismatch(reread, QStringLiteral("other"), QVariant()), QString());
    }
}

void TestFilePreferenceStore::filesArePrivateWhateverTheUmask()
{
    // With this mask, folders and files made in the usual way come out as 0755 and 0644, readable
    // by everybody. Private ones therefore show that the store sets the permissions itself.
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("share/orbitra"));
    const QString path = folder + QStringLiteral("/preferences.dat");
    {
        FilePreferenceStore store(path);
        openStore(store);
        QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("a"), true)), QString());
        const QString kept = QCoro::waitFor(store.keepAside(QStringLiteral("payload"), QStringLiteral("v")));
        // Qt gives each class of user one hexadecimal digit, so 0x0077 covers group and others,
        // and an empty result means neither has any access. The octal 077 would be other bits.
        QCOMPARE(QFileInfo(kept).permissions() & 0x0077, QFileDevice::Permissions());
    }
    // A file that could not be read is set aside as private as it was written.
    QVERIFY(QFile::remove(path));
    QVERIFY(writeBytes(path, "not preferences"));
    // In Qt's digits this is reading and writing for the owner and reading for group and others,
    // the equivalent of 0644. The copy must not take over those open permissions.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
    {
        FilePreferenceStore store(path);
        openStore(store);
        QCOMPARE(store.keptAsideAtOpen().isEmpty(), false);
        QCOMPARE(QFileInfo(store.keptAsideAtOpen()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("a"), true)), QString());
    }
    ::umask(previous);

    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // Read and write access to a folder is useless without the right to enter it, hence 0700 here
    // and 0600 for the file.
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

// With unreadable records on a disk too full to keep a copy of them, the store opens
// read-only: no change is ever written over the only copy.
void TestFilePreferenceStore::unreadableDataOnAFullDiskIsNeverOverwritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    // The payload is valid JSON, so the preference store reads it without complaint; it is the
    // records' owner above it that cannot make sense of it. The last expense, added below, has no
    // amount while the others have one.
    QString payload = QStringLiteral(R"({"bills":[{"id":"b","name":"n","amount":"12","dueDate":"2025-03-05"}],"expenses":[)");
    for (int i = 0; i < 200; ++i)
        payload += QStringLiteral(R"({"id":"e%1","date":"2025-03-05","amount":%1},)").arg(i);
    // The entries before this one take at least 43 bytes each, so 200 of them come to more than
    // 8600 bytes, far over the limit of 1024 set below.
    payload += QStringLiteral(R"({"id":"last","date":"2025-03-05"}]})");
    {
        FilePreferenceStore store(path);
        openStore(store);
        QCOMPARE(writeErrorOf(store.setText(QString::fromLatin1(orbitra::prefkeys::data), payload)), QString());
        QCOMPARE(writeErrorOf(store.setFlag(QString::fromLatin1(orbitra::prefkeys::onboardingComplete), true)), QString());
    }
    const QByteArray before = readBytes(path);

    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
    // Without this the first write over the limit would end the test program by a signal instead
    // of failing.
    orbitra::ignoreFileSizeSignal();
    rlimit tiny = previous;
    tiny.rlim_cur = 1024;  // room for small files, not for a copy of the records
    QVERIFY(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
    QString readOnly;
    QString saveError;
    {
        orbitra::ManualClock clock{orbitra::DateTime(QDate(2025, 3, 5), 12)};
        FilePreferenceStore prefs(path);
        orbitra::OrbitraNotificationService notifications;
        // It works through pointers to the three objects above it, so they are declared first and
        // destroyed after it.
        orbitra::OrbitraStore store(&notifications, &prefs, &clock);
        DiagnosticLog log;
        QCoro::waitFor(store.load());
        readOnly = store.readOnlyReason();
        // The budget is an ordinary change, small in itself, but saving it would rewrite the
        // records as well. It has to be refused rather than cost the only copy.
        saveError = writeErrorOf(setMonthlyBudget(store, 500));
    }
    setrlimit(RLIMIT_FSIZE, &previous);

    // The reason has to name the file, so that the user knows which data is still there untouched.
    QVERIFY2(readOnly.contains(path), qPrintable(readOnly));
    QVERIFY(!saveError.isEmpty());
    QCOMPARE(readBytes(path), before);
}

// The application object has to exist before the tests run, as waiting for a task runs an event
// loop. qExec answers the number of failed tests, so the program ends with 0 only when all passed.
int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestFilePreferenceStore test;
    return QTest::qExec(&test, argc, argv);
}

void TestFilePreferenceStore::textsTheWriterHoldsAreWrittenAgain_data()
{
    QTest::addColumn<QString>("how");  // how the text came to be held by the writer alone
    QTest::addRow("released after open") << QStringLiteral("released");
    // The first write removes the older file, so the text has to be carried into the new file
    // before its only source goes away.
    QTest::addRow("released after open from the older file") << QStringLiteral("released from older");
    QTest::addRow("encoded on the writer") << QStringLiteral("encoded");
    QTest::addRow("encoded, and that write failed") << QStringLiteral("encoded, failed");
}

// Memory keeps no copy of a large text once the writer has it; every later write, even of
// a flag, still carries it, and a read still answers it.
void TestFilePreferenceStore::textsTheWriterHoldsAreWrittenAgain()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    const QString key = QStringLiteral("data");
    const QString text = varied(4096) + QStringLiteral(" ключ 🙂");
    const QByteArray bytes = text.toUtf8();
    if (how == QLatin1String("released")) {
        FilePreferenceStore earlier(path);
        openStore(earlier);
        QCOMPARE(writeErrorOf(earlier.setText(key, text)), QString());
    } else if (how == QLatin1String("released from older")) {
        // Dumping the text as a JSON string adds the quotes and escapes it needs to be embedded in
        // the object by hand.
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("preferences.json")),
                           QByteArrayLiteral("{\"data\": ") + QByteArray::fromStdString(orbitra::Json(bytes.toStdString()).dump())
                                   + '}'));
    }
    {
        FilePreferenceStore store(path);
        openStore(store);
        if (how.startsWith(QLatin1String("released"))) {
            // From here on memory no longer has the text, so the reads and writes that follow have
            // to get it from where the writer keeps it.
            store.releaseText(key);
        } else {
            rlimit previous {};
            QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
            orbitra::ignoreFileSizeSignal();
            rlimit tiny = previous;
            tiny.rlim_cur = 1024;  // too small for the text
            if (how.endsWith(QLatin1String("failed")))
                QVERIFY(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
            // The encoder captures the bytes by value because it is kept and called later on the
            // writer, not during this call.
            const QString error = writeErrorOf(store.setEncodedText(key, [bytes](const orbitra::TextSink &sink) {
                const std::string_view text(bytes.constData(), size_t(bytes.size()));
                // The split counts bytes. The first four units take 21 bytes each, and 16 more end
                // just behind the emoji of the fifth, so neither piece ends inside a character.
                sink(text.substr(0, 100));  // in pieces, as the payload comes
                sink(text.substr(100));
            }));
            setrlimit(RLIMIT_FSIZE, &previous);
            QCOMPARE(error.isEmpty(), !how.endsWith(QLatin1String("failed")));
        }
        // This holds for the failed write too: the new text counts for the session though it did
        // not reach the disk, and the writes below, with the limit lifted, bring it there.
        QCOMPARE(mismatch(store, key, text), QString());
        QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("later"), true)), QString());
        // A second write, because the first has replaced the file the text was in. The text must
        // come through a file the store rewrote itself as well as through the original one.
        QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("later"), false)), QString());
        QCOMPARE(mismatch(store, key, text), QString());
    }
    FilePreferenceStore reread(path);
    openStore(reread);
    QCOMPARE(mismatch(reread, key, text), QString());
    QCOMPARE(mismatch(reread, QStringLiteral("later"), false), QString());
}

void TestFilePreferenceStore::encodedTextIntoAFolderNotYetMade()
{
    QTemporaryDir dir;
    // The encoded text is the very first write, so this route has to make both missing folders
    // itself and cannot rely on an earlier setText having done it.
    const QString path = dir.filePath(QStringLiteral("new/folder/preferences.dat"));
    const QString text = varied(3000);
    {
        FilePreferenceStore store(path);
        openStore(store);
        const QByteArray bytes = text.toUtf8();
        QCOMPARE(writeErrorOf(store.setEncodedText(QStringLiteral("data"), [bytes](const orbitra::TextSink &sink) {
                     sink(std::string_view(bytes.constData(), size_t(bytes.size())));
                 })),
                 QString());
    }
    FilePreferenceStore reread(path);
    openStore(reread);
    QCOMPARE(mismatch(reread, QStringLiteral("data"), text), QString());
}

// The payload's parser reads a little past a text's end; a text read from the file has room
// for that, so that it is parsed where it is rather than copied first.
void TestFilePreferenceStore::textsReadLeaveRoomToReadAhead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    {
        FilePreferenceStore earlier(path);
        openStore(earlier);
        QCOMPARE(writeErrorOf(earlier.setText(QStringLiteral("a"), varied(5000))), QString());
        QCOMPARE(writeErrorOf(earlier.setText(QStringLiteral("b"), QString())), QString());
    }
    FilePreferenceStore store(path);
    openStore(store);
    // The empty text is included because it has no bytes of its own and could easily come back
    // without a buffer behind it.
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("b")}) {
        const std::optional<QByteArray> text = store.utf8Text(key);
        QVERIFY(text);
        QVERIFY2(text->capacity() - text->size() >= orbitra::readAheadBytes, qPrintable(key));
    }
}

void TestFilePreferenceStore::replacementEncodedOnTheWriter_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addRow("written") << QStringLiteral("written");
    QTest::addRow("refused by the disk") << QStringLiteral("refused");
    QTest::addRow("the text could not be made") << QStringLiteral("throws");
}

// Several values written as one, a text among them made on the writer as a save makes it:
// all land, or none does and memory and every later write keep the values from before.
void TestFilePreferenceStore::replacementEncodedOnTheWriter()
{
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.dat"));
    const QString key = QStringLiteral("data");
    const QString oldText = varied(4096) + QStringLiteral(" old");
    const QString newText = varied(8192) + QStringLiteral(" new 🙂");
    {
        FilePreferenceStore earlier(path);
        openStore(earlier);
        QCOMPARE(writeErrorOf(earlier.setText(key, oldText)), QString());
    }
    FilePreferenceStore store(path);
    openStore(store);
    store.releaseText(key);  // as the records' owner does once it has read them

    // The encoder runs on another thread and may be copied on the way there. The shared pointer
    // lets every copy write to the one place the test reads after the task has finished.
    auto madeOn = std::make_shared<QThread *>(nullptr);
    const QByteArray bytes = newText.toUtf8();
    const bool fails = outcome != QLatin1String("written");
    orbitra::TextEncoder encode = [madeOn, bytes, outcome](const orbitra::TextSink &sink) {
        *madeOn = QThread::currentThread();
        // The whole text is handed over before the exception is thrown, so bytes the writer has
        // already taken must be given up again.
        sink(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (outcome == QLatin1String("throws"))
            throw std::runtime_error("no memory");
    };
    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
    orbitra::ignoreFileSizeSignal();
    rlimit tiny = previous;
    // In UTF-8 the old text has 5941 bytes and the new one 11834. With the first line and the
    // header the old file is 5977 bytes, just under the limit, so a change to either text or to
    // varied needs this number checked again.
    tiny.rlim_cur = 6000;  // room for the old text, not the new one
    if (outcome == QLatin1String("refused"))
        QVERIFY(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
    // The encoder supplies the text for "data", and the empty byte array only fills the place of a
    // text given directly. The flag goes along to show that the values stand or fall together.
    const QString error = writeErrorOf(store.replaceValues(
            {{key, QByteArray(), encode}, {QStringLiteral("flag"), true}}));
    setrlimit(RLIMIT_FSIZE, &previous);

    QCOMPARE(error.isEmpty(), !fails);
    QVERIFY(*madeOn);
    // Making a large text on the calling thread would hold up the program during a save, so the
    // encoder must have run on another one.
    QVERIFY(*madeOn != QThread::currentThread());
    // A failure here brings back the earlier values in memory. That differs from a single change
    // such as setFlag, which stays in memory even when its write fails.
    const QString expected = fails ? oldText : newText;
    const QVariant flag = fails ? QVariant() : QVariant(true);
    QCOMPARE(mismatch(store, key, expected), QString());
    QCOMPARE(mismatch(store, QStringLiteral("flag"), flag), QString());
    // The failed replacement must not block the store or leave parts behind: this write succeeds
    // and carries the text that counts, which was released from memory and has to be fetched
    // again.
    QCOMPARE(writeErrorOf(store.setFlag(QStringLiteral("later"), true)), QString());
    QCOMPARE(mismatch(store, key, expected), QString());

    FilePreferenceStore reread(path);
    openStore(reread);
    QCOMPARE(mismatch(reread, key, expected), QString());
    QCOMPARE(mismatch(reread, QStringLiteral("flag"), flag), QString());
    QCOMPARE(mismatch(reread, QStringLiteral("later"), true), QString());
}

#include "tst_filepreferencestore.moc"

