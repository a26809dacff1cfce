/*
 * Checks the app lock from the stored entries up to the lock screen and the PIN dialogs, using
 * fakes for the keyring, the device prompt and the clock. A Security object plays the machine: its
 * store, marker file and clock stay, while start() replaces the service as a restart of the app
 * would. Tests prepare or spoil the stored state, start a service, then compare its state, its
 * changed signal and the log of writes. The lock state is spread over keyring entries and the
 * marker file, and many tests check what happens when the two disagree.
 */
#include "core/clock.h"
#include "fakes/fakesecurity.h"
#include "fakes/testsupport.h"
#include "security/pinhash.h"
#include "security/pinviews.h"
#include "security/securityservice.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orbitra;
using namespace orbitra::test;

namespace {

// The key constants are Latin-1 character strings; they are turned into QString once here to serve
// as keys of the fake store's map.
const QString pinKey = QString::fromLatin1(securekeys::pin);
const QString lockKey = QString::fromLatin1(securekeys::lockEnabled);
const QString deviceKey = QString::fromLatin1(securekeys::deviceUnlockEnabled);
const QString retryKey = QString::fromLatin1(securekeys::retry);

// The secure store, the data folder and the platform outlive any one service, as they
// outlive a run.
struct Security {
    FakeSecureStore store;
    FakeDeviceAuthenticator device;
    // Microseconds since the epoch. The cast to qint64 comes before the multiplication, which
    // would overflow an int.
    ManualClock clock{qint64(1'750'000'000) * 1'000'000};
    QTemporaryDir data;
    // Built from data, so data must stay declared above it: members are initialised in the order
    // of their declaration.
    const QString markerPath = data.filePath(QStringLiteral("applock.json"));
    // Declared last so that it is destroyed first, while the store, device and clock it points to
    // still exist.
    std::unique_ptr<OrbitraSecurityService> service;

    // A new run over what is stored.
    OrbitraSecurityService &start()
    {
        // Assigning the new service destroys the one before. A reference from an earlier start()
        // is dead from then on, so tests take a new one after each restart.
        service = std::make_unique<OrbitraSecurityService>(&store, &device, &clock);
        service->setMarkerPath(markerPath);
        QCoro::waitFor(service->initialize());
        // Dropping what the start itself logged lets a test compare the log with the writes of its
        // own steps from index 0.
        store.log.clear();
        return *service;
    }
    // A run with this PIN (stored as a hash) in force.
    OrbitraSecurityService &startLocked(const QString &pin)
    {
        // Replaces the whole map, so device unlock and retry entries of an earlier run are gone
        // too. The marker file is not touched and still has its say in start().
        store.values = {{pinKey, pinhash::hash(pin)}, {lockKey, QStringLiteral("1")}};
        return start();
    }
    bool unlock(const QString &pin) { return QCoro::waitFor(service->unlockWithPin(pin)); }
};

using Entries = QHash<QString, QString>;

// The message of the E the task ends with, or none (QCoro::waitFor never returns from a
// task that throws).
template <typename E>
std::optional<QString> thrown(QCoro::Task<> task)
{
    // The task is passed as a parameter, so it lives in the coroutine's own frame. The exception
    // becomes a return value before waitFor sees the end of the task; an exception of a type other
    // than E is not caught here.
    return QCoro::waitFor([](QCoro::Task<> running) -> QCoro::Task<std::optional<QString>> {
        try {
            co_await running;
        } catch (const E &e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return std::nullopt;
    }(std::move(task)));
}

// Drops the bool so that changePin's task fits thrown(). An exception passes through co_await
// unchanged, which is the part the caller wants.
QCoro::Task<> ignoring(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

}  // namespace

// Each test and each row builds its own Security, with an empty store and a temporary folder that
// goes away with it, so no lock state passes between them.
class TestSecurityService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestSupport(); }

    void initialize_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<bool>("deviceAvailable");
        QTest::addColumn<bool>("lockEnabled");
        QTest::addColumn<bool>("deviceUnlockEnabled");
        // Hashing is slow by design, so the rows share one hash. It is made before the services
        // start, as a run would find it in the keyring.
        const QString hash = pinhash::hash(QStringLiteral("2468"));
        const QString one = QStringLiteral("1");
        QTest::addRow("nothing stored") << Entries{} << true << false << false;
        QTest::addRow("hashed PIN, lock on") << Entries{{pinKey, hash}, {lockKey, one}} << true << true << false;
        QTest::addRow("plain PIN of an earlier version")
            << Entries{{pinKey, QStringLiteral("2468")}, {lockKey, one}} << true << true << false;
        // The flag alone must not lock: with no PIN to compare against, nobody could open the app
        // again.
        QTest::addRow("lock on without a PIN") << Entries{{lockKey, one}} << true << false << false;
        QTest::addRow("lock on with an empty PIN") << Entries{{pinKey, QString()}, {lockKey, one}} << true << false << false;
        // "1" is the one value that turns a flag on. "true", " 1" and "yes" are read as off,
        // without trimming or conversion.
        QTest::addRow("lock flag 'true'") << Entries{{pinKey, hash}, {lockKey, QStringLiteral("true")}} << true << false << false;
        QTest::addRow("lock flag ' 1'") << Entries{{pinKey, hash}, {lockKey, QStringLiteral(" 1")}} << true << false << false;
        QTest::addRow("lock off, PIN kept") << Entries{{pinKey, hash}, {lockKey, QStringLiteral("0")}} << true << false << false;
        QTest::addRow("device unlock on, supported")
            << Entries{{pinKey, hash}, {lockKey, one}, {deviceKey, one}} << true << true << true;
        // The user's choice stays stored but has no effect in this run, so it comes back when the
        // device supports it again.
        QTest::addRow("device unlock on, not supported this run")
            << Entries{{pinKey, hash}, {lockKey, one}, {deviceKey, one}} << false << true << false;
        QTest::addRow("device flag 'yes'")
            << Entries{{pinKey, hash}, {lockKey, one}, {deviceKey, QStringLiteral("yes")}} << true << true << false;
    }
    void initialize()
    {
        // The alias Entries is needed here: the comma in QHash<QString, QString> would be read by
        // the macro as the start of another argument.
        QFETCH(Entries, entries);
        QFETCH(bool, deviceAvailable);
        Security s;
        s.store.values = entries;
        // Set before start(), because initialize() asks the device whether it is available.
        s.device.available = deviceAvailable;
        OrbitraSecurityService &service = s.start();
        QFETCH(bool, lockEnabled);
        QFETCH(bool, deviceUnlockEnabled);
        QCOMPARE(service.lockEnabled(), lockEnabled);
        // A start is open exactly when no lock is in force; there is no state in which the lock is
        // on and the app opens by itself.
        QCOMPARE(service.unlocked(), !lockEnabled);
        QCOMPARE(service.deviceUnlockEnabled(), deviceUnlockEnabled);
        QCOMPARE(service.deviceSupported(), deviceAvailable);
        QVERIFY(service.notice().isEmpty());
        QCOMPARE(s.store.values, entries);  // reading changes nothing
    }

