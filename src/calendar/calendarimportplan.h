#pragma once

#include "calendar/calendarimport.h"
#include "core/payload.h"
#include "core/records.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace orbitra {

class Clock;
class OrbitraStore;

// What an .ics file's events become: one calendar item each, and whether the household has it
// already. Pure functions over a file read and the records, safe off the UI thread.

enum class CalendarImportFate { New, AlreadyThere };

struct CalendarImportRow {
    OrbitraReminder item;  // no id yet: adding gives it one
    QStringList notes;     // what the item could not keep of the event
    CalendarImportFate fate = CalendarImportFate::New;
    bool included = true;  // the review's tick; starts ticked for new rows only
};

struct CalendarImportPlan {
    QList<CalendarImportRow> rows;  // in the file's order
    QStringList skipped;            // components left out, as the reader named them
    std::optional<QDate> firstDay;  // the earliest and latest start among the rows
    std::optional<QDate> lastDay;
    int newCount = 0;
    int alreadyCount = 0;
};

// The item an event becomes, with the notes of what it loses (a simplified repeat, skipped
// dates the rule cannot hold).
CalendarImportRow calendarImportRow(const CalendarFileEvent &event, const QTimeZone &userZone);

// Every event of the file as a row. A row is already there when its UID is one of this
// household's own exports of a record that still exists, when an item (open or done) has the
// same title (trimmed, any case) and start, or when an earlier row of the file is that same
// event: importing a file twice, or two files sharing events, adds each event once.
CalendarImportPlan planCalendarImport(const CalendarFileRead &read, const StoreData &data,
                                      const QTimeZone &userZone);

// The ticked rows' items appended to the data, each with a fresh id; answers how many.
int addImportedItems(StoreData &data, const QList<CalendarImportRow> &rows, const Clock &clock);

// "Added 12 calendar items": the undo step's name as well.
QString importedItemsText(int count);

// The ticked rows added as one change: one save, one notification re-plan, one undo step.
// Answers how many were added. A failed save is thrown and changes nothing.
QCoro::Task<int> importCalendarRows(OrbitraStore &store, QList<CalendarImportRow> rows);

}  // namespace orbitra
