# Calendar items and their entries, .ics export: operations, editors and screens.
orbitra_sources(calendar
  CPP
    calendarentries.cpp
    calendarexport.cpp
    calendarpagemodel.cpp
    icalendar.cpp
    remindereditor.cpp
    reminderoperations.cpp
  QML
    CalendarAgendaCard.qml
    CalendarDayCell.qml
    CalendarDialogs.qml
    CalendarEntryOpener.qml
    CalendarPage.qml
    ReminderDialog.qml
    RepeatEditor.qml)
