// The money history export: what the save dialog is asked, the bytes it is given, and what
// the user is told afterwards, with scripted dialogs.

#include "fakes/fakefiledialogs.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyexport.h"
#include "money/moneyactivity.h"
#include "money/moneyoperations.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace orbitra;
using Reply = test::FakeFileDialogs::Reply;

namespace {

// What happens to the screen that started the export while the dialog is open.
enum class Screen { Stays, Hidden, TabHidden, Closed };

// A page inside a tab inside a window, the way the shell holds screens, over a loaded store.
struct ExportFixture {
    test::StoreFixture store;
    test::FakeFileDialogs dialogs;
    // Members are built from top to bottom and torn down in reverse, so the fake dialogs must be
    // declared above this line: they exist before they are installed and are uninstalled before
    // they go.
    test::ScopedFileDialogs installed{&dialogs};
    QQuickWindow window;
    // Parented to the window's content item, as page is to tab, so hiding the tab hides the page
    // with it and the window frees both.
    QQuickItem *tab = new QQuickItem(window.contentItem());
    // A QPointer because the Closed case deletes the item during an export; it then reads null
    // instead of dangling.
    QPointer<QQuickItem> page = new QQuickItem(tab);
    MoneyExport exporter;
    QSignalSpy messages{&exporter, &MoneyExport::message};
    QSignalSpy finished{&exporter, &MoneyExport::finished};

    ExportFixture() { store.load(); }

    void addExpense(const QString &id, const QString &description, double amount, const DateTime &date)
    {
        DailyExpense expense;
        expense.id = id;
        expense.description = description;
        expense.amount = amount;
        expense.date = date;
        expense.category = QStringLiteral("Food");
        QCoro::waitFor(upsertExpense(store.store, expense));
    }

    // Starts the export as the screen does and waits for it to end.
    void run()
    {
        // Counting from the current total lets a test export more than once: a second run starts
        // from 1 and waits for 2.
        const qsizetype before = finished.size();
        exporter.exportMoneyCsv(&store.store, page);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), before + 1, 5000);
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &arguments : messages)
            texts.append(arguments.at(0).toString());
        return texts;
    }
};

}  // namespace

// Needed for the types to be columns of test data, and it has to stand outside any namespace.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(Screen)

class TestMoneyExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void givesTheDialogTheCsvAsUtf8();
    void suggestsTheLocalMonthInTheName_data();
    void suggestsTheLocalMonthInTheName();
    void tellsTheOutcomeWhileTheScreenIsShown_data();
    void tellsTheOutcomeWhileTheScreenIsShown();
    void opensOneDialogAtATime();
};

void TestMoneyExport::givesTheDialogTheCsvAsUtf8()
{
    ExportFixture f;
    f.addExpense(QStringLiteral("e1"), QStringLiteral("Caf\u00e9 \"Le Coin\", \u00a3 lunch"), 12.5,
                 DateTime(QDate(2025, 3, 4), 13, 5));
    // The descriptions mix an accent, quotes, a comma, a pound sign and characters beyond Latin-1,
    // so a wrong encoding or a missed escape would show in the bytes.
    f.addExpense(QStringLiteral("e2"), QStringLiteral("\u65e5\u672c bakery"), 3.2, DateTime(QDate(2025, 3, 1), 9));
    f.dialogs.saveReplies = {Reply::choose(QStringLiteral("/home/me/money.csv"))};

    f.run();

    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    const test::FakeFileDialogs::SaveCall &call = f.dialogs.saveCalls.constFirst();
    QCOMPARE(call.title, QStringLiteral("Export Orbitra money history"));
    QCOMPARE(call.suggestedName, QStringLiteral("Orbitra_money_2025-03.csv"));
    const QString csv = moneyCsv(f.store.store.data());
    // Both sides of the next comparison come from the same store, so it would pass even for a
    // history without expenses; this check rules that out.
    QVERIFY2(csv.contains(QStringLiteral("Caf\u00e9")), "the history should hold the expenses added");
    QCOMPARE(call.bytes, csv.toUtf8());
    // No byte-order mark: the file starts with the first header cell.
    QVERIFY(call.bytes.startsWith("\"Date\""));
    // UTF-8 makes two bytes of é and of £, and CSV writes a quote inside a cell as two.
    QVERIFY(call.bytes.contains("Caf\xc3\xa9 \"\"Le Coin\"\", \xc2\xa3 lunch"));
    QCOMPARE(f.dialogs.openCalls.size(), 0);
}

