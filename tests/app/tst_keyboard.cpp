// A keyboard user reaches every control of a page with Tab, in reading order, sees where
// the focus is, and never loses it off screen.

#include "core/clock.h"
#include "platform/deviceauthenticator.h"
#include "platform/memorysecurestore.h"
#include "core/format.h"
#include "core/payload.h"
#include "host/application.h"
#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "householdgenerator.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QAccessible>
#include <QFont>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

using namespace orbitra;
using orbitra::test::FakePreferenceStore;

namespace {

// Drives the whole application window with synthetic key and wheel events and checks where the
// focus goes. A test builds an App, which starts the application over in-memory stores and a clock
// fixed at this moment, shows its window and waits until it is active; the test then finds items
// by object name and compares focus, geometry, pixels or store contents. Results that may arrive
// later are polled with the QTRY macros. The test household is encoded against this same date, so
// the data and the running clock agree.
const DateTime today(QDate(2025, 3, 5), 9, 15);

// Goes through the accessibility interface rather than a QML property, so the answer is what a
// screen reader would get. An item with no interface gives an empty string, which the Tab walk
// treats as a failure.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

// The member order matters: the application is handed pointers to the engine and the clock, and
// members are destroyed in reverse, so it goes first while both still exist. The window is a plain
// pointer that App never deletes.
struct App {
    ManualClock clock{today};
    QQmlEngine engine;
    std::unique_ptr<OrbitraApplication> application;
    QQuickWindow *window = nullptr;

    // Over a household, or with an empty `stored`, a first run.
    explicit App(const QString &stored)
    {
        auto prefs = std::make_unique<FakePreferenceStore>();
        // With an empty string both keys stay absent, so the application finds neither data nor
        // the mark that onboarding is complete. The values must be set before the next step, which
        // moves the store away and leaves `prefs` null.
        if (!stored.isEmpty())
            prefs->values = {{QStringLiteral("orbitra_data_v1"), stored},
                             {QStringLiteral("orbitra_onboarding_complete_v1"), true}};
        application = std::make_unique<OrbitraApplication>(&engine, std::move(prefs), &clock);
        application->useSecurityPlatform(std::make_unique<MemorySecureStore>(), std::make_unique<NoDeviceAuthenticator>());
        // Blocks on the coroutine while events are still processed; the window comes from its
        // result, so nothing below can run earlier.
        window = QCoro::waitFor(application->start());
        // A fixed size keeps the geometry checks comparable between runs: how much of a page fits,
        // and so what Tab has to scroll to, depends on it.
        window->resize(1000, 700);
        window->show();
        // Being exposed comes first because an unexposed window draws nothing to grab; being
        // active matters because focus and shortcuts depend on the active window.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // Looked up again on each call and null when the window has no such item. The tests use the
    // result without checking it, so they call this where the shell is expected to exist.
    QQuickItem *shell() const { return window->findChild<QQuickItem *>(QStringLiteral("shell")); }
};

// Gives the object name followed by the accessible name in quotes, for failure messages and for
// comparing focus. Null is allowed because a window may have no focus item, and it then reads
// "(none)".
QString describe(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(none)");
    return QStringLiteral("%1 \"%2\"").arg(item->objectName(), accessibleName(item));
}

// Walks up the visual parents, starting with the item itself, so an item counts as inside itself.
// A null item gives false, which lets callers pass the window's focus item without checking it.
bool isInside(QQuickItem *item, QQuickItem *ancestor)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

// Whether the pixels around `area` (a scene rectangle) differ between two grabs.
bool differsAround(const QImage &before, const QImage &after, QRectF area)
{
    // The margin of 4 takes in a ring drawn just outside the control: an area at 10,10 of 20 by 20
    // becomes 6,6 of 28 by 28, so x and y run from 6 to 33. Clipping to the image keeps pixel() in
    // range; an area wholly outside leaves an empty box and the answer false. Scene units serve
    // directly as pixel positions, and both images must have the same size.
    const QRect box = area.adjusted(-4, -4, 4, 4).toAlignedRect().intersected(before.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                return true;
        }
    }
    return false;
}

// Every item the window exposes to a screen reader, with the name it is given.
void exposed(QAccessibleInterface *face, QHash<QObject *, QString> &names)
{
    // Ends the recursion for a child that has no interface, and leaves the hash empty if the
    // window itself has none.
    if (!face)
        return;
    // An interface without an object cannot be a key, but its children are still visited below.
    // Name, description and value are joined into one string, so a text carried by any of the
    // three counts as read.
    if (face->object())
        names.insert(face->object(), face->text(QAccessible::Name) + QLatin1Char('\n')
                                             + face->text(QAccessible::Description) + QLatin1Char('\n')
                                             + face->text(QAccessible::Value));
    for (int i = 0; i < face->childCount(); ++i)
        exposed(face->child(i), names);
}

QList<QQuickItem *> allItems(QQuickItem *in)
{
    // The item itself comes first, then each child's subtree in turn, so later reports follow the
    // item tree. `in` must not be null.
    QList<QQuickItem *> found{in};
    for (QQuickItem *child : in->childItems())
        found += allItems(child);
    return found;
}

// Opens a dialog the way a keyboard user does: the focus on `opener` (inside `page`),
// Space, then Return on `menuItem` when the opener shows a menu. Answers the dialog.
QObject *openFrom(QQuickWindow *window, QQuickItem *page, const QString &opener, const QString &menuItem,
                  const QString &dialogName)
{
    auto *button = page->findChild<QQuickItem *>(opener);
    if (!button)
        return nullptr;
    // The Tab reason makes the control react as if Tab had reached it, and the focus must be there
    // before the key is sent, because the window delivers keys to its focus item.
    button->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    // Without a menu item the Space above is expected to open the dialog directly. With one, such
    // as "menu_bill", the dialog opens only after that entry has been chosen.
    if (!menuItem.isEmpty()) {
        QQuickItem *item = nullptr;
        // The entry may not exist until the menu opens, so the lookup is repeated inside the wait.
        // It must also be visible and belong to a window before it can take the focus.
        if (!QTest::qWaitFor([&] {
                item = page->findChild<QQuickItem *>(menuItem);
                return item && item->isVisible() && item->window();
            }))
            return nullptr;
        item->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Return);
    }
    QObject *dialog = nullptr;
    // The dialog may be created on demand, so it is looked up again on every poll. Waiting for
    // "opened" rather than for mere existence keeps callers from typing into a dialog that is
    // still opening.
    const bool opened = QTest::qWaitFor([&] {
        dialog = window->findChild<QObject *>(dialogName);
        return dialog && dialog->property("opened").toBool();
    });
    // On a timeout `dialog` may still point to one that exists but never opened, so null is
    // returned instead and callers need only one check.
    return opened ? dialog : nullptr;
}

}  // namespace

