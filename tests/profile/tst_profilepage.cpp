// The Profile tab through the real screens: a backup saved and restored through the file
// dialogs, the records reset and the factory reset after their confirmations, and the
// notifications switch with permission refused and granted.

#include "core/clock.h"
#include "core/payload.h"
#include "host/application.h"
#include "core/store.h"
#include "fakes/fakefiledialogs.h"
#include "fakes/fakenotificationfacility.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "profile/profilepagemodel.h"
#include "platform/deviceauthenticator.h"
#include "platform/memorysecurestore.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace orbitra;

namespace {

// The program on the Profile tab over a household with one vault file, in a window tall
// enough to show every row.
struct Run {
    // Members are destroyed in reverse order, so the application goes before the dialogs, engine
    // and clock it was given pointers to, and the temporary folder goes last. Keep that order when
    // adding a member.
    QTemporaryDir home;
    ManualClock clock{DateTime(QDate(2025, 3, 5), 9, 15)};
    QQmlEngine engine;
    test::FakeFileDialogs dialogs;
    test::ScopedFileDialogs installed{&dialogs};
    // Not owned: the facility belongs to the application once it is handed over, and this pointer
    // only lets a test set failures and read what was shown.
    test::FakeNotificationFacility *notifications = nullptr;
    std::unique_ptr<OrbitraApplication> application;
    QQuickWindow *window = nullptr;
    QString policy;

    Run()
    {
        // Set before the application is built, and set again by each Run, because the variable
        // belongs to the whole process while every Run has a temporary folder of its own.
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("Documents"))));
        const QString vault = home.filePath(QStringLiteral("Documents/Orbitra/Documents"));
        // QFile does not create missing folders, so without this the open below would fail.
        QDir().mkpath(vault);
        policy = vault + QStringLiteral("/policy.pdf");
        QFile file(policy);
        if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4 policy") < 0)
            qFatal("cannot write the vault file");
        // Closing flushes the buffered bytes, so the application finds the whole file on disk.
        file.close();

        StoreData data;
        data.bills = {{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .amount = 950,
                       .dueDate = DateTime(QDate(2025, 3, 31))}};
        // The record points at the file just written and marks it as managed, which ties the two
        // together: the resets are expected to delete the file along with the record.
        data.documents = {{.id = QStringLiteral("d1"), .name = QStringLiteral("Home insurance"), .path = policy,
                           .addedAt = DateTime(QDate(2025, 1, 2), 9), .category = QStringLiteral("Insurance"),
                           .managed = true}};
        auto prefs = std::make_unique<test::FakePreferenceStore>();
        // The records go in as encoded text under the store's own key, so they arrive through the
        // normal load at start and not through a back door.
        prefs->values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        // With onboarding marked complete, start() leads to the shell with its tabs, which the
        // rest of this constructor looks up by name.
        prefs->values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
        application = std::make_unique<OrbitraApplication>(&engine, std::move(prefs), &clock);
        application->useSecurityPlatform(std::make_unique<MemorySecureStore>(), std::make_unique<NoDeviceAuthenticator>());
        auto facility = std::make_unique<test::FakeNotificationFacility>();
        // Taken before the move, because the unique_ptr is null afterwards.
        notifications = facility.get();
        application->useNotificationFacility(std::move(facility));
        // Runs an event loop until the start coroutine has finished, so the window pointer is
        // ready on the next line.
        window = QCoro::waitFor(application->start());
        if (!window)
            qFatal("the window could not be created");
        // click() sends the mouse to a position in the window, so a row beyond the lower edge
        // could not be hit.
        window->resize(900, 2400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Key presses need an active window: confirm() answers its dialogs with Return.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Index 5 is the Profile tab; the inbox test also uses 4, the Documents tab.
        item(QStringLiteral("shell"))->setProperty("index", 5);
        // The row may not exist yet when this is first tried, so the pointer is tested before its
        // visibility on each attempt.
        QTRY_VERIFY(item(QStringLiteral("backupRow")) && item(QStringLiteral("backupRow"))->isVisible());
    }

    OrbitraStore *store() const { return application->store(); }
    // Searches the whole object tree below the window by object name and gives null when nothing
    // matches, so callers can also use it to check that something is absent.
    QQuickItem *item(const QString &name) const { return window->findChild<QQuickItem *>(name); }
    // Asks only for a QObject, so it also finds named objects that are not items and that item()
    // would pass over.
    QObject *dialog(const QString &name) const { return window->findChild<QObject *>(name); }
    // Sends a real mouse click to the middle of the named item. The event goes to a point in the
    // window, not to the item itself, so a hidden item has to be refused first or the click would
    // land on whatever is shown there.
    void click(const QString &name)
    {
        QQuickItem *it = item(name);
        QVERIFY2(it && it->isVisible(), qPrintable(name));
        // The centre is converted from the item's own coordinates to the window's: an unscaled
        // item 200 by 40 placed at (100, 300) is clicked at (200, 320).
        QTest::mouseClick(window, Qt::LeftButton, {}, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
    }
    // Gives an empty string while no message item exists, so a test can poll it before the message
    // appears.
    QString message() const
    {
        QQuickItem *text = item(QStringLiteral("messageText"));
        return text ? text->property("text").toString() : QString();
    }
    // Answers the open confirmation `name` with its action (Enter: the action has the focus).
    void confirm(const QString &name, const QString &expectedTitle)
    {
        // Waits for "opened" and not just for the object, since the dialog can exist before it is
        // ready to take the key.
        QTRY_VERIFY(dialog(name) && dialog(name)->property("opened").toBool());
        QCOMPARE(dialog(name)->property("title").toString(), expectedTitle);
        QTest::keyClick(window, Qt::Key_Return);
        // Waits until the dialog object is gone, not merely closed, so that a later search for the
        // same name cannot find the old one.
        QTRY_VERIFY(!dialog(name));
    }
};

}  // namespace