void TestMoneyExport::suggestsTheLocalMonthInTheName_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");

    const QTimeZone utc = QTimeZone::utc();
    QTest::addRow("mid-month") << QDateTime(QDate(2025, 3, 5), QTime(12, 0), utc) << QStringLiteral("Orbitra_money_2025-03.csv");
    // 23:30 UTC on 31 March is already April in London's summer time.
    QTest::addRow("local month, not UTC's") << QDateTime(QDate(2025, 3, 31), QTime(23, 30), utc)
                                            << QStringLiteral("Orbitra_money_2025-04.csv");
    // London is on UTC in winter, so one second before midnight still belongs to December 2024.
    QTest::addRow("last minute of the year") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), utc)
                                             << QStringLiteral("Orbitra_money_2024-12.csv");
}

void TestMoneyExport::suggestsTheLocalMonthInTheName()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, name);
    ExportFixture f;
    // The fake clock counts microseconds while Qt gives milliseconds, hence the factor of 1000.
    f.store.clock.set(now.toMSecsSinceEpoch() * 1000);

    f.run();

    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QCOMPARE(f.dialogs.saveCalls.constFirst().suggestedName, name);
}

void TestMoneyExport::tellsTheOutcomeWhileTheScreenIsShown_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QString>("message");  // empty: nothing is shown

    const Reply saved = Reply::choose(QStringLiteral("/home/me/Orbitra_money_2025-03.csv"));
    const Reply failed = Reply::fail(QStringLiteral("cannot write /home/me/a.csv: No space left on device"));
    const QString failure = QStringLiteral("Could not export money history: cannot write /home/me/a.csv: No space left on device");

    QTest::addRow("saved") << saved << Screen::Stays << QStringLiteral("Money history exported.");
    QTest::addRow("failed") << failed << Screen::Stays << failure;
    // A cancelled save gives no message even though the screen is still shown.
    QTest::addRow("cancelled") << Reply::cancel() << Screen::Stays << QString();
    QTest::addRow("saved after the screen was hidden") << saved << Screen::Hidden << QString();
    QTest::addRow("failed after another tab was chosen") << failed << Screen::TabHidden << QString();
    QTest::addRow("saved after the screen was closed") << saved << Screen::Closed << QString();
    QTest::addRow("failed after the screen was closed") << failed << Screen::Closed << QString();
}

void TestMoneyExport::tellsTheOutcomeWhileTheScreenIsShown()
{
    QFETCH(Reply, reply);
    QFETCH(Screen, screen);
    QFETCH(QString, message);
    ExportFixture f;
    f.dialogs.saveReplies = {reply};
    // Runs while the fake dialog is open, so the screen changes after the export has begun and
    // before its outcome is known.
    f.dialogs.whileOpen = [&f, screen] {
        switch (screen) {
        case Screen::Stays:
            break;
        case Screen::Hidden:
            f.page->setVisible(false);
            break;
        case Screen::TabHidden:
            // Only the parent is hidden: the page's own flag is untouched, but an item in a hidden
            // parent is not visible either.
            f.tab->setVisible(false);
            break;
        case Screen::Closed:
            delete f.page.data();
            break;
        }
    };

    // The export must still end when its page is hidden or gone, or this would time out.
    f.run();

    // An empty column means no message signal at all, not one with an empty text.
    QCOMPARE(f.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(f.messages.constFirst().at(1).value<QQuickItem *>(), f.page.data());
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
}

void TestMoneyExport::opensOneDialogAtATime()
{
    ExportFixture f;
    f.dialogs.saveReplies = {Reply::choose(QStringLiteral("/home/me/a.csv")), Reply::choose(QStringLiteral("/home/me/b.csv"))};
    QSignalSpy busy(&f.exporter, &MoneyExport::busyChanged);

    f.exporter.exportMoneyCsv(&f.store.store, f.page);
    // The second call must neither open a dialog nor queue one: finished comes once and b.csv
    // stays unused until the later run.
    f.exporter.exportMoneyCsv(&f.store.store, f.page);  // pressed again while the dialog is open
    QVERIFY(f.exporter.busy());
    QTRY_COMPARE_WITH_TIMEOUT(f.finished.size(), 1, 5000);
    QVERIFY(!f.exporter.busy());
    // Two changes: to busy at the first call and back when it ends; the second call adds none.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(f.dialogs.saveCalls.size(), 1);

    // Once it has ended, the next press exports again.
    f.run();
    QCOMPARE(f.dialogs.saveCalls.size(), 2);
    // Three calls, two messages: the one made while busy is dropped without a word.
    QCOMPARE(f.messageTexts(), QStringList(2, QStringLiteral("Money history exported.")));
}

// The fixture's QQuickWindow needs a GUI application object, which this macro creates before
// running the tests.
QTEST_MAIN(TestMoneyExport)

#include "tst_moneyexport.moc"