    // Nothing stored can be used: run without a lock, say so, and leave the entries for a
    // later version (or a keyring that unlocks) to read.
    void unusableStoreRunsUnlockedAndKeepsEntries_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<bool>("notice");
        const QString one = QStringLiteral("1");
        // A failed read leaves the notice empty, while an entry that was read but cannot be used
        // gives one. In these rows no marker file says that a PIN was set, so the run is open;
        // startWithoutAPinToCheck covers the runs with a marker.
        QTest::addRow("keyring locked") << Entries{{pinKey, QStringLiteral("2468")}, {lockKey, one}} << true << false;
        QTest::addRow("garbage PIN") << Entries{{pinKey, QStringLiteral("not a pin")}, {lockKey, one}} << false << true;
        // All digits, but more than six, so it is neither a plain PIN of 4 to 6 digits nor a hash.
        QTest::addRow("seven digits") << Entries{{pinKey, QStringLiteral("1234567")}, {lockKey, one}} << false << true;
        QTest::addRow("hash of another algorithm")
            << Entries{{pinKey, QStringLiteral("$argon2i$v=19$m=65536,t=3,p=1$c2FsdHNhbHQ$aGFzaGhhc2g")}, {lockKey, one}}
            << false << true;
        // Argon2 gives its memory cost in KiB, and 4294967295 KiB is just under 4 TiB. Such an
        // entry must be refused when it is read, not when an unlock tries to reserve the memory.
        QTest::addRow("hash asking for 4 TiB")
            << Entries{{pinKey, QStringLiteral("$argon2id$v=19$m=4294967295,t=3,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                                               "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")},
                       {lockKey, one}}
            << false << true;
    }
    void unusableStoreRunsUnlockedAndKeepsEntries()
    {
        QFETCH(Entries, entries);
        Security s;
        s.store.values = entries;
        QFETCH(bool, failReads);
        s.store.failReads = failReads;
        QFETCH(bool, notice);
        // Has to stand before start(), which logs the warning. It also makes the test fail if the
        // warning does not come; the pattern leaves the reason at its end open.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Orbitra secure storage setup failed: .+"));
        OrbitraSecurityService &service = s.start();
        QVERIFY(!service.lockEnabled());
        QVERIFY(service.unlocked());
        QVERIFY(!service.pin());
        QCOMPARE(!service.notice().isEmpty(), notice);
        QCOMPARE(s.store.values, entries);
    }

    void deviceCheckFailingMeansUnsupported()
    {
        Security s;
        // The availability check itself throws, which is different from answering no. Device
        // unlock is then treated as unsupported, and the PIN lock must not suffer from it.
        s.device.failCheck = true;
        s.store.values = {{pinKey, QStringLiteral("2468")}, {lockKey, QStringLiteral("1")}, {deviceKey, QStringLiteral("1")}};
        QTest::ignoreMessage(QtWarningMsg, "Orbitra device authentication check failed: no hardware");
        OrbitraSecurityService &service = s.start();
        QVERIFY(!service.deviceSupported());
        QVERIFY(!service.deviceUnlockEnabled());
        QVERIFY(service.lockEnabled());
        QCOMPARE(s.store.values.value(deviceKey), QStringLiteral("1"));  // kept for a run that supports it
    }

    void enablePin_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("pin");  // empty: refused
        // Spaces around the PIN are trimmed, those inside are not: "  1234 " is taken as 1234,
        // while "12 34" is refused.
        QTest::addRow("four digits in spaces") << QStringLiteral("  1234 ") << QStringLiteral("1234");
        QTest::addRow("six digits") << QStringLiteral("987654") << QStringLiteral("987654");
        QTest::addRow("three digits") << QStringLiteral("123") << QString();
        QTest::addRow("seven digits") << QStringLiteral("1234567") << QString();
        QTest::addRow("a letter") << QStringLiteral("12a4") << QString();
        // Unicode counts these as digits, and QChar::isDigit would accept them; a PIN takes 0 to 9
        // only.
        QTest::addRow("Arabic-Indic digits") << QStringLiteral("١٢٣٤") << QString();
        QTest::addRow("a space inside") << QStringLiteral("12 34") << QString();
        QTest::addRow("empty") << QString() << QString();
    }
    void enablePin()
    {
        QFETCH(QString, given);
        QFETCH(QString, pin);
        Security s;
        OrbitraSecurityService &service = s.start();
        // Created after start(), so signals sent while starting are not counted.
        QSignalSpy announced(&service, &OrbitraSecurityService::changed);
        if (pin.isEmpty()) {
            // A PIN of the wrong form ends in an exception and not in a quiet false. Nothing has
            // been written or announced by then, as the next lines check.
            QCOMPARE(thrown<PinFormatError>(service.enablePin(given)), QStringLiteral("PIN must be 4 to 6 digits."));
            QVERIFY(s.store.log.isEmpty());
            QVERIFY(!service.lockEnabled());
            QCOMPARE(announced.count(), 0);
            return;
        }
        QCoro::waitFor(service.enablePin(given));
        QCOMPARE(announced.count(), 1);
        QVERIFY(service.lockEnabled());
        // Setting a PIN does not shut the user out on the spot; the lock takes hold with lock() or
        // at the next start.
        QVERIFY(service.unlocked());
        // At rest only a salted slow hash: never the digits, and never the same twice.
        const QString stored = s.store.values.value(pinKey);
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!stored.contains(pin));
        QCOMPARE(pinhash::classify(stored), pinhash::Stored::Hash);
        // Hashing the same PIN again gives another text because the salt is new each time. Stored
        // hashes can therefore not be compared as strings; checking a PIN has to go through the
        // hash function.
        QVERIFY(pinhash::hash(pin) != stored);
        QCOMPARE(s.store.values.value(lockKey), QStringLiteral("1"));
        // Exactly two writes, the PIN first and the flag second. If things stop between them, a
        // PIN without the flag is left, and not a lock without a PIN.
        QCOMPARE(s.store.log.size(), 2);
        QVERIFY(s.store.log[0].startsWith(QStringLiteral("write ") + pinKey));
        QCOMPARE(s.store.log[1], QStringLiteral("write %1=1").arg(lockKey));
        // The next run opens locked, and the PIN opens it.
        OrbitraSecurityService &next = s.start();
        QVERIFY(next.lockEnabled());
        QVERIFY(!next.unlocked());
        // Typed in a new run, so the answer comes from the stored hash and not from anything the
        // first service remembered. The leading space in the next line shows that unlocking trims
        // as well.
        QVERIFY(!s.unlock(QStringLiteral("0000")));
        QVERIFY(s.unlock(QStringLiteral(" ") + pin));
        QVERIFY(next.unlocked());
    }

