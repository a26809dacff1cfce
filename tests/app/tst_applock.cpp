/*
 * Runs the whole application in a window and works its PIN lock with key and mouse events:
 * clearing and setting a PIN in setup, unlocking after a restart, a keyring that does not answer,
 * and the lock's rows on the Profile tab. The preferences and the keyring belong to the test
 * function and are lent to a Run, so a second Run over the same two is a restart of the program.
 * Screens change asynchronously, which is why many checks wait with QTRY macros and look their
 * items up again on each attempt.
 */
#include "core/clock.h"
#include "host/application.h"
#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "platform/deviceauthenticator.h"
#include "platform/memorysecurestore.h"
#include "security/securityservice.h"

#include <QAccessible>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace orbitra;
using orbitra::test::FakePreferenceStore;

namespace {

// The user's keyring, which outlives every run of the program, and while `away` does not
// answer (no Secret Service on the bus).
class KeyringOfTheSession final : public SecureStore {
public:
    // Both arguments are kept as references and must outlive the store. The flag is looked at
    // again on each read, so a test can take the keyring away, or bring it back, while the program
    // runs.
    KeyringOfTheSession(MemorySecureStore &keyring, const bool &away) : m_keyring(keyring), m_away(away) {}
    // The co_return below makes this a coroutine, so the exception is not raised at the call: the
    // task keeps it and throws it where it is awaited.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (m_away)
            throw SecureStoreError("the name org.freedesktop.secrets was not provided by any .service files");
        const auto found = m_keyring.values.constFind(key);
        // A missing key gives nullopt, which is a different answer from the exception of a keyring
        // that is away.
        co_return found == m_keyring.values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    // Writing and removing do not look at m_away; the flag affects reads alone.
    QCoro::Task<> write(QString key, QString value) override
    {
        m_keyring.values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_keyring.values.remove(key);
        co_return;
    }

private:
    MemorySecureStore &m_keyring;
    const bool &m_away;
};

// Types `text` key by key, as a user does.
void type(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// One run of the real program, shown, over the given preferences and keyring.
struct Run {
    // A named static because the constructor's default argument is bound to a reference that the
    // keyring keeps. A literal false there would be a temporary, gone once the constructor call is
    // over.
    static constexpr bool present = false;
    // The clock and the engine are declared before the application, which gets pointers to both,
    // so they are destroyed after it.
    ManualClock clock{DateTime(QDate(2025, 3, 5), 9, 15)};
    QQmlEngine engine;
    std::unique_ptr<OrbitraApplication> application;
    QQuickWindow *window = nullptr;

    // The data folder's lock marker at markerPath; none when it is empty.
    Run(QHash<QString, QVariant> &prefs, MemorySecureStore &keyring, const bool &keyringAway = present,
        const QString &markerPath = {})
    {
        auto store = std::make_unique<FakePreferenceStore>();
        store->values = prefs;
        // Copies each write back to the caller's preferences, where the next Run finds it. The raw
        // pointer is needed because the store is moved into the application below; it stays valid
        // because the callback belongs to that same store.
        store->onWrite = [&prefs, raw = store.get()](const QString &) { prefs = raw->values; };
        application = std::make_unique<OrbitraApplication>(&engine, std::move(store), &clock);
        // Put in place before start(), so that the program looks for a PIN in the test's keyring
        // from the beginning.
        application->useSecurityPlatform(std::make_unique<KeyringOfTheSession>(keyring, keyringAway),
                                         std::make_unique<NoDeviceAuthenticator>(), markerPath);
        // waitFor() runs the event loop until the start task is done and then hands over its
        // window.
        window = QCoro::waitFor(application->start());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The focus checks read activeFocusItem(), which needs an active window, so activation is
        // asked for and awaited.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QQuickItem *item(const QString &name) const { return window->findChild<QQuickItem *>(name); }
    // Clicks the middle of the named item with a real mouse event, so whatever covers the item
    // would take the click. A missing or hidden item fails under its name.
    void click(const QString &name)
    {
        QQuickItem *it = item(name);
        QVERIFY2(it && it->isVisible(), qPrintable(name));
        // Focused first, so that its page scrolls it into view as for a keyboard user.
        it->forceActiveFocus(Qt::TabFocusReason);
        // Lets the scrolling set off by the focus change happen before the position is worked out;
        // otherwise the click could land where the item was before.
        QCoreApplication::processEvents();
        QTest::mouseClick(window, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
    }
    // The item with the focus is the inner text input, and the object name sits on the field
    // around it, hence the parent. Empty when nothing has the focus.
    QString focusedField() const
    {
        QQuickItem *focused = window->activeFocusItem();
        return focused && focused->parentItem() ? focused->parentItem()->objectName() : QString();
    }
    // A missing field gives a text of its own, so it cannot pass for a field without an error.
    QString errorOf(const QString &field) const
    {
        QQuickItem *f = item(field);
        return f ? f->property("error").toString() : QStringLiteral("(no field)");
    }
};

}  // namespace

class TestAppLock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // A PIN left by an earlier installation: setup is never locked, says the lock is on, and
    // "Clear PIN" removes every entry without asking for the PIN.
    void setupClearsALeftoverPin()
    {
        // Empty preferences mean that onboarding is not complete, so this run begins with setup.
        QHash<QString, QVariant> prefs;
        MemorySecureStore keyring;
        keyring.values = {{QString::fromLatin1(securekeys::pin), QStringLiteral("$argon2id$v=19$m=65536,t=3,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g")},
                          {QString::fromLatin1(securekeys::lockEnabled), QStringLiteral("1")},
                          {QString::fromLatin1(securekeys::deviceUnlockEnabled), QStringLiteral("1")}};
        Run run(prefs, keyring);
        QVERIFY(!run.item(QStringLiteral("lockScreen")));
        // Three clicks lead from the first step to "Setup 4 of 4". The label is awaited each time,
        // so the next click meets the new step and not the one being left.
        for (int step = 2; step <= 4; ++step) {
            run.click(QStringLiteral("continueButton"));
            QTRY_COMPARE(run.item(QStringLiteral("stepLabel"))->property("text").toString(),
                         QStringLiteral("Setup %1 of 4").arg(step));
        }
        QTRY_VERIFY(run.item(QStringLiteral("pinButton")) && run.item(QStringLiteral("pinButton"))->isVisible());
        QCOMPARE(run.item(QStringLiteral("pinButton"))->property("text").toString(), QStringLiteral("Clear PIN"));
        run.click(QStringLiteral("pinButton"));
        QTRY_COMPARE(run.item(QStringLiteral("pinButton"))->property("text").toString(), QStringLiteral("Set PIN"));
        // Checked without waiting: once the button reads "Set PIN", all three entries must be
        // gone, the two switches as well as the PIN.
        QVERIFY(keyring.values.isEmpty());
    }

    // Set a PIN during setup, start again on the lock screen, get it wrong once, get in.
    void setPinRestartFailOnceAndUnlock()
    {
        QHash<QString, QVariant> prefs;
        MemorySecureStore keyring;
        {
            // The inner block ends this run before the next one starts, while prefs and keyring
            // live on outside it.
            Run run(prefs, keyring);
            for (int step = 2; step <= 4; ++step) {
                run.click(QStringLiteral("continueButton"));
                QTRY_COMPARE(run.item(QStringLiteral("stepLabel"))->property("text").toString(),
                             QStringLiteral("Setup %1 of 4").arg(step));
            }
            QTRY_VERIFY(run.item(QStringLiteral("pinButton")) && run.item(QStringLiteral("pinButton"))->isVisible());
            run.click(QStringLiteral("pinButton"));
            QTRY_COMPARE(run.focusedField(), QStringLiteral("nextField"));
            type(run.window, QStringLiteral("12a34"));  // the letter is dropped
            QTest::keyClick(run.window, Qt::Key_Tab);
            QTRY_COMPARE(run.focusedField(), QStringLiteral("confirmField"));
            type(run.window, QStringLiteral("1243"));
            QTest::keyClick(run.window, Qt::Key_Return);
            QTRY_COMPARE(run.errorOf(QStringLiteral("confirmField")), QStringLiteral("The PINs do not match."));
            // Two backspaces turn 1243 into 12, and typing 34 makes it 1234, the same as the first
            // field after its letter was dropped.
            QTest::keyClick(run.window, Qt::Key_Backspace);
            QTest::keyClick(run.window, Qt::Key_Backspace);
            type(run.window, QStringLiteral("34"));
            QTest::keyClick(run.window, Qt::Key_Return);
            // Storing the PIN takes a while after Return, so the lock is awaited.
            QTRY_VERIFY(run.application->security()->lockEnabled());
            QTRY_VERIFY(!run.item(QStringLiteral("pinDialog")));
            // What is stored must not contain the digits as they were typed.
            QVERIFY(!keyring.values.value(QString::fromLatin1(securekeys::pin)).contains(QLatin1String("1234")));
            run.click(QStringLiteral("startButton"));
            // Just set here: straight to the shell.
            QTRY_VERIFY(run.item(QStringLiteral("shell")));
            QVERIFY(!run.item(QStringLiteral("lockScreen")));
        }
        Run run(prefs, keyring);
        // No waiting here: the service must know of the lock as soon as start() has returned.
        QVERIFY(run.application->security()->lockEnabled());
        QTRY_VERIFY(run.item(QStringLiteral("lockScreen")));
        QVERIFY(!run.item(QStringLiteral("shell")));
        QTRY_COMPARE(run.focusedField(), QStringLiteral("pinField"));
        // The run has a NoDeviceAuthenticator, so there is no other way in to offer.
        QVERIFY(!run.item(QStringLiteral("deviceButton"))->isVisible());
        type(run.window, QStringLiteral("1243"));
        QTest::keyClick(run.window, Qt::Key_Return);
        QTRY_COMPARE(run.errorOf(QStringLiteral("pinField")), QStringLiteral("That PIN is not correct."));
        // The text properties belong to the input inside the field, not to the named field itself.
        QQuickItem *input = run.item(QStringLiteral("pinField"))->findChild<QQuickItem *>(QStringLiteral("input"));
        QCOMPARE(input->property("text").toString(), QString());  // emptied for the next try
        QCOMPARE(run.focusedField(), QStringLiteral("pinField"));
        type(run.window, QStringLiteral("12"));
        QCOMPARE(input->property("displayText").toString(), QStringLiteral("••"));
        // Empties the field again, so that the seven digits typed next start from nothing.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(run.window, Qt::Key_Backspace);
        type(run.window, QStringLiteral("1234567"));  // a seventh digit does not fit
        QCOMPARE(input->property("text").toString(), QStringLiteral("123456"));
        // 123456 less two digits is 1234, the PIN set in the first run.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(run.window, Qt::Key_Backspace);
        QTest::keyClick(run.window, Qt::Key_Return);
        QTRY_VERIFY(run.item(QStringLiteral("shell")));
        QVERIFY(!run.item(QStringLiteral("lockScreen")));
    }

    // A PIN set, then a start whose keyring does not answer: locked, saying why, with "Try
    // again" focused; once the keyring answers, the PIN screen. Without the marker there is
    // nothing that says a PIN is set, and no lock.
    void keyringAwayAtStart_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::addRow("marker") << true;
        QTest::addRow("no marker") << false;
    }
    void keyringAwayAtStart()
    {
        QFETCH(bool, marker);
        QTemporaryDir data;
        const QString markerPath = data.filePath(QStringLiteral("applock.json"));
        // Setup counts as done, so a run goes straight to the shell or the lock screen.
        QHash<QString, QVariant> prefs{{QString::fromLatin1(prefkeys::onboardingComplete), true}};
        MemorySecureStore keyring;
        bool away = false;
        {
            // The first run has a working keyring and leaves two traces: the PIN in the keyring
            // and the marker file. It must end before the keyring is taken away.
            Run first(prefs, keyring, away, markerPath);
            QCoro::waitFor(first.application->security()->enablePin(QStringLiteral("2468")));
        }
        QVERIFY(QFile::exists(markerPath));
        if (!marker)
            QVERIFY(QFile::remove(markerPath));
        away = true;
        Run run(prefs, keyring, away, markerPath);
        // The keyring map still holds the PIN here, but it cannot be read and the marker is gone,
        // so the shell opens.
        if (!marker) {
            QTRY_VERIFY(run.item(QStringLiteral("shell")));
            QVERIFY(!run.item(QStringLiteral("lockScreen")));
            return;
        }
        QTRY_VERIFY(run.item(QStringLiteral("lockScreen")));
        QVERIFY(!run.item(QStringLiteral("shell")));
        QCOMPARE(run.item(QStringLiteral("lockMessage"))->property("text").toString(),
                 QStringLiteral("Orbitra cannot reach your keyring, so it stays locked."));
        QVERIFY(!run.item(QStringLiteral("pinField"))->isVisible());
        QVERIFY(!run.item(QStringLiteral("deviceButton"))->isVisible());
        QQuickItem *retry = run.item(QStringLiteral("retryButton"));
        QVERIFY(retry->isVisible());
        QTRY_COMPARE(run.window->activeFocusItem(), retry);
        QCOMPARE(QAccessible::queryAccessibleInterface(retry)->text(QAccessible::Name), QStringLiteral("Try again"));

        // Return and, further down, Space both press the focused button; the first try finds the
        // keyring still away.
        QTest::keyClick(run.window, Qt::Key_Return);  // still away
        QTRY_COMPARE(run.item(QStringLiteral("lockError"))->property("text").toString(),
                     QStringLiteral("Your keyring still does not answer."));
        away = false;
        QTest::keyClick(run.window, Qt::Key_Space);
        QTRY_VERIFY(run.item(QStringLiteral("pinField"))->isVisible());
        // The button is hidden and not destroyed, so the pointer fetched earlier can still be
        // used.
        QVERIFY(!retry->isVisible());
        QCOMPARE(run.item(QStringLiteral("lockMessage"))->property("text").toString(),
                 QStringLiteral("Enter your Orbitra PIN to continue."));
        QTRY_COMPARE(run.focusedField(), QStringLiteral("pinField"));
        type(run.window, QStringLiteral("2468"));
        QTest::keyClick(run.window, Qt::Key_Return);
        QTRY_VERIFY(run.item(QStringLiteral("shell")));
    }

    // The Profile tab's app-lock card: change opens with the PIN, "Lock Orbitra now" locks at
    // once, and turning the lock off with the PIN leaves the one row that sets it up again.
    void profileLocksAndTurnsTheLockOff()
    {
        QHash<QString, QVariant> prefs{{QString::fromLatin1(prefkeys::onboardingComplete), true}};
        MemorySecureStore keyring;
        // The PIN is kept here as plain digits, unlike the hashed entry in
        // setupClearsALeftoverPin(), and typing it is expected to unlock all the same.
        keyring.values = {{QString::fromLatin1(securekeys::pin), QStringLiteral("2468")},
                          {QString::fromLatin1(securekeys::lockEnabled), QStringLiteral("1")}};
        Run run(prefs, keyring);
        // Unlocks and then opens the Profile tab, index 5. Locking removes the shell, so after
        // each unlock there is a new one and the tab has to be chosen again.
        const auto unlock = [&] {
            QTRY_VERIFY(run.item(QStringLiteral("lockScreen")));
            QTRY_COMPARE(run.focusedField(), QStringLiteral("pinField"));
            type(run.window, QStringLiteral("2468"));
            QTest::keyClick(run.window, Qt::Key_Return);
            QTRY_VERIFY(run.item(QStringLiteral("shell")));
            run.item(QStringLiteral("shell"))->setProperty("index", 5);
            QTRY_VERIFY(run.item(QStringLiteral("lockNowRow")) && run.item(QStringLiteral("lockNowRow"))->isVisible());
        };
        unlock();
        QVERIFY(!run.item(QStringLiteral("setUpPinButton"))->isVisible());
        QCOMPARE(run.item(QStringLiteral("deviceUnlockRow"))->property("subtitle").toString(),
                 QStringLiteral("Device authentication is not available on this computer"));
        QVERIFY(!run.item(QStringLiteral("deviceUnlockSwitch"))->isEnabled());

        // A popup, not an item: looked for among all objects.
        const auto pinDialog = [&] { return run.window->findChild<QObject *>(QStringLiteral("pinDialog")); };
        run.click(QStringLiteral("appLockRow"));
        QTRY_COMPARE(run.focusedField(), QStringLiteral("currentField"));
        // Mode 1 is the dialog for changing the PIN; mode 2, further down, is the one for turning
        // the lock off. Both begin with the current PIN.
        QCOMPARE(pinDialog()->property("mode").toInt(), 1);
        // Escape gives up the change. That the old PIN still holds shows in the next unlock().
        QTest::keyClick(run.window, Qt::Key_Escape);
        QTRY_VERIFY(!pinDialog());

        run.click(QStringLiteral("lockNowRow"));
        // The shell must be gone from the window, not merely covered by the lock screen.
        QTRY_VERIFY(!run.item(QStringLiteral("shell")));
        unlock();

        run.click(QStringLiteral("turnOffLockRow"));
        QTRY_COMPARE(run.focusedField(), QStringLiteral("currentField"));
        QCOMPARE(pinDialog()->property("mode").toInt(), 2);
        type(run.window, QStringLiteral("2468"));
        QTest::keyClick(run.window, Qt::Key_Return);
        QTRY_VERIFY(!run.application->security()->lockEnabled());
        QTRY_VERIFY(!run.item(QStringLiteral("lockNowRow"))->isVisible());
        QVERIFY(run.item(QStringLiteral("setUpPinButton"))->isVisible());
        // Turning the lock off also removes the stored PIN, not just the setting.
        QVERIFY(!keyring.values.contains(QString::fromLatin1(securekeys::pin)));
    }
};

// The .moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestAppLock)
#include "tst_applock.moc"
