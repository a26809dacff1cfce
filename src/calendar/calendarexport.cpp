/*
 * Turns the store's calendar into iCalendar bytes on a worker thread and passes them to the shared
 * save dialogue flow. CalendarExport starts the coroutine, which awaits buildCalendarIcs() and
 * then saveExport().
 */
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
    return QtConcurrent::run([lists = CalendarLists::of(store), stampUtc] {
        // Held by a shared pointer so that ownership can move into the task below. That task has
        // an empty body: destroying it is what frees the entries, after the bytes are ready.
        auto entries = std::make_shared<QList<CalendarEntry>>(CalendarTimeline(lists).entries());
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
    // The snapshot is taken here, before the first wait, and the store is not used again, so it
    // may change or go away meanwhile.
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
    // Guarded pointers turn null if the object is deleted while the export runs.
    const QPointer<OrbitraStore> held(store);
    const QPointer<QQuickItem> page(sourcePage);
    start(page, [held, page](std::function<void(const QString &)> show) {
        return exportCalendarIcs(page, held, std::move(show));
    });
}

}  // namespace orbitra
