/*
 * Runs the app's own operations on a loaded store and checks that its undo history takes each of
 * them back and makes it again exactly. The whole store is compared as serialised bytes, so a
 * wrong field or a record at the wrong place shows up, and the saved payload is held to the same
 * state. One data-driven test covers the kinds of change singly. The others cover a long chain of
 * steps, a reset that clears the history, and the notifications cancelled by an undo.
 */
#include "calendar/reminderoperations.h"
#include "core/payload.h"
#include "core/store.h"
#include "core/undohistory.h"
#include "fakes/storefixture.h"
#include "money/moneyoperations.h"
#include "profile/resetoperations.h"
#include "vehicles/vehicleoperations.h"

#include <QTest>

#include <functional>

using namespace orbitra;
using orbitra::test::StoreFixture;

using Operation = std::function<QCoro::Task<>(OrbitraStore &)>;
// Lets an operation be a test data column. It takes the store as an argument because the rows are
// built before the test that owns the store begins.
Q_DECLARE_METATYPE(Operation)

namespace {

// Shared by the bills, incomes and reminders, so one fixed date keeps the serialised states
// repeatable.
const DateTime due(QDate(2025, 3, 20), 9);

// Three of every kind, so that a record put back must land in the middle, not at the end.
StoreData fixture()
{
    StoreData data;
    // Gives ids such as bill1, bill2 and bill3, which the tests use to pick a record at the front,
    // in the middle or at the end of its list.
    for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        Bill bill;
        bill.id = QStringLiteral("bill") + id;
        bill.name = bill.id;
        bill.amount = 40;
        bill.dueDate = due;
        bill.recurrence = QStringLiteral("monthly");
        bill.category = QStringLiteral("Utilities");
        bill.warningDays = {7, 0};
        data.bills << bill;

        IncomeSource income;
        income.id = QStringLiteral("income") + id;
        income.name = income.id;
        income.amount = 1500;
        income.nextDate = due;
        income.recurrence = QStringLiteral("monthly");
        income.category = QStringLiteral("Salary");
        data.incomeSources << income;

        DailyExpense expense;
        expense.id = QStringLiteral("expense") + id;
        expense.description = expense.id;
        expense.amount = 12.5;
        expense.date = DateTime(QDate(2025, 3, 4), 13);
        expense.category = QStringLiteral("Food");
        data.expenses << expense;

        SavingsGoal goal;
        goal.id = QStringLiteral("goal") + id;
        goal.name = goal.id;
        goal.targetAmount = 1000;
        goal.currentAmount = 100;
        data.savingsGoals << goal;

        OrbitraReminder reminder;
        reminder.id = QStringLiteral("reminder") + id;
        reminder.title = reminder.id;
        reminder.when = due;
        reminder.recurrence = QStringLiteral("none");
        data.reminders << reminder;

        Vehicle vehicle;
        vehicle.id = QStringLiteral("vehicle") + id;
        vehicle.name = vehicle.id;
        vehicle.mileage = 20000;
        data.vehicles << vehicle;
    }
    data.monthlyBudget = 800;
    return data;
}

// Turns the whole data into one value that can be compared, so a test need not know which fields
// an operation touches beside the obvious one.
QByteArray stateOf(const OrbitraStore &store)
{
    return payloadBytesOf(store.data());
}

}  // namespace

