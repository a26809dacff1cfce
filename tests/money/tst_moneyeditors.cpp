/*
 * Tests the editor objects behind the money dialogs, without any window. A slot loads chosen
 * records through Store, opens an editor on one of them or on a new one, sets fields, calls save
 * or remove, and reads the result from the store. save answers at once whether the input was
 * accepted, but the store finishes later, so accepted saves are awaited with QTRY checks. Expected
 * dates rest on the fake clock, which one slot moves. Stores and editors belong to a single slot,
 * so the tests do not depend on their order.
 */
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/payload.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyeditors.h"
#include "money/moneyfigures.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// The moment the expected dates count from. Nothing here sets the fake clock to it, so it has to
// match the time the fixture starts with.
const DateTime fixtureNow(QDate(2025, 3, 5), 12);

// A moment in the date type the records use; midnight below gives the QDateTime that the editors'
// picker properties are compared with.
DateTime at(int year, int month, int day, int hour = 0)
{
    return DateTime(QDate(year, month, day), hour);
}

QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

// Members a newer version wrote into a record; an edit keeps them.
Json newerMembers()
{
    // Tests assign this to a record's extra and compare it as a whole after a save, so a dropped
    // or altered member fails.
    return Json::parse(R"({"receiptScan":"r.png","shared":true})");
}

// A store over fakes, loaded with `data`.
struct Store : StoreFixture {
    // The data goes into the fake preferences in encoded form and load() reads it back, so tests
    // start from what a stored payload gives. It is put into values directly, not written, so
    // writesOfData still counts from 0.
    explicit Store(const StoreData &data = {})
    {
        prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        load();
    }
    // How often the data key was written. Writes to other keys are left out, so a count of 1 means
    // one save of the records.
    int writesOfData() const { return int(prefs.writes.count(QString::fromLatin1(prefkeys::data))); }
};

// Names the record first and hands over the store second, so the editor knows which record to look
// for once it has a store to read. existing may be an id, a map with an id, or null for a new
// record. A history editor gets its position with setEntry before this.
template <typename Editor>
void open(Editor &editor, Store &store, const QVariant &existing = {})
{
    editor.setExisting(existing);
    editor.setStore(&store.store);
}

// A one-off bill due on 10 February and paid the day after, with one payment in its history.
// editingBillDecidesPaid changes its recurrence to see what becomes of the paid mark.
Bill paidOneOff()
{
    Bill b;
    b.id = "b1";
    b.name = "Boiler repair";
    b.amount = 12.5;
    // Nine o'clock plus 123456 microseconds. The remainder would be lost if an edit passed the
    // date through a form that holds only milliseconds or whole days.
    b.dueDate = DateTime::fromWallClock(QDate(2025, 2, 10), 9 * 3600 * DateTime::usecPerSecond + 123456);
    b.recurrence = "none";
    b.category = "Housing";
    b.warningDays = {7, 0};
    b.paid = true;
    BillPayment p;
    p.paidAt = at(2025, 2, 11, 10);
    p.dueDate = b.dueDate;
    p.amount = 12.5;
    b.paymentHistory = {p};
    return b;
}

// A one-time income already received and no longer active; its receipt covers the cycle of
// nextDate.
IncomeSource retiredSource()
{
    IncomeSource s;
    s.id = "i1";
    s.name = "Bonus";
    s.amount = 500;
    s.nextDate = at(2025, 2, 20, 9);
    s.recurrence = "none";
    s.category = "Gift";
    s.warningDays = {1};
    s.active = false;
    IncomeReceipt r;
    r.id = "r1";
    r.receivedAt = at(2025, 2, 20, 10);
    r.cycleDate = s.nextDate;
    r.amount = 500;
    s.receipts = {r};
    return s;
}

// The saved 100 is exactly the one contribution, so correcting or deleting that entry has an
// easily checked effect on the total.
SavingsGoal holiday()
{
    SavingsGoal g;
    g.id = "g1";
    g.name = "Holiday";
    g.targetAmount = 1000;
    g.currentAmount = 100;
    g.targetDate = at(2025, 8, 1);
    g.contributions = {SavingsContribution{"c1", at(2025, 2, 1, 9), 100}};
    return g;
}

// Picks the stored values out of the option maps, in order, so an option list can be compared
// without its labels and icons.
QVariantList values(const QVariantList &options)
{
    QVariantList list;
    for (const QVariant &option : options)
        list.append(option.toMap().value("value"));
    return list;
}

// The three money history editors over one store holding a bill, an income and a goal, each
// with one entry in its history; each names its record's id.
std::unique_ptr<HistoryEntryEditor> entryEditor(const QString &kind, QString *recordId)
{
    // The kinds are payment and receipt; any other text gives the contribution editor. The ids are
    // those of the records historyData puts in the store.
    if (kind == "payment") {
        *recordId = "b1";
        return std::make_unique<BillPaymentEditor>();
    }
    if (kind == "receipt") {
        *recordId = "i1";
        return std::make_unique<IncomeReceiptEditor>();
    }
    *recordId = "g1";
    return std::make_unique<ContributionEntryEditor>();
}

// Each history has one entry, so position 0 exists and position 1 does not; historyEntryDelete
// uses both.
StoreData historyData()
{
    StoreData data;
    data.bills = {paidOneOff()};
    data.incomeSources = {retiredSource()};
    data.savingsGoals = {holiday()};
    return data;
}

// The amount and date of the one entry of `kind`'s history; none when it is gone.
std::optional<std::pair<double, DateTime>> storedEntry(const OrbitraStore &store, const QString &kind)
{
    // first() needs the record to be there, which holds because the tests that call this delete
    // entries, not records. Only the history may be empty.
    if (kind == "payment") {
        const auto &history = store.bills().first().paymentHistory;
        if (history.isEmpty())
            return std::nullopt;
        // The pair holds copies, so a value taken before a save can still be compared after it.
        return std::pair{history.first().amount, history.first().paidAt};
    }
    if (kind == "receipt") {
        const auto &receipts = store.incomeSources().first().receipts;
        if (receipts.isEmpty())
            return std::nullopt;
        return std::pair{receipts.first().amount, receipts.first().receivedAt};
    }
    const auto &contributions = store.savingsGoals().first().contributions;
    if (contributions.isEmpty())
        return std::nullopt;
    return std::pair{contributions.first().amount, contributions.first().date};
}

}  // namespace

