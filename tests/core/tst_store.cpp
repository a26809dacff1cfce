/*
 * Checks how OrbitraStore loads, saves and announces its data against a fake preference store held
 * in memory. A test puts texts and flags into the fake, loads the store, changes something and
 * then compares the store's state, the stored text and the order of writes and signals. Records
 * and budget are stored together as one JSON text, while flags such as dark mode have keys of
 * their own. Store calls are coroutines, so tests wait for them with QCoro::waitFor, or with
 * writeErrorOf where a write is meant to fail. Much of the file is about keeping stored data that
 * cannot be read.
 */
#include "core/clock.h"
#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyoperations.h"
#include "notifications/notificationservice.h"
#include "profile/backup.h"
#include "security/securityservice.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::FakePreferenceStore;

namespace {

// The whole payload is one text under this key: tests place it here before a load and compare it
// after a save.
const QString dataKey = QString::fromLatin1(prefkeys::data);
const QString onboardingKey = QString::fromLatin1(prefkeys::onboardingComplete);

// The members stand in the order and number format the store writes, 900.0 included, because the
// save test expects this text back unchanged.
const char *const billJson =
    R"({"id":"b1","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"monthly","recurring":true,"warningDays":[3,0],"paymentHistory":[],"category":"Housing","paid":false})";

// The store is given pointers to the members above it, so it is declared last: it is built after
// them and destroyed before them. The clock stands still at noon on 5 March 2025.
struct Fixture {
    ManualClock clock{DateTime(QDate(2025, 3, 5), 12)};
    FakePreferenceStore prefs;
    OrbitraNotificationService notifications;
    OrbitraSecurityService security;
    OrbitraStore store{&notifications, &prefs, &clock};

    // Blocks until the coroutine has finished, so the checks after it see the loaded state.
    void load() { QCoro::waitFor(store.load()); }
    Json savedPayload() const { return Json::parse(prefs.values.value(dataKey).toString().toStdString()); }
};

}  // namespace

