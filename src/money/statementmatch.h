#pragma once

#include "core/datetime.h"
#include "core/payload.h"
#include "money/statement.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orbitra {

// What importing a bank statement does with each of its lines. Matching proposes a fate for
// every line from the household as it stands; the review lets the person change any of them;
// applying them is one change of the data (money/statementimport.h).

enum class LineFate {
    NewExpense,   // a debit becomes an expense in `category`
    PaysBill,     // a debit pays bill `recordId` for its current cycle, as "Paid & advance" does
    Income,       // a credit is income source `recordId`'s payday received
    OneOffIncome, // a credit becomes a one-off income, received at once
    Skip,         // not imported: a duplicate, a line with a problem, or the person's choice
};

struct MatchedLine {
    StatementLine line;
    LineFate fate = LineFate::Skip;
    QString category;  // NewExpense: the expense's category
    QString recordId;  // PaysBill, Income: the bill or income source
    // What the imported record stores as its origin: the bank's transaction id, or "hash:"
    // and a hash of day, amount, name and how many such lines came before it in the file.
    QString originId;
    // Why a line is skipped without the person saying so; empty otherwise.
    QString duplicateOf;  // "Duplicate of Tesco on 3 Mar 2025"
    QString problem;      // "No date", "Amount is £0.00", "No name"
    bool categoryLearnt = false;  // the category came from an earlier correction

    bool flagged() const { return !problem.isEmpty(); }
};

struct StatementMatch {
    QString account;
    QList<MatchedLine> lines;  // in the file's order
    bool cancelled = false;
};

// How near an amount and a date must be for a debit to pay a bill, or a credit to be an
// income's payday: within 10% or £2 of the expected amount, whichever is larger, and within
// 7 days of the due date.
inline constexpr double matchShare = 0.10;
inline constexpr double matchFloor = 2.0;
inline constexpr int matchDays = 7;
// A line without the bank's id is a duplicate of a record of the same amount within 3 days
// whose name is similar.
inline constexpr int duplicateDays = 3;

bool amountMatches(double expected, double actual);

// The payee key a correction is learnt under: lower case, digits and punctuation dropped,
// spaces collapsed, so that "TESCO STORES 3297" and "Tesco Stores 0412" are one payee.
QString payeeKey(const QString &name);
// Whether two payee keys name the same payee: equal, one inside the other as whole words,
// or the same first word of at least three letters.
bool similarPayees(const QString &a, const QString &b);

// What earlier reviews taught, kept with the records: payee key to category, bill id or
// income source id. Stored in the payload as "statementPayees" (older versions keep it).
struct LearntPayees {
    QHash<QString, QString> categories;
    QHash<QString, QString> bills;
    QHash<QString, QString> incomes;

    bool isEmpty() const { return categories.isEmpty() && bills.isEmpty() && incomes.isEmpty(); }
    friend bool operator==(const LearntPayees &, const LearntPayees &) = default;
};
LearntPayees learntPayees(const StoreData &data);
void setLearntPayees(StoreData &data, const LearntPayees &payees);

// The origin id of a line without the bank's own, from its day, amount, name and how many
// equal lines came before it in the same file (so that two coffees on one day stay two).
QString contentOriginId(const StatementLine &line, int repeat);

// A new expense's category by the category rules: from the name, else from the memo.
QString lineCategory(const StatementLine &line);

// Proposes a fate for every line. Near-linear in lines and records: records are found
// through indexes by payee word and by amount in pence, never by a pass per line. progress,
// when given, is called now and then with the lines done and the total; answering false
// stops the match, which then comes back with cancelled set. Safe on any thread: it reads
// only what it is given, and to make the lines' content ids borrows up to three threads of
// the global pool that are free at the time (it never waits for one).
StatementMatch matchStatement(const StoreData &data, const StatementAccount &account,
                              const std::function<bool(qsizetype done, qsizetype total)> &progress = {});

// The bills (or, for a credit, the income sources) a line could pay besides its proposal,
// nearest in amount first, for the review's choice: amount within the tolerance, any date.
QList<QString> otherCandidates(const StoreData &data, const StatementLine &line, int limit);

}  // namespace orbitra
