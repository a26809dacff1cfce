/*
 * Drives the setup model directly, with no QML, over a real store whose preferences are a fake and
 * whose clock stands still. Most tests build a fixture, which loads the store before handing it to
 * the model, then call the model's methods and compare both its properties and what reached the
 * store. One test uses preferences with delayed writes instead, so that further calls arrive while
 * a finish is still running. The greeting functions of the home page are tested here too, as plain
 * functions of a time.
 */
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "home/homepagemodel.h"
#include "onboarding/onboardingmodel.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::FakePreferenceStore;

namespace {

// Writes that take a moment, so that a second action can arrive while the first waits.
class SlowPreferenceStore final : public PreferenceStore {
public:
    // Holds the actual values. The overrides all forward to it and only the two setters wait
    // first, so opening, reading and removing gain no delay.
    FakePreferenceStore inner;

    QCoro::Task<> open() override { co_await inner.open(); }
    std::optional<bool> flag(const QString &key) const override { return inner.flag(key); }
    std::optional<QString> text(const QString &key) const override { return inner.text(key); }
    QCoro::Task<> setFlag(const QString &key, bool value) override
    {
        // The sleep hands control back to the event loop, so a caller such as finish() returns
        // while its write is still pending. The key is a reference read again after the sleep, so
        // the caller's string has to live until the task ends.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await inner.setFlag(key, value);
    }
    QCoro::Task<> setText(const QString &key, const QString &value) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await inner.setText(key, value);
    }
    QCoro::Task<> remove(const QString &key) override { co_await inner.remove(key); }
    QCoro::Task<QString> keepAside(const QString &key, const QString &value) override
    {
        co_return co_await inner.keepAside(key, value);
    }
};

// The order of the members matters: the store is given the addresses of the clock, the preferences
// and the notifications, so they are declared before it and destroyed after it. The model comes
// last because it points at the store and both services.
struct Fixture {
    ManualClock clock{DateTime(QDate(2025, 3, 5), 12)};
    FakePreferenceStore prefs;
    OrbitraNotificationService notifications;
    OrbitraSecurityService security;
    OrbitraStore store{&notifications, &prefs, &clock};
    OnboardingModel model;

    explicit Fixture(double budget = 0)
    {
        // The seed has to be in place before load() reads it. A budget of 750 is stored as
        // {"monthlyBudget":750}, while 0 stores no key at all and so leaves a new installation.
        if (budget > 0)
            prefs.values.insert(QStringLiteral("orbitra_data_v1"),
                                QStringLiteral(R"({"monthlyBudget":%1})").arg(budget));
        QCoro::waitFor(store.load());
        QCoro::waitFor(notifications.initialize());
        model.setStore(&store);
        model.setSecurity(&security);
        model.setNotificationService(&notifications);
    }
};

}  // namespace

