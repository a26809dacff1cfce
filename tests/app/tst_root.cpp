/*
 * Starts the whole application object inside the test process and checks the window it builds:
 * which screen it shows, when pages are made, how failed writes are reported, and how texts and
 * colours follow the store. Each test constructs a Root, which seeds the preferences, starts the
 * application and keeps its window, and then finds QML items by their object names. Some tests act
 * through the store or an item's property; others show the window, wait until it is exposed and
 * send mouse and key events. Loading, layout and animation may finish later, so such results are
 * polled.
 */
#include "core/clock.h"
#include "platform/deviceauthenticator.h"
#include "platform/memorysecurestore.h"
#include "host/application.h"
#include "core/store.h"
#include "core/theme.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "money/moneyoperations.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace orbitra;
using orbitra::test::FakePreferenceStore;

namespace {

using Prefs = QHash<QString, QVariant>;

// The real root over an in-memory preference store seeded with `values`.
struct Root {
    // The clock and the engine are declared before the application, which keeps their addresses,
    // so they are destroyed after it.
    ManualClock clock{DateTime(QDate(2025, 3, 5), 9, 15)};
    QQmlEngine engine;
    std::unique_ptr<OrbitraApplication> application;
    // Root deletes neither this window nor the preferences below. The preferences belong to the
    // application, so that pointer is good only while the application lives.
    QQuickWindow *window = nullptr;
    FakePreferenceStore *prefs = nullptr;

    explicit Root(const Prefs &values, bool failWrites = false)
    {
        auto owned = std::make_unique<FakePreferenceStore>();
        // Taken before the move below, which leaves `owned` empty. The values and the failure
        // switch are set here as well, because start() already reads the preferences.
        prefs = owned.get();
        prefs->values = values;
        prefs->failWrites = failWrites;
        application = std::make_unique<OrbitraApplication>(&engine, std::move(owned), &clock);
        // Has to come before start(), so that the application starts with an in-memory secure
        // store and no device authenticator.
        application->useSecurityPlatform(std::make_unique<MemorySecureStore>(), std::make_unique<NoDeviceAuthenticator>());
        window = QCoro::waitFor(application->start());
    }
    OrbitraStore &store() { return *application->store(); }

    QQuickItem *home() const
    {
        // The item found is a loader; its `item` is the screen on show. A missing or empty loader
        // gives null, which homeType() turns into an empty string.
        auto *loader = window->findChild<QQuickItem *>(QStringLiteral("home"));
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    QString homeType() const
    {
        QQuickItem *item = home();
        // The engine adds a generated suffix to the class name of a QML type, so callers compare
        // only how the name starts.
        return item ? QString::fromLatin1(item->metaObject()->className()) : QString();
    }
    QQuickItem *shell() const { return window->findChild<QQuickItem *>(QStringLiteral("shell")); }
    // The tab's page, or null while the tab has not been shown.
    QQuickItem *page(int index) const
    {
        // A tab's index is its position among the children of `pages`. An index outside the list
        // gives null through value(), the same answer as for a tab that has not been visited.
        auto *pages = window->findChild<QQuickItem *>(QStringLiteral("pages"));
        QQuickItem *tab = pages ? pages->childItems().value(index) : nullptr;
        return tab ? tab->property("item").value<QQuickItem *>() : nullptr;
    }
    template <typename T = QQuickItem>
    T *inPage(int index, const QString &name) const
    {
        QQuickItem *p = page(index);
        return p ? p->findChild<T *>(name) : nullptr;
    }
};

// The least that counts as a set-up user: stored data, though empty, and the flag saying that
// onboarding is complete.
const Prefs setUp{{QStringLiteral("orbitra_data_v1"), QStringLiteral("{}")},
                                     {QStringLiteral("orbitra_onboarding_complete_v1"), true}};

}  // namespace

class TestRoot : public QObject {
    Q_OBJECT

private slots:
    // First, while no test here has shown a window: after the first frame the other pages
    // are compiled in the background, and Reports brings the charts module with it. (Its
    // charts need the widgets' application, which this test does not make; tst_keyboard
    // opens it.)
    void startUpMakesOnlyTheHomeTab()
    {
        // The process's memory map names the shared libraries loaded into it, so this sees the
        // charts module whoever brought it in. Where there is no such file the answer is false.
        const auto chartsLoaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Charts");
        };
        Root root(setUp);
        QVERIFY(root.window);
        QVERIFY(root.page(0));
        for (int tab = 1; tab < 6; ++tab)
            QVERIFY2(!root.page(tab), qPrintable(QString::number(tab)));
        // The two loaders themselves exist from the start; what must be missing is the item inside
        // each.
        for (const char *loader : {"searchLoader", "reportsLoader"})
            QVERIFY(!root.shell()->findChild<QQuickItem *>(QLatin1String(loader))->property("item").value<QObject *>());
        QVERIFY(!root.window->findChild<QObject *>(QStringLiteral("quickAddSheet")));
        QVERIFY(!chartsLoaded());

