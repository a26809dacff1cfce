// The records reset and the factory reset: what each removes and what each keeps, over a
// household with vault files, an external file, a file of the user's own in the vault
// folder, and a PIN with wrong tries counted.

#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "documents/documentinbox.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "platform/memorysecurestore.h"
#include "profile/backupoperations.h"
#include "profile/resetoperations.h"
#include "security/securityservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orbitra;

namespace {

// The store and the security service work on the fakes through plain pointers, so the fakes are
// declared first: they are built earlier and destroyed later than the objects that use them.
struct Household {
    QTemporaryDir home;
    ManualClock clock{DateTime(QDate(2025, 3, 5), 12)};
    test::FakePreferenceStore prefs;
    test::RecordingNotificationService notifications;
    MemorySecureStore keyring;
    OrbitraSecurityService security{&keyring, nullptr, &clock};
    OrbitraStore store{&notifications, &prefs, &clock};
    QString managed, external, ownFile, outsideManaged;

    Household()
    {
        qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath(QStringLiteral("Documents"))));
        managed = write(QStringLiteral("Documents/Orbitra/Documents/policy.pdf"));
        // Lies in the vault folder, but no document record names it, so neither reset may delete
        // it.
        ownFile = write(QStringLiteral("Documents/Orbitra/Documents/mine.txt"));
        // The reverse case: a record names it, but it is not managed and lies outside the vault.
        external = write(QStringLiteral("Elsewhere/lease.pdf"));
        // Marked managed but outside the vault (an edited payload): never followed.
        outsideManaged = write(QStringLiteral("Elsewhere/notes.pdf"));

        StoreData data;
        data.bills = {{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .amount = 950,
                       .dueDate = DateTime(QDate(2025, 3, 31))}};
        data.expenses = {{.id = QStringLiteral("e1"), .description = QStringLiteral("Lunch"), .amount = 8,
                          .date = DateTime(QDate(2025, 3, 4))}};
        data.documents = {document(QStringLiteral("d1"), managed, true), document(QStringLiteral("d2"), external, false),
                          document(QStringLiteral("d3"), outsideManaged, true)};
        // A budget other than zero, so that the 0.0 expected after a reset is a real change.
        data.monthlyBudget = 1500;
        prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        prefs.values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
        // Dark mode and notifications start switched on, so the tests can tell a reset that keeps
        // the settings from one that returns them to off.
        prefs.values.insert(QString::fromLatin1(prefkeys::darkMode), true);
        prefs.values.insert(QString::fromLatin1(prefkeys::notificationsEnabled), true);
        // Loading comes after the preferences are filled, since the store takes its records and
        // flags from them.
        QCoro::waitFor(loadStore(store));
        QCoro::waitFor(security.enablePin(QStringLiteral("2468")));
        QCoro::waitFor(security.unlockWithPin(QStringLiteral("1111")));  // one wrong try, counted
    }

    // Creates the file and its folders under the temporary home and returns the absolute path. The
    // relative path serves as the content, so no file is empty.
    QString write(const QString &relative)
    {
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(relative.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The id doubles as the name, so the three documents differ only in id, path and the managed
    // flag, the last two of which decide whether a reset deletes the file.
    static OrbitraDocument document(const QString &id, const QString &path, bool managed)
    {
        return {.id = id, .name = id, .path = path, .addedAt = DateTime(QDate(2025, 1, 2), 9),
                .category = QStringLiteral("Insurance"), .managed = managed};
    }
};

}  // namespace

