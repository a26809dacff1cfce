// The schedule file: replacing by identifier, cancelling, an unreadable file set aside with its
// bytes kept, one write per change, shown entries never coming back, and which entries are
// due once their moment has passed.

#include "fakes/testsupport.h"
#include "platform/notificationschedule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orbitra;

namespace {

constexpr qint64 hourMs = 3600 * 1000;
constexpr qint64 t0 = 1'740'000'000'000;

ScheduleChange scheduled(quint32 id, const QString &title, qint64 at = t0, const QString &payload = "bill:1")
{
    return {ScheduleChange::Schedule, {id, QStringLiteral("key%1").arg(id), title, "body", payload, at}};
}

ScheduleChange cancelled(quint32 id)
{
    return {ScheduleChange::Cancel, {id, {}, {}, {}, {}, 0}};
}

ScheduleChange cancelledRecord(const QString &payload)
{
    return {ScheduleChange::CancelRecord, {0, {}, {}, {}, payload, 0}};
}

// id:title of each entry, soonest first.
QStringList summary(const QList<ScheduledNotification> &entries)
{
    QStringList list;
    for (const ScheduledNotification &entry : entries)
        list << QStringLiteral("%1:%2").arg(entry.id).arg(entry.title);
    return list;
}

}  // namespace

Q_DECLARE_METATYPE(QList<ScheduleChange>)

class TestNotificationSchedule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // Texts that need escaping come back exactly as they went in.
    void textsRoundTrip()
    {
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        const QString title = QStringLiteral("Quote \" back\\slash \n new line \t tab \x01 € 🚗");
        QCOMPARE(schedule.apply({scheduled(1, title)}), QString());
        QCOMPARE(NotificationSchedule(schedule.path()).entries().value(0).title, title);
    }

    void appliesChangesInOrder_data()
    {
        QTest::addColumn<QList<ScheduleChange>>("changes");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("replace by identifier")
                << QList<ScheduleChange>{scheduled(1, "old"), scheduled(2, "two", t0 + 1), scheduled(1, "new")}
                << QStringList{"1:new", "2:two"};
        QTest::addRow("replace moves the moment")
                << QList<ScheduleChange>{scheduled(1, "one"), scheduled(2, "two", t0 + 1), scheduled(1, "one", t0 + 2)}
                << QStringList{"2:two", "1:one"};
        QTest::addRow("cancel one")
                << QList<ScheduleChange>{scheduled(1, "one"), scheduled(2, "two"), cancelled(1), cancelled(9)}
                << QStringList{"2:two"};
        QTest::addRow("cancel a record whatever its keys")
                << QList<ScheduleChange>{scheduled(1, "one"), scheduled(2, "two", t0, "bill:2"),
                                         scheduled(3, "three", t0, "bill:1"), cancelledRecord("bill:1")}
                << QStringList{"2:two"};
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
        QCOMPARE(schedule.writeCount(), 1);
        // Read back by another reader, as the agent reads what the app wrote.
        QCOMPARE(summary(NotificationSchedule(schedule.path()).entries()), expected);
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
        QCOMPARE(schedule.writeCount(), 1);
        QCOMPARE(schedule.apply({cancelled(1)}), QString());
        QCOMPARE(schedule.writeCount(), 2);
        // Two keys that share an identifier: the last wins, and the same run again writes nothing.
        const QList<ScheduleChange> shared{scheduled(3, "first"), scheduled(3, "second")};
        QCOMPARE(schedule.apply(shared), QString());
        QCOMPARE(schedule.apply(shared), QString());
        QCOMPARE(schedule.writeCount(), 3);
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
        QTest::addRow("newer version") << QByteArray(R"({"format":"orbitra-notifications","version":2,"entries":[]})");
        QTest::addRow("format of the wrong kind") << QByteArray(R"({"format":1,"version":1,"entries":[]})");
        QTest::addRow("version of the wrong kind") << QByteArray(R"({"format":"orbitra-notifications","version":"1","entries":[]})");
        QTest::addRow("version beyond any whole number")
                << QByteArray(R"({"format":"orbitra-notifications","version":1e300,"entries":[]})");
        QTest::addRow("entry without a moment")
                << QByteArray(R"({"format":"orbitra-notifications","version":1,"entries":[{"id":1,"key":"k","title":"t","body":"b","payload":"p"}]})");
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
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        NotificationSchedule schedule(path);
        QString error;
        QVERIFY(schedule.entries(&error).isEmpty());
        QVERIFY(!error.isEmpty());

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
        QCOMPARE(schedule.markDelivered(due, t0), QString());
        QCOMPARE(summary(schedule.entries()), QStringList{"2:two"});

        QCOMPARE(schedule.apply({scheduled(1, "one")}), QString());
        QCOMPARE(summary(schedule.entries()), QStringList{"2:two"});
        QCOMPARE(schedule.apply({scheduled(1, "one", t0 + 2 * hourMs)}), QString());
        QCOMPARE(summary(schedule.entries()), (QStringList{"2:two", "1:one"}));
    }

    void dueWithinADayOfTheMoment_data()
    {
        QTest::addColumn<qint64>("late");
        QTest::addColumn<bool>("due");
        QTest::addRow("not yet") << qint64(-1) << false;
        QTest::addRow("at the moment") << qint64(0) << true;
        QTest::addRow("missed by an hour") << hourMs << true;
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

    // Entries too old to be shown late are dropped when the deliverer next writes.
    void deliveryDropsEntriesOlderThanADay()
    {
        QTemporaryDir dir;
        NotificationSchedule schedule(dir.filePath("notifications.json"));
        QCOMPARE(schedule.apply({scheduled(1, "old"), scheduled(2, "recent", t0 + 20 * hourMs)}), QString());
        const qint64 now = t0 + 25 * hourMs;
        const QList<ScheduledNotification> due = NotificationSchedule::dueAt(schedule.entries(), now);
        QCOMPARE(summary(due), QStringList{"2:recent"});
        QCOMPARE(schedule.markDelivered(due, now), QString());
        QVERIFY(schedule.entries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNotificationSchedule)
#include "tst_notificationschedule.moc"