// Qt Test runs a slot once for each row its _data twin adds, and each run builds its own App. The
// encoded household is the only state the tests share, and it is not changed after initTestCase,
// so an edit made in one run does not reach the next.
class TestKeyboard : public QObject {
    Q_OBJECT

    QString m_stored;

private slots:
    void initTestCase()
    {
        // Encoded once for the whole run, since generating a household for each row would repeat
        // the same work.
        m_stored = fromStd(encodePayload(generateHousehold(12, 3, 2025, today)));
    }

    void tabWalksThePage_data()
    {
        // The tab column is the shell's index, counted from 0, and the rows need not follow its
        // order: vehicles is 3 and calendar is 2. QFETCH finds columns by name, so the names here
        // must match the variables in the test.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<QStringList>("reached");  // object names, up to their first '_'
        QTest::addRow("home") << 0 << QStringLiteral("homePage")
                              << QStringList{"searchButton", "quickAddButton", "attention", "budgetButton",
                                             "vehicleCard", "tab"};
        QTest::addRow("money") << 1 << QStringLiteral("moneyPage")
                               << QStringList{"budgetButton", "addButton", "newGoalButton", "contributeButton",
                                              "editGoalButton", "incomeRow", "rowAction", "expenseRow", "billRow",
                                              "showAllButton", "tab"};
        QTest::addRow("vehicles") << 3 << QStringLiteral("vehiclesPage")
                                  << QStringList{"addVehicleButton", "vehicleCard", "showAllButton", "tab"};
        QTest::addRow("calendar") << 2 << QStringLiteral("calendarPage")
                                  << QStringList{"todayButton", "addItemButton", "previousMonthButton", "nextMonthButton",
                                                 "calendarSearch", "calendarChip", "tab"};
        QTest::addRow("documents") << 4 << QStringLiteral("documentsPage")
                                   << QStringList{"favoritesToggle", "addDocumentButton", "documentSearch",
                                                  "categoryChip", "documentCard", "tab"};
        QTest::addRow("profile") << 5 << QStringLiteral("profilePage")
                                 << QStringList{"appLockRow", "setUpPinButton", "tab"};
    }