    void verifyPin_data()
    {
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("right");
        QTest::addRow("right") << true << QStringLiteral("4321") << true;
        QTest::addRow("right, in white space") << true << QStringLiteral("\t4321 \n") << true;
        QTest::addRow("wrong") << true << QStringLiteral("4322") << false;
        // Together with the next row: the whole PIN has to agree, so neither the first three
        // digits nor the PIN with one more digit will do.
        QTest::addRow("a prefix") << true << QStringLiteral("432") << false;
        QTest::addRow("longer") << true << QStringLiteral("43210") << false;
        // With the lock off no candidate is right, not even the stored PIN, so a true answer
        // always means that a lock was in force.
        QTest::addRow("right with the lock off") << false << QStringLiteral("4321") << false;
    }
    void verifyPin()
    {
        QFETCH(bool, lockOn);
        QFETCH(QString, candidate);
        Security s;
        // Both cases store the same hash and differ in the flag alone, so the flag must be the
        // cause of a differing answer.
        s.store.values = {{pinKey, pinhash::hash(QStringLiteral("4321"))}, {lockKey, QString::fromLatin1(lockOn ? "1" : "0")}};
        OrbitraSecurityService &service = s.start();
        QFETCH(bool, right);
        QCOMPARE(QCoro::waitFor(service.verifyPin(candidate)), right);
    }

    // The hash is worked out on another thread, so the UI thread keeps drawing meanwhile.
    void verifyPinLeavesTheEventLoopRunning()
    {
        Security s;
        OrbitraSecurityService &service = s.startLocked(QStringLiteral("4321"));
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // waitFor runs the event loop while the hash is worked out. On this same thread the hash
        // would block that loop and ticks would stay at 0; three ticks at 5 ms need a hash that
        // takes about 15 ms or longer.
        ticker.start(5);
        QVERIFY(QCoro::waitFor(service.verifyPin(QStringLiteral("4321"))));
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }

    void plainPinIsRewrittenAsHashOnce()
    {
        Security s;
        s.store.values = {{pinKey, QStringLiteral("0815")}, {lockKey, QStringLiteral("1")}};
        OrbitraSecurityService &service = s.start();
        QVERIFY(!s.unlock(QStringLiteral("0816")));
        QCOMPARE(s.store.values.value(pinKey), QStringLiteral("0815"));  // a wrong PIN upgrades nothing
        QVERIFY(s.unlock(QStringLiteral("0815")));
        // The unlock does not wait for the rewrite, which may still be on its way to the store, so
        // the test polls for it. After that the service must hold the same hash as the store.
        QTRY_VERIFY(s.store.values.value(pinKey).startsWith(QLatin1String("$argon2id$")));
        QCOMPARE(service.pin(), s.store.values.value(pinKey));
        QCOMPARE(s.store.log.filter(QStringLiteral("write %1=").arg(pinKey)).size(), 1);
        // start() empties the log, so the filter at the end sees writes of this second run only.
        OrbitraSecurityService &next = s.start();
        QVERIFY(s.unlock(QStringLiteral("0815")));
        QVERIFY(next.unlocked());
        // A write that is not expected cannot be waited for, so the test allows 50 ms in which a
        // late one would show up.
        QTest::qWait(50);
        QVERIFY(s.store.log.filter(QStringLiteral("write %1=").arg(pinKey)).isEmpty());  // nothing more to rewrite
    }

    void plainPinStillOpensWhenTheRewriteFails()
    {
        Security s;
        s.store.values = {{pinKey, QStringLiteral("0815")}, {lockKey, QStringLiteral("1")}};
        // Write number 0 and those after it fail, so the very first attempt to store the hash
        // does.
        s.store.failWritesFrom = 0;
        OrbitraSecurityService &service = s.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Orbitra could not store its PIN as a hash: .+"));
        QVERIFY(s.unlock(QStringLiteral("0815")));
        // The attempt is logged even though it fails, and its one entry shows that it is not
        // repeated within the run. The old entry is left whole, so the PIN keeps working.
        QTRY_COMPARE(s.store.log.size(), 1);
        QVERIFY(service.unlocked());
        QCOMPARE(s.store.values.value(pinKey), QStringLiteral("0815"));
    }

    void lockAndUnlock()
    {
        Security s;
        OrbitraSecurityService &noPin = s.start();
        QSignalSpy quiet(&noPin, &OrbitraSecurityService::changed);
        // Without a PIN lock() must do nothing: there would be no way to open the app again.
        // Nothing changes, so nothing is announced either.
        noPin.lock();
        QVERIFY(noPin.unlocked());
        QCOMPARE(quiet.count(), 0);
        // Unlocking fails when no PIN is set, though the app is already open: the answer tells
        // whether the PIN was right, not whether the app is open.
        QVERIFY(!s.unlock(QStringLiteral("1234")));

        // This ends the service behind noPin, so noPin must not be used below this line.
        OrbitraSecurityService &service = s.startLocked(QStringLiteral("1234"));
        QSignalSpy announced(&service, &OrbitraSecurityService::changed);
        service.lock();  // already locked
        QCOMPARE(announced.count(), 0);
        QVERIFY(!s.unlock(QStringLiteral("4321")));
        QCOMPARE(announced.count(), 0);
        QVERIFY(s.unlock(QStringLiteral("1234")));
        // One signal for the unlock and, below, one more for the lock: changed follows real
        // changes of state, not calls.
        QCOMPARE(announced.count(), 1);
        service.lock();
        QVERIFY(!service.unlocked());
        QCOMPARE(announced.count(), 2);
    }

    void changePin()
    {
        Security s;
        OrbitraSecurityService &service = s.startLocked(QStringLiteral("1111"));
        s.unlock(QStringLiteral("1111"));
        // Clears what the unlock may have logged, so that an empty log below proves a refused
        // change wrote nothing.
        s.store.log.clear();
        // A wrong current PIN gives false, while a new PIN of the wrong form throws. Callers have
        // to handle the two differently.
        QVERIFY(!QCoro::waitFor(service.changePin(QStringLiteral("1112"), QStringLiteral("2222"))));
        QVERIFY(s.store.log.isEmpty());
        QCOMPARE(thrown<PinFormatError>(ignoring(service.changePin(QStringLiteral("1111"), QStringLiteral("22")))),
                 QStringLiteral("PIN must be 4 to 6 digits."));
        // Both PINs are trimmed: " 1111" passes as the current one and "2222 " is stored as 2222,
        // which the check below confirms.
        QVERIFY(QCoro::waitFor(service.changePin(QStringLiteral(" 1111"), QStringLiteral("2222 "))));
        QVERIFY(service.unlocked());
        QVERIFY(!QCoro::waitFor(service.verifyPin(QStringLiteral("1111"))));
        QVERIFY(QCoro::waitFor(service.verifyPin(QStringLiteral("2222"))));
    }

