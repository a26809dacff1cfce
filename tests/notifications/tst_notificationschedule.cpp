// The schedule file: replacing by identifier, cancelling, an unreadable file set aside with its
// bytes kept, one write per change, shown entries never coming back, which entries are due once
// their moment has passed, what is not a file refused without waiting, and the streamed reads
// of a deliverer agreeing with the whole read.

#include "fakes/testsupport.h"
#include "obstacles.h"
#include "platform/notificationschedule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <sys/stat.h>

using namespace orbitra;

namespace {

// Moments in this test are milliseconds, so hourMs is 3,600,000 and the day-long window for late
// entries is 24 * hourMs.
constexpr qint64 hourMs = 3600 * 1000;
// The tests pass this moment, or an offset from it, as the present time, so the edges between not
// yet, due and stale are exact to the millisecond and do not depend on the clock.
constexpr qint64 t0 = 1'740'000'000'000;

// The key follows from the identifier (7 gives key7), but the payload does not: unless one is
// passed, each entry belongs to bill:1. A test that cancels by record must therefore give the
// entries that should survive another payload.
ScheduleChange scheduled(quint32 id, const QString &title, qint64 at = t0, const QString &payload = "bill:1")
{
    return {ScheduleChange::Schedule, {id, QStringLiteral("key%1").arg(id), title, "body", payload, at}};
}

// Fills in the identifier alone. The cancel tests expect an entry with a title, a key and a moment
// to go all the same, so matching must not look at the other fields.
ScheduleChange cancelled(quint32 id)
{
    return {ScheduleChange::Cancel, {id, {}, {}, {}, {}, 0}};
}

// The counterpart for cancelling by payload: the identifier stays 0 and the payload alone selects
// what goes, which may be several entries.
ScheduleChange cancelledRecord(const QString &payload)
{
    return {ScheduleChange::CancelRecord, {0, {}, {}, {}, payload, 0}};
}

// id:title of each entry, soonest first.
QStringList summary(const QList<ScheduledNotification> &entries)
{
    // Does no sorting of its own. The order comes from the list passed in, so comparing two
    // summaries also checks that the schedule put its entries in the right order.
    QStringList list;
    for (const ScheduledNotification &entry : entries)
        list << QStringLiteral("%1:%2").arg(entry.id).arg(entry.title);
    return list;
}

// A schedule file's text with these entries and shown pairs (JSON members, without brackets).
QByteArray scheduleText(const QByteArray &entries, const QByteArray &shown = {})
{
    // The parts are pasted in as they are, so a caller supplies the commas between entries and may
    // pass malformed ones on purpose. Without arguments the result is a valid schedule with two
    // empty lists.
    return R"({"format":"orbitra-notifications","version":1,"entries":[)" + entries + R"(],"shown":[)" + shown
           + "]}";
}

QByteArray entryText(quint32 id, const char *title, qint64 at)
{
    // One arg(id) fills all three %1 places, so identifier 4 gives key bill:4:0 and payload
    // bill:4. The title is not escaped for JSON, so it must hold no quote or backslash.
    return QStringLiteral(R"({"id":%1,"key":"bill:%1:0","title":"%2","body":"b","payload":"bill:%1","at":%3})")
            .arg(id)
            .arg(QLatin1String(title))
            .arg(at)
            .toUtf8();
}

// Uses lstat, so a link is reported as a link and not as what it points to. The answer is 0 when
// nothing is at the path, which matches no real type.
mode_t typeAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Runs call on a thread of its own and answers whether it came back within seconds; a call
// stuck on the pipe is let go so that the test ends.
template <typename Call>
bool returnsPromptly(const test::PlacedObstacle &obstacle, Call call)
{
    // The async policy is needed: a deferred call would not start until someone waited for its
    // result. The future also waits for its thread when destroyed, so this function cannot return
    // while the call is still stuck.
    std::future<void> running = std::async(std::launch::async, call);
    if (running.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
        return true;
    // The call may consist of several operations that each block on the pipe in turn, so one
    // release might not be enough. It is repeated every 50 ms until the whole call has come back.
    while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        obstacle.release();
    return false;
}

}  // namespace

// Lets the type travel through QVariant, which the data columns and QFETCH need. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<ScheduleChange>)
Q_DECLARE_METATYPE(orbitra::test::Obstacle)

class TestNotificationSchedule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // Texts that need escaping come back as they went in (a lone surrogate, which UTF-8 cannot
    // hold, as the '?' of Qt's UTF-8), and the file holds the same bytes whether it was written
    // from the schedule's texts or copied through from the file's own (a delivery's rewrite).
    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("readBack");
        // Quote, backslash and control characters must be escaped in JSON, while € (three bytes in
        // UTF-8) and 🚗 (four) need not be. The two-byte é is in the next row.
        const QString escaped = QStringLiteral("Quote \" back\\slash \n new line \t tab \x01 € 🚗");
        QTest::addRow("escapes and every UTF-8 length") << escaped << escaped;
        // The spaces after the codes matter: a hexadecimal escape takes in all the hex digits that
        // follow, so \x08 directly before "feed" would be read as one long number.
        const QString controls = QStringLiteral("bell \x07 back \x08 feed \x0c return \r unit \x1f delete \x7f é");
        QTest::addRow("control characters") << controls << controls;
        QTest::addRow("a lone high surrogate at the end")
                << QStringLiteral("car ") + QChar(0xD83D) << QStringLiteral("car ?");
        QTest::addRow("a lone low surrogate")
                << QChar(0xDE97) + QStringLiteral(" car") << QStringLiteral("? car");
        // 🚗 is the pair D83D DE97. Of the three units here the first has no partner and becomes
        // '?', while the second joins the third to form the car.
        QTest::addRow("two high surrogates, then a pair")
                << QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE97) << QStringLiteral("?🚗");
        QTest::addRow("empty") << QString() << QString();
    }
    void textsRoundTrip()
    {
        QFETCH(QString, title);
        QFETCH(QString, readBack);
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        ScheduleChange change = scheduled(1, title);
        change.entry.body = title;
        change.entry.key = title;
        QCOMPARE(schedule.apply({change, scheduled(2, QStringLiteral("plain"), t0 + 1)}), QString());
        // A second object reads the file afresh, so the texts compared have really been through
        // it. The entry under test comes first because the plain one is a millisecond later.
        const ScheduledNotification stored = NotificationSchedule(schedule.path()).entries().value(0);
        QCOMPARE(stored.title, readBack);
        QCOMPARE(stored.body, readBack);
        QCOMPARE(stored.key, readBack);

        // Takes the file's bytes up to the list of shown entries. That list changes when a
        // delivery is recorded, so it has to be left out for the two versions to be comparable.
        const auto entriesPart = [&] {
            QFile file(schedule.path());
            if (!file.open(QIODevice::ReadOnly))
                return QByteArray();
            const QByteArray bytes = file.readAll();
            return bytes.left(bytes.indexOf("],\"shown\""));
        };
        const QByteArray written = entriesPart();
        // Guards the comparison below: if the file could not be opened both times, two empty
        // arrays would count as equal.
        QVERIFY(written.contains("\"plain\""));
        // A notification shown that is not in the schedule: the file is rewritten, entries copied.
        QCOMPARE(schedule.markDelivered({ScheduledNotification{9, {}, {}, {}, {}, t0}}, t0), QString());
        QCOMPARE(entriesPart(), written);
    }

    void appliesChangesInOrder_data()
    {
        QTest::addColumn<QList<ScheduleChange>>("changes");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("replace by identifier")
                << QList<ScheduleChange>{scheduled(1, "old"), scheduled(2, "two", t0 + 1), scheduled(1, "new")}
                << QStringList{"1:new", "2:two"};
        // The entry is replaced and also sorted anew: 1 moves from t0 to t0 + 2 and now comes
        // after 2, which is at t0 + 1.
        QTest::addRow("replace moves the moment")
                << QList<ScheduleChange>{scheduled(1, "one"), scheduled(2, "two", t0 + 1), scheduled(1, "one", t0 + 2)}
                << QStringList{"2:two", "1:one"};
        // Identifier 9 is not in the schedule; cancelling it is no error and does not disturb the
        // other changes in the list.
        QTest::addRow("cancel one")
                << QList<ScheduleChange>{scheduled(1, "one"), scheduled(2, "two"), cancelled(1), cancelled(9)}
                << QStringList{"2:two"};
        // Entries 1 and 3 have different keys, key1 and key3, but share the payload bill:1, so one
        // change removes both.
        QTest::addRow("cancel a record whatever its keys")
                << QList<ScheduleChange>{scheduled(1, "one"), scheduled(2, "two", t0, "bill:2"),
                                         scheduled(3, "three", t0, "bill:1"), cancelledRecord("bill:1")}
                << QStringList{"2:two"};
        // Cancelling everything reaches only the entries scheduled before it in the list, so entry
        // 3 stays. Applying the changes in another order would lose it.
        QTest::addRow("cancel all, then schedule")
                << QList<ScheduleChange>{scheduled(1, "one"), scheduled(2, "two"), {ScheduleChange::CancelAll, {}},
                                         scheduled(3, "three")}
                << QStringList{"3:three"};
    }

    void appliesChangesInOrder()
    {
        QFETCH(QList<ScheduleChange>, changes);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        QCOMPARE(schedule.apply(changes), QString());
        // The whole list goes to disk in one write, even in the rows with four changes, so another
        // reader does not find a half-applied list.
        QCOMPARE(schedule.writeCount(), 1);
        // Read back by another reader, as the agent reads what the app wrote.
        QCOMPARE(summary(NotificationSchedule(schedule.path()).entries()), expected);
        // The mask leaves just the read permission of the group and of others, and neither may be
        // set: the file holds the texts of the user's notifications.
        QCOMPARE(QFile(schedule.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void writesOnlyWhatChanged()
    {
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        const QList<ScheduleChange> run{scheduled(1, "one"), scheduled(2, "two")};
        QCOMPARE(schedule.apply(run), QString());
        QCOMPARE(schedule.apply(run), QString());
        QCOMPARE(schedule.apply({cancelled(7)}), QString());
        // Of the three calls so far only the first changed something. The repeated list matched
        // what was stored, and identifier 7 had nothing to cancel.
        QCOMPARE(schedule.writeCount(), 1);
        QCOMPARE(schedule.apply({cancelled(1)}), QString());
        QCOMPARE(schedule.writeCount(), 2);
        // Two keys that share an identifier: the last wins, and the same run again writes nothing.
        const QList<ScheduleChange> shared{scheduled(3, "first"), scheduled(3, "second")};
        QCOMPARE(schedule.apply(shared), QString());
        QCOMPARE(schedule.apply(shared), QString());
        QCOMPARE(schedule.writeCount(), 3);
        // Both entries are at t0, so this also fixes how entries with equal moments are ordered.
        QCOMPARE(summary(schedule.entries()), (QStringList{"2:two", "3:second"}));
    }

    // The app and the agent each keep what they last read; neither may undo the other's change.
    void twoWritersKeepEachOthersChanges()
    {
        QTemporaryDir dir;
        NotificationSchedule app(dir.filePath("notifications.json"));
        NotificationSchedule agent(app.path());
        QCOMPARE(app.apply({scheduled(1, "one"), scheduled(2, "two", t0 + 1)}), QString());
        QCOMPARE(agent.markDelivered({scheduled(1, "one").entry}, t0), QString());
        // The app last saw the file with entry 1 still in it. It has to start from the file as it
        // is now, because writing its own older list plus entry 3 would bring entry 1 back.
        QCOMPARE(app.apply({scheduled(3, "three", t0 + 2)}), QString());
        QCOMPARE(summary(agent.entries()), (QStringList{"2:two", "3:three"}));
        QCOMPARE(app.apply({scheduled(1, "one")}), QString());  // shown by the agent meanwhile
        QCOMPARE(summary(agent.entries()), (QStringList{"2:two", "3:three"}));
    }

    void unreadableFileIsSetAsideAndRebuilt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("truncated") << QByteArray(R"({"format":"orbitra-notifications","version":1,"entries":[{"id":1,)");
        QTest::addRow("garbage") << QByteArray("\x01\x02 not json at all");
        QTest::addRow("another format") << QByteArray(R"({"format":"something-else","version":1,"entries":[]})");
        // Well-formed, but in a version this code does not know. It is treated as unreadable and
        // its bytes are kept, so going back from a newer version does not destroy the schedule.
        QTest::addRow("newer version") << QByteArray(R"({"format":"orbitra-notifications","version":2,"entries":[]})");
        QTest::addRow("format of the wrong kind") << QByteArray(R"({"format":1,"version":1,"entries":[]})");
        QTest::addRow("version of the wrong kind") << QByteArray(R"({"format":"orbitra-notifications","version":"1","entries":[]})");
        // A valid JSON number that fits no integer type, so the range has to be checked before it
        // is converted.
        QTest::addRow("version beyond any whole number")
                << QByteArray(R"({"format":"orbitra-notifications","version":1e300,"entries":[]})");
        QTest::addRow("entry without a moment")
                << QByteArray(R"({"format":"orbitra-notifications","version":1,"entries":[{"id":1,"key":"k","title":"t","body":"b","payload":"p"}]})");
        // A file that exists but holds no bytes counts as damaged, whereas no file at all is
        // simply an empty schedule.
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("entry of the wrong kind")
                << QByteArray(R"({"format":"orbitra-notifications","version":1,"entries":[{"id":"1","key":"k","title":"t","body":"b","payload":"p","at":1}]})");
    }

    void unreadableFileIsSetAsideAndRebuilt()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("notifications.json");
        {
            // The inner block closes the file, which flushes the bytes to disk before the schedule
            // reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        NotificationSchedule schedule(path);
        QString error;
        QVERIFY(schedule.entries(&error).isEmpty());
        QVERIFY(!error.isEmpty());

        // The unreadable content does not make the change fail: the schedule starts again from
        // nothing and holds just the new entry.
        QCOMPARE(schedule.apply({scheduled(5, "five")}), QString());
        QCOMPARE(summary(schedule.entries()), QStringList{"5:five"});
        const QStringList aside = QDir(dir.path()).entryList({"notifications.json.unreadable-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
    }

    // A plan computed just before a moment and written just after it must not bring back what
    // the deliverer has shown; a later moment for the same identifier is a new notification.
    void shownEntriesDoNotComeBack()
    {
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        QCOMPARE(schedule.apply({scheduled(1, "one"), scheduled(2, "two", t0 + hourMs)}), QString());
        const QList<ScheduledNotification> due = NotificationSchedule::dueAt(schedule.entries(), t0);
        QCOMPARE(summary(due), QStringList{"1:one"});
        // Takes entry 1 out and also records that identifier 1 was shown for t0. The calls below
        // depend on that record.
        QCOMPARE(schedule.markDelivered(due, t0), QString());
        QCOMPARE(summary(schedule.entries()), QStringList{"2:two"});

        // Same identifier and same moment as the recorded pair, so the entry is dropped without an
        // error. Two hours later is another moment, and the entry is then accepted.
        QCOMPARE(schedule.apply({scheduled(1, "one")}), QString());
        QCOMPARE(summary(schedule.entries()), QStringList{"2:two"});
        QCOMPARE(schedule.apply({scheduled(1, "one", t0 + 2 * hourMs)}), QString());
        QCOMPARE(summary(schedule.entries()), (QStringList{"2:two", "1:one"}));
    }

    void dueWithinADayOfTheMoment_data()
    {
        // How far the present is past the entry's moment, in milliseconds; negative means the
        // moment is still to come.
        QTest::addColumn<qint64>("late");
        QTest::addColumn<bool>("due");
        QTest::addRow("not yet") << qint64(-1) << false;
        QTest::addRow("at the moment") << qint64(0) << true;
        QTest::addRow("missed by an hour") << hourMs << true;
        // The window includes its end: 86,400,000 ms late is still due, and one millisecond more
        // is not.
        QTest::addRow("missed by a day exactly") << 24 * hourMs << true;
        QTest::addRow("missed by more than a day") << 24 * hourMs + 1 << false;
    }

    void dueWithinADayOfTheMoment()
    {
        QFETCH(qint64, late);
        QFETCH(bool, due);
        const QList<ScheduledNotification> entries{scheduled(1, "one").entry};
        QCOMPARE(NotificationSchedule::dueAt(entries, t0 + late).size(), due ? 1 : 0);
    }

    void refusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("suffix");  // where: the schedule, or its lock beside it
        QTest::addColumn<test::Obstacle>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::addRow("named pipe as the schedule") << "" << test::Obstacle::NamedPipe << "it is a named pipe, not a file";
        QTest::addRow("folder as the schedule") << "" << test::Obstacle::Folder << "it is a folder, not a file";
        // The same obstacle is refused for different reasons. At the schedule's path a link is
        // followed and the device behind it reported; at the lock's path the link itself is
        // refused.
        QTest::addRow("device as the schedule") << "" << test::Obstacle::DeviceLink << "it is a device, not a file";
        QTest::addRow("named pipe as the lock") << ".lock" << test::Obstacle::NamedPipe << "it is a named pipe, not a file";
        QTest::addRow("folder as the lock") << ".lock" << test::Obstacle::Folder << "it is a folder, not a file";
        QTest::addRow("link to a device as the lock") << ".lock" << test::Obstacle::DeviceLink << "it is a link, not a file";
    }

    // Every reader and writer answers at once with the reason, and leaves the thing where it is.
    void refusesWhatIsNotAFile()
    {
        QFETCH(QString, suffix);
        QFETCH(test::Obstacle, obstacle);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("notifications.json");
        NotificationSchedule schedule(path);
        // Written while the way is clear, so that the rows that block the lock still have an entry
        // to read back.
        QCOMPARE(schedule.apply({scheduled(1, "one")}), QString());
        const test::PlacedObstacle placed(path + suffix, obstacle);
        QVERIFY(placed.placed());
        const mode_t type = typeAt(path + suffix);

        QString read, looked, applied, marked;
        QVERIFY(returnsPromptly(placed, [&] {
            schedule.entries(&read);
            schedule.upcoming(t0, {}, 10, &looked);
            applied = schedule.apply({scheduled(2, "two")});
            marked = schedule.markDelivered({scheduled(1, "one").entry}, t0);
        }));
        // An obstacle in place of the schedule stops all four calls, one in place of the lock just
        // the two that write.
        const QStringList errors = suffix.isEmpty() ? QStringList{read, looked, applied, marked} : QStringList{applied, marked};
        for (const QString &error : errors)
            QVERIFY2(error.endsWith(QDir::toNativeSeparators(path + suffix) + QStringLiteral(": ") + reason),
                     qPrintable(error));
        if (!suffix.isEmpty()) {  // reading takes no lock
            QCOMPARE(read, QString());
            QCOMPARE(summary(schedule.entries()), QStringList{"1:one"});
        }
        QCOMPARE(typeAt(path + suffix), type);
        // An obstacle is not a damaged schedule, so it must not be renamed out of the way as
        // unreadable content is.
        QCOMPARE(QDir(dir.path()).entryList({"*.unreadable-*"}), QStringList());
    }

    void streamedReadsAgreeWithTheWholeRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // null: no file
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("damaged");
        const qint64 due = t0 - hourMs, later = t0 + hourMs, stale = t0 - 25 * hourMs;

        QTest::addRow("no file") << QByteArray() << QStringList() << false;
        QTest::addRow("no entries") << scheduleText("") << QStringList() << false;
        QTest::addRow("one") << scheduleText(entryText(1, "one", due)) << QStringList{"1:one"} << false;
        QTest::addRow("out of order")
                << scheduleText(entryText(4, "two hours", t0 + 2 * hourMs) + "," + entryText(2, "due", due) + ","
                                + entryText(1, "stale", stale) + "," + entryText(3, "later", later))
                << QStringList{"1:stale", "2:due", "3:later", "4:two hours"} << false;
        // Neither pair hides the entry: the first has its identifier but another moment, the
        // second its moment but another identifier. Both halves have to match.
        QTest::addRow("shown pairs")
                << scheduleText(entryText(1, "one", due), R"({"id":1,"at":5},{"id":7,"at":)" + QByteArray::number(due) + "}")
                << QStringList{"1:one"} << false;
        QTest::addRow("an identifier given twice: the last counts")
                << scheduleText(entryText(1, "first", due) + "," + entryText(1, "second", later))
                << QStringList{"1:second"} << false;
        // The moment comes before the identifier, and the format after the entries, so nothing can
        // be judged until the end. The "id" nested inside "note" must not be taken for the entry's
        // own.
        QTest::addRow("members in any order, unknown ones skipped")
                << QByteArray(R"({"extra":{"a":[1,{"b":2}]},"entries":[{"at":)" + QByteArray::number(due)
                              + R"(,"payload":"bill:1","note":[{"id":"x"}],"body":"b","title":"one","key":"k","id":1}],)"
                              + R"("version":1,"format":"orbitra-notifications"})")
                << QStringList{"1:one"} << false;
        QTest::addRow("entries listed twice: the last counts")
                << QByteArray(R"({"format":"orbitra-notifications","version":1,"entries":[)" + entryText(1, "gone", later)
                              + R"(],"entries":[)" + entryText(2, "kept", due) + "]}")
                << QStringList{"2:kept"} << false;
        // Cuts off the last three characters, after entry 1 is complete. A streaming reader has
        // already seen a good entry by then and must still give nothing back.
        QTest::addRow("damaged: cut short") << scheduleText(entryText(1, "one", due)).chopped(3) << QStringList() << true;
        QTest::addRow("damaged: not an object") << QByteArray("[1,2]") << QStringList() << true;
        QTest::addRow("damaged: a moment that is text")
                << scheduleText(entryText(1, "one", due) + R"(,{"id":2,"key":"k","title":"t","body":"b","payload":"p","at":"1"})")
                << QStringList() << true;
        // 2147483648 is 2^31, one more than a signed 32-bit number holds, and is refused although
        // the identifier's type here is unsigned.
        QTest::addRow("damaged: an identifier out of range")
                << scheduleText(R"({"id":2147483648,"key":"k","title":"t","body":"b","payload":"p","at":1})")
                << QStringList() << true;
        QTest::addRow("damaged: a shown pair without its moment")
                << scheduleText(entryText(1, "one", due), R"({"id":3})") << QStringList() << true;
        QTest::addRow("damaged: something after the end") << scheduleText("") + "{}" << QStringList() << true;
    }

    // What a deliverer reads as a stream (the due entries, the next moment, whether any is
    // stale) is what the whole read gives; and the streamed rewrite of markDelivered leaves
    // the rest as it was.
    void streamedReadsAgreeWithTheWholeRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath("notifications.json");
        if (!bytes.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        NotificationSchedule schedule(path);
        QString error, streamError;
        const QList<ScheduledNotification> all = schedule.entries(&error);
        QCOMPARE(summary(all), expected);
        QCOMPARE(error.isEmpty(), !damaged);

        // The limit of 100 is far above the number of entries in any row, so nothing due is held
        // back and moreDue must be false.
        const UpcomingNotifications upcoming = schedule.upcoming(t0, {}, 100, &streamError);
        QCOMPARE(streamError, error);
        const QList<ScheduledNotification> due = NotificationSchedule::dueAt(all, t0);
        QCOMPARE(upcoming.due, due);
        QVERIFY(!upcoming.moreDue);
        qint64 next = 0;
        bool stale = false;
        for (const ScheduledNotification &entry : all) {
            // Finds the soonest moment strictly after t0, with 0 standing for none. In the row out
            // of order, t0 + 1 hour wins over t0 + 2 hours.
            if (entry.atMs > t0 && (next == 0 || entry.atMs < next))
                next = entry.atMs;
            stale |= entry.atMs < t0 - NotificationSchedule::missedWindowMs;
        }
        QCOMPARE(upcoming.nextMs, next);
        QCOMPARE(upcoming.stale, stale);
        if (damaged)
            return;

        QCOMPARE(schedule.markDelivered(due, t0), QString());
        QStringList left;
        for (const ScheduledNotification &entry : all) {
            // What should remain is neither due nor stale. In the row out of order, 2 goes as
            // shown and 1 as too old, which leaves 3 and 4.
            if (!due.contains(entry) && entry.atMs >= t0 - NotificationSchedule::missedWindowMs)
                left << QStringLiteral("%1:%2").arg(entry.id).arg(entry.title);
        }
        QCOMPARE(summary(schedule.entries(&error)), left);
        QCOMPARE(error, QString());
        // Nothing more to take out: nothing written.
        const int writes = schedule.writeCount();
        QCOMPARE(schedule.markDelivered(due, t0), QString());
        QCOMPARE(schedule.writeCount(), writes);
    }

    // A deliverer takes the soonest few due entries at a time, leaving out what it has shown.
    void upcomingTakesTheSoonestFewNotShown()
    {
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        QList<ScheduleChange> changes;
        // Added out of order, with moments that follow the identifiers: 1 is at t0 - 99 and 8 at
        // t0 - 92, so all are due and the soonest has the lowest number.
        for (const quint32 id : {5, 1, 8, 3, 7, 2, 6, 4})
            changes << scheduled(id, QString::number(id), t0 - 100 + id);
        QCOMPARE(schedule.apply(changes), QString());
        const ShownMoments shown{{1, t0 - 99}, {3, t0 - 97}};
        // Entries already shown do not use up the limit: 1 and 3 are passed over, three others are
        // taken, and 6, 7 and 8 are left for moreDue to report.
        UpcomingNotifications upcoming = schedule.upcoming(t0, shown, 3);
        QCOMPARE(summary(upcoming.due), (QStringList{"2:2", "4:4", "5:5"}));
        QVERIFY(upcoming.moreDue);
        // Exactly six entries are not yet shown, so a limit of six takes them all and nothing more
        // is due.
        upcoming = schedule.upcoming(t0, shown, 6);
        QCOMPARE(summary(upcoming.due), (QStringList{"2:2", "4:4", "5:5", "6:6", "7:7", "8:8"}));
        QVERIFY(!upcoming.moreDue);
    }

    // Entries too old to be shown late are dropped when the deliverer next writes.
    void deliveryDropsEntriesOlderThanADay()
    {
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        QCOMPARE(schedule.apply({scheduled(1, "old"), scheduled(2, "recent", t0 + 20 * hourMs)}), QString());
        const qint64 now = t0 + 25 * hourMs;
        const QList<ScheduledNotification> due = NotificationSchedule::dueAt(schedule.entries(), now);
        QCOMPARE(summary(due), QStringList{"2:recent"});
        // The list names entry 2 alone, 5 hours late. Entry 1, 25 hours late, is removed by the
        // same write although it was not shown.
        QCOMPARE(schedule.markDelivered(due, now), QString());
        QVERIFY(schedule.entries().isEmpty());
    }
};

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestNotificationSchedule)
#include "tst_notificationschedule.moc"