// A slot with a _data partner runs once for each of its rows, each time with a fresh store.
class TestMoneyEditors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // What the dialog shows before anything is typed. The choices are compared as lists, so their
    // order counts too.
    void newBillDefaults()
    {
        Store store;
        BillEditor editor;
        open(editor, store);
        QVERIFY(!editor.editing());
        QCOMPARE(editor.title(), QStringLiteral("Add bill"));
        QCOMPARE(editor.saveText(), QStringLiteral("Add"));
        QCOMPARE(editor.name(), QString());
        QCOMPARE(editor.amountTextValue(), QString());
        QCOMPARE(editor.category(), QStringLiteral("Other"));
        QCOMPARE(editor.recurrence(), QStringLiteral("monthly"));
        QCOMPARE(editor.warningDayList(), (QList<int>{3, 0}));
        // Seven days on at the same time of day.
        QCOMPARE(editor.workingDate(), DateTime(QDate(2025, 3, 12), 12));
        QCOMPARE(editor.dateText(), QStringLiteral("12 March 2025"));
        QCOMPARE(editor.pickerPreset(), midnight(2025, 3, 12));
        // The range is counted in days: 365 back from 5 March 2025 is 5 March 2024, and 3650 ahead
        // is 3 March 2035, two days short of ten years because of the leap days of 2028 and 2032.
        QCOMPARE(editor.pickerFirstDay(), midnight(2024, 3, 5));
        QCOMPARE(editor.pickerLastDay(), midnight(2035, 3, 3));

        QCOMPARE(values(editor.categoryOptions()),
                 (QVariantList{"Housing", "Utilities", "Food & Dining", "Transport", "Insurance", "Subscriptions",
                               "Shopping", "Entertainment", "Personal", "Health", "Education", "Finance", "Other"}));
        QCOMPARE(editor.categoryOptions()[2].toMap().value("icon").toString(), QStringLiteral("restaurant"));
        QCOMPARE(values(editor.recurrenceOptions()), (QVariantList{"none", "weekly", "monthly", "yearly"}));
        QCOMPARE(editor.recurrenceOptions()[0].toMap().value("label").toString(), QStringLiteral("Does not repeat"));
        QCOMPARE(editor.warningChoices().value("title").toString(), QStringLiteral("Alert me"));
        QCOMPARE(values(editor.warningChoices().value("options").toList()), (QVariantList{30, 14, 7, 3, 1, 0}));
    }

    // A new bill across the change to summer time still keeps the time of day.
    void newBillDueSameTimeAcrossSummerTime()
    {
        Store store;
        // Clocks in much of Europe go forward on 30 March 2025, between the two dates. Adding
        // seven times 24 hours would give 09:15 there; adding seven calendar days keeps 08:15. The
        // clock is set before open because the editor takes its starting date then.
        store.clock.set(DateTime(QDate(2025, 3, 27), 8, 15));
        BillEditor editor;
        open(editor, store);
        QCOMPARE(editor.workingDate(), DateTime(QDate(2025, 4, 3), 8, 15));
    }

    // A bill needs a name that is not blank and an amount that reads as a finite number; zero and
    // negative amounts pass. The stored column matters only for accepted rows.
    void billConfirm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        // The name is trimmed, and the pound sign and the thousands comma do not stop the amount
        // from being read.
        QTest::addRow("formatted amount") << "  Rent " << "£1,234.50" << true << 1234.5;
        QTest::addRow("negative allowed") << "Refund" << "-5" << true << -5.0;
        QTest::addRow("zero allowed") << "Free trial" << "0" << true << 0.0;
        QTest::addRow("empty name") << "   " << "10" << false << 0.0;
        QTest::addRow("letters only") << "Rent" << "abc" << false << 0.0;
        QTest::addRow("empty amount") << "Rent" << "" << false << 0.0;
        QTest::addRow("two points") << "Rent" << "1.2.3" << false << 0.0;
        // 400 nines are beyond the largest double, about 1.8e308, so the text has the shape of a
        // number but no value to store.
        QTest::addRow("too large to hold") << "Rent" << QString(400, QLatin1Char('9')) << false << 0.0;
    }
    void billConfirm()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        Store store;
        BillEditor editor;
        open(editor, store);
        editor.setName(name);
        editor.setAmountText(amount);
        // Given out of order; the stored list must run from most days to fewest: 14, 3, 0.
        editor.setWarningDays({0, 14, 3});
        editor.setRecurrence("yearly");
        editor.setCategory("Housing");
        QCOMPARE(editor.save(), accepted);
        if (!accepted) {
            // A short run of the event loop, so a write started in spite of the refusal would show
            // up before the counts are checked.
            QTest::qWait(10);
            QCOMPARE(store.store.bills().size(), 0);
            QCOMPARE(store.writesOfData(), 0);
            return;
        }
        // The store may add the bill after save has returned, so the test polls for it and takes
        // the reference only afterwards.
        QTRY_COMPARE(store.store.bills().size(), 1);
        const Bill &bill = store.store.bills().first();
        QCOMPARE(bill.name, name.trimmed());
        QCOMPARE(bill.amount, stored);
        QCOMPARE(bill.warningDays, (QList<int>{14, 3, 0}));
        QCOMPARE(bill.recurrence, QStringLiteral("yearly"));
        QCOMPARE(bill.category, QStringLiteral("Housing"));
        // The date was left alone, so it is still the default of a week after fixtureNow.
        QCOMPARE(bill.dueDate, DateTime(QDate(2025, 3, 12), 12));
        QVERIFY(!bill.paid);
        QVERIFY(!bill.id.isEmpty());
    }

    // The paid mark belongs to a one-off bill. If the edit makes the bill repeat, the saved bill
    // is unpaid; if it stays one-off, the mark stays.
    void editingBillDecidesPaid_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<bool>("paid");
        QTest::addRow("stays one-off") << "none" << true;
        QTest::addRow("made monthly") << "monthly" << false;
        QTest::addRow("made weekly") << "weekly" << false;
    }
    void editingBillDecidesPaid()
    {
        QFETCH(QString, recurrence);
        QFETCH(bool, paid);
        StoreData data;
        data.bills = {paidOneOff()};
        Store store(data);
        BillEditor editor;
        open(editor, store, QVariantMap{{"id", "b1"}});  // a map with an id works as well as the id
        QVERIFY(editor.editing());
        QCOMPARE(editor.title(), QStringLiteral("Edit bill"));
        QCOMPARE(editor.saveText(), QStringLiteral("Save changes"));
        QCOMPARE(editor.name(), QStringLiteral("Boiler repair"));
        QCOMPARE(editor.amountTextValue(), QStringLiteral("12.50"));
        QCOMPARE(editor.category(), QStringLiteral("Housing"));
        QCOMPARE(editor.recurrence(), QStringLiteral("none"));
        QCOMPARE(editor.warningDayList(), (QList<int>{7, 0}));
        // A due date a year back is still offered from the nearest selectable day.
        QCOMPARE(editor.pickerPreset(), midnight(2025, 2, 10));

        editor.setRecurrence(recurrence);
        editor.setName("Boiler service");
        QVERIFY(editor.save());
        // The new name shows that the save has reached the store; the checks on the other fields
        // rely on it.
        QTRY_COMPARE(store.store.bills().first().name, QStringLiteral("Boiler service"));
        const Bill &bill = store.store.bills().first();
        QCOMPARE(store.store.bills().size(), 1);
        QCOMPARE(bill.id, QStringLiteral("b1"));
        QCOMPARE(bill.paid, paid);
        QCOMPARE(bill.recurrence, recurrence);
        // The payment stays in the history even when the paid mark is cleared.
        QCOMPARE(bill.paymentHistory, paidOneOff().paymentHistory);
        // Untouched, the due date keeps its microseconds.
        QCOMPARE(bill.dueDate, paidOneOff().dueDate);
    }

    // A picked date counts as a day: the 15:30 is dropped and midnight is kept.
    void pickedDayIsLocalMidnight()
    {
        Store store;
        BillEditor editor;
        open(editor, store);
        QSignalSpy dateChanged(&editor, &DatedMoneyEditor::dateChanged);
        editor.pickDate(QDateTime(QDate(2025, 6, 1), QTime(15, 30)));
        QCOMPARE(editor.workingDate(), at(2025, 6, 1));
        QCOMPARE(dateChanged.count(), 1);
        // Neither an empty value nor text that is no date changes the day, and no change is
        // announced.
        editor.pickDate(QVariant());
        editor.pickDate(QStringLiteral("tomorrow"));
        QCOMPARE(editor.workingDate(), at(2025, 6, 1));
        QCOMPARE(dateChanged.count(), 1);
    }

    // An empty choice gives a fixed fallback, which can differ from what a new record starts with:
    // recurrence goes to none, not monthly, an income's category to Other income, not Salary, and
    // an expense's to Other, not Shopping.
    void clearedChoicesFallBack()
    {
        Store store;
        BillEditor bill;
        open(bill, store);
        bill.setCategory(QString());
        bill.setRecurrence(QString());
        QCOMPARE(bill.category(), QStringLiteral("Other"));
        QCOMPARE(bill.recurrence(), QStringLiteral("none"));
        IncomeEditor income;
        open(income, store);
        income.setCategory(QString());
        income.setRecurrence(QString());
        QCOMPARE(income.category(), QStringLiteral("Other income"));
        QCOMPARE(income.recurrence(), QStringLiteral("none"));
        ExpenseEditor expense;
        open(expense, store);
        expense.setCategory(QString());
        QCOMPARE(expense.category(), QStringLiteral("Other"));
    }

    // Differs from a new bill in its texts, in warning days of 1 and 0 instead of 3 and 0, and in
    // offering a fortnightly recurrence. The date is again a week after fixtureNow.
    void newIncomeDefaults()
    {
        Store store;
        IncomeEditor editor;
        open(editor, store);
        QCOMPARE(editor.title(), QStringLiteral("Add income / payday"));
        QCOMPARE(editor.saveText(), QStringLiteral("Add income"));
        QCOMPARE(editor.category(), QStringLiteral("Salary"));
        QCOMPARE(editor.recurrence(), QStringLiteral("monthly"));
        QCOMPARE(editor.warningDayList(), (QList<int>{1, 0}));
        QCOMPARE(editor.workingDate(), DateTime(QDate(2025, 3, 12), 12));
        QCOMPARE(values(editor.typeOptions()),
                 (QVariantList{"Salary", "Benefits", "Side income", "Freelance", "Refund", "Gift", "Other income"}));
        QCOMPARE(values(editor.recurrenceOptions()), (QVariantList{"none", "weekly", "fortnightly", "monthly", "yearly"}));
        QCOMPARE(editor.recurrenceOptions()[2].toMap().value("label").toString(), QStringLiteral("Every 2 weeks"));
        QCOMPARE(editor.warningChoices().value("title").toString(), QStringLiteral("Payday alerts"));
        QCOMPARE(values(editor.warningChoices().value("options").toList()), (QVariantList{7, 3, 1, 0}));
    }

    // An income must be above zero, which is stricter than the rule for a bill.
    void incomeAmountMustBePositive_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("zero") << "0" << false;
        QTest::addRow("negative") << "-5" << false;
        QTest::addRow("letters") << "lots" << false;
        QTest::addRow("positive") << "£2,100" << true;
    }
    void incomeAmountMustBePositive()
    {
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        Store store;
        IncomeEditor editor;
        open(editor, store);
        editor.setName("Salary");
        editor.setAmountText(amount);
        QCOMPARE(editor.save(), accepted);
        QTRY_COMPARE(store.store.incomeSources().size(), accepted ? 1 : 0);
        if (accepted) {
            const IncomeSource &source = store.store.incomeSources().first();
            QCOMPARE(source.amount, 2100.0);
            // A new source starts active and without receipts; the warning days are the defaults,
            // since the test sets none.
            QVERIFY(source.active);
            QVERIFY(source.receipts.isEmpty());
            QCOMPARE(source.warningDays, (QList<int>{1, 0}));
        }
    }

    // Editing keeps the receipts and never revives a retired source.
    void editingIncomeKeepsHistoryAndActive()
    {
        StoreData data;
        data.incomeSources = {retiredSource()};
        data.incomeSources[0].extra = newerMembers();
        Store store(data);
        IncomeEditor editor;
        open(editor, store, QStringLiteral("i1"));
        QCOMPARE(editor.title(), QStringLiteral("Edit income / payday"));
        QCOMPARE(editor.amountTextValue(), QStringLiteral("500.00"));
        QCOMPARE(editor.category(), QStringLiteral("Gift"));
        editor.setRecurrence("monthly");
        editor.setWarningDays({0, 3});
        editor.setAmountText("550");
        QVERIFY(editor.save());
        // Waits for the new amount, which shows that the save is done, before looking at the
        // fields the edit left alone.
        QTRY_COMPARE(store.store.incomeSources().first().amount, 550.0);
        const IncomeSource &source = store.store.incomeSources().first();
        QCOMPARE(source.id, QStringLiteral("i1"));
        // Unlike a bill's paid mark, active does not follow the recurrence: the source is monthly
        // now and still retired.
        QVERIFY(!source.active);
        QCOMPARE(source.receipts, retiredSource().receipts);
        QCOMPARE(source.recurrence, QStringLiteral("monthly"));
        QCOMPARE(source.warningDays, (QList<int>{3, 0}));
        QCOMPARE(source.nextDate, retiredSource().nextDate);
        QVERIFY(source.extra == newerMembers());
    }

    // The dialog closes only once the store has saved the removal.
    void deletingIncomeWaitsForTheSave()
    {
        StoreData data;
        data.incomeSources = {retiredSource()};
        Store store(data);
        IncomeEditor editor;
        open(editor, store, QStringLiteral("i1"));
        // -1 stands for a signal that never came, which a count of 0 writes could not be told
        // from.
        int writesAtRemoved = -1;
        bool goneAtRemoved = false;
        // The state is captured inside the handler, at the moment removed is emitted. By then the
        // source must be gone from the store's list and from the saved text, where its name Bonus
        // would otherwise still be found.
        connect(&editor, &MoneyEditor::removed, this, [&] {
            writesAtRemoved = store.writesOfData();
            goneAtRemoved = store.store.incomeSources().isEmpty() && !store.prefs.values.value("orbitra_data_v1").toString().contains("Bonus");
        });
        // Runs the event loop until the removal has finished, so the signal and the write are both
        // past when the checks begin.
        QCoro::waitFor(editor.removeAndWait());
        QCOMPARE(writesAtRemoved, 1);
        QVERIFY(goneAtRemoved);
        QVERIFY(!editor.busy());
    }

    // A dialog closed while the store still works is not touched afterwards.
    void deletingOutlivesTheEditor()
    {
        StoreData data;
        data.expenses = {DailyExpense{"e1", "Lunch", 9.5, at(2025, 3, 4, 13), "Food & Dining", ""}};
        Store store(data);
        store.notifications.yieldOnCancel = true;
        // On the heap, because the test destroys the editor itself right after remove() returns,
        // while the removal may still be going on.
        auto *editor = new ExpenseEditor;
        open(*editor, store, QStringLiteral("e1"));
        QSignalSpy removed(editor, &MoneyEditor::removed);
        editor->remove();
        delete editor;
        // The store has to finish without the editor: the expense goes and the data is written
        // once.
        QTRY_VERIFY(store.store.expenses().isEmpty());
        QCOMPARE(store.writesOfData(), 1);
    }

    void newExpenseDefaults()
    {
        Store store;
        ExpenseEditor editor;
        open(editor, store);
        QCOMPARE(editor.title(), QStringLiteral("Add expense"));
        QCOMPARE(editor.saveText(), QStringLiteral("Add expense"));
        QCOMPARE(editor.category(), QStringLiteral("Shopping"));
        QCOMPARE(editor.workingDate(), fixtureNow);
        // An expense is dated now, and its picker reaches 3650 days both ways. Going back that is
        // 8 March 2015, three days short of ten years because of the leap days of 2016, 2020 and
        // 2024.
        QCOMPARE(editor.pickerFirstDay(), midnight(2015, 3, 8));
        QCOMPARE(editor.pickerLastDay(), midnight(2035, 3, 3));
        QCOMPARE(editor.categoryOptions().size(), 13);
    }

    // An expense needs a description that is not blank and an amount above zero.
    void expenseConfirm_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("valid") << " Lunch " << "9.50" << true;
        QTest::addRow("zero") << "Lunch" << "0" << false;
        QTest::addRow("negative") << "Lunch" << "-2" << false;
        QTest::addRow("no description") << "  " << "9.50" << false;
    }
    void expenseConfirm()
    {
        QFETCH(QString, description);
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        Store store;
        ExpenseEditor editor;
        open(editor, store);
        editor.setDescription(description);
        editor.setAmountText(amount);
        // Notes of spaces alone are stored as empty text.
        editor.setNotes("  ");
        QCOMPARE(editor.save(), accepted);
        QTRY_COMPARE(store.store.expenses().size(), accepted ? 1 : 0);
        if (accepted) {
            const DailyExpense &e = store.store.expenses().first();
            QCOMPARE(e.description, QStringLiteral("Lunch"));
            QCOMPARE(e.amount, 9.5);
            QCOMPARE(e.notes, QString());
            QCOMPARE(e.category, QStringLiteral("Shopping"));
            // No date was picked, so the expense keeps the moment the dialog was opened.
            QCOMPARE(e.date, fixtureNow);
        }
    }

    // The edit replaces the record in place: one expense remains, under the same id and with the
    // members it does not know.
    void editingExpenseKeepsId()
    {
        StoreData data;
        data.expenses = {DailyExpense{"e1", "Lunch", 9.5, at(2025, 3, 4, 13), "Food & Dining", "Cafe"}};
        data.expenses[0].extra = newerMembers();
        Store store(data);
        ExpenseEditor editor;
        open(editor, store, QStringLiteral("e1"));
        QCOMPARE(editor.title(), QStringLiteral("Edit expense"));
        QCOMPARE(editor.amountTextValue(), QStringLiteral("9.50"));
        QCOMPARE(editor.notes(), QStringLiteral("Cafe"));
        // Spaces and the line break around the notes are trimmed.
        editor.setNotes("  Corner cafe \n");
        // The stored time was 13:00 on the 4th; picking the 3rd replaces it with midnight of that
        // day.
        editor.pickDate(QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
        QVERIFY(editor.save());
        QTRY_COMPARE(store.store.expenses().first().notes, QStringLiteral("Corner cafe"));
        QCOMPARE(store.store.expenses().size(), 1);
        QCOMPARE(store.store.expenses().first().id, QStringLiteral("e1"));
        QCOMPARE(store.store.expenses().first().date, at(2025, 3, 3));
        QVERIFY(store.store.expenses().first().extra == newerMembers());
    }

    // The target must be above zero. The saved amount may be left empty, which counts as 0, but
    // text that cannot be read is refused and not taken as 0, and so is a negative figure.
    void goalConfirm_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("storedCurrent");
        QTest::addRow("empty saved is nothing") << "1000" << "" << true << 0.0;
        QTest::addRow("unreadable saved is refused") << "1000" << "some" << false << 0.0;
        QTest::addRow("saved typed") << "£1,000" << "250.5" << true << 250.5;
        QTest::addRow("zero target") << "0" << "" << false << 0.0;
        QTest::addRow("no target") << "" << "10" << false << 0.0;
        QTest::addRow("negative saved") << "1000" << "-1" << false << 0.0;
    }
    void goalConfirm()
    {
        QFETCH(QString, target);
        QFETCH(QString, current);
        QFETCH(bool, accepted);
        QFETCH(double, storedCurrent);
        Store store;
        SavingsGoalEditor editor;
        open(editor, store);
        QCOMPARE(editor.title(), QStringLiteral("New savings goal"));
        QCOMPARE(editor.saveText(), QStringLiteral("Create goal"));
        // An unset target date may be a null variant or one that holds nullptr, so both forms
        // pass.
        QVERIFY(editor.targetDate().isNull() || editor.targetDate().metaType().id() == QMetaType::Nullptr);
        editor.setName("Emergency fund");
        editor.setTargetText(target);
        editor.setCurrentText(current);
        QCOMPARE(editor.save(), accepted);
        QTRY_COMPARE(store.store.savingsGoals().size(), accepted ? 1 : 0);
        if (accepted) {
            const SavingsGoal &g = store.store.savingsGoals().first();
            QCOMPARE(g.targetAmount, 1000.0);
            QCOMPARE(g.currentAmount, storedCurrent);
            // A date left unset stays absent, and a saved amount typed for a new goal adds no
            // contribution to explain it.
            QVERIFY(!g.targetDate);
            QVERIFY(g.contributions.isEmpty());
        }
    }

    // The typed saved amount replaces the figure; no contribution is made up for it.
    void editingGoalKeepsContributions()
    {
        StoreData data;
        SavingsGoal g = holiday();
        // More than the 100 its history adds up to, so a total recomputed from the contributions
        // would be noticed.
        g.currentAmount = 300;
        g.extra = newerMembers();
        data.savingsGoals = {g};
        Store store(data);
        // Taken before the edit and compared after it: raising the saved figure from 300 to 500
        // must not count as 200 put aside this month.
        const double savedBefore = savingsContributionsForMonth(store.store.data(), fixtureNow);
        SavingsGoalEditor editor;
        open(editor, store, QStringLiteral("g1"));
        QCOMPARE(editor.title(), QStringLiteral("Edit savings goal"));
        QCOMPARE(editor.saveText(), QStringLiteral("Save changes"));
        QCOMPARE(editor.property("currentText").toString(), QStringLiteral("300.00"));
        QCOMPARE(editor.targetDate().toDateTime(), midnight(2025, 8, 1));
        editor.setCurrentText("500");
        editor.setTargetDate(QVariant());  // cleared
        QVERIFY(editor.save());
        QTRY_COMPARE(store.store.savingsGoals().first().currentAmount, 500.0);
        const SavingsGoal &saved = store.store.savingsGoals().first();
        QCOMPARE(saved.contributions, holiday().contributions);
        QVERIFY(saved.extra == newerMembers());
        QVERIFY(!saved.targetDate);
        QCOMPARE(savingsContributionsForMonth(store.store.data(), fixtureNow), savedBefore);

        // A second editor, opened on the goal as it is now stored without a date, to set one
        // again.
        SavingsGoalEditor again;
        open(again, store, QStringLiteral("g1"));
        again.setTargetDate(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QVERIFY(again.save());
        // Waits until there is a date, since reading an empty optional on the next line would be
        // undefined.
        QTRY_VERIFY(store.store.savingsGoals().first().targetDate.has_value());
        QCOMPARE(*store.store.savingsGoals().first().targetDate, at(2026, 1, 1));
    }

    // Deleting a stored goal emits removed once and takes the goal out of the store.
    void deletingGoal()
    {
        StoreData data;
        data.savingsGoals = {holiday()};
        Store store(data);
        SavingsGoalEditor editor;
        open(editor, store, QStringLiteral("g1"));
        QSignalSpy removed(&editor, &MoneyEditor::removed);
        QCoro::waitFor(editor.removeAndWait());
        QCOMPARE(removed.count(), 1);
        QVERIFY(store.store.savingsGoals().isEmpty());
        // A new goal has nothing to delete.
        SavingsGoalEditor fresh;
        // removeAndWait still finishes when the editor has no record behind it; it just emits
        // nothing.
        open(fresh, store);
        QSignalSpy none(&fresh, &MoneyEditor::removed);
        QCoro::waitFor(fresh.removeAndWait());
        QCOMPARE(none.count(), 0);
    }

    // This dialog is opened on the goal, not on a history entry, and adds a new contribution to
    // it.
    void contribution()
    {
        StoreData data;
        data.savingsGoals = {holiday()};
        Store store(data);
        ContributionEditor editor;
        open(editor, store, QStringLiteral("g1"));
        QCOMPARE(editor.title(), QStringLiteral("Add to Holiday"));
        QCOMPARE(editor.summary(), QStringLiteral("£100.00 saved of £1,000.00."));
        QCOMPARE(editor.workingDate(), fixtureNow);
        QCOMPARE(editor.pickerFirstDay(), midnight(2015, 3, 8));

        // A refusal leaves the editor usable, so the valid amount afterwards goes through the same
        // dialog.
        for (const QString &refused : {QString("0"), QString("-3"), QString("x")}) {
            editor.setAmountText(refused);
            QVERIFY2(!editor.save(), qPrintable(refused));
        }
        editor.setAmountText("25");
        editor.pickDate(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        QVERIFY(editor.save());
        // 100 saved plus the 25 added. The contribution is read as soon as the total shows 125, so
        // the store must change both together.
        QTRY_COMPARE(store.store.savingsGoals().first().currentAmount, 125.0);
        const SavingsGoal &g = store.store.savingsGoals().first();
        // The new entry goes to the end of the list, after the one from 1 February.
        QCOMPARE(g.contributions.size(), 2);
        QCOMPARE(g.contributions.last().amount, 25.0);
        QCOMPARE(g.contributions.last().date, at(2025, 3, 1));
        QVERIFY(!g.contributions.last().id.isEmpty());
        // What the dialog shows stays as it was when it opened.
        QCOMPARE(editor.summary(), QStringLiteral("£100.00 saved of £1,000.00."));
    }

    // Each history editor opens on its entry, refuses an amount by the rule of the dialog that
    // records such entries (a payment takes any amount, as a bill does; a receipt and a
    // contribution must be above 0), with the reason under the field, and saves a correction
    // through the store.
    void historyEntrySave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");  // empty: saved
        QTest::addRow("payment corrected") << "payment" << "£1,062.50" << "";
        QTest::addRow("payment may be negative") << "payment" << "-5" << "";
        // A comma is accepted only between thousands, as in 1,062.50. So 2,5 is refused and read
        // neither as 2.5 nor as 25.
        QTest::addRow("payment decimal comma") << "payment" << "2,5" << amountFaultMessage(AmountFault::Grouping);
        QTest::addRow("receipt corrected") << "receipt" << "450" << "";
        QTest::addRow("receipt of 0") << "receipt" << "0" << fieldmessages::amountAboveZero();
        QTest::addRow("contribution corrected") << "contribution" << "40" << "";
        QTest::addRow("contribution not a number") << "contribution" << "ten" << amountFaultMessage(AmountFault::NotNumber);
        QTest::addRow("contribution negative") << "contribution" << "-40" << fieldmessages::amountAboveZero();
    }
    void historyEntrySave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        Store store(historyData());
        QString recordId;
        const std::unique_ptr<HistoryEntryEditor> editor = entryEditor(kind, &recordId);
        // The position is set before the editor is opened, so it is known when the record is
        // looked up.
        editor->setEntry(0);
        open(*editor, store, recordId);
        QVERIFY(editor->editing());
        QCOMPARE(editor->saveText(), QStringLiteral("Save changes"));
        // Read from the store before anything is typed; the editor must open with the same amount,
        // formatted as text, and the same date.
        const auto before = storedEntry(store.store, kind);
        QCOMPARE(editor->amountTextValue(), MoneyEditor::amountText(before->first));
        QCOMPARE(editor->workingDate(), before->second);
        editor->setAmountText(typed);
        editor->pickDate(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        // An empty error in the row means the save is accepted, and errorFor gives empty text for
        // a field without a fault.
        QCOMPARE(editor->save(), error.isEmpty());
        QCOMPARE(editor->errorFor("amountText"), error);
        if (!error.isEmpty()) {
            // A refused correction changes neither the entry nor the saved data, although a new
            // day was picked as well.
            QCOMPARE(storedEntry(store.store, kind), before);
            QCOMPARE(store.writesOfData(), 0);
            return;
        }
        // Only accepted text gets here, so the parse has a value. Amount and day are then compared
        // together as one pair.
        const double amount = *parseMoneyInput(typed);
        QTRY_COMPARE(storedEntry(store.store, kind), (std::pair{amount, at(2025, 3, 1)}));
        // One write covers the entry and, for a contribution, the goal's total, which goes from
        // 100 to 40 when the entry is corrected to 40.
        QCOMPARE(store.writesOfData(), 1);
        if (kind == "contribution")  // 100 saved, all of it from this one contribution
            QCOMPARE(store.store.savingsGoals().first().currentAmount, amount);
    }

    // Delete removes the entry, and removed() follows the save; a contribution's amount comes
    // off the goal. A position with no entry gives an editor that neither saves nor deletes.
    void historyEntryDelete_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("payment") << "payment";
        QTest::addRow("receipt") << "receipt";
        QTest::addRow("contribution") << "contribution";
    }
    void historyEntryDelete()
    {
        QFETCH(QString, kind);
        Store store(historyData());
        QString recordId;
        const std::unique_ptr<HistoryEntryEditor> missing = entryEditor(kind, &recordId);
        // The histories hold one entry, so position 1 is just past the end.
        missing->setEntry(1);
        open(*missing, store, recordId);
        QVERIFY(!missing->editing());
        // A valid amount, so the refusal comes from the absent entry and not from the field.
        missing->setAmountText("10");
        QVERIFY(!missing->save());
        QCoro::waitFor(missing->removeAndWait());
        QCOMPARE(store.writesOfData(), 0);

        const std::unique_ptr<HistoryEntryEditor> editor = entryEditor(kind, &recordId);
        editor->setEntry(0);
        open(*editor, store, recordId);
        // The question put to the person has to name the entry that will go.
        QVERIFY(editor->deleteQuestion().contains(editor->summary()));
        // Stays -1 until removed arrives; a value of 1 then shows that the write came before the
        // signal.
        int writesAtRemoved = -1;
        connect(editor.get(), &MoneyEditor::removed, this, [&] { writesAtRemoved = store.writesOfData(); });
        QCoro::waitFor(editor->removeAndWait());
        QCOMPARE(writesAtRemoved, 1);
        QVERIFY(!storedEntry(store.store, kind));
        // A contribution takes its 100 off the goal, 100 - 100 = 0. Deleting a payment or a
        // receipt leaves the goal at 100.
        QCOMPARE(store.store.savingsGoals().first().currentAmount, kind == "contribution" ? 0.0 : 100.0);
        // The record itself stays.
        QCOMPARE(store.store.bills().size() + store.store.incomeSources().size() + store.store.savingsGoals().size(), 3);
    }

    // The bill editor deletes the bill it edits once asked, and tells the dialog after the save.
    void deletingBill()
    {
        // Both cases share one store. The editor for a new bill must write nothing, so the single
        // write seen at removed belongs to the real deletion.
        StoreData data;
        data.bills = {paidOneOff()};
        Store store(data);
        BillEditor adding;
        open(adding, store);
        QCoro::waitFor(adding.removeAndWait());  // a new bill has nothing to delete
        QCOMPARE(store.writesOfData(), 0);
        BillEditor editor;
        open(editor, store, QStringLiteral("b1"));
        int writesAtRemoved = -1;
        connect(&editor, &MoneyEditor::removed, this, [&] { writesAtRemoved = store.writesOfData(); });
        QCoro::waitFor(editor.removeAndWait());
        QCOMPARE(writesAtRemoved, 1);
        QVERIFY(store.store.bills().isEmpty());
        QCOMPARE(store.notifications.cancelled.size(), 9);  // the bill's keys went with it
    }

    // A budget of 0 means there is none. So 0 is accepted and removes it, while negative amounts
    // and words are refused and leave the stored 1500.
    void budget_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::addRow("set") << 0.0 << "£2,000" << true << 2000.0;
        QTest::addRow("zero removes") << 1500.0 << "0" << true << 0.0;
        QTest::addRow("negative refused") << 1500.0 << "-50" << false << 1500.0;
        QTest::addRow("letters refused") << 1500.0 << "plenty" << false << 1500.0;
    }
    void budget()
    {
        QFETCH(double, budget);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        StoreData data;
        data.monthlyBudget = budget;
        // Gives the commitments line something to count, one bill of 900. The line has text only
        // when a budget was already set on opening.
        Bill rent;
        rent.id = "b1";
        rent.name = "Rent";
        rent.amount = 900;
        rent.dueDate = at(2025, 3, 20);
        data.bills = {rent};
        Store store(data);
        BudgetEditor editor;
        open(editor, store);
        QCOMPARE(editor.hasBudget(), budget > 0);
        // The field shows plain digits for editing, without pound sign or thousands comma, and is
        // empty when there is no budget.
        QCOMPARE(editor.property("amountText").toString(), budget > 0 ? QStringLiteral("1500.00") : QString());
        QCOMPARE(editor.commitmentsLine(),
                 budget > 0 ? QStringLiteral("Current recurring commitments: £900.00") : QString());
        editor.setAmountText(typed);
        QCOMPARE(editor.save(), accepted);
        QTRY_COMPARE(store.store.monthlyBudget(), stored);
    }

    void clearingBudget()
    {
        StoreData data;
        data.monthlyBudget = 1200;
        Store store(data);
        BudgetEditor editor;
        open(editor, store);
        // Clearing stores 0 by itself, with no amount typed and no call to save().
        editor.clear();
        QTRY_COMPARE(store.store.monthlyBudget(), 0.0);
        // The dialog does not redraw while open.
        QVERIFY(editor.hasBudget());
    }

    // A refused save names the field at fault and why; editing that field drops the line,
    // and nothing reaches the store. `typed` is "property=value" pairs, set in order.
    void refusalLines_data()
    {
        // dialog picks the editor in refusalLines, field is the one errorField must name, line is
        // its message, and alsoAtFault lists further fields with an error of their own.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("alsoAtFault");
        // Both fields are at fault; the name comes first and is the one errorField gives.
        QTest::addRow("bill, nothing typed") << "bill" << QStringList{} << "name" << "Enter a name"
                                             << QStringList{"amountText"};
        QTest::addRow("bill, blank name") << "bill" << QStringList{"name=   ", "amountText=5"} << "name"
                                          << "Enter a name" << QStringList{};
        QTest::addRow("bill, letters") << "bill" << QStringList{"name=Water", "amountText=abc"} << "amountText"
                                       << "Enter an amount as a number, like 12.50" << QStringList{};
        QTest::addRow("income, zero") << "income" << QStringList{"name=Salary", "amountText=0"} << "amountText"
                                      << "Enter an amount greater than 0" << QStringList{};
        // A missing amount gets its own line, different from the one for text that cannot be read
        // or a figure that is too low.
        QTest::addRow("income, empty amount") << "income" << QStringList{"name=Salary"} << "amountText"
                                              << "Enter an amount" << QStringList{};
        QTest::addRow("expense, no description") << "expense" << QStringList{"amountText=4"} << "description"
                                                 << "Enter what you spent on" << QStringList{};
        QTest::addRow("expense, negative") << "expense" << QStringList{"description=Lunch", "amountText=-5"}
                                           << "amountText" << "Enter an amount greater than 0" << QStringList{};
        QTest::addRow("goal, zero target") << "goal" << QStringList{"name=Car", "targetText=0"} << "targetText"
                                           << "Enter an amount greater than 0" << QStringList{};
        QTest::addRow("goal, negative saved") << "goal"
                                              << QStringList{"name=Car", "targetText=900", "currentText=-1"}
                                              << "currentText" << "Enter an amount of 0 or more" << QStringList{};
        QTest::addRow("contribution, letters") << "contribution" << QStringList{"amountText=lots"} << "amountText"
                                               << "Enter an amount as a number, like 12.50" << QStringList{};
        QTest::addRow("budget, negative") << "budget" << QStringList{"amountText=-50"} << "amountText"
                                          << "Enter an amount of 0 or more" << QStringList{};
        // Digits among other characters are refused, never read as the digits alone.
        const QString grouping = QStringLiteral("Use a point for pence and commas only between thousands, like 1,250.50");
        const QString points = QStringLiteral("Use one decimal point, like 12.50");
        const QString notNumber = QStringLiteral("Enter an amount as a number, like 12.50");
        // Two faults in one text: the letter decides the message, not the misplaced comma. The
        // income row with 1,2,3x and the goal row with 12,5x work the same way.
        QTest::addRow("contribution, digits and a letter") << "contribution" << QStringList{"amountText=12,5x"}
                                                           << "amountText" << notNumber << QStringList{};
        // A comma with a single digit after it is no thousands separator. The amount is refused
        // instead of being guessed as 12.5 or 125.
        QTest::addRow("contribution, decimal comma") << "contribution" << QStringList{"amountText=12,5"}
                                                     << "amountText" << grouping << QStringList{};
        QTest::addRow("bill, two points") << "bill" << QStringList{"name=Water", "amountText=12.3.4"}
                                          << "amountText" << points << QStringList{};
        QTest::addRow("income, commas and a letter") << "income" << QStringList{"name=Salary", "amountText=1,2,3x"}
                                                     << "amountText" << notNumber << QStringList{};
        // A pound sign with no digits counts as no amount at all, so the line is the one for an
        // empty field.
        QTest::addRow("expense, pound sign alone") << "expense" << QStringList{"description=Lunch", "amountText=£"}
                                                   << "amountText" << "Enter an amount" << QStringList{};
        QTest::addRow("goal, target with a word") << "goal" << QStringList{"name=Car", "targetText=900 quid"}
                                                  << "targetText" << notNumber << QStringList{};
        QTest::addRow("goal, saved with a letter") << "goal"
                                                   << QStringList{"name=Car", "targetText=900", "currentText=12,5x"}
                                                   << "currentText" << notNumber << QStringList{};
        QTest::addRow("budget, decimal comma") << "budget" << QStringList{"amountText=1250,50"} << "amountText"
                                               << grouping << QStringList{};
    }
    void refusalLines()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, typed);
        QFETCH(QString, field);
        QFETCH(QString, line);
        QFETCH(QStringList, alsoAtFault);

        StoreData data;
        // Only the contribution dialog needs this goal; the others open on a new record or on the
        // budget.
        data.savingsGoals = {holiday()};
        Store store(data);
        // The base type is enough, because fields are set by property name and save is called by
        // name.
        std::unique_ptr<MoneyEditor> editor;
        // Stays null except for a contribution, whose branch below also sets the goal's id.
        QVariant existing;
        if (dialog == "bill")
            editor = std::make_unique<BillEditor>();
        else if (dialog == "income")
            editor = std::make_unique<IncomeEditor>();
        else if (dialog == "expense")
            editor = std::make_unique<ExpenseEditor>();
        else if (dialog == "goal")
            editor = std::make_unique<SavingsGoalEditor>();
        else if (dialog == "budget")
            editor = std::make_unique<BudgetEditor>();
        else
            editor = std::make_unique<ContributionEditor>(), existing = QStringLiteral("g1");
        editor->setExisting(existing);
        editor->setStore(&store.store);
        for (const QString &pair : typed) {
            // Splits at the first equals sign and keeps the rest as it is, so a blank name really
            // types three spaces. setProperty answers false for a property the class does not
            // declare, which catches a misspelt row.
            const qsizetype eq = pair.indexOf('=');
            QVERIFY(editor->setProperty(qPrintable(pair.left(eq)), pair.mid(eq + 1)));
        }
        const int writes = store.writesOfData();

        // Created after the fields are set, so it counts only what is announced from the save on.
        QSignalSpy announced(editor.get(), &MoneyEditor::errorsChanged);
        // Starts as true, so the check below passes only if the call really returned false.
        bool saved = true;
        // Calls save by name through the meta-object, as QML does, so the method has to stay
        // invokable.
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "save", Q_RETURN_ARG(bool, saved)));
        QVERIFY(!saved);
        // One signal for the whole refusal, even when two fields are at fault.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(editor->errorField(), field);
        QCOMPARE(editor->errorFor(field), line);
        // Besides the expected fields, no other has an error.
        QCOMPARE(editor->errors().size(), 1 + alsoAtFault.size());
        for (const QString &other : alsoAtFault)
            QVERIFY2(!editor->errorFor(other).isEmpty(), qPrintable(other));
        // Leaves time for a write that must not happen; the count has to equal the one taken
        // before the save.
        QTest::qWait(20);
        QCOMPARE(store.writesOfData(), writes);

        // Typing into the field takes its line away, and only its line.
        QVERIFY(editor->setProperty(qPrintable(field), QStringLiteral("1")));
        // The error goes as soon as the field changes, without another save. For the bill with
        // nothing typed, two errors go down to one.
        QCOMPARE(editor->errorFor(field), QString());
        QCOMPARE(editor->errors().size(), alsoAtFault.size());
    }

    // An id the store does not hold opens the bill dialog as for a new bill. A contribution then
    // has no goal to go to, so even a valid amount is refused.
    void unknownRecordIsNew()
    {
        Store store;
        BillEditor editor;
        open(editor, store, QStringLiteral("missing"));
        QVERIFY(!editor.editing());
        QCOMPARE(editor.title(), QStringLiteral("Add bill"));
        ContributionEditor contribution;
        open(contribution, store, QStringLiteral("missing"));
        contribution.setAmountText("10");
        QVERIFY(!contribution.save());
    }
};

// Supplies a main with a QCoreApplication, which is enough without windows. initTestSupport is
// called from initTestCase, so it runs after the application object is made.
QTEST_GUILESS_MAIN(TestMoneyEditors)
#include "tst_moneyeditors.moc"
