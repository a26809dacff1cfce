// Delivery of the schedule's notifications through a notification receiver of the test's own
// on a private session bus (run-notification-test): at the moment with the right texts, after
// a replacement or a cancel, missed moments once within a day, a jump of the clock, a server
// that is missing and comes back, one deliverer per session, a schedule that is not a file, and
// no notification shown twice when the schedule cannot record that it was shown.

#include "core/clock.h"
#include "fakes/testsupport.h"
#include "obstacles.h"
#include "platform/atomicfile.h"
#include "platform/desktopnotifications.h"
#include "platform/notificationdeliverer.h"
#include "platform/notificationschedule.h"
#include "platform/notifierautostart.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <sys/resource.h>

using namespace orbitra;

namespace {

constexpr qint64 hourMs = 3600 * 1000;

// The system clock moved by an offset: time passes for real, and a test can make it jump.
class ShiftedClock final : public Clock {
public:
    qint64 offsetMs = 0;
    qint64 nowUsecSinceEpoch() const override { return system.nowUsecSinceEpoch() + offsetMs * 1000; }
    qint64 nowMs() const { return nowUsecSinceEpoch() / 1000; }

private:
    SystemClock system;
};

}  // namespace

Q_DECLARE_METATYPE(orbitra::test::Obstacle)
Q_DECLARE_METATYPE(std::optional<orbitra::test::Obstacle>)

// Owns org.freedesktop.Notifications on a connection of its own and records each call.
class Receiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app;
        uint replaces = 0;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;

    explicit Receiver(const QString &connection)
        : m_name(connection), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
        m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~Receiver() override { QDBusConnection::disconnectFromBus(m_name); }

    QStringList summaries() const
    {
        QStringList list;
        for (const Call &call : calls)
            list << call.summary;
        return list;
    }

public slots:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.append({app, replaces, icon, summary, body, actions, hints, timeout});
        return uint(calls.size());
    }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("receiver");
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

namespace {

struct DeliveryFixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("notifications.json"));
    ShiftedClock clock;
    NotificationSchedule app{path};  // the app's side of the schedule

    static ScheduleChange entry(quint32 id, const QString &title, qint64 atMs)
    {
        return {ScheduleChange::Schedule,
                {id, QStringLiteral("bill:%1:0").arg(id), title, QStringLiteral("£45.00 is due today."),
                 QStringLiteral("bill:%1").arg(id), atMs}};
    }

    std::unique_ptr<NotificationDeliverer> deliverer(const QString &connection = QString())
    {
        const QDBusConnection bus = connection.isEmpty()
                                            ? QDBusConnection::sessionBus()
                                            : QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
        auto made = std::make_unique<NotificationDeliverer>(path, &clock, bus);
        made->start();
        return made;
    }
};

// Waits for the deliverer's next look at the schedule to end.
bool settles(NotificationDeliverer &deliverer)
{
    QSignalSpy settled(&deliverer, &NotificationDeliverer::settled);
    return settled.wait(1500);
}

// The task's NotificationError, or empty; QCoro 0.8's waitFor() never returns from a task
// that throws.
QCoro::Task<QString> errorOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const NotificationError &error) {
        co_return error.reason();
    }
    co_return QString();
}

// Writes past a few bytes fail (EFBIG) for as long as it lives.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit small = m_before;
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before {};
};

// Changes the folder the way anything else in the data folder does.
void touch(const QDir &folder, int n)
{
    QFile(folder.filePath(QStringLiteral("other-%1").arg(n))).open(QIODevice::WriteOnly);
}

int receiverCount = 0;
QString freshName()
{
    return QStringLiteral("receiver%1").arg(++receiverCount);
}

}  // namespace