    void disablePin()
    {
        Security s;
        s.store.values = {{pinKey, pinhash::hash(QStringLiteral("1111"))}, {lockKey, QStringLiteral("1")},
                          {deviceKey, QStringLiteral("1")}};
        OrbitraSecurityService &service = s.start();
        QVERIFY(service.deviceUnlockEnabled());
        s.unlock(QStringLiteral("1111"));
        QSignalSpy announced(&service, &OrbitraSecurityService::changed);
        // Turning the lock off asks for the PIN even though the app is already unlocked, so a
        // wrong one changes and announces nothing.
        QVERIFY(!QCoro::waitFor(service.disablePin(QStringLiteral("1112"))));
        QCOMPARE(announced.count(), 0);
        QVERIFY(service.lockEnabled());
        QVERIFY(QCoro::waitFor(service.disablePin(QStringLiteral("1111"))));
        QCOMPARE(announced.count(), 1);
        QVERIFY(!service.lockEnabled());
        QVERIFY(!service.deviceUnlockEnabled());
        QVERIFY(service.unlocked());
        QVERIFY(!s.store.values.contains(pinKey));
        QCOMPARE(s.store.values.value(lockKey), QStringLiteral("0"));
        // Device unlock goes off together with the PIN. Left at 1, it would be on again as soon as
        // a new PIN was set.
        QCOMPARE(s.store.values.value(deviceKey), QStringLiteral("0"));
        // The PIN is removed before the two flags are cleared. These must be the first three
        // entries of the log; mid() leaves later ones unchecked.
        QCOMPARE(s.store.log.mid(0, 3), (QStringList{QStringLiteral("remove ") + pinKey, QStringLiteral("write %1=0").arg(lockKey),
                                                     QStringLiteral("write %1=0").arg(deviceKey)}));
        QVERIFY(!s.start().lockEnabled());
    }

    void clearForFactoryReset()
    {
        Security s;
        s.store.values = {{pinKey, QStringLiteral("1111")}, {lockKey, QStringLiteral("1")}, {deviceKey, QStringLiteral("1")}};
        OrbitraSecurityService &service = s.start();
        QSignalSpy announced(&service, &OrbitraSecurityService::changed);
        QCoro::waitFor(service.clearForFactoryReset());  // no PIN asked, even while locked
        QCOMPARE(announced.count(), 1);
        QVERIFY(!service.lockEnabled());
        QVERIFY(service.unlocked());
        // Whether the device can authenticate belongs to the platform and not to the stored
        // settings, so a reset leaves it as it is.
        QVERIFY(service.deviceSupported());
        QVERIFY(s.store.values.isEmpty());
    }

