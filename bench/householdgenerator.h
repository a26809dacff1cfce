#pragma once

#include "core/datetime.h"
#include "core/payload.h"

namespace orbitra {

// A believable British household for benchmarks and sample screens.
//
// Every one of the seven lists (bills, reminders, documents, vehicles, expenses, income
// sources, savings goals) gets recordsPerList records, and every bill, income source, savings
// goal and vehicle gets historyPerRecord entries of its history (payments, receipts,
// contributions, service entries), oldest first. Negative counts are taken as zero.
//
// Due and planned dates fall on either side of `today`, history before it. Moments the app
// stamps itself (payments, receipts, expenses, documents added or opened) carry
// microseconds on about two records in three, milliseconds only on the rest, as older
// versions wrote them. Identifiers are 16-digit texts counting up, unique within one call.
// Records are dealt from a dozen or more templates per list, each used once before any
// repeats, so small counts read well on screen.
//
// The same arguments give the same data, identifiers included; QRandomGenerator is the only
// source of chance, and nothing depends on the clock or the local zone. A null `today`
// throws std::invalid_argument.
StoreData generateHousehold(int recordsPerList, int historyPerRecord, quint32 seed, const DateTime &today);

}  // namespace orbitra