    // From the window's start, Tab visits the page's controls top to bottom, each named
    // for a screen reader, scrolled into full view and drawn with a focus ring, then the
    // tabs below the page.
    void tabWalksThePage()
    {
        QFETCH(int, tab);
        QFETCH(QString, pageName);
        QFETCH(QStringList, reached);
        App app(m_stored);
        app.shell()->setProperty("index", tab);
        auto *page = app.shell()->findChild<QQuickItem *>(pageName);
        QVERIFY(page);
        auto *flick = page->findChild<QQuickItem *>(QStringLiteral("pageFlickable"));
        auto *bar = app.shell()->findChild<QQuickItem *>(QStringLiteral("navigationBar"));
        // Setting the index may take effect over several events; the positions read next mean
        // nothing until the page is shown and its flickable has a height.
        QTRY_VERIFY(page->isVisible() && flick->height() > 0);
        // The top edge of the navigation bar is the lower limit of the view: a control that
        // reaches below it would be covered, even though it is still inside the window.
        const qreal viewBottom = bar->mapToScene(QPointF()).y();

        // Holds the focus for a moment, so that a control's look without it can be taken.
        QQuickItem elsewhere(app.window->contentItem());
        // `visited` keeps full descriptions in Tab order for messages, while `kinds` holds only
        // name prefixes of controls inside the page. `lastY` starts below zero so that a first
        // control at y 0 passes.
        QStringList visited;
        QSet<QString> kinds;
        qreal lastY = -1;
        QQuickItem *first = nullptr;
        // The walk ends when the focus returns to the first control. The limit of 300 presses
        // stops it when the focus never does, for instance when it is caught between two later
        // controls.
        for (int press = 0; press < 300; ++press) {
            QTest::keyClick(app.window, Qt::Key_Tab);
            QQuickItem *item = app.window->activeFocusItem();
            QVERIFY(item);
            if (item == first)
                break;
            if (!first)
                first = item;
            const QString what = describe(item);
            visited << what;
            QVERIFY2(!accessibleName(item).isEmpty(), qPrintable(what + " has no accessible name"));
            // The control is grabbed while Tab has it focused, then again with the focus on an
            // empty item, so what differs around it is its focus look. Taking the two grabs in the
            // other order would need to know the next control beforehand.
            const QImage focused = app.window->grabWindow();
            elsewhere.forceActiveFocus();
            const QImage unfocused = app.window->grabWindow();
            // Gives the focus back before the next press, since Tab moves on from the focused
            // item; otherwise the walk would carry on from the helper item.
            item->forceActiveFocus(Qt::TabFocusReason);
            const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(differsAround(unfocused, focused, area), qPrintable(what + " shows no focus"));
            // Controls outside the page, such as the tabs, must have a name and a focus ring, but
            // the view limits and the top to bottom order apply to the page alone.
            if (!isInside(item, page))
                continue;
            // Keeps the part before the first underscore, so "menu_bill" would give "menu".
            // Repeated rows and cards thus count as one kind, whatever follows in their names.
            kinds << item->objectName().section(QLatin1Char('_'), 0, 0);
            QVERIFY2(area.top() >= 0 && area.bottom() <= viewBottom,
                     qPrintable(QStringLiteral("%1 is out of view at %2..%3").arg(what).arg(area.top()).arg(area.bottom())));
            // Measured within the flickable's content, so scrolling does not change it: a control
            // 600 down the content stays at 600 even when Tab has scrolled the page by 250. Equal
            // values are accepted because controls may sit side by side.
            const qreal y = item->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF()).y();
            QVERIFY2(y >= lastY, qPrintable(what + " comes before the control above it"));
            lastY = y;
        }
        // Fewer than 300 entries means the loop left through its break; exactly 300 means that
        // every press landed on something other than the first control.
        QVERIFY2(visited.size() < 300, "Tab never came back to the first control");
        // The tabs are never added to `kinds`, because the loop skips what lies outside the page,
        // so "tab" can only be found in the joined descriptions.
        for (const QString &kind : reached)
            QVERIFY2(kinds.contains(kind) || visited.join(QLatin1Char(' ')).contains(kind),
                     qPrintable(QStringLiteral("Tab never reached %1; it visited: %2").arg(kind, visited.join(QStringLiteral(", ")))));
    }

    // A screen reader can read every text the page shows: the text itself, or an item
    // around it whose name carries it, is in the tree the window exposes.
    void everyTextIsReadable_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pageName");
        QTest::addRow("home") << 0 << QStringLiteral("homePage");
        QTest::addRow("money") << 1 << QStringLiteral("moneyPage");
        QTest::addRow("vehicles") << 3 << QStringLiteral("vehiclesPage");
        QTest::addRow("calendar") << 2 << QStringLiteral("calendarPage");
        QTest::addRow("documents") << 4 << QStringLiteral("documentsPage");
        QTest::addRow("profile") << 5 << QStringLiteral("profilePage");
        QTest::addRow("first run") << -1 << QStringLiteral("onboardingCard");
    }

    void everyTextIsReadable()
    {
        QFETCH(int, tab);
        QFETCH(QString, pageName);
        // A negative tab marks the first run, which starts without stored data and has no index to
        // set. The item is then looked up from the window, so one lookup serves both cases.
        App app(tab < 0 ? QString() : m_stored);
        if (tab >= 0)
            app.shell()->setProperty("index", tab);
        auto *page = app.window->findChild<QQuickItem *>(pageName);
        QTRY_VERIFY(page && page->isVisible());
        QHash<QObject *, QString> names;
        // The tree is read once, after the page has become visible, because items that are not
        // shown may be left out of it.
        exposed(QAccessible::queryAccessibleInterface(app.window), names);
        QStringList unread;
        for (QQuickItem *item : allItems(page)) {
            // The class is matched by name through the meta-object, which needs no private Qt
            // header and also accepts types derived from it. Hidden and empty texts show nothing,
            // so they need no reading.
            if (!item->inherits("QQuickText") || !item->isVisible() || item->property("text").toString().isEmpty())
                continue;
            if (item->property("font").value<QFont>().family().contains(QLatin1String("Material")))
                continue;  // an icon: decoration, named by its control
            // Line breaks and runs of spaces are folded here and in the exposed strings alike, so
            // a text that is wrapped or spaced differently still matches.
            const QString text = item->property("text").toString().simplified();
            bool read = false;
            // Climbs from the text to its ancestors and stops at the first one whose exposed
            // string contains it. A label inside a card therefore passes when the card's own name
            // includes it.
            for (QQuickItem *at = item; at && !read; at = at->parentItem())
                read = names.contains(at) && names.value(at).simplified().contains(text);
            // Collected rather than failed at once, so one run reports all the unread texts of the
            // page.
            if (!read)
                unread << text;
        }
        QVERIFY2(unread.isEmpty(), qPrintable(QStringLiteral("not read out: ") + unread.join(QStringLiteral(" | "))));
    }

    // Ctrl+N brings quick add up over whichever tab is shown, with the focus on its first
    // choice; the tab stays, and Escape gives the focus back to the control it was on.
    void quickAddStaysOnTheTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pageName");
        QTest::addRow("home") << 0 << QStringLiteral("homePage");
        QTest::addRow("money") << 1 << QStringLiteral("moneyPage");
        QTest::addRow("calendar") << 2 << QStringLiteral("calendarPage");
        QTest::addRow("vehicles") << 3 << QStringLiteral("vehiclesPage");
        QTest::addRow("documents") << 4 << QStringLiteral("documentsPage");
        QTest::addRow("profile") << 5 << QStringLiteral("profilePage");
    }

    void quickAddStaysOnTheTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, pageName);
        App app(m_stored);
        // The key codes for digits are consecutive, so tab 0 is sent as Ctrl+1 and tab 5 as
        // Ctrl+6.
        QTest::keyClick(app.window, Qt::Key(Qt::Key_1 + tab), Qt::ControlModifier);
        QTRY_COMPARE(app.shell()->property("index").toInt(), tab);
        auto *page = app.shell()->findChild<QQuickItem *>(pageName);
        QTRY_VERIFY(page && page->isVisible());
        // The page's first control, as Tab reaches it.
        QQuickItem *before = nullptr;
        // `before` starts as null, which is not inside the page, so at least one Tab is sent. The
        // loop stops at the first control within the page and gives up after five presses.
        for (int press = 0; press < 5 && !isInside(before, page); ++press) {
            QTest::keyClick(app.window, Qt::Key_Tab);
            before = app.window->activeFocusItem();
        }
        QVERIFY2(isInside(before, page), qPrintable(describe(before)));

        QTest::keyClick(app.window, Qt::Key_N, Qt::ControlModifier);
        auto *sheet = app.window->findChild<QObject *>(QStringLiteral("quickAddSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        // Cuts the description at its first space to compare the object name alone. With no focus
        // item yet this reads "(none)", so the wait goes on without a null check.
        QTRY_COMPARE(describe(app.window->activeFocusItem()).section(QLatin1Char(' '), 0, 0),
                     QStringLiteral("quickAdd_calendar"));
        QCOMPARE(app.shell()->property("index").toInt(), tab);
        QVERIFY(page->isVisible());
        // The sheet is modal: the tab shortcuts wait until it has closed.
        QTest::keyClick(app.window, Qt::Key(Qt::Key_1 + (tab + 2) % 6), Qt::ControlModifier);
        // With six tabs, (tab + 2) % 6 never equals `tab`, so a shortcut that got through would
        // show: from tab 5 it picks index 1, from tab 0 index 2.
        QCOMPARE(app.shell()->property("index").toInt(), tab);

        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(app.shell()->property("index").toInt(), tab);
        // The descriptions are waited on first because a mismatch prints readable text; the
        // pointer comparison after it rules out another control with the same description.
        QTRY_COMPARE(describe(app.window->activeFocusItem()), describe(before));
        QCOMPARE(app.window->activeFocusItem(), before);
    }

    // Ctrl+1 to Ctrl+6 pick the tabs from anywhere.
    void shortcutsPickTabs()
    {
        App app(m_stored);
        // These are key digits, one higher than the index they select: 2 gives index 1. Ending
        // with 1 leaves the home tab shown, where the search button used below can take the focus.
        for (int tab : {2, 6, 1}) {
            QTest::keyClick(app.window, Qt::Key(Qt::Key_0 + tab), Qt::ControlModifier);
            QTRY_COMPARE(app.shell()->property("index").toInt(), tab - 1);
        }

        // Ctrl+F opens search with the focus in its field; Escape closes it and gives the
        // focus back where it was.
        auto *before = app.shell()->findChild<QQuickItem *>(QStringLiteral("searchButton"));
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window, Qt::Key_F, Qt::ControlModifier);
        auto *search = app.shell()->findChild<QQuickItem *>(QStringLiteral("searchLoader"));
        QVERIFY(search);
        QTRY_VERIFY(search->property("active").toBool());
        // The focus item may be null while search is opening, so it is tested first. The class
        // check asks for the text input itself, not just for some item within search.
        QTRY_VERIFY(app.window->activeFocusItem() && app.window->activeFocusItem()->inherits("QQuickTextInput"));
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY(!search->property("active").toBool());
        QCOMPARE(app.window->activeFocusItem(), before);

        // From search, a tab shortcut leaves search for the tab it picks, and quick add for
        // the tab below search.
        QTest::keyClick(app.window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->property("active").toBool());
        QTest::keyClick(app.window, Qt::Key_3, Qt::ControlModifier);
        QTRY_VERIFY(!search->property("active").toBool());
        // Ctrl+3 gives index 2. Had the shortcut only closed search, the index would still be 0
        // from the loop above.
        QCOMPARE(app.shell()->property("index").toInt(), 2);
        QTest::keyClick(app.window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->property("active").toBool());
        QTest::keyClick(app.window, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(!search->property("active").toBool());
        auto *sheet = app.window->findChild<QObject *>(QStringLiteral("quickAddSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        // The index is still 2 from the earlier Ctrl+3, which shows that quick add closed search
        // without moving to another tab.
        QCOMPARE(app.shell()->property("index").toInt(), 2);
    }

    // Ctrl+R and the Money tab's Reports button open the Reports page over the tabs with the
    // focus on it; Escape gives the focus back where it was, and a tab shortcut leaves it.
    void reportsOpenAndClose()
    {
        App app(m_stored);
        auto *reports = app.shell()->findChild<QQuickItem *>(QStringLiteral("reportsLoader"));
        QVERIFY(reports);
        auto *before = app.shell()->findChild<QQuickItem *>(QStringLiteral("searchButton"));
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(reports->property("active").toBool());
        // Looked up only after the loader has become active, since the page may not exist before
        // that.
        auto *page = app.shell()->findChild<QQuickItem *>(QStringLiteral("reportsPage"));
        QVERIFY(page);
        QTRY_VERIFY(isInside(app.window->activeFocusItem(), page));
        // The tabs' pages must be hidden and not just covered, because Tab passes over invisible
        // items but would still stop at controls underneath.
        QVERIFY(!app.shell()->findChild<QQuickItem *>(QStringLiteral("pages"))->isVisible());
        QTest::keyClick(app.window, Qt::Key_Escape);
        QTRY_VERIFY(!reports->property("active").toBool());
        QCOMPARE(app.window->activeFocusItem(), before);

        QTest::keyClick(app.window, Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(app.shell()->property("index").toInt(), 1);
        auto *button = app.shell()->findChild<QQuickItem *>(QStringLiteral("reportsButton"));
        QTRY_VERIFY(button && button->isVisible());
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY(reports->property("active").toBool());
        // Tab walks into the page's own controls, which stay on it.
        QTest::keyClick(app.window, Qt::Key_Tab);
        // The page is found afresh instead of reusing the pointer from the first opening, which
        // may not have outlived the close in between.
        QTRY_VERIFY(isInside(app.window->activeFocusItem(), app.shell()->findChild<QQuickItem *>(QStringLiteral("reportsPage"))));
        QTest::keyClick(app.window, Qt::Key_3, Qt::ControlModifier);
        QTRY_VERIFY(!reports->property("active").toBool());
        QCOMPARE(app.shell()->property("index").toInt(), 2);

        // Search takes the place of the Reports page rather than opening under it.
        QTest::keyClick(app.window, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(reports->property("active").toBool());
        QTest::keyClick(app.window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(app.shell()->findChild<QQuickItem *>(QStringLiteral("searchLoader"))->property("active").toBool());
        // No waiting here: by the time search is active, Reports must already be gone, so the two
        // are never seen open together.
        QVERIFY(!reports->property("active").toBool());
    }

    // Escape, Cancel and a save each close a dialog and give the focus back to the
    // control that opened it, a menu's button included.
    void dialogGivesFocusBack_data()
    {
        // Plain string literals can be streamed into these QString columns because Qt Test
        // converts them. An empty menuItem means the opener shows the dialog itself; `closer` is
        // read only when `typed` is empty, and is either "escape" or the object name of a button.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("typed");  // then Return saves; empty: `closer` closes
        QTest::addColumn<QString>("closer");
        QTest::addRow("budget, Escape") << 1 << "moneyPage" << "budgetButton" << "" << "budgetDialog" << "" << "escape";
        QTest::addRow("budget, saved") << 1 << "moneyPage" << "budgetButton" << "" << "budgetDialog" << "650" << "";
        QTest::addRow("bill from the menu, Escape")
            << 1 << "moneyPage" << "addButton" << "menu_bill" << "billDialog" << "" << "escape";
        QTest::addRow("bill from the menu, Cancel")
            << 1 << "moneyPage" << "addButton" << "menu_bill" << "billDialog" << "" << "cancelButton";
        QTest::addRow("calendar item, Escape")
            << 2 << "calendarPage" << "addItemButton" << "" << "reminderDialog" << "" << "escape";
        QTest::addRow("calendar item, saved")
            << 2 << "calendarPage" << "addItemButton" << "" << "reminderDialog" << "Dentist" << "";
        QTest::addRow("quick add sheet, Escape")
            << 0 << "homePage" << "quickAddButton" << "" << "quickAddSheet" << "" << "escape";
        QTest::addRow("vehicle, Cancel")
            << 3 << "vehiclesPage" << "addVehicleButton" << "" << "vehicleDialog" << "" << "cancelButton";
    }

    void dialogGivesFocusBack()
    {
        QFETCH(int, tab);
        QFETCH(QString, pageName);
        QFETCH(QString, opener);
        QFETCH(QString, menuItem);
        QFETCH(QString, dialogName);
        QFETCH(QString, typed);
        QFETCH(QString, closer);
        App app(m_stored);
        app.shell()->setProperty("index", tab);
        auto *page = app.shell()->findChild<QQuickItem *>(pageName);
        QTRY_VERIFY(page && page->isVisible());
        QObject *dialog = openFrom(app.window, page, opener, menuItem, dialogName);
        QVERIFY2(dialog, "the dialog did not open");
        // A dialog may be destroyed when it closes. The guarded pointer then becomes null, and the
        // wait below accepts that as closed as well as a dialog that is merely hidden.
        QPointer<QObject> open = dialog;
        // The focus must be in the dialog before any key is sent, or the typed text would go to
        // the control behind it. It also shows that opening moves the focus inside.
        QTRY_VERIFY(isInside(app.window->activeFocusItem(), dialog->property("contentItem").value<QQuickItem *>()));
        if (!typed.isEmpty()) {
            // One key click per character, as a user would type. The conversion limits `typed` to
            // Latin-1 characters.
            for (const QChar c : typed)
                QTest::keyClick(app.window, c.toLatin1());
            QTest::keyClick(app.window, Qt::Key_Return);
        } else if (closer == QLatin1String("escape")) {
            QTest::keyClick(app.window, Qt::Key_Escape);
        } else {
            // The one shown: a date field's own picker has a Cancel button too.
            QQuickItem *button = nullptr;
            // Keeps the last visible match and ignores hidden ones; with none visible `button`
            // stays null and the check below fails.
            for (QQuickItem *candidate : dialog->findChildren<QQuickItem *>(closer))
                button = candidate->isVisible() ? candidate : button;
            QVERIFY(button);
            button->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(app.window, Qt::Key_Space);
        }
        QTRY_VERIFY(!open || !open->property("visible").toBool());
        // In the menu rows this is the button that opened the menu, not the entry chosen in it,
        // since the entry is gone once the menu has closed.
        auto *button = page->findChild<QQuickItem *>(opener);
        QTRY_COMPARE(describe(app.window->activeFocusItem()), describe(button));
    }

    // A change made with the keyboard alone is taken back with Ctrl+Z and made again with
    // either redo key, wherever the focus is.
    void undoAndRedoByKeyboard_data()
    {
        QTest::addColumn<QKeySequence>("redoKey");
        QTest::addRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        QTest::addRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
    }

    void undoAndRedoByKeyboard()
    {
        QFETCH(QKeySequence, redoKey);
        App app(m_stored);
        OrbitraStore &store = *app.application->store();
        // Reads the store anew on each call, so the retrying checks see later changes. The list
        // keeps the store's order, and comparing it with `before` therefore also catches an undo
        // that puts items back in another order.
        const auto titles = [&] {
            QStringList found;
            for (const OrbitraReminder &item : store.reminders())
                found.append(item.title);
            return found;
        };
        const QStringList before = titles();
        QTest::keyClick(app.window, Qt::Key_3, Qt::ControlModifier);
        auto *page = app.shell()->findChild<QQuickItem *>(QStringLiteral("calendarPage"));
        QTRY_VERIFY(page && page->isVisible());
        QObject *dialog = openFrom(app.window, page, QStringLiteral("addItemButton"), QString(),
                                   QStringLiteral("reminderDialog"));
        QVERIFY2(dialog, "the dialog did not open");
        QPointer<QObject> open = dialog;
        for (const QChar c : QStringLiteral("Dentist"))
            QTest::keyClick(app.window, c.toLatin1());
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY(!open || !open->property("visible").toBool());
        // The size is compared with the count taken before, so the generated household may hold
        // any number of reminders. The title check after it shows that the added one is the one
        // typed.
        QTRY_COMPARE(titles().size(), before.size() + 1);
        QVERIFY(titles().contains(QStringLiteral("Dentist")));
        auto *message = app.window->findChild<QQuickItem *>(QStringLiteral("messageUndo"));
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());

        QTest::keySequence(app.window, QKeySequence(Qt::CTRL | Qt::Key_Z));
        // Compares the whole list, not just its size, so an undo that removed a different reminder
        // would fail.
        QTRY_COMPARE(titles(), before);
        QTRY_VERIFY(!message->isVisible());
        // Nothing more of this session to take back: a second Ctrl+Z leaves the data alone.
        QTest::keySequence(app.window, QKeySequence(Qt::CTRL | Qt::Key_Z));
        // An unwanted change has no signal to wait for, and a retrying check would pass at once.
        // The pause lets events run first, so that a wrong second undo has time to show.
        QTest::qWait(50);
        QCOMPARE(titles(), before);

        QTest::keySequence(app.window, redoKey);
        QTRY_COMPARE(titles().size(), before.size() + 1);
        QVERIFY(titles().contains(QStringLiteral("Dentist")));
        // Redone once: the same key again makes nothing new.
        QTest::keySequence(app.window, redoKey);
        // As after the second undo, time is given for a duplicate to appear before the count is
        // read.
        QTest::qWait(50);
        QCOMPARE(titles().size(), before.size() + 1);
    }

    // The mouse wheel and a touchpad scroll a form that is taller than its dialog.
    void wheelScrollsALongForm_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<bool>("touchpad");
        QTest::addRow("bill, wheel") << 1 << "moneyPage" << "addButton" << "menu_bill" << "billDialog" << false;
        QTest::addRow("bill, touchpad") << 1 << "moneyPage" << "addButton" << "menu_bill" << "billDialog" << true;
        QTest::addRow("vehicle, wheel") << 3 << "vehiclesPage" << "addVehicleButton" << "" << "vehicleDialog" << false;
        QTest::addRow("calendar item, touchpad")
            << 2 << "calendarPage" << "addItemButton" << "" << "reminderDialog" << true;
    }

    void wheelScrollsALongForm()
    {
        QFETCH(int, tab);
        QFETCH(QString, pageName);
        QFETCH(QString, opener);
        QFETCH(QString, menuItem);
        QFETCH(QString, dialogName);
        QFETCH(bool, touchpad);
        App app(m_stored);
        app.shell()->setProperty("index", tab);
        auto *page = app.shell()->findChild<QQuickItem *>(pageName);
        QTRY_VERIFY(page && page->isVisible());
        QObject *dialog = openFrom(app.window, page, opener, menuItem, dialogName);
        QVERIFY2(dialog, "the dialog did not open");
        auto *scroll = dialog->findChild<QQuickItem *>(QStringLiteral("dialogScroll"));
        QVERIFY(scroll);
        // The content must exceed the view by more than 40, which leaves room for the scroll of
        // over 20 asked for at the end. Waiting also lets the form's layout settle.
        QTRY_VERIFY2(scroll->property("contentHeight").toReal() > scroll->height() + 40, "the form fits: nothing to scroll");
        // Starting at the top makes the final position the distance scrolled.
        QCOMPARE(scroll->property("contentY").toReal(), 0.0);
        // Over a field, as a user's pointer would be.
        const QPointF at = scroll->mapToScene(QPointF(scroll->width() / 2, scroll->height() / 2));
        // A wheel: three notches; a touchpad: a two-finger stroke from begin to end.
        const int steps = touchpad ? 5 : 3;
        // The touchpad's five steps run begin, update, update, update, end, while the wheel's
        // three carry no phase.
        for (int step = 0; step < steps; ++step) {
            const Qt::ScrollPhase phase = !touchpad ? Qt::NoScrollPhase
                                          : step == 0 ? Qt::ScrollBegin
                                          : step == steps - 1 ? Qt::ScrollEnd : Qt::ScrollUpdate;
            // The begin and end of a stroke only mark its limits and carry no movement, so the
            // touchpad scrolls by its three updates: 3 times 30, or 90 pixels in all.
            const bool moves = !touchpad || phase == Qt::ScrollUpdate;
            // A touchpad event carries a pixel distance as well as an angle, a wheel only an
            // angle. Angles are in eighths of a degree, so 120 is one 15 degree notch; a negative
            // y scrolls towards the end of the form.
            QWheelEvent wheel(at, app.window->mapToGlobal(at), touchpad && moves ? QPoint(0, -30) : QPoint(),
                              !moves ? QPoint() : touchpad ? QPoint(0, -30) : QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, phase, false);
            QGuiApplication::sendEvent(app.window, &wheel);
            // Spreads the events over time, about a frame apart, and lets the form handle one
            // before the next is sent.
            QTest::qWait(16);
        }
        // Polled because scrolling may be animated. The limit is well below the distance sent, so
        // the test does not depend on an exact scroll speed.
        QTRY_VERIFY2(scroll->property("contentY").toReal() > 20,
                     qPrintable(QStringLiteral("contentY %1").arg(scroll->property("contentY").toReal())));
    }

    // "Show all" opens the whole list with the focus in it; Escape closes it and gives the
    // focus back to the button, still in view.
    void fullListGivesFocusBack()
    {
        App app(m_stored);
        app.shell()->setProperty("index", 1);
        auto *page = app.shell()->findChild<QQuickItem *>(QStringLiteral("moneyPage"));
        auto *preview = page->findChild<QQuickItem *>(QStringLiteral("expensesPreview"));
        QVERIFY(preview);
        // Searched within the expenses preview, because the same object name may be used by other
        // lists on the page.
        auto *showAll = preview->findChild<QQuickItem *>(QStringLiteral("showAllButton"));
        QVERIFY(showAll && showAll->isVisible());
        showAll->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window, Qt::Key_Return);
        // Read once, so the key press must already have set the property by this line; the wait
        // below covers only the list becoming visible.
        auto *full = page->property("fullList").value<QQuickItem *>();
        QTRY_VERIFY(full && full->isVisible());
        QVERIFY(isInside(app.window->activeFocusItem(), full));
        QTest::keyClick(app.window, Qt::Key_Escape);
        // Here the property is read again on every poll, because `full` would keep its old value
        // after the list has closed and may then point to a destroyed item.
        QTRY_VERIFY(!page->property("fullList").value<QQuickItem *>());
        QCOMPARE(app.window->activeFocusItem(), showAll);
        const QRectF area = showAll->mapRectToScene(QRectF(0, 0, showAll->width(), showAll->height()));
        // The page may have been scrolled or laid out again while the list was open, so having the
        // focus does not prove that the button can be seen.
        QVERIFY(area.top() >= 0 && area.bottom() <= app.window->height());
    }
};

// Creates the application object before running the slots. The class is declared in a .cpp file
// with Q_OBJECT, so the moc output has to be included after it for the meta-object code to be
// built.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