    // A write that fails (the Secret Service went away mid-way) ends the operation before the
    // state changes: the app is as it was, nothing announced, and the same PIN still opens it.
    void failedWritesLeaveTheStateAsItWas_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("failingWrite");
        // The loop bounds follow the number of store operations of each call: two to enable or
        // change a PIN, three to disable it or to clear everything. An operation that gains a
        // write needs a higher bound here.
        for (int i = 0; i < 2; ++i)
            QTest::addRow("enablePin, write %d fails", i) << QStringLiteral("enable") << i;
        for (int i = 0; i < 2; ++i)
            QTest::addRow("changePin, write %d fails", i) << QStringLiteral("change") << i;
        // Removing the PIN counts as write 0, as the log in disablePin shows, followed by the lock
        // flag as write 1 and the device flag as write 2.
        for (int i = 0; i < 3; ++i)
            QTest::addRow("disablePin, write %d fails", i) << QStringLiteral("disable") << i;
        for (int i = 0; i < 3; ++i)
            QTest::addRow("clearForFactoryReset, write %d fails", i) << QStringLiteral("clear") << i;
    }
    void failedWritesLeaveTheStateAsItWas()
    {
        QFETCH(QString, operation);
        Security s;
        // Enabling starts from an app without a PIN; the other three operations need one in force,
        // here 1357.
        OrbitraSecurityService &service = operation == QLatin1String("enable") ? s.start() : s.startLocked(QStringLiteral("1357"));
        const bool wasOn = service.lockEnabled();
        if (wasOn)
            QVERIFY(s.unlock(QStringLiteral("1357")));
        QFETCH(int, failingWrite);
        // Set after the unlock above, so the failure hits the operation under test and not the way
        // in.
        s.store.failWritesFrom = failingWrite;
        QSignalSpy announced(&service, &OrbitraSecurityService::changed);
        const QString oldPin = QStringLiteral("1357"), newPin = QStringLiteral("2468");
        // The coroutine reaches the test's variables through the lambda's captures, so the lambda
        // has a name and lives on until thrown() has finished waiting.
        auto run = [&]() -> QCoro::Task<> {
            if (operation == QLatin1String("enable"))
                co_await service.enablePin(newPin);
            else if (operation == QLatin1String("change"))
                co_await service.changePin(oldPin, newPin);
            else if (operation == QLatin1String("disable"))
                co_await service.disablePin(oldPin);
            else
                co_await service.clearForFactoryReset();
        };
        QCOMPARE(thrown<SecureStoreError>(run()), QStringLiteral("the Secret Service went away"));
        QCOMPARE(announced.count(), 0);
        QCOMPARE(service.lockEnabled(), wasOn);
        QVERIFY(service.unlocked());
        if (wasOn) {
            // Locking and opening again shows that the PIN in memory is still the old one. When a
            // later write of disablePin fails, the store may have lost its PIN already, so a
            // service that dropped its own copy early would shut the user out.
            service.lock();
            QVERIFY(s.unlock(QStringLiteral("1357")));
        }
    }

    void deviceUnlock()
    {
        Security s;
        // Without a PIN there is nothing to unlock.
        OrbitraSecurityService &noPin = s.start();
        QVERIFY(!QCoro::waitFor(noPin.setDeviceUnlock(true)));
        // Counts the prompts shown: the user must not be asked to authenticate when the answer
        // could have no effect.
        QCOMPARE(s.device.prompts, 0);

        s.device.available = false;
        OrbitraSecurityService &unsupported = s.startLocked(QStringLiteral("1234"));
        QVERIFY(!QCoro::waitFor(unsupported.setDeviceUnlock(true)));
        QVERIFY(!QCoro::waitFor(unsupported.authenticateWithDevice()));
        QCOMPARE(s.device.prompts, 0);
        QVERIFY(!unsupported.unlocked());

        s.device.available = true;
        OrbitraSecurityService &service = s.startLocked(QStringLiteral("1234"));
        s.device.answer = false;
        // The device has to prove itself once before the choice is stored. When the user declines,
        // neither the state nor the keyring entry changes.
        QVERIFY(!QCoro::waitFor(service.setDeviceUnlock(true)));
        QVERIFY(!service.deviceUnlockEnabled());
        QVERIFY(!s.store.values.contains(deviceKey));
        s.device.answer = true;
        QVERIFY(QCoro::waitFor(service.setDeviceUnlock(true)));
        QCOMPARE(s.device.lastReason, QStringLiteral("Unlock Orbitra"));
        QVERIFY(service.deviceUnlockEnabled());
        QVERIFY(!service.unlocked());  // proving it works does not unlock
        QCOMPARE(s.store.values.value(deviceKey), QStringLiteral("1"));
        // Remembered to show that turning device unlock off needs no prompt; the number must be
        // the same afterwards.
        const int prompts = s.device.prompts;
        QVERIFY(QCoro::waitFor(service.setDeviceUnlock(false)));
        QCOMPARE(s.device.prompts, prompts);
        QCOMPARE(s.store.values.value(deviceKey), QStringLiteral("0"));

        // The prompt throws this time. The service turns that into a warning and a false answer,
        // and the app stays locked, as it does when the user declines.
        s.device.failPrompt = true;
        QTest::ignoreMessage(QtWarningMsg, "Orbitra device authentication failed: the system refused to ask");
        QVERIFY(!QCoro::waitFor(service.authenticateWithDevice()));
        QVERIFY(!service.unlocked());
        s.device.failPrompt = false;
        QSignalSpy announced(&service, &OrbitraSecurityService::changed);
        QVERIFY(QCoro::waitFor(service.authenticateWithDevice()));
        QVERIFY(service.unlocked());
        // Counted from a spy made just before, so the failed attempt above is not in this number.
        QCOMPARE(announced.count(), 1);
    }

    // Five wrong PINs are free; then tries are refused for 30 s, doubling with each further
    // wrong one, and quitting does not reset the count.
    void wrongPinsBackOffAcrossRestarts()
    {
        Security s;
        s.startLocked(QStringLiteral("1234"));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!s.unlock(QStringLiteral("0000")));
            // Read after each of the first four wrong tries: none of them causes a wait yet. The
            // fifth, after the loop, starts it.
            QCOMPARE(s.service->secondsUntilRetry(), 0);
        }
        QVERIFY(!s.unlock(QStringLiteral("0000")));
        QCOMPARE(s.service->secondsUntilRetry(), 30);
        // Even the right PIN is turned away during the wait, without being compared. The count
        // stays at 5, so impatient typing does not make the wait longer.
        QVERIFY(!s.unlock(QStringLiteral("1234")));  // refused unseen, not counted
        QCOMPARE(s.service->failedTries(), 5);
        s.clock.advance(29'500'000);
        // 29.5 of the 30 seconds have passed and the half second left is rounded up to 1, so the
        // display shows 0 only when a try is really allowed.
        QCOMPARE(s.service->secondsUntilRetry(), 1);

        s.start();  // quit and start again
        QVERIFY(!s.service->unlocked());
        QCOMPARE(s.service->secondsUntilRetry(), 1);
        // This makes the 30 seconds complete to the microsecond. The next wrong PIN is the sixth
        // and is counted, which doubles the wait to 60; the seventh brings 120.
        s.clock.advance(500'000);
        QVERIFY(!s.unlock(QStringLiteral("0000")));
        QCOMPARE(s.service->secondsUntilRetry(), 60);
        s.clock.advance(60'000'000);
        QVERIFY(!s.unlock(QStringLiteral("0000")));
        QCOMPARE(s.service->secondsUntilRetry(), 120);

        // A clock set back does not stretch the wait.
        s.clock.set(s.clock.nowUsecSinceEpoch() - 3'600'000'000);
        // The clock now stands an hour before the moment the wait began. Subtracting times naively
        // would give 3,720 seconds; the wait is held at its full 120.
        QCOMPARE(s.service->secondsUntilRetry(), 120);
        s.clock.advance(120'000'000);
        QVERIFY(s.unlock(QStringLiteral("1234")));
        QCOMPARE(s.service->failedTries(), 0);
        // The right PIN clears the count in memory at once, while the keyring entry goes a little
        // later, hence the polling.
        QTRY_VERIFY(!s.store.values.contains(retryKey));
        // After this restart a wrong PIN is the first of five again. A count left behind anywhere
        // would show here as a wait.
        s.start();
        QVERIFY(!s.unlock(QStringLiteral("0000")));
        QCOMPARE(s.service->secondsUntilRetry(), 0);
    }

    // Neither emptying one of the two places that keep the count of wrong PINs, nor setting
    // the date forward, buys a try; a reboot starts the whole wait again.
    void backOffCannotBeReset_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<int>("secondsLeft");
        // Each case starts with a wait of 30 s of which 10 s have passed, so 20 remain wherever
        // the elapsed time can still be known. After a reboot it cannot, and the full 30 count
        // again.
        QTest::addRow("restart alone") << QStringLiteral("none") << true << 20;
        QTest::addRow("keyring entry removed") << QStringLiteral("entry") << true << 20;
        QTest::addRow("marker file removed") << QStringLiteral("file") << true << 20;
        QTest::addRow("date set a day forward") << QStringLiteral("date") << false << 20;
        QTest::addRow("date set a day forward, restart") << QStringLiteral("date") << true << 20;
        QTest::addRow("reboot") << QStringLiteral("reboot") << true << 30;
        QTest::addRow("reboot, date set forward, entry removed") << QStringLiteral("all") << true << 30;
    }
    void backOffCannotBeReset()
    {
        QFETCH(QString, change);
        QFETCH(bool, restart);
        QFETCH(int, secondsLeft);
        Security s;
        s.startLocked(QStringLiteral("1234"));
        // Uses the service's own constant, so the test still reaches the first wait if the number
        // of free tries changes.
        for (int i = 0; i < OrbitraSecurityService::freeTries; ++i)
            QVERIFY(!s.unlock(QStringLiteral("0000")));
        QCOMPARE(s.service->secondsUntilRetry(), 30);
        s.clock.advance(10'000'000);
        // The entry is written after unlock has answered. Without this wait a late write could put
        // it back after the test had removed it, and the row would prove nothing.
        QTRY_VERIFY(s.store.values.contains(retryKey));
        QVERIFY(QFile::exists(s.markerPath));
        // "all" combines three changes: the entry removed, the date set forward and the reboot.
        // The marker file is then the one place left that knows the count.
        if (change == QLatin1String("entry") || change == QLatin1String("all"))
            s.store.values.remove(retryKey);
        if (change == QLatin1String("file"))
            QVERIFY(QFile::remove(s.markerPath));
        // 86,400 s are one day, far more than the wait, so a service that trusted the date alone
        // would let the next try through.
        if (change == QLatin1String("date") || change == QLatin1String("all"))
            s.clock.set(s.clock.nowUsecSinceEpoch() + qint64(86'400) * 1'000'000);
        // Comes after the change of date, so the "all" row restarts its service with a clock that
        // has been both moved and rebooted.
        if (change == QLatin1String("reboot") || change == QLatin1String("all"))
            s.clock.reboot();
        if (restart)
            s.start();
        // Whichever place was emptied, the count comes back whole from the other one.
        QCOMPARE(s.service->failedTries(), OrbitraSecurityService::freeTries);
        QCOMPARE(s.service->secondsUntilRetry(), secondsLeft);
        QVERIFY(!s.unlock(QStringLiteral("1234")));  // refused, not counted
        QCOMPARE(s.service->failedTries(), OrbitraSecurityService::freeTries);
        // The wait, and only the wait, opens it.
        s.clock.advance(qint64(secondsLeft) * 1'000'000);
        QVERIFY(s.unlock(QStringLiteral("1234")));
        // Restored in both places, so that the next start keeps the same deadline.
        if (restart) {
            // The right PIN has to clear the count in both places: a 5 left in either one would
            // return with this start.
            s.start();
            QCOMPARE(s.service->failedTries(), 0);
        }
    }

    // Once a PIN is set, a start that cannot check it stays locked and says why; with nothing
    // saying a PIN is set there is nothing to protect, and no lock.
    void startWithoutAPinToCheck_data()
    {
        QTest::addColumn<QString>("marker");   // none, kept, unreadable
        QTest::addColumn<QString>("keyring");  // fails, slow, locked, unusable, off
        QTest::addColumn<bool>("deviceChosen");
        QTest::addColumn<int>("access");  // -1: no lock
        using A = OrbitraSecurityService::PinAccess;
        // The table holds the expected state as int, so that -1 can stand for no lock at all
        // beside the values of the enum.
        const int unreachable = int(A::KeyringUnreachable), unusable = int(A::PinUnusable);
        const QString none = QStringLiteral("none"), kept = QStringLiteral("kept");
        // The keyring cannot be read and nothing else says that a PIN exists, so locking would
        // shut out users who never set one.
        QTest::addRow("no marker, keyring fails") << none << QStringLiteral("fails") << true << -1;
        QTest::addRow("no marker, keyring locked") << none << QStringLiteral("locked") << true << -1;
        QTest::addRow("marker, keyring fails") << kept << QStringLiteral("fails") << false << unreachable;
        QTest::addRow("marker, keyring slow") << kept << QStringLiteral("slow") << false << unreachable;
        QTest::addRow("marker, keyring locked") << kept << QStringLiteral("locked") << false << unreachable;
        QTest::addRow("marker, device unlock chosen, keyring fails") << kept << QStringLiteral("fails") << true << unreachable;
        // A marker that cannot be parsed still counts as a marker, so damage to the file does not
        // open the app.
        QTest::addRow("unreadable marker, keyring fails") << QStringLiteral("unreadable") << QStringLiteral("fails") << false
                                                          << unreachable;
        QTest::addRow("marker, PIN this version cannot check") << kept << QStringLiteral("unusable") << true << unusable;
        // Here the keyring does answer, and its answer outranks the marker, which is then removed
        // as out of date.
        QTest::addRow("marker, keyring says the lock is off") << kept << QStringLiteral("off") << true << -1;
    }
    void startWithoutAPinToCheck()
    {
        QFETCH(QString, marker);
        QFETCH(QString, keyring);
        QFETCH(bool, deviceChosen);
        QFETCH(int, access);
        Security s;
        // A normal run comes first and leaves real entries and a real marker file. The test then
        // alters these, and the second start() below is the one it judges.
        s.startLocked(QStringLiteral("2468"));
        if (deviceChosen)
            QVERIFY(QCoro::waitFor(s.service->setDeviceUnlock(true)));
        QVERIFY(QFile::exists(s.markerPath));
        if (marker == QLatin1String("none"))
            QVERIFY(QFile::remove(s.markerPath));
        if (marker == QLatin1String("unreadable")) {
            QFile file(s.markerPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The text stops in the middle of a key, like a file that was only partly written.
            file.write("{\"format\": \"orbitra-app-lock\", \"devic");
        }
        s.store.failReads = keyring == QLatin1String("fails");
        s.store.slowReads = keyring == QLatin1String("slow");
        s.store.locked = keyring == QLatin1String("locked");
        // The PIN entry is replaced and the flag left on, so the keyring answers but gives the
        // service nothing to compare a PIN with.
        if (keyring == QLatin1String("unusable"))
            s.store.values[pinKey] = QStringLiteral("not a pin");
        if (keyring == QLatin1String("off"))
            s.store.values[lockKey] = QStringLiteral("0");

        OrbitraSecurityService &service = s.start();
        LockScreenModel screen;
        screen.setService(&service);
        if (access < 0) {
            QVERIFY(!service.lockEnabled());
            QVERIFY(service.unlocked());
            QVERIFY(!QFile::exists(s.markerPath));  // none written, or a stale one gone
            return;
        }
        QVERIFY(service.lockEnabled());
        QVERIFY(!service.unlocked());
        QCOMPARE(int(service.pinAccess()), access);
        QVERIFY(service.notice().isEmpty());  // the lock screen itself says why
        // The two reasons lead to different screens. Asking again may help with a silent keyring,
        // so a retry is offered there; it cannot mend an entry that has been read and is unusable.
        const bool unreachable = access == int(OrbitraSecurityService::PinAccess::KeyringUnreachable);
        QCOMPARE(screen.message(), unreachable ? QStringLiteral("Orbitra cannot reach your keyring, so it stays locked.")
                                               : QStringLiteral("Orbitra cannot check the PIN it has stored, so it stays locked."));
        // No PIN field is shown, as there is nothing to check a PIN against. Device unlock is
        // offered from the choice kept in the marker, which can be read even while the keyring
        // fails.
        QVERIFY(!screen.pinOffered());
        QCOMPARE(screen.retryOffered(), unreachable);
        // Device unlock needs no keyring, and is offered where the user chose it.
        QCOMPARE(screen.deviceOffered(), deviceChosen);
        // Nothing typed opens it, nor counts as a wrong PIN.
        QVERIFY(!s.unlock(QStringLiteral("2468")));
        // 2468 is the PIN that was set, yet it is refused because it cannot be compared. Counting
        // that as wrong would later make the user wait for having typed the right one.
        QCOMPARE(service.failedTries(), 0);
        // The marker has to survive this run, or the next start with a silent keyring would open
        // unlocked.
        QVERIFY(QFile::exists(s.markerPath));
    }

    // "Try again" asks the keyring again: still silent, it says so; once it answers, the PIN
    // screen, and the right PIN opens.
    void tryAgainOnceTheKeyringAnswers()
    {
        Security s;
        s.startLocked(QStringLiteral("2468"));
        // Set after the first run has stored its PIN and marker, so the next start finds the
        // marker but gets no answer from the keyring.
        s.store.failReads = true;
        s.start();
        LockScreenModel screen;
        screen.setService(s.service.get());
        QVERIFY(screen.retryOffered());
        QCoro::waitFor(screen.retryFlow());
        // The second failure shows a text of its own, so the user can see that the retry took
        // place.
        QCOMPARE(screen.error(), QStringLiteral("Your keyring still does not answer."));
        QVERIFY(!s.service->unlocked());

        s.store.failReads = false;
        QSignalSpy announced(s.service.get(), &OrbitraSecurityService::changed);
        QCoro::waitFor(screen.retryFlow());
        // The failed retry came before this spy was made; the one signal belongs to the retry that
        // moved the screen on to the PIN.
        QCOMPARE(announced.count(), 1);
        QVERIFY(screen.error().isEmpty());
        QVERIFY(screen.pinOffered());
        QVERIFY(!screen.retryOffered());
        QCOMPARE(screen.message(), QStringLiteral("Enter your Orbitra PIN to continue."));
        // Reaching the keyring gives back the means to check a PIN and no more. The app opens with
        // the PIN, not with the retry.
        QVERIFY(!s.service->unlocked());
        screen.setPin(QStringLiteral("2468"));
        QCoro::waitFor(screen.unlockFlow());
        QVERIFY(s.service->unlocked());
    }

    // Device unlock lets the user in without a PIN that can be checked: the lock is off for the
    // run and the window says so; the next start is locked again.
    void deviceUnlockWithoutAPinToCheck_data()
    {
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QString>("notice");
        QTest::addRow("keyring fails") << QStringLiteral("fails")
                                       << QStringLiteral("Orbitra cannot reach your keyring, so the app lock is off until the next start.");
        QTest::addRow("PIN this version cannot check")
            << QStringLiteral("unusable")
            << QStringLiteral("Orbitra could not read its app lock PIN, so the lock is off for now. "
                              "Set a new PIN in Profile to turn it on again.");
    }
    void deviceUnlockWithoutAPinToCheck()
    {
        QFETCH(QString, keyring);
        QFETCH(QString, notice);
        Security s;
        s.startLocked(QStringLiteral("2468"));
        // Done while the keyring still works, so the choice reaches the marker as well, and the
        // later start can offer the device without the keyring.
        QVERIFY(QCoro::waitFor(s.service->setDeviceUnlock(true)));
        s.store.failReads = keyring == QLatin1String("fails");
        if (keyring == QLatin1String("unusable"))
            s.store.values[pinKey] = QStringLiteral("not a pin");
        OrbitraSecurityService &service = s.start();
        QVERIFY(!service.unlocked());
        QVERIFY(QCoro::waitFor(service.authenticateWithDevice()));
        QVERIFY(service.unlocked());
        // Open and with the lock off, not just unlocked: with no PIN to check, locking again
        // within this run would have nothing to open it. The notice tells the user which of the
        // two reasons applies.
        QVERIFY(!service.lockEnabled());
        QCOMPARE(service.notice(), notice);
        QVERIFY(QFile::exists(s.markerPath));
        // The lock was off for that run alone. The marker stayed in place, so this start is locked
        // again.
        QVERIFY(!s.start().unlocked());
    }

    // The marker is there exactly while a PIN is in force, holds nothing secret, is the
    // user's alone, and keeps what a later version wrote in it.
    void markerFollowsTheLock()
    {
        Security s;
        const LockMarkerFile file(s.markerPath);
        OrbitraSecurityService &service = s.start();
        QVERIFY(!QFile::exists(s.markerPath));
        QCoro::waitFor(service.enablePin(QStringLiteral("975310")));
        QVERIFY(QFile::exists(s.markerPath));
        // QFile reports rights twice, for the owner and for the current user. The user bits are
        // masked out, and what remains must be read and write for the owner, with nothing for
        // group or others.
        QCOMPARE(QFile::permissions(s.markerPath) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        const auto contents = [&] {
            QFile f(s.markerPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The file lies in the data folder outside the keyring, so neither the digits nor the
        // hash, which names its algorithm, may appear in it.
        QVERIFY(!contents().contains("975310"));
        QVERIFY(!contents().contains("argon"));
        QVERIFY(!file.read()->deviceUnlock);
        QVERIFY(QCoro::waitFor(service.setDeviceUnlock(true)));
        QVERIFY(file.read()->deviceUnlock);

        // Adds a key this code does not know and writes the file back, to see whether later
        // updates carry it along.
        LockMarker later = *file.read();
        later.unknown["laterKey"] = "kept";
        QVERIFY(file.write(later).isEmpty());
        s.start();
        QVERIFY(!s.unlock(QStringLiteral("000000")));
        // Read without polling: the marker already holds the new count when unlock returns, while
        // the keyring entry may follow later.
        QCOMPARE(file.read()->wrongPins.count, 1);
        // The wrong try has just rewritten the file, so the foreign key is still there only if
        // reading kept it and writing put it back.
        QVERIFY(contents().contains("\"laterKey\": \"kept\""));

        QVERIFY(s.unlock(QStringLiteral("975310")));
        QCOMPARE(file.read()->wrongPins.count, 0);
        // Turning the PIN off and resetting the app, further below, each have to delete the
        // marker; a stale one would lock a later start whose keyring is silent.
        QVERIFY(QCoro::waitFor(s.service->disablePin(QStringLiteral("975310"))));
        QVERIFY(!QFile::exists(s.markerPath));

        QCoro::waitFor(s.service->enablePin(QStringLiteral("1111")));
        QVERIFY(QFile::exists(s.markerPath));
        QCoro::waitFor(s.service->clearForFactoryReset());
        QVERIFY(!QFile::exists(s.markerPath));

        // A PIN set by a version that kept no marker gets one at the next start.
        s.startLocked(QStringLiteral("2468"));
        // The reset has deleted the file and startLocked() writes keyring entries only, so it was
        // initialize() that made this marker.
        QVERIFY(QFile::exists(s.markerPath));
    }

    // What a PIN field keeps of what was typed or pasted.
    void pinInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("maxDigits");
        QTest::addColumn<QString>("kept");
        QTest::addRow("digits") << QStringLiteral("1234") << 6 << QStringLiteral("1234");
        QTest::addRow("letters dropped") << QStringLiteral("1a2b3c4") << 6 << QStringLiteral("1234");
        // The field cleans up what is pasted, so the user need not. The service is stricter and
        // refuses a PIN with a space inside, as enablePin_data shows.
        QTest::addRow("pasted with spaces and dashes") << QStringLiteral(" 12-34 ") << 6 << QStringLiteral("1234");
        // Digits beyond the limit are cut from the end; the text is not refused as a whole.
        QTest::addRow("a seventh digit") << QStringLiteral("1234567") << 6 << QStringLiteral("123456");
        // A limit of 0 means none. The field for the current PIN passes on what was typed, and the
        // check decides.
        QTest::addRow("no limit for the current PIN") << QStringLiteral("1234567") << 0 << QStringLiteral("1234567");
        QTest::addRow("other scripts' digits") << QStringLiteral("١٢٣٤") << 6 << QString();
    }
    void pinInput()
    {
        QFETCH(QString, typed);
        QFETCH(int, maxDigits);
        QFETCH(QString, kept);
        // The namespace is needed because this test slot has the same name and would hide the free
        // function inside the class.
        QCOMPARE(orbitra::pinInput(typed, maxDigits), kept);
    }

    // The dialogs check in order and stop at the first fault: the current PIN before the new
    // one, its form before the confirmation.
    void pinDialogChecks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");  // empty: accepted
        // The table column is int, so the modes are converted here and turned back into
        // PinEditor::Mode in the test.
        const int set = PinEditor::Set, change = PinEditor::Change, off = PinEditor::Disable;
        QTest::addRow("set") << set << QString() << QStringLiteral("1234") << QStringLiteral("1234") << QString();
        // The two entries agree, so the form of the PIN is the one thing wrong. A check of the
        // confirmation alone would let "123" through.
        QTest::addRow("set, three digits twice") << set << QString() << QStringLiteral("123") << QStringLiteral("123")
                                                 << QStringLiteral("Use 4 to 6 digits.");
        QTest::addRow("set, one digit differs") << set << QString() << QStringLiteral("1234") << QStringLiteral("1235")
                                                << QStringLiteral("The PINs do not match.");
        QTest::addRow("change") << change << QStringLiteral("2468") << QStringLiteral("1357") << QStringLiteral("1357") << QString();
        // Three things are wrong at once: the current PIN, the length of the new one and its
        // repetition. Only the first may be reported.
        QTest::addRow("change, wrong current and bad new PINs")
            << change << QStringLiteral("2469") << QStringLiteral("1") << QStringLiteral("2")
            << QStringLiteral("Your current PIN is not correct.");
        QTest::addRow("change, short new PIN") << change << QStringLiteral("2468") << QStringLiteral("135")
                                               << QStringLiteral("135") << QStringLiteral("Use 4 to 6 digits.");
        QTest::addRow("change, new PINs differ") << change << QStringLiteral("2468") << QStringLiteral("1357")
                                                 << QStringLiteral("1358") << QStringLiteral("The new PINs do not match.");
        QTest::addRow("turn off") << off << QStringLiteral("2468") << QString() << QString() << QString();
        QTest::addRow("turn off, wrong PIN") << off << QStringLiteral("2467") << QString() << QString()
                                             << QStringLiteral("That PIN is not correct.");
    }
    void pinDialogChecks()
    {
        QFETCH(int, mode);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        Security s;
        s.startLocked(QStringLiteral("2468"));
        // The dialogs are used inside the opened app, so the service is unlocked before the editor
        // gets it.
        QVERIFY(s.unlock(QStringLiteral("2468")));
        PinEditor editor;
        editor.setService(s.service.get());
        editor.setMode(PinEditor::Mode(mode));
        editor.setCurrent(current);
        editor.setNext(next);
        editor.setConfirmation(confirmation);
        // check() is true exactly when the row expects no error, so a refusal without a message
        // fails in the next line and an error on success does too.
        QCOMPARE(QCoro::waitFor(editor.check()), error.isEmpty());
        QCOMPARE(editor.error(), error);
    }

    // The lock screen: a wrong PIN says so and empties the field; backing off says how long.
    void lockScreen()
    {
        Security s;
        s.startLocked(QStringLiteral("2468"));
        LockScreenModel model;
        model.setService(s.service.get());
        QVERIFY(model.error().isEmpty());
        model.setPin(QStringLiteral("24a67"));
        // The model filters as pinInput does: the letter is dropped and the digits close up.
        QCOMPARE(model.pin(), QStringLiteral("2467"));
        QSignalSpy wrong(&model, &LockScreenModel::wrongPin);
        // The four tries before the first wait. Each must empty the field and send wrongPin once,
        // so the field is filled again on every round.
        for (int i = 0; i < 4; ++i) {
            model.setPin(QStringLiteral("2467"));
            QCoro::waitFor(model.unlockFlow());
            QCOMPARE(model.error(), QStringLiteral("That PIN is not correct."));
            QVERIFY(model.pin().isEmpty());
            QCOMPARE(wrong.count(), i + 1);
        }
        model.setPin(QStringLiteral("2467"));
        QCoro::waitFor(model.unlockFlow());
        // The fifth wrong PIN starts the wait, and the message changes from saying that the PIN is
        // wrong to saying how long to wait.
        QCOMPARE(model.error(), QStringLiteral("Too many wrong PINs. Try again in 30 s."));
        QVERIFY(model.pin().isEmpty());
        // The right PIN during the wait does not open the app. The same PIN does once the clock
        // has moved on by the full 30 s.
        model.setPin(QStringLiteral("2468"));
        QCoro::waitFor(model.unlockFlow());
        QVERIFY(!s.service->unlocked());
        s.clock.advance(30'000'000);
        model.setPin(QStringLiteral("2468"));
        QCoro::waitFor(model.unlockFlow());
        QVERIFY(s.service->unlocked());
        // A successful unlock also clears the typed PIN and the last error, so neither is still
        // there when the app is next locked.
        QVERIFY(model.pin().isEmpty());
        QVERIFY(model.error().isEmpty());
    }

    void unreadableRetryCountIsIgnored()
    {
        Security s;
        s.store.values = {{pinKey, pinhash::hash(QStringLiteral("1234"))}, {lockKey, QStringLiteral("1")},
                          {retryKey, QStringLiteral("lots")}};
        // Given as a plain string, so the whole message has to match, with the unreadable value at
        // its end.
        QTest::ignoreMessage(QtWarningMsg, "Orbitra ignored an unreadable count of wrong PINs: lots");
        s.start();
        QVERIFY(s.service->lockEnabled());
        // The right PIN opens at once: an unreadable count is taken as no wrong tries, neither as
        // a reason to wait nor as a failure of the whole start.
        QVERIFY(s.unlock(QStringLiteral("1234")));
    }
};

QTEST_GUILESS_MAIN(TestSecurityService)
#include "tst_securityservice.moc"
