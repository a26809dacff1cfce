/*
 * Starts the app lock service on a real keyring over D-Bus and checks that it stays locked when
 * that keyring cannot give an answer. The mode in the environment decides which tests run; the
 * others skip themselves. Each Run stands for one start of the app, and a marker file in a
 * temporary folder carries the knowledge that a PIN is set from one start to the next. Without the
 * marker, a silent keyring means no lock; with it, the service locks and reports the keyring as
 * unreachable.
 */
#include "core/clock.h"
#include "fakes/fakesecurity.h"
#include "fakes/testsupport.h"
#include "platform/keychainsecurestore.h"
#include "security/lockmarker.h"
#include "security/securityservice.h"

#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orbitra;
using namespace std::chrono_literals;

// The app lock over the real secure store, run by run-keychain-test on a private bus: with
// "none" no Secret Service is there; with "keyring" an unlocked gnome-keyring-daemon, which
// the test locks.
namespace {

QString mode()
{
    return qEnvironmentVariable("ORBITRA_SECRET_SERVICE");
}

// The service holds pointers to the store, the device and the clock, so they are declared before
// it and outlive it.
struct Run {
    KeychainSecureStore keyring{QStringLiteral("Orbitra lock test"), 2s};
    test::FakeDeviceAuthenticator device;
    ManualClock clock{qint64(1'750'000'000) * 1'000'000};
    OrbitraSecurityService service{&keyring, &device, &clock};

    // The marker path has to be set before initialize(), which decides between locked and open by
    // what it finds there.
    explicit Run(const QString &markerPath)
    {
        service.setMarkerPath(markerPath);
        QCoro::waitFor(service.initialize());
    }
};

}  // namespace

class TestLockKeyring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        // A skip in initTestCase skips the whole class, so a plain run without the prepared bus
        // neither fails nor reaches the user's own keyring.
        if (mode().isEmpty())
            QSKIP("run through run-keychain-test, which starts the bus and the keyring");
    }

    void noSecretService_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::addRow("marker: stays locked") << true;
        QTest::addRow("no marker: no lock") << false;
    }
    void noSecretService()
    {
        if (mode() != QLatin1String("none"))
            QSKIP("needs a bus without a Secret Service");
        QFETCH(bool, marker);
        QTemporaryDir data;
        const QString markerPath = data.filePath(QStringLiteral("applock.json"));
        if (marker)
            QVERIFY(LockMarkerFile(markerPath).write({}).isEmpty());
        // A marker with default contents is enough: that it exists says a PIN is set, and write()
        // returns an empty text on success.
        Run run(markerPath);
        QCOMPARE(run.service.lockEnabled(), marker);
        QCOMPARE(run.service.unlocked(), !marker);
        if (marker)
            QCOMPARE(run.service.pinAccess(), OrbitraSecurityService::PinAccess::KeyringUnreachable);
    }

    // A locked keyring that cannot ask for its password answers "not found" for every entry:
    // to the lock that is no answer, not the absence of a PIN.
    void lockedKeyringKeepsTheLock()
    {
        if (mode() != QLatin1String("keyring"))
            QSKIP("needs the keyring");
        QTemporaryDir data;
        const QString markerPath = data.filePath(QStringLiteral("applock.json"));
        {
            // The inner scope ends this first run before the keyring is locked, so the second Run
            // starts fresh and cannot lean on a PIN held in memory.
            Run first(markerPath);
            QCoro::waitFor(first.service.enablePin(QStringLiteral("2468")));
        }
        QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                               QStringLiteral("org.freedesktop.Secret.Service"));
        const QList<QDBusObjectPath> login{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))};
        const QDBusMessage locked = secrets.call(QStringLiteral("Lock"), QVariant::fromValue(login));
        // If the Lock call failed, the keyring would stay open and the checks below would test the
        // wrong case, so the reply is checked first.
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));
        Run run(markerPath);
        QVERIFY(run.service.lockEnabled());
        QVERIFY(!run.service.unlocked());
        QCOMPARE(run.service.pinAccess(), OrbitraSecurityService::PinAccess::KeyringUnreachable);
    }
};

QTEST_GUILESS_MAIN(TestLockKeyring)
#include "tst_lockkeyring.moc"
