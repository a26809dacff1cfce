/*
 * Checks how bank statement lines are matched against a household's bills, incomes and expenses,
 * and what importing the result does to the store. The matching tests pass plain StoreData to
 * matchStatement and compare the fates as short texts, so they need no store. The import tests
 * load a StoreFixture, run match and import together through importNow, then look at the records,
 * the saves and the undo history. The review tests drive StatementReview, which matches
 * asynchronously, so they wait for its matched signal before they read a row. Each call of
 * household() builds its records afresh, so no test sees another's changes.
 */
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyeditors.h"
#include "money/statementimport.h"
#include "money/statementmatch.h"
#include "money/statementreview.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// The day must be 1 to 31: QDate turns anything else into an invalid date, and the matcher would
// then see a line with no date instead of a wrong one.
QDate march(int day)
{
    return QDate(2025, 3, day);
}

// Amounts are signed as on a statement: negative for money out, positive for money in. With the id
// left empty the line counts as one the bank did not name, so it is known by an id made from its
// content.
StatementLine line(QDate date, double amount, const QString &name, const QString &id = {}, const QString &memo = {})
{
    return {id, date, amount, name, memo, {}, 0};
}

// The default id makes separate calls stand for statements of one and the same account. The
// duplicate rows and the overlapping imports depend on this, because a transaction id only counts
// within its account.
StatementAccount account(QList<StatementLine> lines, const QString &id = QStringLiteral("401234:111222"))
{
    return {id, QStringLiteral("Current account"), QStringLiteral("OFX"), std::move(lines)};
}

// A small household: a monthly council tax of £150 due on 1 March, Netflix at £10.99 due
// on 12 March, a monthly salary from Acme due on 28 February, a one-off bill already paid,
// and a Tesco shop typed in by hand on 3 March.
StoreData household()
{
    StoreData data;
    // No recurrence is set on this bill, nor on Netflix or the salary: the tests rely on the
    // default being monthly, for instance when the council tax moves from 1 March to 1 April.
    Bill council;
    council.id = QStringLiteral("council");
    council.name = QStringLiteral("Council tax");
    council.amount = 150;
    council.dueDate = DateTime(march(1));
    council.category = QStringLiteral("Utilities");
    Bill netflix;
    netflix.id = QStringLiteral("netflix");
    netflix.name = QStringLiteral("Netflix");
    netflix.amount = 10.99;
    netflix.dueDate = DateTime(march(12));
    netflix.category = QStringLiteral("Subscriptions");
    Bill sofa;
    sofa.id = QStringLiteral("sofa");
    sofa.name = QStringLiteral("Sofa delivery");
    sofa.amount = 80;
    sofa.dueDate = DateTime(march(4));
    sofa.recurrence = QStringLiteral("none");
    sofa.paid = true;
    data.bills = {council, netflix, sofa};
    IncomeSource salary;
    salary.id = QStringLiteral("salary");
    salary.name = QStringLiteral("Acme Ltd");
    salary.amount = 2450;
    salary.nextDate = DateTime(QDate(2025, 2, 28));
    salary.category = QStringLiteral("Salary");
    data.incomeSources = {salary};
    // The origin is left out, which marks the shop as typed in rather than imported. It can
    // therefore be recognised only by amount, day and name.
    data.expenses = {{QStringLiteral("tesco"), QStringLiteral("Tesco"), 23.4, DateTime(march(3)),
                      QStringLiteral("Food & Dining"), {}}};
    return data;
}

// A fate as the table writes it: "expense Transport", "bill council", "income salary",
// "one-off", "duplicate", "problem".
QString fateOf(const MatchedLine &matched)
{
    switch (matched.fate) {
    case LineFate::NewExpense:
        return QStringLiteral("expense ") + matched.category + (matched.categoryLearnt ? QStringLiteral(" (learnt)") : QString());
    case LineFate::PaysBill:
        return QStringLiteral("bill ") + matched.recordId;
    case LineFate::Income:
        return QStringLiteral("income ") + matched.recordId;
    case LineFate::OneOffIncome:
        return QStringLiteral("one-off");
    case LineFate::Skip:
        // Skip covers three outcomes. The problem flag is tested first, so a flagged line reads
        // "problem" even if it also names a record it repeats.
        return matched.flagged() ? QStringLiteral("problem") : !matched.duplicateOf.isEmpty() ? QStringLiteral("duplicate")
                                                                                              : QStringLiteral("skip");
    }
    // A fate without a case above ends here as empty text, which equals no expected entry and so
    // fails the comparison.
    return {};
}

