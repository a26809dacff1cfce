#pragma once

#include "calendar/calendarentries.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace orbitra {

// The calendar as an iCalendar file (RFC 5545) that other calendar programs import: one
// VEVENT per entry. Timed items carry the zone's id as TZID, described by a VTIMEZONE built
// from the zone's own transitions; bills, paydays, deadlines, expiries and all-day items are
// whole days. UIDs come from the record ids, so importing a newer export updates the same
// events. Warnings become alarms at the times the app itself would warn, and recurring
// items, bills and paydays get the matching RRULE. stampUtc is the file's DTSTAMP.
QByteArray calendarIcs(const QList<CalendarEntry> &entries, const QTimeZone &zone, const QDateTime &stampUtc);

// The name the save dialog suggests.
QString calendarIcsFileName();

}  // namespace orbitra