class TestResets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // Qt Test runs the test of the same name once for each row, here false for the records reset
    // and true for the factory reset.
    void resetsRemoveAndKeep_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addRow("records reset") << false;
        QTest::addRow("factory reset") << true;
    }

    void resetsRemoveAndKeep()
    {
        QFETCH(bool, factory);
        Household h;
        // Checks the starting state, so that a lock or a count found cleared later was cleared by
        // the reset.
        QVERIFY(h.security.lockEnabled());
        QCOMPARE(h.security.failedTries(), 1);
        // A copy by value, so later changes to the keyring do not show in it and the two can be
        // compared.
        const QHash<QString, QString> keyringBefore = h.keyring.values;
        const QString inbox = h.home.filePath(QStringLiteral("Inbox"));
        QCoro::waitFor(DocumentInbox::of(h.store).setFolder(inbox));
        // This mapping and the flag below are stored so that the factory reset has something to
        // remove under those keys.
        QCoro::waitFor(h.prefs.setText(QString::fromLatin1(prefkeys::statementCsvMappings), QStringLiteral("[]")));
        QCoro::waitFor(h.prefs.setFlag(QString::fromLatin1(prefkeys::readScans), false));

        QCoro::waitFor(factory ? factoryReset(h.store, &h.security) : reset(h.store));

        // Both: every record and the budget gone, warnings cancelled, the managed copy in
        // the vault deleted, every other file kept.
        const StoreData &data = h.store.data();
        QVERIFY(data.bills.isEmpty() && data.expenses.isEmpty() && data.documents.isEmpty());
        QCOMPARE(h.store.monthlyBudget(), 0.0);
        // Exactly one call is expected, so a reset that cancelled the warnings twice would fail
        // here too.
        QCOMPARE(h.notifications.cancelledAll, 1);
        QVERIFY(!QFile::exists(h.managed));
        QVERIFY(QFile::exists(h.ownFile));
        QVERIFY(QFile::exists(h.external));
        QVERIFY(QFile::exists(h.outsideManaged));

        // A missing key gives an invalid QVariant, which does not equal QVariant(true), so a
        // setting that was removed cannot pass as kept.
        const auto stored = [&](const char *key) { return h.prefs.values.value(QString::fromLatin1(key)); };
        if (!factory) {
            QVERIFY(h.store.darkMode());
            QVERIFY(h.store.notificationsEnabled());
            QVERIFY(h.store.onboardingComplete());
            // The flags are checked in the preferences as well as in the store, because only what
            // is saved there is loaded at the next start.
            QCOMPARE(stored(prefkeys::darkMode), QVariant(true));
            QCOMPARE(stored(prefkeys::onboardingComplete), QVariant(true));
            QCOMPARE(stored(prefkeys::inboxFolder), QVariant(inbox));
            // Saved empty, not removed.
            const StoreData saved = readPayload(stored(prefkeys::data).toString().toStdString());
            QVERIFY(saved.bills.isEmpty() && saved.documents.isEmpty());
            QCOMPARE(saved.monthlyBudget, 0.0);
            QVERIFY(h.security.lockEnabled());
            QCOMPARE(h.keyring.values, keyringBefore);
            // Beyond the unchanged keyring, this shows that the service still accepts the PIN.
            QVERIFY(QCoro::waitFor(h.security.verifyPin(QStringLiteral("2468"))));
        } else {
            QVERIFY(!h.store.darkMode());
            QVERIFY(!h.store.notificationsEnabled());
            QVERIFY(!h.store.onboardingComplete());
            // The keys must be absent, not merely false or empty. The key is passed as the
            // message, so a failure names the one left behind.
            for (const char *key : {prefkeys::data, prefkeys::darkMode, prefkeys::notificationsEnabled,
                                    prefkeys::onboardingComplete, prefkeys::inboxFolder, prefkeys::readScans,
                                    prefkeys::statementCsvMappings})
                QVERIFY2(!h.prefs.values.contains(QString::fromLatin1(key)), key);
            QCOMPARE(DocumentInbox::of(h.store).folder(), QString());
            // The PIN, the lock and device-unlock flags and the count of wrong tries.
            QVERIFY(!h.security.lockEnabled());
            QVERIFY(!h.security.pin());
            QCOMPARE(h.security.failedTries(), 0);
            // The failure message lists the entries still in the keyring.
            QVERIFY2(h.keyring.values.isEmpty(), qPrintable(h.keyring.values.keys().join(u',')));
        }
    }

    // Uses the same two rows, so both kinds of reset meet the failing store.
    void resetStopsAtAFailedWrite_data() { resetsRemoveAndKeep_data(); }

    // A failing preference store ends either reset at that step, with what is done announced,
    // the PIN untouched, and the vault files still there: the records on disk still name them.
    void resetStopsAtAFailedWrite()
    {
        QFETCH(bool, factory);
        Household h;
        int announced = 0;
        // The counter is declared before the lambda captures it by reference and outlives every
        // reset started here, so each signal adds to a live variable.
        connect(&h.store, &OrbitraStore::changed, this, [&announced] { ++announced; });
        // Switched on only now, after the constructor has loaded the store and set the PIN, so the
        // first write to fail belongs to the reset.
        h.prefs.failWrites = true;
        bool threw = false;
        // The exception is caught inside the coroutine and passed out as a flag. The lambda object
        // lives until the end of this whole statement, so its captures stay valid while waitFor
        // runs the event loop.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                // In a statement of its own: GCC 12 destroys a temporary inside co_await twice.
                QCoro::Task<> resetting = factory ? factoryReset(h.store, &h.security) : reset(h.store);
                co_await std::move(resetting);
            } catch (const PreferenceWriteError &) {
                threw = true;
            }
        }());
        QVERIFY(threw);
        // One announcement or more will do; the exact number is left open.
        QVERIFY(announced > 0);
        // The records in memory are already empty although the write failed, which is why the
        // change has to be announced.
        QVERIFY(h.store.data().bills.isEmpty());
        QVERIFY(h.security.lockEnabled());
        QVERIFY(QFile::exists(h.managed));
    }
};

// A core application without a GUI is enough here: there is no window, but waitFor still needs an
// event loop.
QTEST_GUILESS_MAIN(TestResets)
#include "tst_resets.moc"