class TestStore : public QObject {
    Q_OBJECT

private slots:
    void load_data()
    {
        QTest::addColumn<QVariant>("data");        // stored payload text, or invalid when absent
        QTest::addColumn<QVariant>("onboarded");   // stored flag, or invalid when absent
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("bills");
        QTest::addColumn<double>("budget");
        QTest::addColumn<bool>("onboardingComplete");
        QTest::addColumn<QStringList>("writes");
        const QString good = QStringLiteral(R"({"bills":[%1],"monthlyBudget":1500})").arg(billJson);
        QTest::addRow("first start") << QVariant() << QVariant() << true << 0 << 0.0 << false << QStringList();
        // A payload without the flag belongs to someone who already uses the program. Onboarding
        // counts as done and the flag is written during the load, the one write expected here.
        QTest::addRow("data from before onboarding")
            << QVariant(good) << QVariant() << true << 1 << 1500.0 << true << QStringList{onboardingKey};
        // A stored flag wins over that guess, even when it is false and there is data.
        QTest::addRow("onboarding stored false")
            << QVariant(good) << QVariant(false) << true << 1 << 1500.0 << false << QStringList();
        // A null list reads as an empty one and a missing budget as 0, so neither makes the
        // payload unreadable.
        QTest::addRow("no budget, null lists")
            << QVariant(QStringLiteral(R"({"bills":null,"vehicles":null})")) << QVariant(true) << true << 0 << 0.0
            << true << QStringList();
        // Onboarding depends on a payload being there, not on it being readable, so the flag is
        // written here too.
        QTest::addRow("not JSON") << QVariant(QStringLiteral("{oops")) << QVariant() << false << 0 << 0.0 << true
                                  << QStringList{onboardingKey};
        QTest::addRow("top level array")
            << QVariant(QStringLiteral("[]")) << QVariant(true) << false << 0 << 0.0 << true << QStringList();
        // The bill is good, yet none is expected: a wrong type in one list refuses the whole
        // payload, so the store does not start with half of it. The next two rows show the same
        // for a record and for the budget.
        QTest::addRow("vehicles is an object")
            << QVariant(QStringLiteral(R"({"bills":[%1],"vehicles":{}})").arg(billJson)) << QVariant(true) << false
            << 0 << 0.0 << true << QStringList();
        QTest::addRow("unreadable record after good ones")
            << QVariant(QStringLiteral(R"({"bills":[%1],"expenses":[{"id":"e"}]})").arg(billJson)) << QVariant(true)
            << false << 0 << 0.0 << true << QStringList();
        QTest::addRow("budget as text")
            << QVariant(QStringLiteral(R"({"bills":[%1],"monthlyBudget":"1500"})").arg(billJson)) << QVariant(true)
            << false << 0 << 0.0 << true << QStringList();
        // Read as UTF-8 bytes and kept aside as text: nothing of it may be lost on the way.
        QTest::addRow("unreadable, with non-ASCII text")
            << QVariant(QStringLiteral(R"({"bills":[{"id":"Zoë 🙂 日本","name":"€"}]})")) << QVariant(true) << false
            << 0 << 0.0 << true << QStringList();
        QTest::addRow("too deeply nested")
            << QVariant(QString(100, QLatin1Char('[')) + QString(100, QLatin1Char(']'))) << QVariant(true) << false
            << 0 << 0.0 << true << QStringList();
    }
    void load()
    {
        QFETCH(QVariant, data);
        QFETCH(QVariant, onboarded);
        QFETCH(bool, readable);
        QFETCH(int, bills);
        QFETCH(double, budget);
        QFETCH(bool, onboardingComplete);
        QFETCH(QStringList, writes);

        Fixture f;
        if (data.isValid())
            f.prefs.values.insert(dataKey, data.toString());
        if (onboarded.isValid())
            f.prefs.values.insert(onboardingKey, onboarded.toBool());
        QSignalSpy announced(&f.store, &OrbitraStore::changed);
        // The expected warnings have to be registered before the load that causes them. Qt Test
        // also fails the test if one of them does not come.
        if (!readable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Orbitra local data could not be read: .+"));
        if (!readable)
            QTest::ignoreMessage(QtWarningMsg, "Orbitra kept the unreadable local data in /kept/orbitra_data_v1");
        f.load();

        QCOMPARE(f.store.bills().size(), bills);
        QVERIFY(f.store.vehicles().isEmpty() && f.store.expenses().isEmpty());
        QCOMPARE(f.store.monthlyBudget(), budget);
        QCOMPARE(f.store.onboardingComplete(), onboardingComplete);
        // Loading writes nothing but a missing onboarding flag, and keeping a payload aside is not
        // counted among these writes.
        QCOMPARE(f.prefs.writes, writes);
        // Loading does not send the changed signal.
        QCOMPARE(announced.count(), 0);
        // An unreadable payload is kept aside whole and left in place.
        if (!readable) {
            QCOMPARE(f.prefs.keptAside.size(), 1);
            QCOMPARE(f.prefs.keptAside.first().second, data.toString());
        } else {
            QVERIFY(f.prefs.keptAside.isEmpty());
        }
        // Whether it could be read or not, the stored text is the same after the load as before.
        if (data.isValid())
            QCOMPARE(f.prefs.values.value(dataKey).toString(), data.toString());
    }

    void flagsLoad()
    {
        Fixture f;
        f.prefs.values.insert(QString::fromLatin1(prefkeys::darkMode), true);
        f.prefs.values.insert(QString::fromLatin1(prefkeys::notificationsEnabled), true);
        f.load();
        QVERIFY(f.store.darkMode());
        QVERIFY(f.store.notificationsEnabled());
        // Other flags alone do not suggest earlier use: without a payload or its own flag,
        // onboarding is still to be done.
        QVERIFY(!f.store.onboardingComplete());
    }

    void saveWritesCompactPayloadInOrder()
    {
        Fixture f;
        const QString stored = QStringLiteral(R"({"bills":[%1],"reminders":[],"documents":[],"vehicles":[],)"
                                              R"("expenses":[],"incomeSources":[],"savingsGoals":[],"monthlyBudget":250.5})")
                                   .arg(billJson);
        // The budget comes first here and six lists are missing. The save must put the budget last
        // and write the missing lists as empty ones.
        f.prefs.values.insert(dataKey, QStringLiteral(R"({"monthlyBudget":250.5,"bills":[%1]})").arg(billJson));
        f.prefs.values.insert(onboardingKey, true);
        f.load();
        QCoro::waitFor(f.store.save());
        QCOMPARE(f.prefs.values.value(dataKey).toString(), stored);
        QCOMPARE(fromStd(dataPayload(f.store.data()).dump()), stored);

        // What was saved loads back to the same state.
        Fixture again;
        // Handing the stored values to a second fixture stands in for a restart.
        again.prefs.values = f.prefs.values;
        again.load();
        QCOMPARE(again.store.data(), f.store.data());
    }

    // What a newer version stored and this one does not read survives a change and its
    // save: the payload's own new list after the budget, a changed record's members after
    // its keys; a record added here has none.
    void unknownMembersSurviveAChangeAndSave()
    {
        orbitra::test::StoreFixture f;
        // The unknown members are placed awkwardly on purpose: one list before the bills, and
        // autopay in the middle of its bill.
        f.prefs.values.insert(dataKey, QStringLiteral(
            R"({"shoppingLists":[{"id":"l1","items":["milk","eggs"]}],"bills":[{"id":"b1","name":"Rent","amount":900.0,)"
            R"("dueDate":"2025-03-01T00:00:00.000","recurrence":"monthly","recurring":true,"autopay":{"day":1},"category":"Housing"}],)"
            R"("monthlyBudget":1500,"sync":{"rev":7}})"));
        f.prefs.values.insert(onboardingKey, true);
        f.load();
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("b1")));
        QCoro::waitFor(addBill(f.store, QStringLiteral("Water"), 30, DateTime(QDate(2025, 3, 20)), QStringLiteral("monthly"),
                                       {3, 0}, QStringLiteral("Utilities")));

