// A household with years of records opens at once: the window's first frame carries the
// tab's content, and the long lists still reach every record.

#include "core/clock.h"
#include "platform/deviceauthenticator.h"
#include "platform/memorysecurestore.h"
#include "core/format.h"
#include "core/listquery.h"
#include "core/json.h"
#include "core/payload.h"
#include "host/application.h"
#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "householdgenerator.h"
#include "money/moneypagemodel.h"
#include "core/records.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::FakePreferenceStore;

namespace {

// Long enough that a list building all its rows would be noticed. The texts "Show all 3,000" and
// "of 3,000 items" expected below spell this number out and must change with it.
constexpr int recordsPerList = 3000;
// One fixed moment for both the generated records and the program's clock, so the results do not
// depend on the day the tests run.
const DateTime today(QDate(2025, 3, 5), 9, 15);

// The real root over an in-memory copy of the household's stored text.
struct Household {
    // The application gets pointers to the clock and the engine, so both are declared before it
    // and destroyed after it.
    ManualClock clock{today};
    QQmlEngine engine;
    std::unique_ptr<OrbitraApplication> application;
    QQuickWindow *window = nullptr;

    // Starts the program with onboarding done and an empty keyring, so it opens on the shell
    // without a lock. The window is not shown yet: a test can first set its size or listen for its
    // frames.
    explicit Household(const QString &stored)
    {
        auto prefs = std::make_unique<FakePreferenceStore>();
        prefs->values = {{QStringLiteral("orbitra_data_v1"), stored},
                         {QStringLiteral("orbitra_onboarding_complete_v1"), true}};
        application = std::make_unique<OrbitraApplication>(&engine, std::move(prefs), &clock);
        application->useSecurityPlatform(std::make_unique<MemorySecureStore>(), std::make_unique<NoDeviceAuthenticator>());
        window = QCoro::waitFor(application->start());
    }
    QQuickItem *shell() const { return window->findChild<QQuickItem *>(QStringLiteral("shell")); }
    QQuickItem *find(QQuickItem *in, const QString &name) const { return in ? in->findChild<QQuickItem *>(name) : nullptr; }
    // The items under `in` (by visual parent: a view's rows have no QObject parent) whose
    // object name starts with `prefix`.
    static QList<QQuickItem *> rows(QQuickItem *in, const QString &prefix)
    {
        // Depth first, with an item listed before the matches inside it.
        QList<QQuickItem *> found;
        for (QQuickItem *item : in->childItems()) {
            if (item->objectName().startsWith(prefix))
                found << item;
            found += rows(item, prefix);
        }
        return found;
    }
    // Searches by prefix and then compares the whole name, because a name ending in 1 is also the
    // start of one ending in 12. Null when the view has not built that row at the moment.
    static QQuickItem *row(QQuickItem *in, const QString &name)
    {
        const QList<QQuickItem *> found = rows(in, name);
        for (QQuickItem *item : found) {
            if (item->objectName() == name)
                return item;
        }
        return nullptr;
    }
};

// A missing item or label gives "(none)", so it cannot be taken for a label that is empty.
QString textOf(QQuickItem *item, const char *name)
{
    auto *text = item ? item->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    return text ? text->property("text").toString() : QStringLiteral("(none)");
}

}  // namespace

// The household is generated and encoded once. The tests load a Household of their own from the
// text, so a record deleted in one is still there in the next.
class TestHousehold : public QObject {
    Q_OBJECT

    QString m_stored;
    // The same records as in m_stored before encoding; the tests work out the expected rows and
    // texts from them.
    StoreData m_data;

private slots:
    void initTestCase()
    {
        m_data = generateHousehold(recordsPerList, 12, 2025, today);
        m_stored = fromStd(encodePayload(m_data));
    }

