#pragma once

#include "money/statementmatch.h"

#include <QCoroTask>

namespace orbitra {

class Clock;
class OrbitraStore;

// Puts the lines' fates into the data: an expense per new expense, "Paid & advance" on the
// bill a line pays, a receipt on the income it is, a one-off income already received for
// any other credit; each new movement names its origin. What the person chose is learnt
// for the next review under the line's payee key: a category other than the rules give, a
// bill or an income whose name does not already match. Skipped lines change nothing.
// Answers how many lines were imported.
int applyStatement(StoreData &data, const StatementMatch &match, const Clock &clock);

// The import as one change: one save, one re-plan of notifications, one undo step
// "Imported N transactions". Answers N. A failed save is thrown to the caller.
QCoro::Task<int> importStatement(OrbitraStore &store, StatementMatch match);

// "Imported 1 transaction", "Imported 12 transactions".
QString importedText(int count);

}  // namespace orbitra