class TestUndoHistory : public QObject {
    Q_OBJECT

private slots:
    // Each kind of change, undone, puts back exactly what was there (the record at its place,
    // its histories, the budget) and saves it; redone, it is made again exactly.
    void undoAndRedo_data()
    {
        QTest::addColumn<Operation>("change");
        QTest::addColumn<QString>("text");
        // A copy of the middle bill with its id kept, so the upsert replaces that bill and the
        // step is named as a change. Only the amount differs, 55 instead of 40.
        Bill edited = fixture().bills[1];
        edited.amount = 55;
        DailyExpense added;
        // An id that the fixture does not hold, so the same kind of upsert counts as an addition
        // here.
        added.id = QStringLiteral("new");
        added.description = QStringLiteral("Lunch");
        added.amount = 9;
        added.date = DateTime(QDate(2025, 3, 5), 12);
        added.category = QStringLiteral("Food");
        QTest::addRow("bill deleted") << Operation([](OrbitraStore &s) { return deleteBill(s, QStringLiteral("bill2")); })
                                      << "Bill deleted";
        // Captured by value, because the row is used after this function has returned.
        QTest::addRow("bill edited") << Operation([edited](OrbitraStore &s) { return upsertBill(s, edited); })
                                     << "Bill changed";
        QTest::addRow("bill paid") << Operation([](OrbitraStore &s) { return toggleBill(s, QStringLiteral("bill2")); })
                                   << "Bill paid";
        QTest::addRow("bill added")
                << Operation([](OrbitraStore &s) {
                       // No id is passed in, so this row also checks that redo brings back the
                       // very bill the first run made, whatever id it was given.
                       return addBill(s, QStringLiteral("Water"), 20, due, QStringLiteral("none"), {3}, QStringLiteral("Utilities"));
                   })
                << "Bill added";
        QTest::addRow("income received")
                << Operation([](OrbitraStore &s) { return receiveIncome(s, QStringLiteral("income2")); }) << "Income received";
        // Takes the first income, so undo has to put a record back at the front; the other
        // deletions here take the middle one.
        QTest::addRow("income deleted")
                << Operation([](OrbitraStore &s) { return deleteIncome(s, QStringLiteral("income1")); }) << "Income deleted";
        QTest::addRow("expense added") << Operation([added](OrbitraStore &s) { return upsertExpense(s, added); })
                                       << "Expense added";
        QTest::addRow("expense deleted")
                << Operation([](OrbitraStore &s) { return deleteExpense(s, QStringLiteral("expense2")); }) << "Expense deleted";
        QTest::addRow("contribution")
                << Operation([](OrbitraStore &s) {
                       // The contribution goes to a goal that already exists, so undo must restore
                       // that goal as it was and not remove it.
                       return addSavingsContribution(s, QStringLiteral("goal2"),
                                                     {QStringLiteral("c"), DateTime(QDate(2025, 3, 5), 12), 50, {}});
                   })
                << "Contribution added";
        QTest::addRow("goal deleted")
                << Operation([](OrbitraStore &s) { return deleteSavingsGoal(s, QStringLiteral("goal2")); }) << "Savings goal deleted";
        // Touches no list at all: the fixture's 800 becomes 950, and undo has to bring the 800
        // back.
        QTest::addRow("budget") << Operation([](OrbitraStore &s) { return setMonthlyBudget(s, 950); }) << "Budget changed";
        QTest::addRow("item completed")
                << Operation([](OrbitraStore &s) { return completeReminder(s, QStringLiteral("reminder2")); })
                << "Reminder completed";
        QTest::addRow("item deleted")
                << Operation([](OrbitraStore &s) { return deleteReminder(s, QStringLiteral("reminder2")); }) << "Reminder deleted";
        QTest::addRow("service added")
                << Operation([](OrbitraStore &s) {
                       return addServiceEntry(s, QStringLiteral("vehicle2"),
                                              {QStringLiteral("s"), DateTime(QDate(2025, 3, 1)), QStringLiteral("Tyres"), 300, 21000, {}, {}});
                   })
                << "Service added";
        QTest::addRow("vehicle deleted")
                << Operation([](OrbitraStore &s) { return deleteVehicle(s, QStringLiteral("vehicle2")); }) << "Vehicle deleted";
    }
    void undoAndRedo()
    {
        QFETCH(Operation, change);
        QFETCH(QString, text);
        StoreFixture f;
        f.load(fixture());
        // Each store has its own history, found through the store, so a new fixture starts without
        // steps from an earlier row.
        UndoHistory &history = UndoHistory::of(f.store);
        const QByteArray before = stateOf(f.store);
        QCoro::waitFor(change(f.store));
        const QByteArray after = stateOf(f.store);
        // An operation that did nothing would let the comparisons below pass without proving
        // anything.
        QVERIFY(after != before);
        QVERIFY(history.canUndo());
        QCOMPARE(history.undoText(), text);

        QCoro::waitFor(history.undoLast());
        QCOMPARE(stateOf(f.store), before);
        // The expected bytes are parsed and dumped again so that both sides come from the same
        // JSON writer, and differences in spacing cannot fail the test.
        QCOMPARE(f.savedPayload().dump(), Json::parse(before.toStdString()).dump());
        // Loading the fixture was not recorded as a step, so a single undo leaves nothing further
        // to take back.
        QVERIFY(!history.canUndo());
        // The step moves from one side to the other with its text unchanged.
        QCOMPARE(history.redoText(), text);

        QCoro::waitFor(history.redoLast());
        QCOMPARE(stateOf(f.store), after);
        QCOMPARE(f.savedPayload().dump(), Json::parse(after.toStdString()).dump());
        QCOMPARE(history.undoText(), text);
        QVERIFY(!history.canRedo());
    }