class TestOnboardingModel : public QObject {
    Q_OBJECT

private slots:
    void budgetInputFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addRow("digits and separators") << "£2,000.50" << "£2,000.50";
        QTest::addRow("letters dropped") << "abc12d" << "12";
        // The minus is dropped like a letter, not refused, so this text ends up as a positive
        // amount.
        QTest::addRow("spaces and minus dropped") << " -1 500 " << "1500";
        QTest::addRow("other currency") << "€20$" << "20";
    }
    void budgetInputFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // Checked twice: the filter alone, then through setBudgetText, which has to apply the same
        // filter before it keeps the text.
        QCOMPARE(filterBudgetInput(typed), kept);
        Fixture f;
        f.model.setBudgetText(typed);
        QCOMPARE(f.model.budgetText(), kept);
    }

    // What finishing stores for each budget text, read as every amount field reads one. A
    // text that cannot be read is refused with its reason: nothing is stored, the flow does
    // not finish and goes back to the budget's step.
    void finishStoresTheBudget_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("error");
        QTest::addRow("pounds and pence") << 0.0 << "£2,000.50" << 2000.5 << "";
        // An empty field is no answer and leaves 750 alone, whereas a typed 0 in the next row is
        // an answer and replaces it.
        QTest::addRow("empty leaves it") << 750.0 << "" << 750.0 << "";
        QTest::addRow("zero clears it") << 750.0 << "0" << 0.0 << "";
        // The input filter lets commas and points through, so these two texts reach the amount
        // reader and are refused only there. A comma separates thousands, as in 2,000.50, so "2,5"
        // has a group of the wrong size.
        QTest::addRow("decimal comma refused") << 0.0 << "2,5" << 0.0 << amountFaultMessage(AmountFault::Grouping);
        QTest::addRow("two points refused") << 750.0 << "1.2.3" << 750.0 << amountFaultMessage(AmountFault::Points);
    }
    void finishStoresTheBudget()
    {
        QFETCH(double, before);
        QFETCH(QString, text);
        QFETCH(double, after);
        QFETCH(QString, error);
        Fixture f(before);
        // A budget kept from before prefills the field with two decimals.
        QCOMPARE(f.model.budgetText(), before > 0 ? QString::number(before, 'f', 2) : QString());
        // Data kept from before counts as set up already.
        const bool wasComplete = f.store.onboardingComplete();
        // Three calls lead from step 0 to the last step when the text can be read. With "2,5" the
        // model stops at the budget's step and the remaining calls do not get it any further.
        f.model.setBudgetText(text);
        f.model.next();
        f.model.next();
        f.model.next();
        // Made after the step calls, so that it counts only what finishFlow() does.
        QSignalSpy busy(&f.model, &OnboardingModel::busyChanged);
        QCoro::waitFor(f.model.finishFlow());
        QCOMPARE(f.store.monthlyBudget(), after);
        QCOMPARE(f.model.budgetError(), error);
        // With 1.2.3 over a kept 750 the flag was true before and stays true; with 2,5 on a new
        // installation it was false and stays false.
        QCOMPARE(f.store.onboardingComplete(), wasComplete || error.isEmpty());
        if (error.isEmpty()) {
            QCOMPARE(busy.count(), 2);  // on while finishing, off after
        } else {
            // Continue stopped on the budget's step, and finishing went nowhere either.
            QCOMPARE(f.model.step(), OnboardingModel::budgetStep);
            // The text is checked before the busy flag goes up, so a refusal does not switch it on
            // even for a moment.
            QCOMPARE(busy.count(), 0);
            // Editing the field takes the reason away.
            f.model.setBudgetText(QStringLiteral("25"));
            QVERIFY(f.model.budgetError().isEmpty());
        }
        QVERIFY(!f.model.busy());
    }

    void stepsAndHeader()
    {
        Fixture f;
        const QList<std::pair<QString, qreal>> expected{
            {"Setup 1 of 4", 0.25}, {"Setup 2 of 4", 0.5}, {"Setup 3 of 4", 0.75}, {"Setup 4 of 4", 1.0}};
        // Progress is the step's number over four, so step 1 gives 2 / 4 = 0.5. The fourth next()
        // is made on step 3 and is the one that must change nothing.
        for (int step = 0; step < 4; ++step) {
            QCOMPARE(f.model.step(), step);
            QCOMPARE(f.model.stepLabel(), expected[step].first);
            QCOMPARE(f.model.progress(), expected[step].second);
            QCOMPARE(f.model.lastStep(), step == 3);
            f.model.next();
        }
        QCOMPARE(f.model.step(), 3);  // no step past the last
        f.model.back();
        QCOMPARE(f.model.step(), 2);
    }

    void refusedNotificationsLeaveTheSwitchOffWithAMessage()
    {
        Fixture f;
        QSignalSpy messages(&f.model, &OnboardingModel::message);
        QCoro::waitFor(f.model.switchNotifications(true));
        QVERIFY(!f.store.notificationsEnabled());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("Orbitra could not set up notifications on this computer. You can try again later in "
                                "Profile."));
        QCOMPARE(f.model.notificationSubtitle(), QStringLiteral("Off • You can enable this later in Profile"));
        QVERIFY(!f.model.busy());

        // Switching off asks nothing and says nothing.
        QCoro::waitFor(f.model.switchNotifications(false));
        QCOMPARE(messages.count(), 1);
    }

    void finishingTwiceAtOnceFinishesOnce()
    {
        // Built by hand because Fixture holds preferences that do not wait. The locals follow the
        // same order as its members, for the same reason.
        ManualClock clock(DateTime(QDate(2025, 3, 5), 12));
        SlowPreferenceStore prefs;
        OrbitraNotificationService notifications;
        OrbitraStore store(&notifications, &prefs, &clock);
        QCoro::waitFor(store.load());
        OnboardingModel model;
        model.setStore(&store);
        model.setBudgetText(QStringLiteral("100"));
        // Both spies start after loading and typing, so their counts belong to the finish alone.
        QSignalSpy announced(&store, &OrbitraStore::changed);
        QSignalSpy steps(&model, &OnboardingModel::stepChanged);
        model.finish();  // starts, and waits for its writes
        QVERIFY(model.busy());
        model.finish();  // ignored while busy
        model.next();    // so are the step buttons
        // Polling runs the event loop, which the delayed writes need in order to go on.
        QTRY_VERIFY(!model.busy());
        QVERIFY(store.onboardingComplete());
        QCOMPARE(announced.count(), 2);  // the budget, then onboarding complete
        QCOMPARE(steps.count(), 0);
    }

    void greeting_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("greeting");
        // The rows sit on both sides of noon and of 18:00, where the greeting changes. Midnight
        // already counts as morning.
        QTest::addRow("11:59") << 11 << 59 << "Good morning";
        QTest::addRow("12:00") << 12 << 0 << "Good afternoon";
        QTest::addRow("17:59") << 17 << 59 << "Good afternoon";
        QTest::addRow("18:00") << 18 << 0 << "Good evening";
        QTest::addRow("midnight") << 0 << 0 << "Good morning";
    }
    void greeting()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, greeting);
        const DateTime now(QDate(2025, 3, 4), hour, minute);
        QCOMPARE(greetingFor(now), greeting);
        QCOMPARE(homeSubtitle(now), greeting + QStringLiteral(" • Tuesday, 4 March"));
    }
};

int main(int argc, char *argv[])
{
    // The application object has to exist before the tests, whose waits run an event loop.
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestOnboardingModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onboardingmodel.moc"