        // Each page is made on its first visit, over the store, as it was when made at start.
        root.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.window));
        const QStringList names{QStringLiteral("moneyPage"), QStringLiteral("calendarPage"), QStringLiteral("vehiclesPage"),
                                QStringLiteral("documentsPage"), QStringLiteral("profilePage")};
        for (int tab = 1; tab < 6; ++tab) {
            // Setting the index makes the page at once: it is read on the next line without
            // waiting.
            root.shell()->setProperty("index", tab);
            QQuickItem *page = root.page(tab);
            QVERIFY2(page, qPrintable(names[tab - 1]));
            QCOMPARE(page->objectName(), names[tab - 1]);
            QCOMPARE(page->property("store").value<OrbitraStore *>(), &root.store());
        }
    }

    void rootFollowsTheOnboardingFlag_data()
    {
        QTest::addColumn<Prefs>("values");
        QTest::addColumn<QString>("shown");
        QTest::addRow("new installation") << Prefs{} << "FirstRunOnboarding";
        // Data with no flag beside it counts as set up. Onboarding appears only when there is
        // neither, or when the flag is stored as false, as in the next row.
        QTest::addRow("data from before onboarding")
            << Prefs{{QStringLiteral("orbitra_data_v1"), QStringLiteral("{}")}} << "SecurityGateHost";
        QTest::addRow("onboarding stored false")
            << Prefs{{QStringLiteral("orbitra_data_v1"), QStringLiteral("{}")},
                                        {QStringLiteral("orbitra_onboarding_complete_v1"), false}}
            << "FirstRunOnboarding";
        QTest::addRow("set up") << setUp << "SecurityGateHost";
    }
    void rootFollowsTheOnboardingFlag()
    {
        QFETCH(Prefs, values);
        QFETCH(QString, shown);
        Root root(values);
        QVERIFY(root.window);
        QVERIFY(root.homeType().startsWith(shown));
        QCOMPARE(root.window->title(), QStringLiteral("orbitra"));
        QVERIFY(!root.window->isVisible());  // the host shows it
    }

    void completingOnboardingShowsTheShell()
    {
        Root root({});
        QVERIFY(root.homeType().startsWith(QLatin1String("FirstRunOnboarding")));
        QVERIFY(!root.shell());
        // Completed through the store and not by clicking, so this shows that the root follows the
        // store by itself.
        QCoro::waitFor(root.store().completeOnboarding());
        QTRY_VERIFY(root.homeType().startsWith(QLatin1String("SecurityGateHost")));
        QTRY_VERIFY(root.shell());
        QCOMPARE(root.shell()->property("index").toInt(), 0);
    }

    // A new installation where nothing can be written: "Skip setup" still lets the user in,
    // and a bar above everything says why their changes are not saved until a retry works.
    void failedSavesAreShownUntilARetryWorks()
    {
        Root root({}, true);
        root.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.window));
        auto *bar = root.window->findChild<QQuickItem *>(QStringLiteral("saveStatus"));
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        // A QVERIFY inside a lambda leaves only the lambda: a failure is recorded, but the test
        // carries on. The click needs window coordinates, so an item of 100 by 40 at (20, 300) in
        // the scene is clicked at (70, 320).
        auto click = [&](const QString &name) {
            QQuickItem *item = root.window->findChild<QQuickItem *>(name);
            QVERIFY2(item && item->isVisible(), qPrintable(name));
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(root.window, Qt::LeftButton, {}, centre.toPoint());
        };
        click(QStringLiteral("skipButton"));
        QTRY_VERIFY(root.shell());
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(root.window->findChild<QQuickItem *>(QStringLiteral("saveStatusText"))->property("text").toString(),
                 QStringLiteral("Orbitra could not save your changes: disk full"));
        // The bar takes its own room: nothing of the screen lies under it.
        const QQuickItem *home = root.window->findChild<QQuickItem *>(QStringLiteral("home"));
        QVERIFY(home->mapToScene(QPointF(0, 0)).y() >= bar->height());

        // Writing has to work again before the retry is clicked, or the bar would stay.
        root.prefs->failWrites = false;
        click(QStringLiteral("saveRetryButton"));
        QTRY_VERIFY(!bar->isVisible());
        // Read from the fake itself and not from the store, to show that the retry wrote both the
        // flag and the data that had only been held in memory.
        QCOMPARE(root.prefs->flag(QStringLiteral("orbitra_onboarding_complete_v1")), std::optional<bool>(true));
        QVERIFY(root.prefs->text(QStringLiteral("orbitra_data_v1")).has_value());
    }

    // A new user clicks and types through the real flow and lands on the shell.
    void walkingThroughTheFirstRunFlow()
    {
        Root root({});
        root.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.window));
        auto click = [&](const QString &name) {
            QQuickItem *item = nullptr;
            // Several items may carry one name, so the last match that is visible and enabled is
            // the one clicked.
            for (QQuickItem *candidate : root.window->findChildren<QQuickItem *>(name)) {
                if (candidate->isVisible() && candidate->isEnabled())
                    item = candidate;
            }
            QVERIFY2(item, qPrintable(name));
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(root.window, Qt::LeftButton, {}, centre.toPoint());
        };
        auto label = [&] { return root.window->findChild<QQuickItem *>(QStringLiteral("stepLabel"))->property("text").toString(); };

        QCOMPARE(label(), QStringLiteral("Setup 1 of 4"));
        click(QStringLiteral("continueButton"));
        QCOMPARE(label(), QStringLiteral("Setup 2 of 4"));

        auto *budget = root.window->findChild<QQuickItem *>(QStringLiteral("budgetField"));
        QTRY_VERIFY(budget->isVisible());
        // The click gives the field the focus, without which the keys below would not reach it.
        click(QStringLiteral("budgetField"));
        // Each character travels as the event's text with no particular key, so "£" can be typed
        // on any keyboard layout. The x and the y are filtered out as they arrive, which leaves
        // £1,250.5.
        for (const QChar c : QStringLiteral("£1,2x50.5y"))
            QTest::sendKeyEvent(QTest::Click, root.window, Qt::Key_unknown, c, Qt::NoModifier);
        QCOMPARE(budget->property("text").toString(), QStringLiteral("£1,250.5"));

        // Goes from step 2 to 3, back to 2, then on to 3 and 4. The budget typed before the detour
        // still has to be there at the end, read as 1250.5.
        click(QStringLiteral("continueButton"));
        click(QStringLiteral("backButton"));
        QCOMPARE(label(), QStringLiteral("Setup 2 of 4"));
        click(QStringLiteral("continueButton"));
        click(QStringLiteral("continueButton"));
        QCOMPARE(label(), QStringLiteral("Setup 4 of 4"));
        click(QStringLiteral("startButton"));
        QTRY_VERIFY(root.shell());
        QCOMPARE(root.store().monthlyBudget(), 1250.5);
        QVERIFY(root.store().onboardingComplete());
    }

    void eachTabKeepsItsStateAcrossSwitches()
    {
        Root root(setUp);
        // Only the tab on show is built before the window is.
        QVERIFY(root.page(0));
        for (int i = 1; i < 6; ++i)
            QVERIFY2(!root.page(i), qPrintable(QString::number(i)));
        root.window->show();
        QQuickItem *shell = root.shell();
        QVERIFY(shell);
        shell->setProperty("index", 2);
        QQuickItem *calendarPage = root.page(2);
        QVERIFY(calendarPage);
        auto *calendar = root.inPage<QQuickItem>(2, QStringLiteral("pageFlickable"));
        QVERIFY(calendar);
        // Even a short page scrolls, so a position is always there to keep.
        QTRY_VERIFY(calendar->property("contentHeight").toReal() > calendar->height());
        calendar->setProperty("contentY", 1.0);
        shell->setProperty("index", 1);
        QVERIFY(!root.page(2)->isVisible());
        shell->setProperty("index", 2);
        // The same pointer shows that the page was only hidden. A page made anew could not have
        // kept its scroll position of 1.
        QCOMPARE(root.page(2), calendarPage);
        QVERIFY(root.page(2)->isVisible());
        QCOMPARE(calendar->property("contentY").toReal(), 1.0);
    }

    void everyAnnouncementReachesTheTabs()
    {
        Root root(setUp);
        auto *subtitle = root.inPage<QQuickItem>(0, QStringLiteral("pageSubtitle"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->property("text").toString(), QStringLiteral("Good morning • Wednesday, 5 March"));
        root.clock.set(DateTime(QDate(2025, 3, 5), 19));
        // The budget has nothing to do with the greeting. It is changed so that the store
        // announces something, upon which the page reads the clock again and finds 19:00.
        QCoro::waitFor(setMonthlyBudget(root.store(), 100));
        QCOMPARE(subtitle->property("text").toString(), QStringLiteral("Good evening • Wednesday, 5 March"));
        // Every tab shows its own frame title once visited.
        const QStringList titles{"Orbitra", "Money", "Calendar", "Vehicles", "Documents", "Profile"};
        for (int i = 0; i < titles.size(); ++i) {
            root.shell()->setProperty("index", i);
            QCOMPARE(root.inPage<QQuickItem>(i, QStringLiteral("pageTitle"))->property("text").toString(), titles[i]);
        }
    }

    void themeFollowsDarkMode()
    {
        Root root(setUp);
        const int themeId = qmlTypeId("Orbitra", 1, 0, "Theme");
        // This is the instance the QML of this engine uses, so it shows what the window's bindings
        // see.
        auto *theme = root.engine.singletonInstance<Theme *>(themeId);
        QVERIFY(theme);
        QVERIFY(!theme->dark());
        QCOMPARE(root.window->color(), QColor("#F2F2F2"));
        QCoro::waitFor(root.store().setDarkMode(true));
        // The theme itself changes at once and is compared directly; only the window's colour
        // takes time and has to be polled.
        QVERIFY(theme->dark());
        QTRY_COMPARE(root.window->color(), QColor("#090909"));  // after the 200 ms animation
        QCoro::waitFor(root.store().setDarkMode(false));
        QTRY_COMPARE(root.window->color(), QColor("#F2F2F2"));
    }
};

int main(int argc, char *argv[])
{
    // The tests create windows, so a core application would not be enough.
    QGuiApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestRoot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_root.moc"
