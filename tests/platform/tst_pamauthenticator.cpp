/*
 * Runs password checks against a real PAM stack, first on the authenticator alone and then through
 * the security service. The direct tests give PamAuthenticator a null prompt, a service name and
 * the directory from the environment, and wait for its coroutines on the event loop. The last test
 * adds a prompt and an in-memory store, so a request travels from the service to the prompt, back
 * as a password, and on to PAM. A refused password comes back as false, while a check that gets no
 * answer throws.
 */
#include "fakes/testsupport.h"
#include "platform/memorysecurestore.h"
#include "platform/pamauthenticator.h"
#include "security/securityservice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using namespace std::chrono_literals;

// Runs under run-pam-test: the real PAM library, wrapped to read the test's own services.
namespace {

QString serviceDir()
{
    return qEnvironmentVariable("PAM_WRAPPER_SERVICE_DIR");
}

// Turns a thrown DeviceAuthenticationError into its message. The bool result is dropped, so
// nullopt only means nothing was thrown, not that the password was accepted. The task is moved in
// as a parameter, which keeps it alive in the coroutine frame; other exception types pass through
// to the caller.
std::optional<QString> failure(QCoro::Task<bool> task)
{
    return QCoro::waitFor([](QCoro::Task<bool> running) -> QCoro::Task<std::optional<QString>> {
        try {
            co_await running;
        } catch (const DeviceAuthenticationError &e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return std::nullopt;
    }(std::move(task)));
}

}  // namespace

class TestPamAuthenticator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        // A skip in initTestCase skips the whole test class, so no test runs with an empty service
        // directory.
        if (serviceDir().isEmpty())
            QSKIP("run through run-pam-test, which sets up pam_wrapper");
    }

    void availableOnlyWithTheServiceFile()
    {
        QVERIFY(QCoro::waitFor(PamAuthenticator(nullptr, QStringLiteral("orbitra"), {serviceDir()}).isAvailable()));
        QVERIFY(!QCoro::waitFor(PamAuthenticator(nullptr, QStringLiteral("orbitra_absent"), {serviceDir()}).isAvailable()));
    }

    void check_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("right") << QStringLiteral("right password") << true;
        QTest::addRow("wrong") << QStringLiteral("wrong password") << false;
        // Fails if the password is trimmed on its way to PAM.
        QTest::addRow("right with a space more") << QStringLiteral("right password ") << false;
        QTest::addRow("empty") << QString() << false;
    }
    void check()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        PamAuthenticator pam(nullptr, QStringLiteral("orbitra"), {serviceDir()});
        QCOMPARE(QCoro::waitFor(pam.check(password)), accepted);
    }

    // A module that does not come back must not keep the lock screen waiting.
    void stuckModuleIsGivenUp()
    {
        PamAuthenticator pam(nullptr, QStringLiteral("orbitra_hang"), {serviceDir()}, 500ms);
        QElapsedTimer timer;
        timer.start();
        // The password is the right one, so the error can only come from the timeout, not from a
        // refusal.
        const std::optional<QString> error = failure(pam.check(QStringLiteral("right password")));
        QVERIFY(error);
        QVERIFY2(error->contains(QLatin1String("did not answer")), qPrintable(*error));
        // Ten times the 500 ms limit, which leaves room for a slow machine but still catches a
        // wait that ignores it.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }

    // Through the service: the app asks for the password with the reason, PAM checks it, and a
    // right one unlocks; a cancelled prompt does not.
    void deviceUnlockThroughTheService()
    {
        DevicePasswordPrompt prompt;
        PamAuthenticator pam(&prompt, QStringLiteral("orbitra"), {serviceDir()});
        MemorySecureStore keyring;
        // With these entries the service starts locked and with device unlock on, as the checks
        // after initialize() require.
        keyring.values = {{QString::fromLatin1(securekeys::pin), QStringLiteral("1234")},
                          {QString::fromLatin1(securekeys::lockEnabled), QStringLiteral("1")},
                          {QString::fromLatin1(securekeys::deviceUnlockEnabled), QStringLiteral("1")}};
        OrbitraSecurityService service(&keyring, &pam);
        QCoro::waitFor(service.initialize());
        QVERIFY(service.deviceSupported());
        QVERIFY(service.deviceUnlockEnabled());
        QVERIFY(!service.unlocked());

        QString answer;
        QStringList reasons;
        connect(&prompt, &DevicePasswordPrompt::asked, this, [&](const QString &reason) {
            reasons.append(reason);
            // Queued, so the reply arrives from the event loop after the asked signal has
            // returned, not in the middle of emitting it. A null answer cancels; an empty but
            // non-null one would be sent as a password.
            QMetaObject::invokeMethod(&prompt, [&] { answer.isNull() ? prompt.cancel() : prompt.answer(answer); },
                                      Qt::QueuedConnection);
        });
        QVERIFY(!QCoro::waitFor(service.authenticateWithDevice()));  // cancelled
        answer = QStringLiteral("wrong password");
        QVERIFY(!QCoro::waitFor(service.authenticateWithDevice()));
        QVERIFY(!service.unlocked());
        answer = QStringLiteral("right password");
        QVERIFY(QCoro::waitFor(service.authenticateWithDevice()));
        QVERIFY(service.unlocked());
        // One prompt for each attempt, the cancelled one included.
        QCOMPARE(reasons, QStringList(3, QStringLiteral("Unlock Orbitra")));
    }
};

QTEST_GUILESS_MAIN(TestPamAuthenticator)
#include "tst_pamauthenticator.moc"