        const Json saved = f.savedPayload();
        QStringList keys;
        for (auto it = saved.begin(); it != saved.end(); ++it)
            keys.append(fromStd(it.key()));
        // Iterating the saved object gives its members in written order, so this checks positions
        // as well as names: the eight known keys first, then the two unknown ones.
        QCOMPARE(keys, (QStringList{"bills", "reminders", "documents", "vehicles", "expenses", "incomeSources",
                                    "savingsGoals", "monthlyBudget", "shoppingLists", "sync"}));
        QCOMPARE(fromStd(saved["shoppingLists"].dump()), QStringLiteral(R"([{"id":"l1","items":["milk","eggs"]}])"));
        QCOMPARE(fromStd(saved["sync"].dump()), QStringLiteral(R"({"rev":7})"));
        const Json &paid = saved["bills"][0];
        QCOMPARE(paid["paymentHistory"].size(), size_t(1));  // the change was saved
        // back() is the record's last member, so autopay has moved from the middle to the end with
        // its value intact.
        QCOMPARE(fromStd(paid.back().dump()), QStringLiteral(R"({"day":1})"));
        QCOMPARE(fromStd(std::prev(paid.end()).key()), QStringLiteral("autopay"));
        // The added bill has as many members as a default one writes, which shows that it picked
        // up nothing from its neighbour.
        QCOMPARE(saved["bills"][1].size(), Bill{}.toJson().size());