    // Many steps deep, back to the start and forward to the end; a new change after an undo
    // leaves nothing to redo.
    void manyStepsAndANewChangeClearingRedo()
    {
        StoreFixture f;
        f.load(fixture());
        UndoHistory &history = UndoHistory::of(f.store);
        // Holds the state after each step, with the loaded one at index 0. Three deletions and a
        // budget change make five entries.
        QList<QByteArray> states{stateOf(f.store)};
        // Deleted out of list order on purpose for the way back: the list shrinks to 2 and 3, then
        // 2, then nothing. Undo has to put 2 into an empty list, 3 behind it and 1 in front.
        for (const QString &id : {QStringLiteral("expense1"), QStringLiteral("expense3"), QStringLiteral("expense2")}) {
            QCoro::waitFor(deleteExpense(f.store, id));
            states << stateOf(f.store);
        }
        QCoro::waitFor(setMonthlyBudget(f.store, 100));
        states << stateOf(f.store);
        // Begins one before the last entry, since the store is already in the last state. With
        // five states it visits 3, 2, 1 and 0, one undo for each step. The index is signed, so it
        // can fall to -1 and end the loop.
        for (qsizetype i = states.size() - 2; i >= 0; --i) {
            QCoro::waitFor(history.undoLast());
            QCOMPARE(stateOf(f.store), states[i]);
        }
        QVERIFY(!history.canUndo());
        // Index 0 is where the undos ended, so the first redo must reach state 1 and the fourth
        // state 4.
        for (qsizetype i = 1; i < states.size(); ++i) {
            QCoro::waitFor(history.redoLast());
            QCOMPARE(stateOf(f.store), states[i]);
        }
        // Two steps back leave two to redo and two to undo, so the new change has something to
        // clear.
        QCoro::waitFor(history.undoLast());
        QCoro::waitFor(history.undoLast());
        QVERIFY(history.canRedo());
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("bill1")));
        QVERIFY(!history.canRedo());
        // The new change sits on top of the steps that were not undone, so it is the next one to
        // be taken back.
        QCOMPARE(history.undoText(), QStringLiteral("Bill paid"));
    }

    // A records reset cannot be undone, and nothing from before it may come back over the
    // empty lists: the steps before it go with it.
    void resetLeavesNothingToUndo()
    {
        StoreFixture f;
        f.load(fixture());
        UndoHistory &history = UndoHistory::of(f.store);
        QCoro::waitFor(deleteExpense(f.store, QStringLiteral("expense1")));
        QCoro::waitFor(deleteExpense(f.store, QStringLiteral("expense2")));
        QCoro::waitFor(history.undoLast());
        // Two deletions and one undo leave a step on each side, so the checks after the reset
        // cover both.
        QVERIFY(history.canUndo() && history.canRedo());
        QCoro::waitFor(reset(f.store));
        QVERIFY(!history.canUndo());
        QVERIFY(!history.canRedo());
        // The reset has to empty the records as well as the history; the two remaining expenses
        // must be gone too.
        QVERIFY(f.store.expenses().isEmpty());
    }

    // Undo is a change like any other: a bill's warnings are cancelled before it goes back,
    // and planned again after.
    void undoReplans()
    {
        StoreFixture f;
        f.load(fixture());
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("bill2")));
        // Forgets whatever paying the bill cancelled, so the check below can be met only by the
        // undo.
        f.notifications.cancelled.clear();
        // The history is first asked for here, after the change, and still holds the step:
        // recording does not depend on the caller fetching it beforehand.
        QCoro::waitFor(UndoHistory::of(f.store).undoLast());
        QVERIFY(f.notifications.cancelled.contains(QStringLiteral("bill:bill2:due")));
    }
};

// Creates a QCoreApplication without any GUI, which provides the event loop that waiting on the
// tasks needs.
QTEST_GUILESS_MAIN(TestUndoHistory)
#include "tst_undohistory.moc"