QStringList fatesOf(const StatementMatch &match)
{
    QStringList fates;
    for (const MatchedLine &matched : match.lines)
        fates.append(fateOf(matched));
    return fates;
}

int importNow(OrbitraStore &store, const StatementAccount &statement)
{
    // The match is made against the store as it stands at the call, so a second import sees what
    // the first one added. waitFor runs an event loop until the import is done and hands back the
    // number of lines imported.
    return QCoro::waitFor(importStatement(store, matchStatement(store.data(), statement)));
}

}  // namespace

// These let QTest columns carry the types inside a QVariant. The macro specialises a Qt template,
// so it has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(StatementLine)
Q_DECLARE_METATYPE(QList<StatementLine>)
Q_DECLARE_METATYPE(orbitra::StoreData)

class TestStatementMatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { orbitra::test::initTestSupport(); }

    // What each line is proposed to become, against household().
    void fates_data()
    {
        // QFETCH looks a column up by name and requires the same type as declared here, so a
        // change to either must be made in both places.
        QTest::addColumn<StoreData>("data");
        QTest::addColumn<QList<StatementLine>>("lines");
        QTest::addColumn<QStringList>("fates");

        const StoreData h = household();
        // The difference of 2 is well under the 15 that a tenth of 150 allows, and the bill's name
        // is found inside the longer payee text.
        QTest::addRow("bill by name, amount within a tenth, two days after its due date")
                << h << QList{line(march(3), -152, "LBH COUNCIL TAX 0042")} << QStringList{"bill council"};
        // The difference is 12.49 - 10.99 = 1.50. A tenth of the bill is only about 1.10 and would
        // refuse it; the floor of 2 lets it through.
        QTest::addRow("bill: the £2 floor beats a tenth of a small amount")
                << h << QList{line(march(13), -12.49, "NETFLIX.COM")} << QStringList{"bill netflix"};
        // Here the difference is 20 against an allowance of 15. Name and day still fit, so the
        // amount alone decides.
        QTest::addRow("bill: amount outside the tolerance is an expense")
                << h << QList{line(march(3), -170, "COUNCIL TAX")} << QStringList{"expense Utilities"};
        // 20 March is 19 days after the cycle due on 1 March and 12 days before the one due on 1
        // April, so neither cycle can take the payment.
        QTest::addRow("bill: more than 7 days from its due date is an expense")
                << h << QList{line(march(20), -150, "COUNCIL TAX")} << QStringList{"expense Utilities"};
        // The lines are out of date order on purpose. Taken as listed, the May payment would meet
        // a bill still due on 1 March, 61 days away, and become an expense. In date order each
        // payment moves the due date on a month for the next, while the fates still come back in
        // the statement's order.
        QTest::addRow("bill: three monthly payments pay three cycles in date order")
                << h
                << QList{line(QDate(2025, 5, 1), -150, "COUNCIL TAX"), line(march(1), -150, "COUNCIL TAX"),
                         line(QDate(2025, 4, 2), -150, "COUNCIL TAX")}
                << QStringList{"bill council", "bill council", "bill council"};
        // Name, amount and day all fit the sofa bill exactly, so only its being paid, with no
        // further cycle, keeps the line from it.
        QTest::addRow("bill: a paid one-off bill takes no payment")
                << h << QList{line(march(4), -80, "SOFA DELIVERY")} << QStringList{"expense Other"};
        QTest::addRow("payday by name and amount near its next date")
                << h << QList{line(march(1), 2465.12, "ACME LTD SALARY")} << QStringList{"income salary"};
        // The first credit uses up the payday of 28 February. The next one is 28 March, 27 days
        // from the second credit, which therefore belongs to no payday.
        QTest::addRow("payday: a second credit the same month is a one-off receipt")
                << h << QList{line(QDate(2025, 2, 28), 2450, "ACME LTD"), line(march(1), 2450, "ACME LTD")}
                << QStringList{"income salary", "one-off"};
        QTest::addRow("any other credit is a one-off income")
                << h << QList{line(march(6), 25, "HMRC REFUND")} << QStringList{"one-off"};
        // The first name is known to the rules. The second says nothing useful, so the memo's
        // Spotify decides. The third has neither and falls back to Other.
        QTest::addRow("expense category by the rules, from the name, else the memo")
                << h
                << QList{line(march(6), -45, "SHELL FUEL 0031"),
                         line(march(6), -9.99, "PAYPAL *PAYMENT", {}, "Spotify family"),
                         line(march(6), -3.2, "PRET A MANGER")}
                << QStringList{"expense Transport", "expense Subscriptions", "expense Other"};
        // Learnt payees are stored within the StoreData, under the form payeeKey gives: lower case
        // and without digits. "LBH CTAX DD 99812" shares no word with "Council tax", so only what
        // was learnt can lead it to that bill.
        StoreData learnt = h;
        LearntPayees payees;
        payees.categories.insert(QStringLiteral("tesco stores"), QStringLiteral("Food & Dining"));
        payees.bills.insert(QStringLiteral("lbh ctax dd"), QStringLiteral("council"));
        setLearntPayees(learnt, payees);
        QTest::addRow("learnt category and learnt bill payee, store numbers aside")
                << learnt
                << QList{line(march(20), -61.05, "TESCO STORES 3297"), line(march(21), -8, "Tesco Stores 0412"),
                         line(march(2), -150, "LBH CTAX DD 99812")}
                << QStringList{"expense Food & Dining (learnt)", "expense Food & Dining (learnt)", "bill council"};

        // The last pair is the record's origin: the bank's transaction id, then the account. The
        // next four rows vary the line or this account to show when an origin settles the question
        // and when the looser test by amount, day and name applies.
        StoreData imported = h;
        imported.expenses.append({QStringLiteral("e2"), QStringLiteral("Amazon"), 12, DateTime(march(1)),
                                  QStringLiteral("Shopping"), {}, {QStringLiteral("FIT-9"), QStringLiteral("401234:111222")}});
        // Day, amount and name all differ from the Amazon record; the id and account are enough by
        // themselves.
        QTest::addRow("duplicate: the same transaction id on the same account, whatever else")
                << imported << QList{line(march(25), -99, "SOMETHING ELSE", "FIT-9")} << QStringList{"duplicate"};
        StoreData elsewhere = imported;
        elsewhere.expenses.last().origin.account = QStringLiteral("999");
        QTest::addRow("not a duplicate: the same id, day, amount and name on another account")
                << elsewhere << QList{line(march(1), -12, "AMAZON", "FIT-9")} << QStringList{"expense Other"};
        QTest::addRow("duplicate: a line without an id, of a record imported from another account")
                << elsewhere << QList{line(march(2), -12, "AMAZON UK")} << QStringList{"duplicate"};
        // Both sides carry a bank id for the same account and the ids differ, so they are two
        // transactions even though day, amount and name agree. The looser test must not override
        // that.
        QTest::addRow("not a duplicate: a record the bank named is no other transaction")
                << imported << QList{line(march(1), -12, "AMAZON", "FIT-10")} << QStringList{"expense Other"};
        QTest::addRow("duplicate: same amount within 3 days, similar name, of a record typed in")
                << h << QList{line(march(5), -23.4, "TESCO STORES 3297")} << QStringList{"duplicate"};
        // Each line misses just one condition: the first by a day, the second by a penny, the
        // third by its name.
        QTest::addRow("duplicate test: 4 days apart, another amount or another name are new")
                << h
                << QList{line(march(7), -23.4, "TESCO STORES"), line(march(3), -23.41, "TESCO STORES"),
                         line(march(3), -23.4, "ALDI")}
                << QStringList{"expense Other", "expense Other", "expense Other"};
        // Once the typed record has been claimed by the first line it is used up. Otherwise two
        // equal shops on one day would both vanish into a single record.
        QTest::addRow("duplicate test: one record answers for one line")
                << h << QList{line(march(3), -23.4, "TESCO"), line(march(3), -23.4, "TESCO")}
                << QStringList{"duplicate", "expense Other"};
        QTest::addRow("duplicate: a bill paid by hand and then on the statement")
                << [] {
                       // The payment was made on 2 March for the cycle of 1 March, and the bill
                       // has already moved on to 1 April. The line of 3 March is 29 days from that
                       // new due date, so it cannot pay again, but it is one day from the recorded
                       // payment.
                       StoreData paid = household();
                       paid.bills[0].paymentHistory = {{DateTime(march(2), 9), DateTime(march(1)), 150, {}}};
                       paid.bills[0].dueDate = DateTime(QDate(2025, 4, 1));
                       return paid;
                   }()
                << QList{line(march(3), -150, "COUNCIL TAX")} << QStringList{"duplicate"};
        // Lines are also checked against earlier lines of their own statement. Equal lines without
        // ids are treated differently: they count as separate transactions, told apart by their
        // order.
        QTest::addRow("duplicate: the same id twice in one file")
                << h << QList{line(march(8), -5, "CAFE", "A1"), line(march(8), -5, "CAFE", "A1")}
                << QStringList{"expense Other", "duplicate"};
        QTest::addRow("problems: no date, nothing moved, no name")
                << h << QList{line({}, -5, "CAFE"), line(march(8), 0, "CAFE"), line(march(8), -5, "  ")}
                << QStringList{"problem", "problem", "problem"};
    }
    void fates()
    {
        QFETCH(StoreData, data);
        QFETCH(QList<StatementLine>, lines);
        QFETCH(QStringList, fates);
        QCOMPARE(fatesOf(matchStatement(data, account(lines))), fates);
    }

    // A match under way stops when its progress says so, and says it was stopped.
    void matchingReportsProgressAndStops()
    {
        QList<StatementLine> lines;
        for (int i = 0; i < 5000; ++i)
            lines.append(line(march(1 + i % 28), -1 - i % 50, QStringLiteral("SHOP %1").arg(i)));
        QList<qsizetype> seen;
        // Returning true lets the match go on. Tying it to the total means that a wrong total
        // would cancel the match and fail the check below.
        const StatementMatch whole = matchStatement(household(), account(lines), [&](qsizetype done, qsizetype total) {
            seen.append(done);
            return total == 5000;
        });
        QVERIFY(!whole.cancelled);
        QCOMPARE(whole.lines.size(), 5000);
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 5000);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        const StatementMatch stopped = matchStatement(household(), account(lines), [](qsizetype done, qsizetype) {
            return done < 2048;
        });
        // A stopped match gives back no lines at all, not the ones finished so far, so a partial
        // result cannot be imported by mistake.
        QVERIFY(stopped.cancelled);
        QVERIFY(stopped.lines.isEmpty());
    }

    // Matching runs on a pool thread of its own: with no other thread in the pool it still
    // finishes, doing all its work on that one, and makes the same ids as anywhere else.
    void matchingFinishesOnThePoolsOnlyThread()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        // The global pool is shared by the whole process, and a failed check returns from the test
        // early. The guard puts the thread count back on that path too.
        const auto restore = qScopeGuard([&] { pool->setMaxThreadCount(threads); });
        QList<StatementLine> lines;
        // Day, amount and name together repeat every 700 lines, so each line has many equals.
        // Their ids depend on how many came before, which makes the comparison sensitive to the
        // order of the work.
        for (int i = 0; i < 10000; ++i)
            lines.append(line(march(1 + i % 28), -1 - i % 50, QStringLiteral("SHOP %1").arg(i % 7)));
        const StoreData data = household();
        QFuture<StatementMatch> matching = QtConcurrent::run([&] { return matchStatement(data, account(lines)); });
        // Polling with a limit turns a deadlock on the single thread into a failed test; asking
        // for the result straight away would block without end.
        QTRY_VERIFY_WITH_TIMEOUT(matching.isFinished(), 20000);
        const StatementMatch here = matchStatement(data, account(lines));
        QCOMPARE(matching.result().lines.size(), here.lines.size());
        for (qsizetype i = 0; i < here.lines.size(); i += 997)
            QCOMPARE(matching.result().lines[i].originId, here.lines[i].originId);
    }

    void payeeKeys_data()
    {
        // Digits and punctuation separate words and a run of them leaves one space, so "UK*2R4 5T"
        // becomes "uk r t". An apostrophe is dropped without splitting its word. A name with no
        // letters gives an empty key.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addRow("store number") << "TESCO STORES 3297" << "tesco stores";
        QTest::addRow("punctuation and digits inside") << "AMZN Mktp UK*2R4 5T" << "amzn mktp uk r t";
        QTest::addRow("apostrophe kept in the word") << "SAINSBURY'S S/MKTS" << "sainsburys s mkts";
        QTest::addRow("nothing but digits") << "0042 1234" << "";
    }
    void payeeKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(payeeKey(name), key);
    }

    // Imported records keep these ids: a line without the bank's id must be known by the
    // same id in every version, alone and as the nth equal line of a statement.
    void contentIdsStayAsStored_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("name");
        // Counts the equal lines that came earlier, starting from zero: 0 is the first of them and
        // 2 the third.
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("id");
        QTest::addRow("debit") << march(3) << -23.40 << "TESCO STORES 3297" << 0 << "hash:5070bea46b781df01d79";
        QTest::addRow("the second equal line") << march(3) << -23.40 << "TESCO STORES 3297" << 1 << "hash:1c4bba31763e48df6031";
        QTest::addRow("credit") << QDate(2025, 3, 28) << 2450.0 << "ACME LTD SALARY" << 0 << "hash:7d0905d3240d014db125";
        QTest::addRow("accented payee") << QDate(2024, 12, 31) << -4.5 << "Caf\u00e9 Rouge" << 2 << "hash:92f071c3ce0745bec616";
        QTest::addRow("three-digit year") << QDate(987, 6, 5) << -0.01 << "Sainsbury's S/MKT" << 0 << "hash:44dfbcf3d1c617c80054";
        QTest::addRow("no date") << QDate() << -10.0 << "No date" << 0 << "hash:2ea554c9a1ad2d4cc8e7";
        QTest::addRow("no payee key, pence rounded") << QDate(2025, 1, 1) << 12.345 << "" << 0 << "hash:b71128b7920233e998d5";
    }
    void contentIdsStayAsStored()
    {
        QFETCH(QDate, date);
        QFETCH(double, amount);
        QFETCH(QString, name);
        QFETCH(int, repeat);
        QFETCH(QString, id);
        QCOMPARE(contentOriginId(line(date, amount, name), repeat), id);
        // With repeat + 1 equal lines, the last one has exactly that many before it, so this
        // checks that the matcher counts repeats as contentOriginId expects. Lines flagged as
        // problems, such as the one without a date, get their id too.
        const QList<StatementLine> equal(repeat + 1, line(date, amount, name));
        QCOMPARE(matchStatement(StoreData(), account(equal)).lines.last().originId, id);
    }

    // Two statements that overlap, imported one after the other, add each transaction once,
    // with the bank's ids and without them (the nth equal line of a day is the nth again).
    void overlappingStatementsAddEachOnce_data()
    {
        QTest::addColumn<bool>("ids");
        QTest::addRow("with transaction ids") << true;
        QTest::addRow("without ids") << false;
    }
    void overlappingStatementsAddEachOnce()
    {
        QFETCH(bool, ids);
        const auto lines = [ids](int from, int to) {
            QList<StatementLine> out;
            for (int i = from; i <= to; ++i)
                out.append(line(march(10 + i / 2), -(4.0 + i % 2), QStringLiteral("COFFEE %1").arg(i % 2),
                                ids ? QStringLiteral("T%1").arg(i) : QString()));
            out.append(line(march(10 + from / 2), -(4.0 + from % 2), QStringLiteral("COFFEE %1").arg(from % 2),
                            ids ? QStringLiteral("T%1-again").arg(from) : QString()));  // a second equal coffee
            return out;
        };
        StoreFixture f;
        f.load();
        QCOMPARE(importNow(f.store, account(lines(0, 5))), 7);
        QCOMPARE(importNow(f.store, account(lines(0, 5))), 0);
        // Lines 3 to 5 came before; 6 to 9 are new, and so is a second coffee like line 3.
        QCOMPARE(importNow(f.store, account(lines(3, 9))), 5);
        QCOMPARE(f.store.expenses().size(), 12);
    }

    // Each fate lands as its money operation would make it, with its origin, in one save and
    // one undo step; undoing gives the household back exactly, redoing the import again.
    void importIsOneUndoableChange()
    {
        StoreFixture f;
        f.load(household());
        const StoreData before = f.store.data();
        // Counted after loading, so that only saves made by the import itself are measured.
        const qsizetype writes = f.prefs.writes.size();
        // One line for each outcome: a bill, a payday, a one-off credit, a new expense without a
        // bank id, and a repeat of the typed Tesco shop. The repeat is skipped, so four are
        // imported.
        const StatementAccount statement = account({line(march(3), -152, "COUNCIL TAX", "F1"),
                                                    line(march(1), 2465.12, "ACME LTD SALARY", "F2"),
                                                    line(march(6), 25, "HMRC REFUND", "F3"),
                                                    line(march(6), -45, "SHELL FUEL 0031", {}, "pump 4"),
                                                    line(march(5), -23.4, "TESCO STORES 3297", "F5")});
        f.notifications.cancelled.clear();
        QCOMPARE(importNow(f.store, statement), 4);
        QCOMPARE(f.prefs.writes.size() - writes, 1);
        // The paid bill's warnings for the cycle it paid are cancelled before the re-plan.
        QVERIFY(f.notifications.cancelled.contains(QStringLiteral("bill:council:due")));
        QVERIFY(!f.notifications.cancelled.contains(QStringLiteral("bill:netflix:due")));
        UndoHistory &history = UndoHistory::of(f.store);
        QCOMPARE(history.depth(), 1);
        QCOMPARE(history.undoText(), QStringLiteral("Imported 4 transactions"));

        const Bill &council = f.store.bills()[0];
        // The next due date is counted from the cycle that was paid, 1 March, not from the payment
        // on 3 March; otherwise it would drift with each late payment. The bill is unpaid again
        // because the new cycle is open.
        QCOMPARE(council.dueDate, DateTime(QDate(2025, 4, 1)));
        QVERIFY(!council.paid);
        QCOMPARE(council.paymentHistory.size(), 1);
        // The history keeps what really left the account, 152 as a positive amount, rather than
        // the 150 the bill expected.
        const BillPayment paid{DateTime(march(3)), DateTime(march(1)), 152, QStringLiteral("Utilities"),
                               {QStringLiteral("F1"), QStringLiteral("401234:111222")}};
        QCOMPARE(council.paymentHistory[0], paid);
        const IncomeSource &salary = f.store.incomeSources()[0];
        QCOMPARE(salary.nextDate, DateTime(march(28)));
        QCOMPARE(salary.receipts.size(), 1);
        QCOMPARE(salary.receipts[0].cycleDate, DateTime(QDate(2025, 2, 28)));
        QCOMPARE(salary.receipts[0].amount, 2465.12);
        QCOMPARE(salary.receipts[0].origin.id, QStringLiteral("F2"));
        const IncomeSource &refund = f.store.incomeSources()[1];
        // A credit that fits no payday becomes an income source of its own. It does not repeat and
        // is inactive, and its single receipt holds the money.
        QCOMPARE(refund.name, QStringLiteral("HMRC REFUND"));
        QCOMPARE(refund.recurrence, QStringLiteral("none"));
        QVERIFY(!refund.active);
        QCOMPARE(refund.receipts.size(), 1);
        QCOMPARE(refund.receipts[0].receivedAt, DateTime(march(6)));
        const DailyExpense &fuel = f.store.expenses().last();
        QCOMPARE(fuel.description, QStringLiteral("SHELL FUEL 0031"));
        QCOMPARE(fuel.amount, 45.0);
        QCOMPARE(fuel.category, QStringLiteral("Transport"));
        QCOMPARE(fuel.notes, QStringLiteral("pump 4"));
        // The bank gave this line no id, so the record stores the one made from its content. That
        // is how a later statement with the same line recognises it.
        QVERIFY(fuel.origin.id.startsWith(QStringLiteral("hash:")));
        QCOMPARE(f.store.expenses().size(), 2);  // the Tesco line was the shop typed in

        // What was written is what is in memory, and reads back the same.
        QCOMPARE(readPayloadObject(f.savedPayload()), f.store.data());

        const StoreData after = f.store.data();
        QCoro::waitFor(history.undoLast());
        QCOMPARE(f.store.data(), before);
        QCoro::waitFor(history.redoLast());
        QCOMPARE(f.store.data(), after);
    }

    // Undoing an import takes back only what it did: a change made since to another record,
    // and the budget, stay.
    void undoKeepsLaterChangesElsewhere()
    {
        StoreFixture f;
        StoreData data = household();
        data.monthlyBudget = 1000;
        f.load(data);
        importNow(f.store, account({line(march(6), -45, "SHELL FUEL")}));
        QCoro::waitFor(f.store.changeRecord<DailyExpense>(
                QStringLiteral("tesco"),
                [](const DailyExpense &e) -> std::optional<DailyExpense> {
                    DailyExpense changed = e;
                    changed.amount = 30;
                    return changed;
                },
                Replan::No, QString()));  // recorded in no history: the import stays the last step
        QCoro::waitFor(UndoHistory::of(f.store).undoLast());
        // Putting back a whole snapshot from before the import would return Tesco to 23.40.
        // Finding 30 here shows that undo touches only the records the import changed.
        QCOMPARE(f.store.expenses().size(), 1);
        QCOMPARE(f.store.expenses()[0].amount, 30.0);
        QCOMPARE(f.store.monthlyBudget(), 1000.0);
    }

    // What a screen reader reads for a review row, its choices and its category, and the
    // category's tooltip: made with the row, and made again when its fate or category changes.
    void reviewRowsAreReadAloud_data()
    {
        QTest::addColumn<StatementLine>("line");
        QTest::addColumn<int>("category");  // chosen from moneyCategories() before reading; -1 for none
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("fateSpoken");
        QTest::addColumn<QString>("categorySpoken");
        QTest::addColumn<QString>("categoryHint");

        QTest::addRow("a bill paid") << line(march(2), -150, "LBH COUNCIL TAX") << -1
                                     << "2 Mar 2025, LBH COUNCIL TAX, -£150.00: Pays Council tax"
                                     << "What happens to LBH COUNCIL TAX: Pays Council tax" << QString() << QString();
        QTest::addRow("a duplicate, with what it repeats")
                << line(march(4), -23.4, "TESCO STORES 3297") << -1
                << "4 Mar 2025, TESCO STORES 3297, -£23.40: Duplicate — skipped. Duplicate of Tesco on 3 Mar 2025"
                << "What happens to TESCO STORES 3297: Duplicate — skipped" << QString() << QString();
        QTest::addRow("a problem") << line({}, -5, "CAFE") << -1 << "No date, CAFE, -£5.00: Not imported. No date"
                                   << "What happens to CAFE: Not imported" << QString() << QString();
        // The rules alone would give this payee Other, so Transport in the texts can only come
        // from the choice. The spaces around the name must not reach the spoken text.
        QTest::addRow("a new expense, its category corrected")
                << line(march(6), -8.5, "  PRET A MANGER 0032 ") << int(moneyCategories().indexOf("Transport"))
                << "6 Mar 2025, PRET A MANGER 0032, -£8.50: New expense · Transport"
                << "What happens to PRET A MANGER 0032: New expense · Transport"
                << "Category of PRET A MANGER 0032: Transport" << "Category: Transport";
    }
    void reviewRowsAreReadAloud()
    {
        QFETCH(StatementLine, line);
        QFETCH(int, category);
        StoreFixture f;
        f.load(household());
        StatementReview review;
        review.setStore(&f.store);
        // The spy has to exist before setAccount starts the match. wait() counts only signals that
        // arrive after it is called, so the test also relies on matched being sent later and not
        // from within setAccount.
        QSignalSpy matched(&review, &StatementReview::matched);
        review.setAccount(account({line}));
        QVERIFY(matched.wait());
        QVERIFY(review.rows()->get(0).value(QStringLiteral("spoken")).toString().size() > 0);  // made before the change
        if (category >= 0)
            review.setCategory(0, moneyCategories().at(category));
        const QVariantMap row = review.rows()->get(0);
        QTEST(row.value(QStringLiteral("spoken")).toString(), "spoken");
        QTEST(row.value(QStringLiteral("fateSpoken")).toString(), "fateSpoken");
        QTEST(row.value(QStringLiteral("categorySpoken")).toString(), "categorySpoken");
        QTEST(row.value(QStringLiteral("categoryHint")).toString(), "categoryHint");
    }

    // The review: the person overrules a duplicate and corrects a category; the import then
    // takes both, and the next statement from that payee gets the category it learnt.
    void reviewOverrulesAndLearns()
    {
        StoreFixture f;
        f.load(household());
        StatementReview review;
        review.setStore(&f.store);
        QSignalSpy matched(&review, &StatementReview::matched);
        review.setAccount(account({line(march(4), -23.4, "TESCO STORES 3297"), line(march(6), -61.05, "TESCO STORES 3297"),
                                   line({}, -5, "CAFE")}));
        QVERIFY(matched.wait());
        QCOMPARE(review.summary(), QStringLiteral("1 new expense · 1 duplicate · 1 needs attention"));
        // The line without a date is left out of the range instead of spoiling it.
        QCOMPARE(review.dateRange(), QStringLiteral("4 Mar – 6 Mar 2025"));
        QCOMPARE(review.choices(2), QStringList{"Skip"});  // nothing can be dated without a date

        const QStringList choices = review.choices(0);
        QCOMPARE(choices, (QStringList{"New expense", "Skip (duplicate)"}));
        QCOMPARE(review.choiceIndex(0), 1);
        // The arguments are the row and then the position in choices(row), so this turns the
        // proposed skip at position 1 into a new expense.
        review.choose(0, 0);
        review.setCategory(1, QStringLiteral("Food & Dining"));
        QCOMPARE(review.rows()->get(1).value(QStringLiteral("fateText")).toString(),
                 QStringLiteral("New expense · Food & Dining"));
        QCOMPARE(review.importText(), QStringLiteral("Import 2"));

        QSignalSpy finished(&review, &StatementReview::finished);
        review.importAll();
        // The import may already be over when importAll returns. Waiting then would time out,
        // because no second signal comes, so the count is looked at first.
        QVERIFY(finished.count() == 1 || finished.wait());
        QCOMPARE(finished.at(0).at(0).toInt(), 2);
        QCOMPARE(f.store.expenses().size(), 3);
        // The correction is filed under the payee's key, without the store number. That is why the
        // next statement's store 0412 profits from what was taught on 3297.
        QCOMPARE(learntPayees(f.store.data()).categories.value(QStringLiteral("tesco stores")),
                 QStringLiteral("Food & Dining"));

        const StatementMatch next = matchStatement(f.store.data(), account({line(march(20), -8, "TESCO STORES 0412")}));
        QCOMPARE(fatesOf(next), QStringList{"expense Food & Dining (learnt)"});

        // Undone, the import takes what it taught with it.
        QCoro::waitFor(UndoHistory::of(f.store).undoLast());
        QCOMPARE(f.store.data(), household());
    }
};

// The tests need an event loop for their waits but no windows, so a core application is enough.
// The moc file is included because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestStatementMatch)
#include "tst_statementmatch.moc"