// Qt Test runs the private slots as test functions. Those that need the screens build their own
// Run, so no records, files or queued replies pass from one to the next.
class TestProfilePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // The offered file name, and the message's "s" after none, one and several vault files.
    void backupNameAndMessage()
    {
        // Month and day are padded to two digits and the time is on the 24-hour clock: 9 March
        // 2025 at 17:42 gives 2025-03-09_1742.
        QCOMPARE(backupFileName(DateTime(QDate(2025, 3, 9), 17, 42)), QStringLiteral("Orbitra_backup_2025-03-09_1742.zip"));
        // Zero takes the plural; only exactly one drops the "s".
        QCOMPARE(backupSavedMessage(0), QStringLiteral("Orbitra backup saved with 0 vault files."));
        QCOMPARE(backupSavedMessage(1), QStringLiteral("Orbitra backup saved with 1 vault file."));
        QCOMPARE(backupSavedMessage(3), QStringLiteral("Orbitra backup saved with 3 vault files."));
    }

    // Saved, emptied by the records reset, and restored: the records and the vault file
    // come back, and the messages say so.
    void backupResetAndRestore()
    {
        Run run;
        const QString backup = run.home.filePath(QStringLiteral("Backups/mine.zip"));
        QDir().mkpath(QFileInfo(backup).absolutePath());
        // Queued before the click, because a dialog with no reply waiting counts as cancelled.
        run.dialogs.saveReplies = {test::FakeFileDialogs::Reply::choose(backup)};
        run.click(QStringLiteral("backupRow"));
        // The message comes after the work, so waiting for it lets the checks below run without
        // waits of their own.
        QTRY_COMPARE(run.message(), QStringLiteral("Orbitra backup saved with 1 vault file."));
        QCOMPARE(run.dialogs.saveCalls.size(), 1);
        QCOMPARE(run.dialogs.saveCalls[0].title, QStringLiteral("Save portable Orbitra backup"));
        // The name comes from the Run's manual clock, set to 5 March 2025 at 09:15, so it does not
        // depend on the real time.
        QCOMPARE(run.dialogs.saveCalls[0].suggestedName, QStringLiteral("Orbitra_backup_2025-03-05_0915.zip"));
        QVERIFY(QFile::exists(backup));

        run.click(QStringLiteral("resetButton"));
        run.confirm(QStringLiteral("resetConfirm"), QStringLiteral("Reset Orbitra?"));
        QTRY_VERIFY(run.store()->bills().isEmpty());
        QVERIFY(run.store()->documents().isEmpty());
        // The same model object is read again after the restore, which shows that its counts
        // follow the store both down to 0 and back to 1.
        QObject *counts = run.window->findChild<QObject *>(QStringLiteral("profileModel"));
        QCOMPARE(counts->property("bills").toInt(), 0);
        // With the original gone, the file found after the restore can only have come from the
        // backup.
        QVERIFY(!QFile::exists(run.policy));

        run.dialogs.openReplies = {test::FakeFileDialogs::Reply::choose(backup)};
        run.click(QStringLiteral("restoreRow"));
        QTRY_VERIFY(run.dialog(QStringLiteral("restoreConfirm")));
        QCOMPARE(run.dialogs.openCalls.last().title, QStringLiteral("Choose an Orbitra backup"));
        QCOMPARE(run.dialogs.openCalls.last().allowedExtensions, (QStringList{"zip", "json"}));
        // A zip gets this wording; the legacy JSON file in the next test gets another.
        QVERIFY(run.dialog(QStringLiteral("restoreConfirm"))->property("message").toString().startsWith(
            QStringLiteral("This replaces your current Orbitra records")));
        run.confirm(QStringLiteral("restoreConfirm"), QStringLiteral("Restore this backup?"));
        QTRY_COMPARE(run.message(), QStringLiteral("Orbitra data and vault documents restored."));
        QCOMPARE(run.store()->bills().size(), 1);
        QCOMPARE(run.store()->documents().size(), 1);
        QCOMPARE(counts->property("bills").toInt(), 1);
        QCOMPARE(counts->property("documents").toInt(), 1);
        const QString restored = run.store()->documents()[0].path;
        // The restored copy is named after the document's id and keeps the extension: d1 and
        // policy.pdf give d1.pdf. The path is therefore read from the store and not taken from
        // run.policy.
        QCOMPARE(QFileInfo(restored).fileName(), QStringLiteral("d1.pdf"));
        QFile file(restored);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 policy"));
    }

    // Cancelling a dialog changes nothing and says nothing; a file that is no backup says why.
    void cancelledAndFailedRestores()
    {
        Run run;
        run.click(QStringLiteral("restoreRow"));  // no reply queued: the user cancels
        QTRY_COMPARE(run.dialogs.openCalls.size(), 1);
        // The row being enabled again marks the end of the cancelled attempt, so the missing
        // confirmation is checked after it and not while it might still come.
        QTRY_VERIFY(run.item(QStringLiteral("restoreRow"))->isEnabled());
        QVERIFY(!run.dialog(QStringLiteral("restoreConfirm")));

        const QString bogus = run.home.filePath(QStringLiteral("old.json"));
        QFile file(bogus);
        // Well-formed JSON, but an array of numbers and no backup, so it is the content that is
        // refused.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[1, 2]") > 0);
        file.close();
        run.dialogs.openReplies = {test::FakeFileDialogs::Reply::choose(bogus)};
        run.click(QStringLiteral("restoreRow"));
        // The confirmation still appears for this file: its content is rejected only after the
        // user has agreed.
        QTRY_VERIFY(run.dialog(QStringLiteral("restoreConfirm")));
        QVERIFY(run.dialog(QStringLiteral("restoreConfirm"))->property("message").toString().startsWith(
            QStringLiteral("This is a legacy JSON backup.")));
        run.confirm(QStringLiteral("restoreConfirm"), QStringLiteral("Restore this backup?"));
        QTRY_COMPARE(run.message(), QStringLiteral("Could not restore backup: This is not a valid Orbitra backup."));
        // The failed restore left the earlier bill and the vault file in place.
        QCOMPARE(run.store()->bills().size(), 1);
        QVERIFY(QFile::exists(run.policy));
    }

    // The inbox folder is chosen in the desktop's folder dialog and cleared beside it; a file
    // already in the chosen folder is offered on the Documents tab once it has rested.
    void inboxFolderRow()
    {
        Run run;
        const QString scans = run.home.filePath(QStringLiteral("Scans"));
        QDir().mkpath(scans);
        QFile file(scans + QStringLiteral("/boiler service.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4 service") > 0);
        file.close();
        // The pointer is kept across the tab changes below, so the row must outlive a switch to
        // Documents and back.
        QQuickItem *row = run.item(QStringLiteral("inboxFolderRow"));
        QCOMPARE(row->property("subtitle").toString(), QStringLiteral("Not set"));
        QVERIFY(!run.item(QStringLiteral("clearInboxButton"))->isVisible());

        run.dialogs.folderReplies = {test::FakeFileDialogs::Reply::choose(scans)};
        run.click(QStringLiteral("inboxFolderRow"));
        // The subtitle is bound to the setting, so it turns into the chosen path once the folder
        // is stored.
        QTRY_COMPARE(row->property("subtitle").toString(), scans);
        QCOMPARE(run.dialogs.folderCalls, QStringList{QStringLiteral("Choose an inbox folder")});
        QTRY_COMPARE(run.message(), QStringLiteral("Inbox folder set"));

        run.item(QStringLiteral("shell"))->setProperty("index", 4);
        // The offer is not immediate, since the file must first have rested, hence the wait.
        QTRY_VERIFY(run.item(QStringLiteral("inboxOffer")) && run.item(QStringLiteral("inboxOffer"))->isVisible());
        QCOMPARE(run.item(QStringLiteral("inboxOffer"))->property("offer").toString(),
                 QStringLiteral("1 new file in your inbox"));

        // The clear button can only be clicked while its own tab is showing.
        run.item(QStringLiteral("shell"))->setProperty("index", 5);
        QTRY_VERIFY(run.item(QStringLiteral("clearInboxButton"))->isVisible());
        run.click(QStringLiteral("clearInboxButton"));
        QTRY_COMPARE(row->property("subtitle").toString(), QStringLiteral("Not set"));
        QVERIFY(!run.item(QStringLiteral("inboxOffer"))->isVisible());
        // Clearing forgets the folder but does not touch the files in it.
        QVERIFY(QFile::exists(file.fileName()));
    }

    // Refused permission (no notification service here) leaves the switch off with the message; granted shows the zone and
    // the two rows that only make sense while notifications are on.
    void notificationsSwitch()
    {
        Run run;
        QVERIFY(!run.item(QStringLiteral("testNotificationRow"))->isVisible());
        run.notifications->failure = QStringLiteral("no server");
        run.notifications->noService = true;
        run.click(QStringLiteral("notificationsRow"));
        QTRY_COMPARE(run.message(), QStringLiteral("No notification service answered. Start your desktop's notification "
                                                   "service, then switch notifications on again."));
        // Both the stored setting and the switch on screen are checked, since the click could have
        // moved one without the other.
        QVERIFY(!run.store()->notificationsEnabled());
        QVERIFY(!run.item(QStringLiteral("notificationsSwitch"))->property("checked").toBool());

        run.notifications->failure.clear();
        run.click(QStringLiteral("notificationsRow"));
        QTRY_VERIFY(run.store()->notificationsEnabled());
        QTRY_VERIFY(run.item(QStringLiteral("testNotificationRow"))->isVisible());
        QVERIFY(run.item(QStringLiteral("warningTimesRow"))->isVisible());
        // Only the start is compared, because the zone that follows depends on the machine.
        QVERIFY(run.item(QStringLiteral("notificationsRow"))->property("subtitle").toString().startsWith(
            QStringLiteral("On • ")));
        run.click(QStringLiteral("testNotificationRow"));
        QTRY_COMPARE(run.message(), QStringLiteral("Test notification sent."));
        QCOMPARE(run.notifications->shown.size(), 1);
    }

    // The factory reset returns to onboarding in the light theme with the vault file gone.
    void factoryResetShowsOnboarding()
    {
        Run run;
        // Turned on and saved before the click, so that the light theme afterwards is the work of
        // the reset.
        QCoro::waitFor(run.store()->setDarkMode(true));
        run.click(QStringLiteral("factoryResetButton"));
        run.confirm(QStringLiteral("factoryResetConfirm"), QStringLiteral("Start completely fresh?"));
        // The step label belongs to onboarding, so its arrival shows that the screens have been
        // swapped; the shell must then be gone altogether, not just hidden.
        QTRY_VERIFY(run.item(QStringLiteral("stepLabel")));
        QVERIFY(!run.item(QStringLiteral("shell")));
        QVERIFY(!run.store()->darkMode());
        QVERIFY(run.store()->bills().isEmpty());
        QVERIFY(!QFile::exists(run.policy));
    }
};

// This main creates a GUI application object, which the window and the QML engine need.
QTEST_MAIN(TestProfilePage)
#include "tst_profilepage.moc"
