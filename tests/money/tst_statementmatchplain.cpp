/*
 * A seed becomes a household and a statement through generate, matchStatement proposes something
 * for each line, and plainMatch works out the same independently from the same data. Both results
 * are turned into text by proposal and compared in statement order. plainMatch carries state from
 * line to line: ids already met, earlier records already used up, and due dates that move on after
 * each match. It therefore takes the lines in date order and writes each answer back at the line's
 * own position.
 */
#include "core/format.h"
#include "fakes/testsupport.h"
#include "money/statementmatch.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cmath>
#include <optional>

// Matching finds its records through indexes, numbered keys and caches. Here a plain pass
// that looks at every record for every line, written from the rules alone, must propose the
// same for every line of generated households and statements that are full of near misses:
// shared payee words, amounts at the edge of the tolerance, repeated lines, the bank's ids
// seen before, learnt payees (some pointing at ids two bills share) and lines with problems.

using namespace orbitra;

namespace {

const QString accountId = QStringLiteral("401234:111222");

// Drops the sign and rounds to whole pence, so -12.50 gives 1250 and 0.004 gives 0. Infinity and
// NaN also give 0, which plainMatch treats like a line without an amount. Callers that need the
// direction multiply the sign back in.
qint64 penceOf(double amount)
{
    return std::isfinite(amount) ? std::llround(std::abs(amount) * 100) : 0;
}

QString firstWordOf(const QString &key)
{
    return key.section(QLatin1Char(' '), 0, 0);
}

// What matching proposed for one line, as one text to compare.
QString proposal(const MatchedLine &m)
{
    // The record appears only by its id, so when two bills share an id this text cannot tell which
    // was chosen. The choice still shows in later lines, because each of the two has its own due
    // date.
    return QStringLiteral("%1 %2 [%3] learnt=%4 | %5 | %6 | %7")
            .arg(int(m.fate))
            .arg(m.recordId, m.category)
            .arg(m.categoryLearnt)
            .arg(m.originId, m.duplicateOf, m.problem);
}

// The rules, one line at a time, over every record.
QStringList plainMatch(const StoreData &data, const StatementAccount &account)
{
    const LearntPayees learnt = learntPayees(data);
    // Ids known for this account. It starts with those of the stored records and grows by each
    // unflagged line, so a bank id used twice within the statement is caught as well.
    QSet<QString> origins;
    // A stored record that can only be recognised by its looks: amount, day and name.
    struct Earlier {
        qint64 pence;  // credits positive
        QDate day;
        QString name;
        // Records with an origin of this account go into origins instead, so true here means the
        // record was imported under another account.
        bool imported;
        // One record explains one line. Without this mark, two equal lines would both be called
        // duplicates of a single payment.
        bool used = false;
    };
    QList<Earlier> earlier;
    // Sorts each stored record into one of the two duplicate checks. The sign comes from the kind
    // of record, not from its stored amount: a payment of 20.00 becomes -2000 and a receipt of
    // 20.00 becomes 2000, so money out never matches money in.
    const auto remember = [&](const ImportOrigin &origin, double amount, const DateTime &date, const QString &name,
                              bool credit) {
        if (!origin.id.isEmpty() && origin.account == account.id)
            origins.insert(origin.id);
        else
            earlier.append({penceOf(amount) * (credit ? 1 : -1), date.date(), name, !origin.id.isEmpty()});
    };
    // The order of these three loops matters: the first fitting entry of earlier wins and its name
    // goes into the duplicate text, so payments come before receipts and receipts before expenses.
    for (const Bill &bill : data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            remember(payment.origin, payment.amount, payment.paidAt, bill.name, false);
    for (const IncomeSource &source : data.incomeSources)
        for (const IncomeReceipt &receipt : source.receipts)
            remember(receipt.origin, receipt.amount, receipt.receivedAt, source.name, true);
    for (const DailyExpense &expense : data.expenses)
        remember(expense.origin, expense.amount, expense.date, expense.description, false);

    // Working copy of a record's due date. Matching moves it on while the household itself stays
    // const.
    struct Due {
        DateTime date;
        bool open;
    };
    // Runs parallel to data.bills, and incomeDue to data.incomeSources: the same index means the
    // same record.
    QList<Due> billDue;
    for (const Bill &bill : data.bills)
        billDue.append({bill.dueDate, !bill.paid});
    QList<Due> incomeDue;
    for (const IncomeSource &source : data.incomeSources)
        incomeDue.append({source.nextDate, source.active});

    // The words a record is found under: its own key's first, and that of each learnt payee
    // that names it (the last record of an id, when two share one).
    const auto wordsOf = [](const auto &records, const QHash<QString, QString> &lessons, qsizetype i, bool filed) {
        QStringList words;
        const QString key = payeeKey(records[i].name);
        if (filed && !key.isEmpty())
            words.append(firstWordOf(key));
        // The hash gives its lessons in no fixed order, which is harmless as the caller takes the
        // earliest position among the words. With bills 3 and 7 sharing "b3", the lesson "bt
        // group" gives its word "bt" to bill 7 only.
        for (auto it = lessons.cbegin(); it != lessons.cend(); ++it) {
            qsizetype last = -1;
            for (qsizetype j = 0; j < records.size(); ++j)
                if (records[j].id == it.value())
                    last = j;
            if (last == i && !it.key().isEmpty())
                words.append(firstWordOf(it.key()));
        }
        return words;
    };
    // Of the records that fit, the nearest due date; of those, the one under the line's
    // earliest word, then the smallest amount, then the first in the list.
    const auto scheduled = [&](const auto &records, QList<Due> &due, const QHash<QString, QString> &lessons,
                               const StatementLine &line, const QString &key, bool bills) -> std::optional<qsizetype> {
        // The distinct words of the line in their order, so a word's index says how early it
        // comes. "tesco tesco bank" gives tesco 0 and bank 1.
        QStringList words;
        for (const QString &word : key.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!words.contains(word))
                words.append(word);
        std::optional<qsizetype> best;
        // Tuples compare from left to right, so a later member counts only when the ones before it
        // are equal.
        std::tuple<qint64, qsizetype, qint64, qsizetype> bestRank;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto &record = records[i];
            if (!due[i].open || !amountMatches(record.amount, std::abs(line.amount)))
                continue;
            // A lesson applies to the whole key, not to its first word. Both bills that share a
            // learnt id pass here; the word test below can still drop the one the lesson is not
            // filed under.
            if (record.id != lessons.value(key) && !similarPayees(payeeKey(record.name), key))
                continue;
            const bool filed = bills || data.incomeSources[i].active;
            qsizetype at = -1;
            // Similar names are not enough: a record must also share one of its filing words with
            // the line. If at stays -1, it is passed over.
            for (const QString &word : wordsOf(records, lessons, i, filed))
                if (const qsizetype w = words.indexOf(word); w >= 0 && (at < 0 || w < at))
                    at = w;
            // Early and late count alike: for a due date of 10 January, lines of 7 and 13 January
            // are both 3 days off. A distance of exactly matchDays still fits.
            const qint64 days = std::abs(due[i].date.date().daysTo(line.date));
            if (at < 0 || days > matchDays)
                continue;
            // The index comes last and is unique, so two records never tie.
            const auto rank = std::tuple{days, at, penceOf(record.amount), i};
            if (!best || rank < bestRank) {
                best = i;
                bestRank = rank;
            }
        }
        // Uses up the occurrence just matched. A one-off record closes for the rest of the
        // statement, while a repeating one is measured from its next date, so the following
        // payment finds the following occurrence and not the one already taken.
        if (best) {
            if (records[*best].recurrence == QLatin1String("none"))
                due[*best].open = false;
            else
                due[*best].date = advanceRecurringDate(due[*best].date, records[*best].recurrence);
        }
        return best;
    };

    // Ids are given out in statement order, before the sort by date, because the repeat numbers
    // below depend on that order.
    QList<QString> ids;
    QHash<QString, int> repeats;
    for (const StatementLine &line : account.lines) {
        if (!line.transactionId.isEmpty()) {
            ids.append(line.transactionId);
            continue;
        }
        // Lines with equal content and no bank id are numbered 0, 1, 2 as they come. The reference
        // counts up in the hash itself.
        int &repeat = repeats[contentOriginId(line, 0)];
        ids.append(contentOriginId(line, repeat++));
    }
    QList<qsizetype> order;
    for (qsizetype i = 0; i < account.lines.size(); ++i)
        order.append(i);
    // Date order matters since every match changes what later lines can find. The sort is stable
    // so that lines of one day keep their statement order. Lines without a date are flagged below
    // and change nothing, wherever they land.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return account.lines[a].date.toJulianDay() < account.lines[b].date.toJulianDay();
    });

    QStringList out(account.lines.size());
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    for (const qsizetype i : order) {
        const StatementLine &line = account.lines[i];
        MatchedLine m;
        m.originId = ids[i];
        const QString key = payeeKey(line.name);
        // The first problem found is the one reported: a line with neither date nor amount says
        // "No date".
        if (!line.date.isValid())
            m.problem = QStringLiteral("No date");
        else if (penceOf(line.amount) == 0)
            m.problem = QStringLiteral("Amount is £0.00");
        else if (line.name.trimmed().isEmpty())
            m.problem = QStringLiteral("No name");
        // A flagged line skips both duplicate checks, adds nothing to origins and is matched to no
        // record.
        if (!m.flagged()) {
            if (origins.contains(m.originId)) {
                m.duplicateOf = QStringLiteral("Duplicate of a transaction already imported");
            } else {
                for (Earlier &e : earlier) {
                    // Amount and direction must agree to the penny, unlike the tolerance used for
                    // due records. A record imported under another account is compared only with
                    // lines that carry no bank id of their own. A gap of exactly duplicateDays
                    // still counts.
                    if (e.used || e.pence != penceOf(line.amount) * (line.amount > 0 ? 1 : -1)
                        || (e.imported && !line.transactionId.isEmpty()) || !e.day.isValid()
                        || std::abs(e.day.daysTo(line.date)) > duplicateDays || !similarPayees(payeeKey(e.name), key))
                        continue;
                    e.used = true;
                    m.duplicateOf = QStringLiteral("Duplicate of %1 on %2").arg(e.name, uk.toString(e.day, QStringLiteral("d MMM yyyy")));
                    break;
                }
            }
            // Duplicates are added too, so a third line with the same id is also caught by its id.
            origins.insert(m.originId);
        }
        if (!m.flagged() && m.duplicateOf.isEmpty()) {
            // Money out looks for a bill and money in for an income source. Zero cannot reach this
            // point, because it was flagged above.
            if (line.amount < 0) {
                if (const auto at = scheduled(data.bills, billDue, learnt.bills, line, key, true)) {
                    m.fate = LineFate::PaysBill;
                    m.recordId = data.bills[*at].id;
                } else {
                    m.fate = LineFate::NewExpense;
                    // A learnt category needs the exact key. Without one, the category is worked
                    // out from the line.
                    m.categoryLearnt = learnt.categories.contains(key);
                    m.category = m.categoryLearnt ? learnt.categories.value(key) : lineCategory(line);
                }
            } else if (const auto at = scheduled(data.incomeSources, incomeDue, learnt.incomes, line, key, false)) {
                m.fate = LineFate::Income;
                m.recordId = data.incomeSources[*at].id;
            } else {
                m.fate = LineFate::OneOffIncome;
            }
        }
        out[i] = proposal(m);
    }
    return out;
}

