#pragma once

#include "core/fileexport.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orbitra {

class OrbitraStore;

// The calendar's iCalendar file as it stands now: the entries are taken here, the text is
// made on a worker, and the entries are freed on another one, which nothing waits for (for a
// large calendar that is many milliseconds).
QFuture<QByteArray> buildCalendarIcs(const OrbitraStore &store, const QDateTime &stampUtc);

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
