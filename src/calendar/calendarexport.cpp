#include "calendar/calendarexport.h"

#include "calendar/calendarentries.h"
#include "calendar/icalendar.h"
#include "core/diagnostics.h"
#include "core/store.h"

#include <QCoroFuture>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

namespace orbitra {

QCoro::Task<> exportCalendarIcs(QPointer<QQuickItem> sourcePage, QPointer<OrbitraStore> store,
                                std::function<void(const QString &text)> show)
{
    if (!store) {
        diagnostic(QStringLiteral("Orbitra calendar export failed: there is no store"));
        co_return;
    }
    // The entries share the store's lists, which copy themselves before any change, so the
    // worker reads a fixed snapshot while the store goes on. The worker holds the only copy, so
    // that the entries are freed there too: for a large calendar that is many milliseconds.
    QList<CalendarEntry> entries = calendarEntries(*store);
    const QDateTime stamp = QDateTime::currentDateTimeUtc();
    QFuture<QByteArray> building = QtConcurrent::run([held = std::move(entries), stamp]() mutable {
        const QList<CalendarEntry> entries = std::move(held);
        return calendarIcs(entries, QTimeZone::systemTimeZone(), stamp);
    });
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