// Names whose keys share words and first words, as banks and people write them.
const QStringList billNames = {"Council tax", "LBH Council Tax", "Tesco", "Tesco Bank card", "British Gas",
                               "Gas", "Netflix", "Thames Water", "Water", "Sainsbury's", "Car insurance",
                               "Car", "TV Licence", "BT", "Caf\u00e9 Rouge"};
const QStringList incomeNames = {"Acme Ltd", "Acme Ltd salary", "Child Benefit", "HMRC", "Lodger", "Acme"};
const QStringList expenseNames = {"TESCO STORES 3297", "Tesco", "Costa", "COSTA COFFEE", "Sainsburys S/MKT",
                                  "Fuel", "Caf\u00e9 Rouge"};
// "monthly" stands twice to double its odds to 2 in 5.
const QStringList recurrences = {"monthly", "monthly", "weekly", "yearly", "none"};

struct Generated {
    StoreData data;
    StatementAccount account;
};

// Every choice comes from the one seeded generator, so a failing seed can be run again. Adding,
// removing or moving a draw changes everything drawn after it, for every seed.
Generated generate(quint32 seed)
{
    QRandomGenerator dice(seed);
    const auto pick = [&](const QStringList &list) { return list[dice.bounded(int(list.size()))]; };
    const QDate start(2025, 1, 6);
    // The upper end is left out: day(0, 90) runs from 6 January to 5 April 2025.
    const auto day = [&](int from, int to) { return start.addDays(dice.bounded(from, to)); };
    // Draws whole pence and then divides, so pounds(5, 300) gives 5.00 to 299.99 and no fractions
    // of a penny.
    const auto pounds = [&](int low, int high) { return dice.bounded(low * 100, high * 100) / 100.0; };
    // One record in five carries an id of this account, one in five an id of another account, and
    // the rest none. Numbers 0 to 39 overlap with the 0 to 59 drawn for the lines' bank ids, so
    // some lines hit a known id and others miss.
    const auto origin = [&](const QString &prefix) -> ImportOrigin {
        switch (dice.bounded(5)) {
        case 0: return {prefix + QString::number(dice.bounded(40)), accountId};
        case 1: return {QStringLiteral("hash:") + QString::number(dice.bounded(9)), QStringLiteral("other")};
        default: return {};
        }
    };
    Generated g;
    StoreData &data = g.data;
    for (int i = 0; i < 40; ++i) {
        Bill bill;
        bill.id = QStringLiteral("b%1").arg(i);
        bill.name = pick(billNames);
        bill.amount = dice.bounded(4) == 0 ? 20.0 : pounds(5, 300);  // many at one amount
        bill.dueDate = DateTime(day(0, 90));
        bill.recurrence = pick(recurrences);
        bill.paid = dice.bounded(5) == 0;
        // The limit is drawn anew on each pass, so short histories are likelier and three payments
        // are the most there can be. The braced list is evaluated left to right, which fixes the
        // order of the draws within it.
        for (int k = 0; k < dice.bounded(4); ++k)
            bill.paymentHistory.append(
                    {DateTime(day(-30, 90)), bill.dueDate, dice.bounded(2) ? bill.amount : pounds(5, 300), {}, origin("P")});
        data.bills.append(bill);
    }
    data.bills[7].id = data.bills[3].id;  // ids that are not unique
    for (int i = 0; i < 12; ++i) {
        IncomeSource source;
        source.id = QStringLiteral("i%1").arg(i);
        source.name = pick(incomeNames);
        source.amount = pounds(50, 3000);
        source.nextDate = DateTime(day(0, 90));
        source.recurrence = pick(recurrences);
        source.active = dice.bounded(5) != 0;
        for (int k = 0; k < dice.bounded(3); ++k) {
            IncomeReceipt receipt;
            receipt.receivedAt = DateTime(day(-30, 90));
            receipt.amount = source.amount;
            receipt.origin = origin("R");
            source.receipts.append(receipt);
        }
        data.incomeSources.append(source);
    }
    for (int i = 0; i < 60; ++i) {
        DailyExpense expense;
        expense.id = QStringLiteral("e%1").arg(i);
        expense.description = pick(expenseNames);
        expense.amount = dice.bounded(3) == 0 ? 20.0 : pounds(1, 60);
        expense.date = DateTime(day(-5, 95));
        expense.origin = origin("E");
        data.expenses.append(expense);
    }
    // The council tax key is learnt both as a bill and as a category; the category counts only
    // when no bill fits. "bt group" points at the shared id and "sky" at an id no bill has.
    LearntPayees lessons;
    lessons.categories.insert(QStringLiteral("costa"), QStringLiteral("Food & Dining"));
    lessons.categories.insert(QStringLiteral("lbh council tax dd"), QStringLiteral("Housing"));
    lessons.bills.insert(QStringLiteral("lbh council tax dd"), data.bills[0].id);
    lessons.bills.insert(QStringLiteral("bt group"), data.bills[3].id);
    lessons.bills.insert(QStringLiteral("sky"), QStringLiteral("gone"));
    lessons.incomes.insert(QStringLiteral("acme ltd bacs"), data.incomeSources[1].id);
    // Stored in the household itself, so both passes read the lessons from the same place.
    setLearntPayees(data, lessons);

    // Lines: mostly near a record's amount and date, written as a bank would.
    const QStringList noise = {"", " 3297", " DD", " BACS", " 0412", "*2X4"};
    g.account = {accountId, QStringLiteral("Current account"), QStringLiteral("QIF"), {}};
    for (int i = 0; i < 400; ++i) {
        StatementLine line;
        line.date = day(-5, 100);
        switch (dice.bounded(8)) {
        case 0: case 1: case 2: {
            const Bill &bill = data.bills[dice.bounded(int(data.bills.size()))];
            line.name = bill.name.toUpper() + pick(noise);
            // Up to 3.00 either side of the bill. Bills start at 5.00, so the line stays negative.
            line.amount = -(bill.amount + dice.bounded(-300, 300) / 100.0);
            // Reaches 39 days past the due date, so a line may belong to the next occurrence of a
            // monthly or weekly bill.
            line.date = bill.dueDate.date().addDays(dice.bounded(-9, 40));
            break;
        }
        case 3: {
            const IncomeSource &source = data.incomeSources[dice.bounded(int(data.incomeSources.size()))];
            line.name = source.name + pick(noise);
            line.amount = source.amount + dice.bounded(-500, 500) / 100.0;
            line.date = source.nextDate.date().addDays(dice.bounded(-9, 40));
            break;
        }
        case 4: {
            const DailyExpense &expense = data.expenses[dice.bounded(int(data.expenses.size()))];
            line.name = expense.description;
            // The exact amount within four days either side, aimed at the duplicate check by
            // looks.
            line.amount = -expense.amount;
            line.date = expense.date.date().addDays(dice.bounded(-4, 5));
            break;
        }
        case 5: {
            // A payee learnt earlier, near what its bill or income expects.
            const int which = dice.bounded(4);
            const Bill &bill = data.bills[which == 0 ? 0 : 3];
            const IncomeSource &source = data.incomeSources[1];
            line.name = QStringList{"LBH COUNCIL TAX DD", "BT GROUP", "ACME LTD BACS", "COSTA 12"}[which];
            line.amount = which == 2 ? source.amount : -(which == 3 ? pounds(1, 30) : bill.amount);
            line.date = (which == 2 ? source.nextDate : bill.dueDate).date().addDays(dice.bounded(-9, 40));
            break;
        }
        case 6:
            // Blank names, a name of digits only, zero amounts and missing dates, drawn separately
            // so that one line can have several problems or none.
            line.name = pick({"", "   ", "4411", "Tesco"});
            line.amount = dice.bounded(3) ? -20.0 : 0.0;
            if (dice.bounded(3) == 0)
                line.date = QDate();
            break;
        default:
            line.name = pick(expenseNames) + pick(noise);
            line.amount = dice.bounded(4) ? -20.0 : 20.0;
            break;
        }
        if (dice.bounded(4) == 0)
            line.transactionId = pick({"P", "R", "E", "T"}) + QString::number(dice.bounded(60));
        // Memos borrow words such as "Netflix" from bill names. plainMatch takes its key from the
        // name alone, so a memo must not lead a line to a bill.
        if (dice.bounded(4) == 0)
            line.memo = pick({"Netflix", "CARD PAYMENT", "car park"});
        g.account.lines.append(line);
        // The copy keeps its bank id if it has one and is then a duplicate by id. Without one it
        // gets the next repeat number.
        if (dice.bounded(10) == 0)
            g.account.lines.append(line);  // the same line again
    }
    return g;
}

}  // namespace

class TestStatementMatchPlain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { orbitra::test::initTestSupport(); }

    // One row for each seed, named after it, so a failure tells which household to generate again.
    void matchesThePlainPass_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 24; ++seed)
            QTest::addRow("household %u", seed) << seed;
    }
    void matchesThePlainPass()
    {
        QFETCH(quint32, seed);
        const Generated g = generate(seed);
        const StatementMatch match = matchStatement(g.data, g.account);
        QStringList proposed;
        int bills = 0, incomes = 0, duplicates = 0;
        for (const MatchedLine &m : match.lines) {
            proposed.append(proposal(m));
            bills += m.fate == LineFate::PaysBill;
            incomes += m.fate == LineFate::Income;
            duplicates += !m.duplicateOf.isEmpty();
        }
        // The statement is made to reach records: a generator that stopped doing so would
        // compare nothing.
        QVERIFY(bills > 0 && incomes > 0 && duplicates > 0);
        // plainMatch answers in statement order, so match.lines has to be in that order too, and a
        // differing index is the index of the line in the statement.
        QCOMPARE(proposed, plainMatch(g.data, g.account));
    }
};

QTEST_GUILESS_MAIN(TestStatementMatchPlain)
#include "tst_statementmatchplain.moc"
