/*
 * Runs the operations that change money records against a store with a fake clock, fake
 * notifications and fake preferences. A test loads its records, waits for the operation's
 * coroutine, and then looks at the store in memory, the notification keys cancelled and the writes
 * made. Spies are set up after the load, so what they count belongs to the operation. Several
 * tests also ask for the month's figures, which are worked out from the payment, receipt and
 * contribution histories these operations edit. With yieldOnCancel set, operations pause at their
 * cancels and can overlap.
 */
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyfigures.h"
#include "money/moneyoperations.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// The key the store saves under. Comparing the whole list of writes with this one entry proves a
// single save, with nothing else written.
const QString dataKey = QString::fromLatin1(prefkeys::data);

Bill bill(const QString &id, const QString &recurrence, const DateTime &due, double amount = 50)
{
    Bill b;
    b.id = id;
    b.name = id;
    b.amount = amount;
    b.dueDate = due;
    b.recurrence = recurrence;
    b.category = QStringLiteral("Utilities");
    return b;
}

// The 1500 and Salary set here are what a receipt is expected to copy when the income is received.
IncomeSource income(const QString &id, const QString &recurrence, const DateTime &next)
{
    IncomeSource source;
    source.id = id;
    source.name = id;
    source.amount = 1500;
    source.nextDate = next;
    source.recurrence = recurrence;
    source.category = QStringLiteral("Salary");
    return source;
}

// The keys expected to be cancelled for a bill, for b from bill:b:60 to bill:b:due. Tests compare
// the list whole, so the order of the suffixes counts as well.
QStringList billKeys(const QString &id)
{
    QStringList keys;
    for (const char *suffix : {"60", "30", "14", "7", "3", "1", "0", "early", "due"})
        keys << QStringLiteral("bill:%1:%2").arg(id, QLatin1String(suffix));
    return keys;
}

}  // namespace

Q_DECLARE_METATYPE(orbitra::BillPayment)