class TestNotificationDelivery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under run-notification-test");
    }

    void deliversAtTheMomentWithItsTexts()
    {
        DeliveryFixture f;
        Receiver receiver(freshName());
        const qint64 later = f.clock.nowMs() + hourMs;
        QCOMPARE(f.app.apply({f.entry(1, "Council tax is due today", f.clock.nowMs() + 300), f.entry(2, "Later", later)}),
                 QString());
        const auto deliverer = f.deliverer();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 2000);
        const Receiver::Call call = receiver.calls.first();
        QCOMPARE(call.app, QStringLiteral("Orbitra"));
        QCOMPARE(call.replaces, 0u);
        QCOMPARE(call.icon, QStringLiteral("orbitra"));
        QCOMPARE(call.summary, QStringLiteral("Council tax is due today"));
        QCOMPARE(call.body, QStringLiteral("£45.00 is due today."));
        QVERIFY(call.actions.isEmpty());
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("orbitra"));
        QCOMPARE(call.timeout, -1);
        // Taken out of the schedule once shown; the timer sleeps until the next one.
        QTRY_COMPARE_WITH_TIMEOUT(f.app.entries().size(), 1, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(deliverer->nextWakeMs(), later, 1000);
    }

    void followsReplacementAndCancel()
    {
        DeliveryFixture f;
        Receiver receiver(freshName());
        const auto deliverer = f.deliverer();
        QVERIFY(settles(*deliverer) || deliverer->delivering());
        const qint64 at = f.clock.nowMs() + 400;
        QCOMPARE(f.app.apply({f.entry(1, "old", at), f.entry(2, "two", at)}), QString());
        QCOMPARE(f.app.apply({f.entry(1, "new", at), {ScheduleChange::Cancel, {2, {}, {}, {}, {}, 0}}}), QString());
        QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 1500);
        QTest::qWait(300);  // and nothing else comes
        QCOMPARE(receiver.summaries(), QStringList{"new"});
    }

    void missedMomentsShownOnceWithinADay()
    {
        DeliveryFixture f;
        Receiver receiver(freshName());
        const qint64 now = f.clock.nowMs();
        QCOMPARE(f.app.apply({f.entry(1, "an hour ago", now - hourMs), f.entry(2, "yesterday", now - 25 * hourMs)}),
                 QString());
        const auto deliverer = f.deliverer();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 1500);
        QTRY_VERIFY_WITH_TIMEOUT(f.app.entries().isEmpty(), 1000);
        deliverer->clockChanged();
        QVERIFY(settles(*deliverer));
        QCOMPARE(receiver.summaries(), QStringList{"an hour ago"});
        QCOMPARE(deliverer->nextWakeMs(), 0);  // nothing left: no wake-ups
    }

    // A resume from suspend or a set clock moves the wall clock past the moment at once.
    void clockJumpRearms()
    {
        DeliveryFixture f;
        Receiver receiver(freshName());
        const qint64 at = f.clock.nowMs() + hourMs;
        QCOMPARE(f.app.apply({f.entry(1, "after the jump", at)}), QString());
        const auto deliverer = f.deliverer();
        QTRY_COMPARE_WITH_TIMEOUT(deliverer->nextWakeMs(), at, 1500);
        QVERIFY(receiver.calls.isEmpty());
        f.clock.offsetMs = hourMs;
        deliverer->clockChanged();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.summaries(), QStringList{"after the jump"}, 1500);
    }

    void missingServerIsRetried()
    {
        DeliveryFixture f;
        QCOMPARE(f.app.apply({f.entry(1, "waiting", f.clock.nowMs() - 1000)}), QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Orbitra could not show bill:1:0: "));
        const auto deliverer = f.deliverer();
        QTRY_VERIFY_WITH_TIMEOUT(deliverer->nextWakeMs() != 0, 1500);
        // Kept, and tried again within the minute rather than at once over and over.
        QCOMPARE(f.app.entries().size(), 1);
        QVERIFY(deliverer->nextWakeMs() <= f.clock.nowMs() + 60 * 1000);
        QVERIFY(deliverer->nextWakeMs() > f.clock.nowMs() + 50 * 1000);

        Receiver receiver(freshName());
        f.clock.offsetMs = 60 * 1000;
        deliverer->clockChanged();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.summaries(), QStringList{"waiting"}, 1500);
    }

    // Two deliverers (an app and an agent) on one session: one holds the name and shows.
    void oneDelivererPerSession()
    {
        DeliveryFixture f;
        Receiver receiver(freshName());
        QCOMPARE(f.app.apply({f.entry(1, "once", f.clock.nowMs() + 200)}), QString());
        auto first = f.deliverer(freshName());
        auto second = f.deliverer(freshName());
        QTRY_VERIFY_WITH_TIMEOUT(first->delivering() || second->delivering(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.calls.size(), 1, 1500);
        QTest::qWait(300);
        QCOMPARE(receiver.calls.size(), 1);
        QVERIFY(first->delivering() != second->delivering());

        // The holder leaves (the agent stops): the other takes over.
        NotificationDeliverer *stays = first->delivering() ? second.get() : first.get();
        QCOMPARE(f.app.apply({f.entry(2, "after", f.clock.nowMs() + 200)}), QString());
        if (first->delivering()) {
            first.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("receiver%1").arg(receiverCount - 1));
        } else {
            second.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("receiver%1").arg(receiverCount));
        }
        QTRY_VERIFY_WITH_TIMEOUT(stays->delivering(), 1500);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.summaries(), (QStringList{"once", "after"}), 1500);
    }

    void scheduleThatIsNotAFileIsRefused_data()
    {
        QTest::addColumn<test::Obstacle>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::addRow("named pipe") << test::Obstacle::NamedPipe << "it is a named pipe, not a file";
        QTest::addRow("folder") << test::Obstacle::Folder << "it is a folder, not a file";
    }

    // The deliverer goes on without waiting, says why once, and delivers once there is a file.
    void scheduleThatIsNotAFileIsRefused()
    {
        QFETCH(test::Obstacle, obstacle);
        QFETCH(QString, reason);
        DeliveryFixture f;
        Receiver receiver(freshName());
        std::unique_ptr<NotificationDeliverer> deliverer;  // goes last: a read stuck on the pipe is let go first
        std::optional<test::PlacedObstacle> placed(std::in_place, f.path, obstacle);
        QVERIFY(placed->placed());
        const QRegularExpression said(QStringLiteral("^Orbitra could not read the notification schedule: cannot read %1: %2$")
                                              .arg(QRegularExpression::escape(f.path), reason));
        QTest::ignoreMessage(QtWarningMsg, said);
        QTest::failOnWarning(said);
        deliverer = f.deliverer();
        QVERIFY(settles(*deliverer));
        for (int n = 0; n < 3; ++n) {
            touch(f.dir.path(), n);
            QVERIFY(settles(*deliverer));
        }
        QVERIFY(receiver.calls.isEmpty());

        placed.reset();
        QCOMPARE(f.app.apply({f.entry(1, "after", f.clock.nowMs() - 1000)}), QString());
        QTRY_COMPARE_WITH_TIMEOUT(receiver.summaries(), QStringList{"after"}, 1500);
    }

    void shownOnceWhenItCannotBeRecorded_data()
    {
        QTest::addColumn<std::optional<test::Obstacle>>("atTheLock");  // none: writes fail instead
        QTest::addRow("folder as the lock") << std::optional(test::Obstacle::Folder);
        QTest::addRow("named pipe as the lock") << std::optional(test::Obstacle::NamedPipe);
        QTest::addRow("read-only lock") << std::optional(test::Obstacle::ReadOnlyFile);
        QTest::addRow("schedule cannot be written") << std::optional<test::Obstacle>();
    }

    // Each due notification is shown once, however often the data folder changes afterwards,
    // and the reason is said once.
    void shownOnceWhenItCannotBeRecorded()
    {
        QFETCH(std::optional<test::Obstacle>, atTheLock);
        DeliveryFixture f;
        Receiver receiver(freshName());
        QCOMPARE(f.app.apply({f.entry(1, "missed", f.clock.nowMs() - 1000), f.entry(2, "soon", f.clock.nowMs() + 300)}),
                 QString());
        std::optional<test::PlacedObstacle> placed;
        std::optional<FileSizeLimit> limit;
        if (atTheLock) {
            placed.emplace(f.path + QStringLiteral(".lock"), *atTheLock);
            if (!placed->placed())
                QSKIP("this file system cannot make a file that root cannot write");
        } else {
            ignoreFileSizeSignal();
            limit.emplace();
        }
        const QRegularExpression said(QStringLiteral("^Orbitra cannot take shown notifications out of the schedule"));
        QTest::ignoreMessage(QtWarningMsg, said);
        QTest::failOnWarning(said);

        const auto deliverer = f.deliverer();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.summaries(), (QStringList{"missed", "soon"}), 2000);
        for (int n = 0; n < 3; ++n) {
            touch(f.dir.path(), n);
            QVERIFY(settles(*deliverer));
        }
        QCOMPARE(receiver.summaries(), (QStringList{"missed", "soon"}));
        QCOMPARE(f.app.entries().size(), 2);  // still there: nothing could take them out
    }

    // Switching on with a server present turns the agent on; emptying the schedule leaves it
    // on (new records schedule again), and only switching off turns it off.
    void permissionAndSwitchFollowTheAgent()
    {
        QTemporaryDir dir;
        const QString program = QStringLiteral("/nonexistent/bin/orbitra-notifier");
        DesktopNotificationFacility facility(dir.filePath("notifications.json"), QDBusConnection::sessionBus(), program);
        QFile::remove(notifierAutostartPath());
        QVERIFY(!QCoro::waitFor(errorOf(facility.requestPermission())).isEmpty());
        QVERIFY(!QFile::exists(notifierAutostartPath()));

        Receiver receiver(freshName());
        QCOMPARE(QCoro::waitFor(errorOf(facility.requestPermission())), QString());
        QFile entry(notifierAutostartPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("\nExec=\"/nonexistent/bin/orbitra-notifier\"\n"));
        QCoro::waitFor(facility.apply({{ScheduleChange::CancelAll, {}}}));
        QVERIFY(QFile::exists(notifierAutostartPath()));
        QCoro::waitFor(facility.setBackgroundDelivery(false));
        QVERIFY(!QFile::exists(notifierAutostartPath()));
    }

    // The agent program delivers while no app runs, and leaves once switched off.
    void agentDeliversWhileTheAppIsClosed()
    {
        QTemporaryDir dir;
        Receiver receiver(freshName());
        const QString entry = dir.filePath("config/autostart/orbitra-notifier.desktop");
        QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
        QFile(entry).open(QIODevice::WriteOnly);
        NotificationSchedule app(dir.filePath("data/orbitra/notifications.json"));
        SystemClock clock;
        const qint64 now = clock.nowUsecSinceEpoch() / 1000;
        QCOMPARE(app.apply({DeliveryFixture::entry(1, "from the agent", now + 500)}), QString());

        QProcess agent;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        agent.setProcessEnvironment(environment);
        agent.start(QStringLiteral(ORBITRA_NOTIFIER), {});
        QVERIFY(agent.waitForStarted(1000));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.summaries(), QStringList{"from the agent"}, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(app.entries().isEmpty(), 1000);

        QVERIFY(QFile::remove(entry));
        QVERIFY(agent.waitForFinished(1500));
        QCOMPARE(agent.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNotificationDelivery)
#include "tst_notificationdelivery.moc"