    // Only the tab on show is built before the window is, and the first frame that is drawn
    // already has it laid out.
    void firstFrameCarriesTheTab()
    {
        Household home(m_stored);
        QVERIFY(home.window);
        QVERIFY(home.shell());
        auto *pages = home.find(home.shell(), QStringLiteral("pages"));
        // All six page holders exist from the start, but the five that are not on show have no
        // item loaded yet.
        QCOMPARE(pages->childItems().size(), 6);
        for (int i = 1; i < 6; ++i)
            QVERIFY(!pages->childItems().at(i)->property("item").value<QQuickItem *>());

        // Set up before show(), so that the first frame cannot slip by uncounted.
        QSignalSpy frames(home.window, &QQuickWindow::frameSwapped);
        QString titleAtFirstFrame;
        qreal titleWidth = 0;
        // This signal comes just before the scene is handed over for drawing, possibly on the
        // render thread. The direct connection runs the check inside the signal; a queued one
        // would look later, when more might have been laid out.
        connect(home.window, &QQuickWindow::beforeSynchronizing, this, [&] {
            // Looks at the first frame alone. A missing title is recorded as "(none)", so a title
            // that turns up in a later frame cannot make the test pass.
            if (!titleAtFirstFrame.isEmpty())
                return;
            auto *title = home.find(home.shell(), QStringLiteral("pageTitle"));
            titleAtFirstFrame = title ? title->property("text").toString() : QStringLiteral("(none)");
            titleWidth = title ? title->width() : 0;
        }, Qt::DirectConnection);
        home.window->show();
        QVERIFY(frames.wait(30000));
        QCOMPARE(titleAtFirstFrame, QStringLiteral("Orbitra"));
        QVERIFY(titleWidth > 0);
    }