class TestMoneyOperations : public QObject {
    Q_OBJECT

private slots:
    // "Paid & advance" records the cycle paid and moves the due date a period on, clamped to
    // the month's end; the bill stays unpaid for its next cycle.
    void payRecurringBill_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<DateTime>("due");
        QTest::addColumn<DateTime>("next");
        // February has no 31st, so the date stops at the 28th, and the 09:00 is kept.
        QTest::addRow("monthly from 31 January") << "monthly" << DateTime(QDate(2025, 1, 31), 9)
                                                 << DateTime(QDate(2025, 2, 28), 9);
        QTest::addRow("leap February") << "monthly" << DateTime(QDate(2024, 1, 31), 9)
                                       << DateTime(QDate(2024, 2, 29), 9);
        QTest::addRow("weekly") << "weekly" << DateTime(QDate(2025, 3, 1)) << DateTime(QDate(2025, 3, 8));
        QTest::addRow("yearly from 29 February") << "yearly" << DateTime(QDate(2024, 2, 29))
                                                 << DateTime(QDate(2025, 2, 28));
    }
    void payRecurringBill()
    {
        QFETCH(QString, recurrence);
        QFETCH(DateTime, due);
        QFETCH(DateTime, next);
        StoreFixture f;
        f.load(StoreData{.bills = {bill(QStringLiteral("b"), recurrence, due)}});
        // Made after the load, so it counts the signals of the toggle alone.
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("b")));

        const Bill &paid = f.store.bills().constFirst();
        QCOMPARE(paid.dueDate, next);
        QVERIFY(!paid.paid);
        // The payment keeps the due date that was paid, not the new one, with the clock's time as
        // the moment of paying and the bill's amount and category as they were.
        QCOMPARE(paid.paymentHistory,
                 (QList<BillPayment>{{f.clock.now(), due, 50, QStringLiteral("Utilities")}}));
        // All nine keys are expected, although bill() picks no warning days: the full set goes
        // whatever the bill uses.
        QCOMPARE(f.notifications.cancelled, billKeys(QStringLiteral("b")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.prefs.writes, QStringList{dataKey});
        // Reads the date back from the saved JSON, so the new cycle is proved to be in the save as
        // well as in memory.
        QVERIFY(f.savedPayload()["bills"][0]["dueDate"] == next.toIsoText().toStdString());
    }

    // A one-off bill goes paid, back to unpaid with its payment kept (it still counts in
    // its month), and paying again records a second payment; the due date never moves.
    void oneOffBillPaysAndUnpays()
    {
        const DateTime due(QDate(2025, 3, 20));
        StoreFixture f;
        f.load(StoreData{.bills = {bill(QStringLiteral("b"), QStringLiteral("none"), due)}});
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("b")));
        QVERIFY(f.store.bills()[0].paid);
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("b")));
        QVERIFY(!f.store.bills()[0].paid);
        QCOMPARE(f.store.bills()[0].paymentHistory.size(), 1);
        // The payment was recorded at the clock's time, so this month still shows 50 while the
        // bill reads unpaid.
        QCOMPARE(billPaymentsForMonth(f.store.data(), f.clock.now()), 50.0);
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("b")));
        QVERIFY(f.store.bills()[0].paid);
        QCOMPARE(f.store.bills()[0].paymentHistory.size(), 2);
        QCOMPARE(f.store.bills()[0].dueDate, due);
    }

    void receiveIncome_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<DateTime>("nextAfter");
        QTest::addColumn<bool>("active");
        // The same date is written out again in the test below; the two must stay equal, or the
        // expected dates no longer follow from it.
        const DateTime next(QDate(2025, 3, 14), 9);
        QTest::addRow("weekly moves on") << "weekly" << DateTime(QDate(2025, 3, 21), 9) << true;
        QTest::addRow("fortnightly moves on") << "fortnightly" << DateTime(QDate(2025, 3, 28), 9) << true;
        QTest::addRow("monthly moves on") << "monthly" << DateTime(QDate(2025, 4, 14), 9) << true;
        // A one-off has no next date: the old one stays and active goes false to retire it.
        QTest::addRow("one-off retires") << "none" << next << false;
    }
    void receiveIncome()
    {
        QFETCH(QString, recurrence);
        QFETCH(DateTime, nextAfter);
        QFETCH(bool, active);
        const DateTime next(QDate(2025, 3, 14), 9);
        StoreFixture f;
        f.load(StoreData{.incomeSources = {income(QStringLiteral("pay"), recurrence, next)}});
        QCoro::waitFor(orbitra::receiveIncome(f.store, QStringLiteral("pay")));
        const IncomeSource &source = f.store.incomeSources().constFirst();
        QCOMPARE(source.nextDate, nextAfter);
        QCOMPARE(source.active, active);
        QCOMPARE(source.receipts.size(), 1);
        const IncomeReceipt &receipt = source.receipts.constFirst();
        // The id is made by the operation, so the test can ask only that there is one.
        QVERIFY(!receipt.id.isEmpty());
        QCOMPARE(receipt.receivedAt, f.clock.now());
        // cycleDate is the date the income was expected, taken before nextDate moves on;
        // receivedAt is when it came in. The month's income goes by the latter.
        QCOMPARE(receipt.cycleDate, next);
        QCOMPARE(receipt.amount, 1500.0);
        QCOMPARE(receipt.category, QStringLiteral("Salary"));
        QCOMPARE(f.notifications.cancelled,
                 (QStringList{"income:pay:7", "income:pay:3", "income:pay:1", "income:pay:0"}));
        QCOMPARE(incomeReceivedForMonth(f.store.data(), f.clock.now()), 1500.0);
    }

    // Pay, receive and contribute with an id nobody has do nothing at all; deletes with one
    // still announce and save.
    void unknownIds()
    {
        StoreFixture f;
        f.load(StoreData{.bills = {bill(QStringLiteral("b"), QStringLiteral("monthly"), f.clock.now())}});
        QSignalSpy changed(&f.store, &OrbitraStore::changed);
        QCoro::waitFor(toggleBill(f.store, QStringLiteral("x")));
        QCoro::waitFor(orbitra::receiveIncome(f.store, QStringLiteral("x")));
        QCoro::waitFor(addSavingsContribution(f.store, QStringLiteral("x"), {QStringLiteral("c"), f.clock.now(), 5}));
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.prefs.writes.isEmpty());
        QVERIFY(f.notifications.cancelled.isEmpty());

        // The list works because the four deletes have the same signature, so auto settles on one
        // pointer type.
        for (auto op : {&deleteBill, &deleteIncome, &deleteExpense, &deleteSavingsGoal})
            QCoro::waitFor(op(f.store, QStringLiteral("x")));
        // The deletes do not report whether something was removed: each emits changed and saves
        // once, 4 in all, though the lists are the same as before.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(f.prefs.writes.size(), 4);
        // Cancels belong to a record that was found; with none, deleteBill and deleteIncome have
        // no keys to cancel.
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(f.store.bills().size(), 1);
    }

    // Editing cancels every key the old bill may own before it is replaced in place.
    void upsertReplacesInPlaceAfterCancelling()
    {
        const DateTime due(QDate(2025, 3, 20));
        StoreFixture f;
        Bill first = bill(QStringLiteral("a"), QStringLiteral("monthly"), due);
        first.warningDays = {7, 0};
        f.load(StoreData{.bills = {first, bill(QStringLiteral("b"), QStringLiteral("monthly"), due)}});
        Bill edited = first;
        edited.warningDays = {3};
        edited.name = QStringLiteral("Water");
        bool replacedBeforeCancels = false;
        // Makes each cancel give up control, so a replacement made too early would really happen
        // between cancels and be noticed.
        f.notifications.yieldOnCancel = true;
        // Runs at the moment the store changes. Fewer than nine cancels by then would mean the
        // bill was replaced while old keys were still waiting to be cancelled.
        QObject::connect(&f.store, &OrbitraStore::changed, [&] {
            replacedBeforeCancels = f.notifications.cancelled.size() < 9;
        });
        QCoro::waitFor(upsertBill(f.store, edited));
        QCOMPARE(f.notifications.cancelled, billKeys(QStringLiteral("a")));
        // Read the flag here and not later: the handler stays connected, and the next upsert
        // changes the store with the cancel list cleared, which sets it to true.
        QVERIFY(!replacedBeforeCancels);
        QCOMPARE(f.store.bills()[0], edited);
        QCOMPARE(f.store.bills()[1].id, QStringLiteral("b"));

        // A new id is appended, with nothing to cancel.
        f.notifications.cancelled.clear();
        QCoro::waitFor(upsertBill(f.store, bill(QStringLiteral("c"), QStringLiteral("none"), due)));
        QCOMPARE(f.store.bills().size(), 3);
        QVERIFY(f.notifications.cancelled.isEmpty());
    }

    // Operations started together interleave at their waits: each still changes the record
    // with its own id, never the one that moved into its old position.
    void interleavedOperationsKeepToTheirRecords()
    {
        const DateTime due(QDate(2025, 3, 20));
        StoreFixture f;
        // a and p come first in their lists so that deleting them moves b and q from index 1 to
        // index 0 while those are being worked on.
        f.load(StoreData{.bills = {bill(QStringLiteral("a"), QStringLiteral("monthly"), due),
                                   bill(QStringLiteral("b"), QStringLiteral("monthly"), due),
                                   bill(QStringLiteral("c"), QStringLiteral("none"), due)},
                         .incomeSources = {income(QStringLiteral("p"), QStringLiteral("monthly"), due),
                                           income(QStringLiteral("q"), QStringLiteral("monthly"), due)}});
        // The yield leaves each operation paused at a cancel, so the next one starts before it has
        // ended.
        f.notifications.yieldOnCancel = true;
        // The deletes finish first and shift everything after them up by one.
        QCoro::Task<> deleting = deleteBill(f.store, QStringLiteral("a"));
        // A QCoro task starts running at the call, up to its first real wait, not when it is
        // waited for. b is at index 1 now; an index kept over the wait would later point at c or
        // past the end.
        QCoro::Task<> paying = toggleBill(f.store, QStringLiteral("b"));
        QCoro::Task<> deletingIncome = deleteIncome(f.store, QStringLiteral("p"));
        QCoro::Task<> receiving = orbitra::receiveIncome(f.store, QStringLiteral("q"));
        // Paying a bill that is deleted while its cancels run changes nothing.
        QCoro::Task<> payingGone = toggleBill(f.store, QStringLiteral("c"));
        // Starts while the payment for the same bill is paused. When that payment resumes it has
        // to look c up again and, finding nothing, leave the store alone.
        QCoro::Task<> deletingC = deleteBill(f.store, QStringLiteral("c"));
        // The tasks are already running, so the order of waiting does not set the order of work. A
        // Task can only be moved, which is why the list holds pointers.
        for (QCoro::Task<> *task : {&deleting, &paying, &deletingIncome, &receiving, &payingGone, &deletingC})
            QCoro::waitFor(std::move(*task));

        QCOMPARE(f.store.bills().size(), 1);
        const Bill &b = f.store.bills()[0];
        QCOMPARE(b.id, QStringLiteral("b"));
        QCOMPARE(b.paymentHistory.size(), 1);
        QCOMPARE(b.dueDate, DateTime(QDate(2025, 4, 20)));
        QCOMPARE(f.store.incomeSources().size(), 1);
        QCOMPARE(f.store.incomeSources()[0].id, QStringLiteral("q"));
        QCOMPARE(f.store.incomeSources()[0].receipts.size(), 1);
        // What was saved last is what is in memory.
        QVERIFY(f.savedPayload()["bills"].size() == 1);
    }

    void expensesAndGoals()
    {
        StoreFixture f;
        f.load();
        const DailyExpense coffee{QStringLiteral("e1"), QStringLiteral("Coffee"), 3.2, f.clock.now(),
                                  QStringLiteral("Food & Dining"), {}};
        QCoro::waitFor(upsertExpense(f.store, coffee));
        DailyExpense edited = coffee;
        edited.amount = 4;
        // The same id again, so the expense is replaced: the list must end with one entry, not
        // two.
        QCoro::waitFor(upsertExpense(f.store, edited));
        QCOMPARE(f.store.expenses(), QList<DailyExpense>{edited});

        SavingsGoal goal;
        goal.id = QStringLiteral("g");
        goal.targetAmount = 1000;
        goal.currentAmount = 980;
        QCoro::waitFor(upsertSavingsGoal(f.store, goal));
        const SavingsContribution fifty{QStringLiteral("c"), f.clock.now(), 50};
        QCoro::waitFor(addSavingsContribution(f.store, QStringLiteral("g"), fifty));
        // 980 + 50 = 1030: the sum goes past the target of 1000 and is not cut off there.
        QCOMPARE(f.store.savingsGoals()[0].currentAmount, 1030.0);
        QCOMPARE(f.store.savingsGoals()[0].contributions, QList<SavingsContribution>{fifty});
        QCOMPARE(savingsContributionsForMonth(f.store.data(), f.clock.now()), 50.0);
        // None of these own notifications.
        QVERIFY(f.notifications.cancelled.isEmpty());

        QCoro::waitFor(deleteExpense(f.store, QStringLiteral("e1")));
        QCoro::waitFor(deleteSavingsGoal(f.store, QStringLiteral("g")));
        QVERIFY(f.store.expenses().isEmpty());
        QVERIFY(f.store.savingsGoals().isEmpty());
    }

    void addBillAndBudget()
    {
        StoreFixture f;
        f.load();
        const DateTime due(QDate(2025, 3, 12), 12);
        QCoro::waitFor(addBill(f.store, QStringLiteral("Netflix"), 10.99, due, QStringLiteral("monthly"), {3, 0},
                                       QStringLiteral("Subscriptions")));
        const Bill &added = f.store.bills().constFirst();
        QVERIFY(!added.id.isEmpty());
        QVERIFY(!added.paid);
        QVERIFY(added.paymentHistory.isEmpty());
        QCOMPARE(added.dueDate, due);
        QCOMPARE(added.warningDays, (QList<int>{3, 0}));
        QVERIFY(f.notifications.cancelled.isEmpty());

        // A negative budget is raised to 0 rather than refused.
        QCoro::waitFor(setMonthlyBudget(f.store, -50));
        QCOMPARE(f.store.monthlyBudget(), 0.0);
        QCoro::waitFor(setMonthlyBudget(f.store, 2000));
        QVERIFY(f.savedPayload()["monthlyBudget"] == 2000.0);
    }

    // A payment is named by its place and its value as last seen: the same place still
    // holding it, the value moved to another place (an earlier one went), two identical
    // payments told apart by place, and one that changed or went meanwhile (nothing saved).
    void correctBillPayment_data()
    {
        QTest::addColumn<QList<BillPayment>>("history");
        QTest::addColumn<int>("index");
        QTest::addColumn<BillPayment>("seen");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("changes");
        // Left empty in the rows that change nothing, where the test returns before comparing with
        // it.
        QTest::addColumn<QList<BillPayment>>("expected");
        const DateTime jan(QDate(2025, 1, 10), 9);
        const DateTime feb(QDate(2025, 2, 10), 9);
        const BillPayment first{jan, jan, 50, QStringLiteral("Utilities")};
        const BillPayment second{feb, feb, 50, QStringLiteral("Utilities")};
        // Must equal the fixed built in the test below, which is the value passed to the update;
        // this copy is for the rows.
        const BillPayment fixed{DateTime(QDate(2025, 3, 2)), feb, 55.5, QStringLiteral("Housing")};
        QTest::addRow("in place") << QList{first, second} << 1 << second << false << true << QList{first, fixed};
        // Index 1 is past the end of a history of one, so the payment is searched for by value and
        // found at 0.
        QTest::addRow("moved up") << QList{second} << 1 << second << false << true << QList{fixed};
        // Both places hold the value, so the index decides: 1 is corrected and 0 stays.
        QTest::addRow("twin by place") << QList{second, second} << 1 << second << false << true << QList{second, fixed};
        // The value seen is nowhere in the history, as after an edit made elsewhere, so the update
        // answers false.
        QTest::addRow("changed meanwhile") << QList{first, second} << 1 << fixed << false << false << QList<BillPayment>{};
        QTest::addRow("delete in place") << QList{first, second} << 0 << first << true << true << QList{second};
        QTest::addRow("delete twin by place") << QList{first, first} << 1 << first << true << true << QList{first};
        // second has the same amount and category as first but other dates; that is enough not to
        // be taken for it.
        QTest::addRow("delete gone") << QList{second} << 0 << first << true << false << QList<BillPayment>{};
    }
    void correctBillPayment()
    {
        QFETCH(QList<BillPayment>, history);
        QFETCH(int, index);
        QFETCH(BillPayment, seen);
        QFETCH(bool, remove);
        QFETCH(bool, changes);
        QFETCH(QList<BillPayment>, expected);
        StoreFixture f;
        Bill b = bill(QStringLiteral("b"), QStringLiteral("monthly"), DateTime(QDate(2025, 3, 10)));
        b.paymentHistory = history;
        f.load(StoreData{.bills = {b}});
        const BillPayment fixed{DateTime(QDate(2025, 3, 2)), DateTime(QDate(2025, 2, 10), 9), 55.5,
                                QStringLiteral("Housing")};
        // Both calls answer whether a payment was changed, going by the index and the value last
        // seen together.
        const bool changed = remove ? QCoro::waitFor(deleteBillPayment(f.store, b.id, index, seen))
                                    : QCoro::waitFor(updateBillPayment(f.store, b.id, index, seen, fixed));
        QCOMPARE(changed, changes);
        if (!changed) {
            QCOMPARE(f.store.bills()[0].paymentHistory, history);
            QVERIFY(f.prefs.writes.isEmpty());
            return;
        }
        QCOMPARE(f.store.bills()[0].paymentHistory, expected);
        // The bill's schedule is untouched: nothing to cancel or re-plan.
        QCOMPARE(f.store.bills()[0].dueDate, b.dueDate);
        QVERIFY(f.notifications.cancelled.isEmpty());
        QCOMPARE(f.prefs.writes, QStringList{dataKey});
    }

    // The month's figures are recomputed from the history: a payment corrected into March
    // counts there and no longer in February; a deleted one counts nowhere.
    void correctedPaymentMovesTheMonthsFigures()
    {
        StoreFixture f;
        Bill b = bill(QStringLiteral("b"), QStringLiteral("monthly"), DateTime(QDate(2025, 3, 10)));
        const BillPayment paid{DateTime(QDate(2025, 2, 27), 18), DateTime(QDate(2025, 2, 10)), 50, b.category};
        b.paymentHistory = {paid};
        f.load(StoreData{.bills = {b}});
        const DateTime february(QDate(2025, 2, 15));
        QCOMPARE(billPaymentsForMonth(f.store.data(), february), 50.0);
        QCOMPARE(billPaymentsForMonth(f.store.data(), f.clock.now()), 0.0);

        // Midnight on 1 March is the first moment of the new month. The due date stays in
        // February, so the payment can count in March only through its paid date.
        const BillPayment fixed{DateTime(QDate(2025, 3, 1)), paid.dueDate, 62.5, paid.category};
        QVERIFY(QCoro::waitFor(updateBillPayment(f.store, b.id, 0, paid, fixed)));
        QCOMPARE(billPaymentsForMonth(f.store.data(), february), 0.0);
        QCOMPARE(billPaymentsForMonth(f.store.data(), f.clock.now()), 62.5);
        QCOMPARE(totalSpentForMonth(f.store.data(), f.clock.now()), 62.5);

        // The value to name is now the corrected one; paid is no longer in the history.
        QVERIFY(QCoro::waitFor(deleteBillPayment(f.store, b.id, 0, fixed)));
        QCOMPARE(billPaymentsForMonth(f.store.data(), f.clock.now()), 0.0);
        QVERIFY(f.savedPayload()["bills"][0]["paymentHistory"].empty());
    }

    // A receipt is corrected or removed; the income's schedule and notifications stay, and
    // the month's income follows.
    void correctIncomeReceipt()
    {
        StoreFixture f;
        IncomeSource salary = income(QStringLiteral("i"), QStringLiteral("monthly"), DateTime(QDate(2025, 4, 1)));
        const IncomeReceipt march{QStringLiteral("r"), DateTime(QDate(2025, 3, 1), 9), DateTime(QDate(2025, 3, 1)),
                                  1500, QStringLiteral("Salary")};
        salary.receipts = {march};
        f.load(StoreData{.incomeSources = {salary}});
        IncomeReceipt fixed = march;
        fixed.amount = 1450;
        fixed.category = QStringLiteral("Benefits");
        QVERIFY(QCoro::waitFor(updateIncomeReceipt(f.store, salary.id, 0, march, fixed)));
        QCOMPARE(f.store.incomeSources()[0].receipts, QList{fixed});
        // The income was loaded with its next date already on 1 April; correcting a past receipt
        // must not move it.
        QCOMPARE(f.store.incomeSources()[0].nextDate, salary.nextDate);
        QCOMPARE(incomeReceivedForMonth(f.store.data(), f.clock.now()), 1450.0);
        // The old value no longer names it.
        QVERIFY(!QCoro::waitFor(deleteIncomeReceipt(f.store, salary.id, 0, march)));
        QVERIFY(QCoro::waitFor(deleteIncomeReceipt(f.store, salary.id, 0, fixed)));
        QVERIFY(f.store.incomeSources()[0].receipts.isEmpty());
        QCOMPARE(incomeReceivedForMonth(f.store.data(), f.clock.now()), 0.0);
        QVERIFY(f.notifications.cancelled.isEmpty());
        // An unknown income changes nothing.
        QVERIFY(!QCoro::waitFor(deleteIncomeReceipt(f.store, QStringLiteral("nope"), 0, fixed)));
    }

    // A corrected contribution moves the goal's saved amount by the difference; a deleted one
    // takes its whole amount back off.
    void correctContributionMovesCurrentAmount_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("newAmount");  // negative: delete
        QTest::addColumn<double>("expected");
        // The difference is added: 300 + (75 - 50) = 325.
        QTest::addRow("raised") << 300.0 << 75.0 << 325.0;
        QTest::addRow("lowered") << 300.0 << 20.0 << 270.0;
        QTest::addRow("same amount") << 300.0 << 50.0 << 300.0;
        QTest::addRow("deleted") << 300.0 << -1.0 << 250.0;
        // The saved figure was typed down below the history since: the difference still applies.
        QTest::addRow("deleted after a typed-down total") << 30.0 << -1.0 << -20.0;
    }
    void correctContributionMovesCurrentAmount()
    {
        QFETCH(double, current);
        QFETCH(double, newAmount);
        QFETCH(double, expected);
        StoreFixture f;
        SavingsGoal goal;
        goal.id = QStringLiteral("g");
        goal.targetAmount = 1000;
        goal.currentAmount = current;
        const SavingsContribution fifty{QStringLiteral("c"), DateTime(QDate(2025, 3, 2)), 50};
        const SavingsContribution other{QStringLiteral("d"), DateTime(QDate(2025, 3, 3)), 10};
        // fifty is at index 1 behind another contribution, so a mix-up of the two would show in
        // the amounts and in the list.
        goal.contributions = {other, fifty};
        f.load(StoreData{.savingsGoals = {goal}});
        SavingsContribution fixed = fifty;
        fixed.amount = newAmount;
        const bool changed = newAmount < 0
                                     ? QCoro::waitFor(deleteSavingsContribution(f.store, goal.id, 1, fifty))
                                     : QCoro::waitFor(updateSavingsContribution(f.store, goal.id, 1, fifty, fixed));
        QVERIFY(changed);
        const SavingsGoal &saved = f.store.savingsGoals()[0];
        // There is no floor at zero: in the typed-down row 30 - 50 gives -20, and that is kept.
        QCOMPARE(saved.currentAmount, expected);
        QCOMPARE(saved.contributions, (newAmount < 0 ? QList{other} : QList{other, fixed}));
        // other adds its 10 in each row; a deleted fifty adds 0, which max makes of the -1 marker.
        // Raised to 75 gives 85.
        QCOMPARE(savingsContributionsForMonth(f.store.data(), f.clock.now()), 10 + std::max(newAmount, 0.0));
    }

    // A failed save ends the operation with the error; the change stays in memory.
    void failedSaveReachesTheCaller()
    {
        StoreFixture f;
        f.load();
        // Set after the load, so the first write to fail is the upsert's own.
        f.prefs.failWrites = true;
        const QString error = orbitra::test::writeErrorOf(
                upsertExpense(f.store, {QStringLiteral("e"), QStringLiteral("Lunch"), 8, f.clock.now(), {}, {}}));
        QVERIFY2(!error.isEmpty(), "the failure must reach the caller");
        // The expense is added before the write and not taken back out when the write fails, so
        // memory is ahead of the save.
        QCOMPARE(f.store.expenses().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestMoneyOperations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_moneyoperations.moc"
