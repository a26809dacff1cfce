#pragma once

#include <QList>

namespace orbitra {

// A history entry (a payment, a receipt, a contribution, a job) is named by its position in
// its record's list together with the entry as the caller last saw it: payments have no id,
// and a whole-value match also refuses an entry that changed meanwhile. Answers where that
// entry is now: at `index` when it is still there, else its first copy elsewhere (an earlier
// entry went in between); -1 when it is gone or was changed.
template <typename Entry>
qsizetype historyPosition(const QList<Entry> &entries, qsizetype index, const Entry &seen)
{
    if (index >= 0 && index < entries.size() && entries[index] == seen)
        return index;
    return entries.indexOf(seen);
}

}  // namespace orbitra
