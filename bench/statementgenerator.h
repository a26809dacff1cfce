#pragma once

#include "core/datetime.h"
#include "core/payload.h"
#include "money/statement.h"

namespace orbitra {

// A bank statement over a household, for benchmarks and sample screens: `lines` lines over
// the weeks before `today`, oldest first. About one in ten pays one of the household's bills
// near its due date (within a few pence or pounds), one in twenty is a payday of one of its
// incomes, one in twenty repeats one of its expenses a day later (a duplicate), and the rest
// are card payments at shops whose names carry store numbers. With `ids`, every line has a
// transaction id, as OFX gives; without, none, as most CSV files. The same arguments give
// the same statement.
StatementAccount generateStatement(const StoreData &household, int lines, quint32 seed, const DateTime &today,
                                   bool ids = true);

}  // namespace orbitra
