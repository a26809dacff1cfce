#include "calendar/calendarexport.h"

#include "calendar/calendarentries.h"
#include "calendar/icalendar.h"
#include "core/diagnostics.h"
#include "core/store.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

namespace orbitra {

QFuture<QByteArray> buildCalendarIcs(const OrbitraStore &store, const QDateTime &stampUtc)
{
    // The store's lists copy themselves before any change, so the worker makes the entries
    // from a fixed snapshot while the store goes on, and the screen waits for none of it.
    auto lists = std::make_shared<CalendarLists>();
    lists->reminders = store.reminders();
    lists->bills = store.bills();
    lists->incomeSources = store.incomeSources();
    lists->vehicles = store.vehicles();
    lists->documents = store.documents();
    return QtConcurrent::run([lists = std::move(lists), stampUtc]() mutable {
        auto entries = std::make_shared<QList<CalendarEntry>>(
            calendarEntries(lists->reminders, lists->bills, lists->incomeSources, lists->vehicles, lists->documents));
        lists.reset();
        QByteArray bytes = calendarIcs(*entries, QTimeZone::systemTimeZone(), stampUtc);
        QThreadPool::globalInstance()->start([dropped = std::move(entries)] {});
        return bytes;
    });
}

QCoro::Task<> exportCalendarIcs(QPointer<QQuickItem> sourcePage, QPointer<OrbitraStore> store,
                                std::function<void(const QString &text)> show)
{
    if (!store) {
        diagnostic(QStringLiteral("Orbitra calendar export failed: there is no store"));
        co_return;
    }
    QFuture<QByteArray> building = buildCalendarIcs(*store, QDateTime::currentDateTimeUtc());
    const QByteArray bytes = co_await building;
    const ExportTexts texts{QStringLiteral("Export Orbitra calendar"), QStringLiteral("Calendar exported."),
                            QStringLiteral("Could not export calendar: ")};
    QCoro::Task<> saving = saveExport(sourcePage, texts, calendarIcsFileName(), bytes, std::move(show));
    co_await std::move(saving);
}

CalendarExport::CalendarExport(QObject *parent) : FileExport(parent) {}

void CalendarExport::exportCalendar(OrbitraStore *store, QQuickItem *sourcePage)
{
    const QPointer<OrbitraStore> held(store);
    const QPointer<QQuickItem> page(sourcePage);
    start(page, [held, page](std::function<void(const QString &)> show) {
        return exportCalendarIcs(page, held, std::move(show));
    });
}

}  // namespace orbitra
