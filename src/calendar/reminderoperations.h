#pragma once

#include "core/records.h"

#include <QCoroTask>

namespace orbitra {

class OrbitraStore;

// The calendar items' changes. Each announces, saves and re-plans notifications; a failed
// save is thrown to the caller. Arguments are taken by value: an operation outlives its
// caller's statement at every wait, and after each wait finds its item again by id.

QCoro::Task<> addReminder(OrbitraStore &store, QString title, DateTime when, QList<int> warningMinutes,
                          bool allDay, QString category, QString location, QString notes, QString recurrence);
// The same for a whole item, its end and repeat with it: it gets a fresh id and is open.
QCoro::Task<> addReminder(OrbitraStore &store, OrbitraReminder reminder);
QCoro::Task<> upsertReminder(OrbitraStore &store, OrbitraReminder reminder);
// Saves and re-plans even when no item has this id.
QCoro::Task<> deleteReminder(OrbitraStore &store, QString id);
// A one-off item is marked done; a repeating one moves to its first occurrence after now
// (at least one step), its end along with it, and stays open, until its rule has ended, when
// it is marked done. Nothing happens for an unknown id.
QCoro::Task<> completeReminder(OrbitraStore &store, QString id);

}  // namespace orbitra