    // The Money tab builds the first eight expenses; "Show all" opens all 3,000, built as
    // they scroll into view, down to the oldest, which a swipe deletes without losing the place.
    void expensesReachTheirLastRecord()
    {
        Household home(m_stored);
        // The window size decides how many rows fit, and with it the limits on built rows below.
        home.window->resize(1000, 800);
        home.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.window));
        // Choosing the Money tab builds its page within this call, so the page is looked up
        // without waiting.
        home.shell()->setProperty("index", 1);
        QQuickItem *page = home.find(home.shell(), QStringLiteral("moneyPage"));
        QVERIFY(page);
        auto *money = page->property("model").value<MoneyPageModel *>();
        // The model knows all the expenses; the limits checked below concern the row items built
        // for them.
        QCOMPARE(money->expenses()->count(), recordsPerList);

        QQuickItem *preview = home.find(page, QStringLiteral("expensesPreview"));
        QCOMPARE(Household::rows(preview, QStringLiteral("expenseRow_")).size(), 8);
        QQuickItem *showAll = home.find(preview, QStringLiteral("showAllButton"));
        QVERIFY(showAll->isVisible());
        QCOMPARE(showAll->property("text").toString(), QStringLiteral("Show all 3,000"));
        // Emits the button's signal directly, so the button need not be scrolled into view first.
        QMetaObject::invokeMethod(showAll, "clicked");

        QQuickItem *list = home.find(page, QStringLiteral("fullList"));
        QVERIFY(list);
        QVERIFY(list->isVisible());
        QVERIFY(!home.find(page, QStringLiteral("pageFlickable"))->isVisible());
        QCOMPARE(list->property("count").toInt(), recordsPerList);
        // Fewer than 40 row items for 3,000 expenses shows that rows are built as they are needed.
        // The same is checked again at the far end.
        QVERIFY(Household::rows(list, QStringLiteral("expenseRow_")).size() < 40);

        // The oldest expense: the earliest date, and of equal dates the last stored.
        const DailyExpense *oldest = &m_data.expenses.first();
        // Not later, rather than earlier, so that an equal date also replaces the one held: with 5
        // March, 1 January and 1 January again, the third is chosen.
        for (const DailyExpense &e : m_data.expenses) {
            if (!(e.date > oldest->date))
                oldest = &e;
        }
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QQuickItem *last = nullptr;
        // The row is built some time after the jump, so each attempt searches anew and keeps what
        // it found in last.
        QTRY_VERIFY((last = Household::row(list, QStringLiteral("expenseRow_") + oldest->id)));
        QTRY_VERIFY(last->isVisible());
        // The lower edge of the last row, measured in the list, must lie inside the view; one
        // pixel is allowed for rounding.
        const QPointF bottom = last->mapToItem(list, QPointF(0, last->height()));
        QVERIFY2(bottom.y() <= list->height() + 1 && bottom.y() > 0, qPrintable(QString::number(bottom.y())));
        QCOMPARE(textOf(last, "listTitle"), oldest->description);
        QString line = oldest->category + QStringLiteral(" • ") + shortDate(oldest->date);
        if (!oldest->notes.isEmpty())
            line += QStringLiteral(" • ") + oldest->notes;
        QCOMPARE(textOf(last, "listSubtitle"), line);
        // Qualified because the local variable money hides the function of that name.
        QCOMPARE(textOf(last, "listTrailing"), orbitra::money(oldest->amount));
        QVERIFY(Household::rows(list, QStringLiteral("expenseRow_")).size() < 40);

        // Deleting a row at the end keeps the list where it was.
        const qreal atEnd = list->property("contentY").toReal();
        // The list must really be far down; near the top the comparison after the deletion would
        // prove little.
        QVERIFY(atEnd > 1000);
        // Emits what a swipe leads to. The row item may be destroyed as a result, so last is not
        // used after this.
        QMetaObject::invokeMethod(last, "removeRequested");
        QTRY_COMPARE(list->property("count").toInt(), recordsPerList - 1);
        // The list is now one row shorter and may move up a little, but a jump back to the top
        // would fall far below this limit.
        QVERIFY(list->property("contentY").toReal() > atEnd - 200);

        // Back: the page again, where it was.
        QMetaObject::invokeMethod(home.find(page, QStringLiteral("fullListBack")), "clicked");
        QTRY_VERIFY(home.find(page, QStringLiteral("pageFlickable"))->isVisible());
        // The whole list is taken down on leaving, not just hidden, and that may happen a moment
        // later.
        QTRY_VERIFY(!home.find(page, QStringLiteral("fullList")));
    }

    // The whole list of 3,000 expenses from the keyboard: End, Page Up, Home and Down move the
    // current row and keep it in view; typing in the filter narrows the rows; the sort
    // choice reorders them; and the scroll bar is shown.
    void wholeListMovesWithTheKeys()
    {
        Household home(m_stored);
        home.window->resize(1000, 800);
        home.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.window));
        home.shell()->setProperty("index", 1);
        QQuickItem *page = home.find(home.shell(), QStringLiteral("moneyPage"));
        QMetaObject::invokeMethod(home.find(home.find(page, QStringLiteral("expensesPreview")),
                                            QStringLiteral("showAllButton")), "clicked");
        QQuickItem *list = home.find(page, QStringLiteral("fullList"));
        QVERIFY(list);
        // The query holds the filter, the sort order and the current row. The test compares it
        // with what the view shows.
        auto *query = page->property("fullList").value<QQuickItem *>()->property("query").value<ListQuery *>();
        QVERIFY(query);
        list->forceActiveFocus();
        QCOMPARE(query->current(), 0);

        // True when the view's current item is the row of the query's current record and lies
        // wholly inside the view, give or take a pixel. An index out of range gives an empty id,
        // which no row name matches.
        const auto currentInView = [&] {
            auto *item = list->property("currentItem").value<QQuickItem *>();
            if (!item || item->objectName() != QStringLiteral("expenseRow_") + query->ids().value(query->current()))
                return false;
            const qreal top = item->mapToItem(list, QPointF(0, 0)).y();
            return top >= -1 && top + item->height() <= list->height() + 1;
        };
        QTest::keyClick(home.window, Qt::Key_End);
        // The current row changes with the key press itself, while the view may still be scrolling
        // there, so the second check waits.
        QCOMPARE(query->current(), recordsPerList - 1);
        QTRY_VERIFY(currentInView());
        QTest::keyClick(home.window, Qt::Key_PageUp);
        // From row 2,999 this asks for 2,996 or less: Page Up has to move further than a couple of
        // Up presses would.
        QVERIFY(query->current() < recordsPerList - 3);
        QTRY_VERIFY(currentInView());
        QTest::keyClick(home.window, Qt::Key_Home);
        QCOMPARE(query->current(), 0);
        QTRY_VERIFY(currentInView());
        QTest::keyClick(home.window, Qt::Key_Down);
        QCOMPARE(query->current(), 1);
        QTRY_VERIFY(currentInView());

        QQuickItem *bar = nullptr;
        // Found by class name, since the scroll bar's C++ class has no public header.
        for (QQuickItem *item : page->property("fullList").value<QQuickItem *>()->childItems()) {
            if (item->inherits("QQuickScrollBar") && item->isVisible())
                bar = item;
        }
        QVERIFY2(bar, "a long list shows its scroll bar");
        QCOMPARE(bar->property("policy").toInt(), 2);  // ScrollBar.AlwaysOn

        // The filter: typed into its field, the rows narrow to the expenses that hold it.
        const QString needle = m_data.expenses.first().description.left(5);
        // The text typed is the start of an existing description, so at least one row has to
        // remain.
        QQuickItem *filter = home.find(page, QStringLiteral("fullListFilter"));
        filter->forceActiveFocus();
        for (const QChar c : needle)
            QTest::keyClick(home.window, c.toLatin1());
        QTRY_COMPARE(query->filterText(), needle);
        // Above zero and below the total: the filter found something and also left something out.
        QVERIFY(query->count() > 0 && query->count() < recordsPerList);
        QCOMPARE(list->property("count").toInt(), query->count());
        QCOMPARE(home.find(page, QStringLiteral("fullListCount"))->property("text").toString(),
                 query->countText());
        QVERIFY(query->countText().endsWith(QStringLiteral(" of 3,000 items")));

        // Cleared and sorted by "Largest amount": the dearest expense first, on screen too.
        filter->setProperty("text", QString());
        QTRY_COMPARE(query->count(), recordsPerList);
        // Looked up by its label, so the test does not depend on the order of the sort choices.
        query->setSortIndex(int(query->sortLabels().indexOf(QStringLiteral("Largest amount"))));
        double dearest = 0;
        for (const DailyExpense &e : m_data.expenses)
            dearest = std::max(dearest, e.amount);
        // The model hands out data by role number, so the number is looked up from the role's
        // name. The amount is compared as formatted text.
        QCOMPARE(query->data(query->index(0), query->roleNames().key("amount")).toString(), orbitra::money(dearest));
        // Back to the top, because row() can find the first expense only once the view has built
        // it.
        list->setProperty("contentY", 0.0);
        QTRY_COMPARE(textOf(Household::row(list, QStringLiteral("expenseRow_") + query->ids().first()), "listTrailing"),
                     orbitra::money(dearest));
    }

    // A bill paid from the middle of the whole list moves to its next due date; the list
    // stays where it was.
    void billPaidFromTheWholeListKeepsThePlace()
    {
        Household home(m_stored);
        home.window->resize(1000, 800);
        home.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.window));
        home.shell()->setProperty("index", 1);
        QQuickItem *page = home.find(home.shell(), QStringLiteral("moneyPage"));
        auto *money = page->property("model").value<MoneyPageModel *>();
        MoneyRowsModel *bills = money->upcomingBills();
        // Enough bills that the scroll position set below falls well inside the list.
        QVERIFY(bills->count() > 1000);
        QMetaObject::invokeMethod(home.find(home.find(page, QStringLiteral("billsPreview")), QStringLiteral("showAllButton")),
                                  "clicked");
        QQuickItem *list = home.find(page, QStringLiteral("fullList"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), bills->count());

        list->setProperty("contentY", 40000.0);
        QQuickItem *row = nullptr;
        // Each attempt goes through the rows built so far for one that lies wholly in view and
        // offers "Paid & advance". Rows cut off at an edge or with another action are passed over.
        QTRY_VERIFY([&] {
            for (QQuickItem *candidate : Household::rows(list, QStringLiteral("billRow_"))) {
                const qreal y = candidate->mapToItem(list, QPointF(0, 0)).y();
                if (candidate->isVisible() && y >= 0 && y + candidate->height() <= list->height()
                    && textOf(candidate, "rowAction") == QLatin1String("Paid & advance")) {
                    row = candidate;
                    return true;
                }
            }
            return false;
        }());
        // From here the bill is followed by its id, since paying it changes its place; its index
        // is looked up again each time.
        const QString id = row->objectName().mid(QStringLiteral("billRow_").size());
        const QString before = bills->row(bills->indexOf(id)).line;
        QCOMPARE(textOf(row, "rowLine"), before);
        const qreal at = list->property("contentY").toReal();

        QMetaObject::invokeMethod(row->findChild<QQuickItem *>(QStringLiteral("rowAction")), "clicked");
        QTRY_VERIFY(bills->row(bills->indexOf(id)).line != before);
        // The same count as the model's: the bill was moved to its next date, not dropped from the
        // list.
        QCOMPARE(list->property("count").toInt(), bills->count());
        // Compares the scroll position before and after. A small shift is accepted; a failure
        // prints both values.
        QVERIFY2(qAbs(list->property("contentY").toReal() - at) < 200,
                 qPrintable(QStringLiteral("%1 -> %2").arg(at).arg(list->property("contentY").toReal())));

        // Escape closes the list as Back does.
        QTest::keyClick(home.window, Qt::Key_Escape);
        QTRY_VERIFY(home.find(page, QStringLiteral("pageFlickable"))->isVisible());
    }

    // A vehicle's maintenance cost among the Money page's latest activity, clicked or
    // entered, opens that job's editor through the shell: the right vehicle and entry.
    void vehicleCostOpensItsMaintenanceJob_data()
    {
        // Runs the test below twice, once with the mouse and once with the Return key.
        QTest::addColumn<bool>("byKeyboard");
        QTest::addRow("click") << false;
        QTest::addRow("enter") << true;
    }
    void vehicleCostOpensItsMaintenanceJob()
    {
        QFETCH(bool, byKeyboard);
        // A small household whose second vehicle had a job done this morning, so that it is
        // among the newest movements; its first vehicle's history is left as generated.
        StoreData data = generateHousehold(12, 3, 2025, today);
        // Checked before the second vehicle is taken, as the index would otherwise be out of
        // range.
        QVERIFY(data.vehicles.size() > 1);
        Vehicle &vehicle = data.vehicles[1];
        // With earlier entries present the new job's index is at least 1, so an editor that opened
        // entry 0 by default would be caught. Using the second vehicle does the same for the
        // vehicle.
        QVERIFY(!vehicle.serviceEntries.isEmpty());
        ServiceEntry job;
        job.id = QStringLiteral("9900000000000001");
        // The clock stands at 9:15, so 8:30 on the same day is already past.
        job.date = DateTime(today.date(), 8, 30);
        job.description = QStringLiteral("Brake fluid change");
        job.cost = 86.4;
        job.mileage = vehicle.mileage;
        vehicle.serviceEntries.append(job);
        // The job is appended, so it has the last index; this is the number that the activity row
        // and the editor must carry.
        const int entry = int(vehicle.serviceEntries.size()) - 1;

        Household home(fromStd(encodePayload(data)));
        home.window->resize(1000, 800);
        home.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.window));
        // The Return and Escape keys below need the window to be active.
        home.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(home.window));
        home.shell()->setProperty("index", 1);
        QQuickItem *page = home.find(home.shell(), QStringLiteral("moneyPage"));
        QVERIFY(page);
        RowValuesModel *activities = page->property("model").value<MoneyPageModel *>()->activities();
        int at = -1;
        // An activity row names its job by the vehicle's id in rowId and the position in that
        // vehicle's entries. All three values are needed, as one vehicle can have several jobs in
        // the list.
        for (int i = 0; i < activities->count(); ++i) {
            const QVariantMap values = activities->get(i);
            if (values.value("kind") == QLatin1String("service") && values.value("rowId") == vehicle.id
                && values.value("entry").toInt() == entry)
                at = i;
        }
        QVERIFY2(at >= 0, "the job is among the latest activity");
        // Activity rows are named by their position in the list, not by a record's id.
        QQuickItem *row = Household::row(page, QStringLiteral("activity_%1").arg(at));
        QVERIFY(row);

        if (byKeyboard) {
            row->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(home.window, Qt::Key_Return);
        } else {
            // Scrolled into view first, then clicked where a pointer would.
            auto *flick = home.find(page, QStringLiteral("pageFlickable"));
            auto *content = flick->property("contentItem").value<QQuickItem *>();
            // Puts the row 100 pixels below the top of the view: a row at 1,500 in the content
            // gives a contentY of 1,400.
            flick->setProperty("contentY", row->mapToItem(content, QPointF(0, 0)).y() - 100);
            // The click is worked out from the row's place in the scene, so the row has to be
            // fully in view first.
            QTRY_VERIFY(row->mapToItem(flick, QPointF(0, row->height())).y() < flick->height());
            QTest::mouseClick(home.window, Qt::LeftButton, {},
                              row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        }

        QObject *dialog = nullptr;
        // The dialog is looked for as a plain QObject, as a popup is not an item. It is found
        // before it has finished opening, so opened is awaited as well.
        QTRY_VERIFY((dialog = home.window->findChild<QObject *>(QStringLiteral("serviceEntryDialog")))
                    && dialog->property("opened").toBool());
        auto *editor = dialog->property("editor").value<QObject *>();
        QCOMPARE(editor->property("title").toString(), QStringLiteral("Edit maintenance"));
        QCOMPARE(editor->property("vehicle").value<Vehicle>().id, vehicle.id);
        QCOMPARE(editor->property("entry").toInt(), entry);
        QCOMPARE(editor->property("description").toString(), job.description);
        // The editor shows the mileage as bare digits, without the grouping that the vehicle cards
        // use.
        QCOMPARE(editor->property("mileageText").toString(), QString::number(job.mileage));

        // Becomes null when the dialog is destroyed, so the check after Escape does not touch a
        // dead object.
        QPointer<QObject> open(dialog);
        QTest::keyClick(home.window, Qt::Key_Escape);
        QTRY_VERIFY(!open);
        // Opening and leaving the editor changes nothing: the stored job equals the one made
        // above, which has also been through encoding and loading.
        QCOMPARE(home.application->store()->data().vehicles.at(1).serviceEntries.at(entry), job);
    }
};

// Written out instead of QTEST_MAIN so that the test support is set up after the application
// object but before the test object is made. The number of failed tests becomes the exit code.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestHousehold test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_household.moc"