        // And it loads back to the same state.
        orbitra::test::StoreFixture again;
        again.prefs.values = f.prefs.values;
        again.load();
        QCOMPARE(again.store.data(), f.store.data());
    }

    void clearDataInMemoryKeepsFlags()
    {
        Fixture f;
        f.prefs.values.insert(dataKey, QStringLiteral(R"({"bills":[%1],"monthlyBudget":9})").arg(billJson));
        f.prefs.values.insert(QString::fromLatin1(prefkeys::darkMode), true);
        f.load();
        f.store.clearData();
        QCOMPARE(f.store.data(), StoreData{});
        QVERIFY(f.store.darkMode());
        QVERIFY(f.store.onboardingComplete());
        // The stored text still holds the bill, so clearing reaches memory alone until a save
        // follows.
        QCOMPARE(f.prefs.values.value(dataKey).toString().contains("Rent"), true);
    }

    void darkModeAnnouncesBeforeItsWrite()
    {
        Fixture f;
        f.load();
        QSignalSpy announced(&f.store, &OrbitraStore::changed);
        // Starts at -1 so that a write that did not happen can be told from one that came before
        // the signal, which would give 0. The expected 1 means the signal was sent first, the
        // reverse of a payload change.
        int announcedAtWrite = -1;
        f.prefs.onWrite = [&](const QString &) { announcedAtWrite = int(announced.count()); };
        QCoro::waitFor(f.store.setDarkMode(true));
        QCOMPARE(announcedAtWrite, 1);
        QVERIFY(f.store.darkMode());
        QCOMPARE(f.prefs.flag(QString::fromLatin1(prefkeys::darkMode)), std::optional<bool>(true));
    }

    void failedWriteReachesCallerAndKeepsChange()
    {
        Fixture f;
        f.load();
        f.prefs.failWrites = true;
        // The write fails, and its text comes back to the caller, but the setting stays switched
        // on in memory.
        QCOMPARE(orbitra::test::writeErrorOf(f.store.setDarkMode(true)), QStringLiteral("disk full"));
        QVERIFY(f.store.darkMode());
    }

    void refusedNotificationsStayOff()
    {
        Fixture f;
        f.load();
        QCoro::waitFor(f.notifications.initialize());
        QSignalSpy announced(&f.store, &OrbitraStore::changed);
        // The notification service gives no permission here, so the request to switch on returns
        // false.
        QCOMPARE(QCoro::waitFor(f.store.setNotificationsEnabled(true)), false);
        QVERIFY(!f.store.notificationsEnabled());
        // The refusal is stored as a false flag, not left absent, and it is announced once
        // although the value ends where it started.
        QCOMPARE(f.prefs.flag(QString::fromLatin1(prefkeys::notificationsEnabled)), std::optional<bool>(false));
        QCOMPARE(announced.count(), 1);
    }

    void completeOnboardingSavesThenAnnounces()
    {
        Fixture f;
        f.load();
        QVERIFY(!f.store.onboardingComplete());
        QSignalSpy announced(&f.store, &OrbitraStore::changed);
        QStringList writesSeenAtAnnouncement;
        // Copies the list of writes at the moment of the signal. By then both the flag and the
        // payload must be there, in that order, even on a first run without data.
        connect(&f.store, &OrbitraStore::changed, this, [&] { writesSeenAtAnnouncement = f.prefs.writes; });
        QCoro::waitFor(f.store.completeOnboarding());
        QVERIFY(f.store.onboardingComplete());
        QCOMPARE(announced.count(), 1);
        QCOMPARE(writesSeenAtAnnouncement, (QStringList{onboardingKey, dataKey}));
        QCOMPARE(f.prefs.flag(onboardingKey), std::optional<bool>(true));
    }

    // A payload that cannot be read and cannot be kept aside is never saved over: the store
    // says why, every save is refused, and the stored text stays as it was.
    void unreadablePayloadThatCannotBeKeptIsNeverOverwritten()
    {
        Fixture f;
        // The amount is a text where a number is needed, which is enough to make the payload
        // unreadable.
        const QString stored = QStringLiteral(R"({"bills":[{"id":"b","name":"n","amount":"12","dueDate":"2025-03-05"}]})");
        f.prefs.values.insert(dataKey, stored);
        f.prefs.values.insert(onboardingKey, true);
        f.prefs.failKeepAside = true;
        f.load();
        QVERIFY(f.store.readOnlyReason().contains(QStringLiteral("could not be read")));
        // Both ways to a save are refused, through a change and directly. Allowing either would
        // replace the one copy of the data that exists.
        QVERIFY(!orbitra::test::writeErrorOf(setMonthlyBudget(f.store, 100)).isEmpty());
        QVERIFY(!orbitra::test::writeErrorOf(f.store.save()).isEmpty());
        QCOMPARE(f.prefs.values.value(dataKey).toString(), stored);
        // There is no copy to name in this case, so the message is in readOnlyReason and the
        // notice stays empty.
        QCOMPARE(f.store.notice(), QString());

        // Kept aside, the copy is named once and saving goes on.
        Fixture kept;
        kept.prefs.values.insert(dataKey, stored);
        kept.prefs.values.insert(onboardingKey, true);
        kept.load();
        QCOMPARE(kept.store.readOnlyReason(), QString());
        QCOMPARE(kept.store.notice(),
                 QStringLiteral("Orbitra could not read part of your data. A copy was kept at /kept/orbitra_data_v1."));
        kept.store.dismissNotice();
        QCOMPARE(kept.store.notice(), QString());
        QCoro::waitFor(setMonthlyBudget(kept.store, 100));
        QVERIFY(kept.savedPayload()["monthlyBudget"] == Json(100.0));
    }

    // A failed write stays on show, whoever started it, until a later one succeeds; that one
    // carries everything changed since.
    void failedSaveIsShownUntilALaterOneSucceeds()
    {
        Fixture f;
        f.prefs.values.insert(onboardingKey, true);
        f.load();
        QSignalSpy state(&f.store, &OrbitraStore::saveStateChanged);
        f.prefs.failWrites = true;
        QCOMPARE(orbitra::test::writeErrorOf(setMonthlyBudget(f.store, 250)), QStringLiteral("disk full"));
        QCOMPARE(f.store.saveError(), QStringLiteral("disk full"));
        QCOMPARE(orbitra::test::writeErrorOf(f.store.setDarkMode(true)), QStringLiteral("disk full"));
        // The second failure, from another setting, leaves the signal count at 1: the error was
        // already on show, so its state did not change.
        QCOMPARE(state.count(), 1);

        f.prefs.failWrites = false;
        f.store.retrySave();
        // retrySave gives nothing to wait for, so the check is repeated until the error is gone or
        // the time runs out.
        QTRY_COMPARE(f.store.saveError(), QString());
        QCOMPARE(state.count(), 2);
        QVERIFY(f.savedPayload()["monthlyBudget"] == Json(250.0));
        // The retry also carries the dark mode flag, whose own write had failed, and not just the
        // payload.
        QCOMPARE(f.prefs.flag(QString::fromLatin1(prefkeys::darkMode)), std::optional<bool>(true));
    }

    // Finishing the first run where nothing can be written still lets the user in.
    void onboardingCompletesWhenItsWriteFails()
    {
        Fixture f;
        f.load();
        f.prefs.failWrites = true;
        QSignalSpy announced(&f.store, &OrbitraStore::changed);
        // The failure reaches the caller and stays in saveError, yet onboarding is complete in
        // memory and announced once.
        QCOMPARE(orbitra::test::writeErrorOf(f.store.completeOnboarding()), QStringLiteral("disk full"));
        QVERIFY(f.store.onboardingComplete());
        QCOMPARE(announced.count(), 1);
        QCOMPARE(f.store.saveError(), QStringLiteral("disk full"));
    }

    // The write is on its way before the screens hear of the change.
    void changeIsQueuedForWritingBeforeItIsAnnounced()
    {
        Fixture f;
        // With the flag already stored, the load has nothing to write, so the payload is the one
        // write the list can hold.
        f.prefs.values.insert(onboardingKey, true);
        f.load();
        QStringList writesSeenAtAnnouncement;
        connect(&f.store, &OrbitraStore::changed, this, [&] { writesSeenAtAnnouncement = f.prefs.writes; });
        QCoro::waitFor(setMonthlyBudget(f.store, 80));
        QCOMPARE(writesSeenAtAnnouncement, QStringList{dataKey});
    }

    // What a record member held that could not be read survives the next save, and the
    // backup made from the saved records, exactly as it was written.
    void unreadableMembersSurviveSavesAndBackups()
    {
        // Two members cannot be read: a mileage with a letter and a date in month 13. The record
        // is otherwise complete and in written order, so it can be searched for in the saved text
        // byte for byte.
        const QByteArray vehicle =
                R"({"id":"v1","name":"Van","makeModel":"Ford Transit","registration":"AB12 CDE","mileage":"48k","motDue":"2025-13-45","taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":null,"warningDays":[30,7,0],"serviceEntries":[]})";
        Fixture f;
        f.prefs.values.insert(dataKey, QString::fromUtf8(R"({"bills":[)" + QByteArray(billJson) + R"(],"vehicles":[)"
                                                         + vehicle + R"(],"monthlyBudget":0})"));
        f.prefs.values.insert(onboardingKey, true);
        f.load();
        QCOMPARE(f.store.vehicles().size(), 1);
        // The vehicle is kept, unlike the bill with a bad amount: the date is simply absent and
        // the mileage is 0.
        QVERIFY(!f.store.vehicles()[0].motDue);
        QCOMPARE(f.store.vehicles()[0].mileage, 0);

        // Changing the budget makes the store write the payload again, vehicle included.
        QCoro::waitFor(setMonthlyBudget(f.store, 80));

        const QByteArray saved = f.prefs.values.value(dataKey).toString().toUtf8();
        QVERIFY2(saved.contains(R"("vehicles":[)" + vehicle + "]"), saved.constData());
        const BackupManifest backup = backupManifest(readPayload(saved.toStdString()), false, false,
                                                     QStringLiteral("2025-03-05T12:00:00.000"), {}, {});
        // The backup is built by reading the saved text again, and it has to match that text
        // exactly.
        QCOMPARE(QByteArray::fromStdString(backup.payload), saved);
    }

    void servicesStartInert()
    {
        // The expected number pins the id of a known text, so a change in how ids are made fails
        // here.
        QCOMPARE(notificationId(QStringLiteral("abc")), 440920331u);
        // The limit is the largest signed 32-bit value, so the id also fits where a positive int
        // is wanted.
        QVERIFY(notificationId(QStringLiteral("bill:1741132800000000:3")) <= 2147483647u);
        // The same character is given as UTF-8 and as its two UTF-16 halves, and both must lead to
        // one id.
        QCOMPARE(notificationId(QString::fromUtf8("a\U0001F600")),
                 notificationId(QString(QChar(u'a')) + QChar(0xD83D) + QChar(0xDE00)));
        Fixture f;
        QCoro::waitFor(f.notifications.initialize());
        // Waiting for initialize to finish does not make the service ready here, and a request for
        // permission is answered with false.
        QVERIFY(!f.notifications.initialized());
        QCOMPARE(f.notifications.zoneLabel(), QStringLiteral("London time"));
        QCOMPARE(QCoro::waitFor(f.notifications.requestPermissions()), false);
        QCoro::waitFor(f.security.initialize());
        // No lock is set up, so the service starts unlocked.
        QVERIFY(f.security.unlocked());
        QVERIFY(!f.security.lockEnabled());
    }
};

// The application object exists before the setup and the tests, and the result of qExec becomes
// the exit code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store.moc"
