#pragma once

#include "core/fileexport.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orbitra {

class OrbitraStore;

// Asks where to save the calendar as an iCalendar file and writes it there, then tells the
// user through show: "Calendar exported." or "Could not export calendar: " and why. The file
// is what the calendar holds when this starts; its text is built off the UI thread. Never
// throws.
QCoro::Task<> exportCalendarIcs(QPointer<QQuickItem> sourcePage, QPointer<OrbitraStore> store,
                                std::function<void(const QString &text)> show);

// The calendar export as the Calendar screen starts it.
class CalendarExport : public FileExport {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/store.h")

public:
    explicit CalendarExport(QObject *parent = nullptr);

    Q_INVOKABLE void exportCalendar(orbitra::OrbitraStore *store, QQuickItem *sourcePage);
};

}  // namespace orbitra
