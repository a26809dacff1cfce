#include "fakes/testsupport.h"
#include "platform/keychainsecurestore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>

using namespace orbitra;
using namespace std::chrono_literals;

// Runs under a private session bus. With ORBITRA_SECRET_SERVICE=keyring the bus has an
// unlocked gnome-keyring-daemon; with "none" it has no Secret Service at all, and with
// "silent" this program owns the Secret Service name and never answers.
namespace {

QString mode()
{
    return qEnvironmentVariable("ORBITRA_SECRET_SERVICE");
}

std::optional<QString> failure(QCoro::Task<> task)
{
    return QCoro::waitFor([](QCoro::Task<> running) -> QCoro::Task<std::optional<QString>> {
        try {
            co_await running;
        } catch (const SecureStoreError &e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return std::nullopt;
    }(std::move(task)));
}

QCoro::Task<> reading(KeychainSecureStore &store, QString key)
{
    co_await store.read(key);
}

// Takes every call to the Secret Service and answers none of them.
class SilentSecretService final : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        message.setDelayedReply(true);
        return true;
    }
};

}  // namespace

class TestKeychainSecureStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        if (mode().isEmpty())
            QSKIP("run through run-keychain-test, which starts the bus and the keyring");
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("flag") << QStringLiteral("1");
        QTest::addRow("hash") << QStringLiteral("$argon2id$v=19$m=65536,t=3,p=1$c2FsdA$aGFzaA");
        QTest::addRow("non-Latin text") << QStringLiteral("Ünïcödé £ ✓");
        QTest::addRow("empty") << QString();
    }
    void roundTrip()
    {
        if (mode() != QLatin1String("keyring"))
            QSKIP("needs the keyring");
        QFETCH(QString, value);
        KeychainSecureStore store;
        const QString key = QStringLiteral("orbitra_test_entry");
        QCOMPARE(QCoro::waitFor(store.read(key)), std::nullopt);
        QCoro::waitFor(store.write(key, value));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::optional<QString>(value));
        // Another service name is another set of entries.
        KeychainSecureStore other(QStringLiteral("Orbitra test other"));
        QCOMPARE(QCoro::waitFor(other.read(key)), std::nullopt);
        QCoro::waitFor(store.write(key, value + QStringLiteral("2")));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::optional<QString>(value + QStringLiteral("2")));
        QCoro::waitFor(store.remove(key));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::nullopt);
        QCoro::waitFor(store.remove(key));  // already gone: not a failure
    }

    // Every access fails in bounded time, whether nobody serves the Secret Service or it never
    // answers; the application then starts without a lock instead of hanging.
    void unavailableServiceFailsInTime()
    {
        if (mode() == QLatin1String("keyring"))
            QSKIP("needs a bus without a working Secret Service");
        SilentSecretService silent;
        if (mode() == QLatin1String("silent")) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
            QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath));
        }
        KeychainSecureStore store(QStringLiteral("Orbitra"), 400ms);
        const QString key = QStringLiteral("orbitra_app_pin");
        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> readFailure = failure(reading(store, key));
        QVERIFY(readFailure);
        QVERIFY2(readFailure->contains(key), qPrintable(*readFailure));
        QVERIFY(failure(store.write(key, QStringLiteral("1"))));
        QVERIFY(failure(store.remove(key)));
        QVERIFY2(timer.elapsed() < 3 * 400 + 1000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychainsecurestore.moc"
