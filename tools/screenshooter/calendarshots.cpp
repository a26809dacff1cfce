// Pictures of the Calendar tab over the sample household plus calendar items that show every
// state: a busy day, an overdue item, a repeating one, completed ones, and an empty day.

#include "shots.h"

#include "calendar/remindereditor.h"
#include "calendar/reminderoperations.h"
#include "core/background.h"
#include "core/clock.h"
#include "core/store.h"

#include <QDate>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

using namespace orbitra;

namespace {

// The result is null when the window has no such property or it holds another type, so callers
// test it before use.
OrbitraStore *storeOf(QQuickWindow *window)
{
    return window->property("store").value<OrbitraStore *>();
}

// Looking the page up also brings it forward: the shell is set to index 2 before the search, so
// each helper that goes through here switches tabs as well. The result is null if no item has that
// object name.
QQuickItem *calendarPage(QQuickWindow *window)
{
    if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
        shell->setProperty("index", 2);
    return window->findChild<QQuickItem *>(QStringLiteral("calendarPage"));
}

QObject *modelOf(QQuickWindow *window)
{
    QQuickItem *page = calendarPage(window);
    return page ? page->property("model").value<QObject *>() : nullptr;
}

// The title and the location are decoded as UTF-8 and may hold any characters; the id, category
// and recurrence are decoded as Latin-1 and should stay plain ASCII. End time, all-day flag and
// repeat rule are not set here, so the caller fills them in afterwards.
OrbitraReminder item(const char *id, const char *title, const DateTime &when, const char *category,
                     const char *location = "", const char *recurrence = "none", bool done = false)
{
    OrbitraReminder r;
    r.id = QString::fromLatin1(id);
    r.title = QString::fromUtf8(title);
    r.when = when;
    r.category = QString::fromLatin1(category);
    r.location = QString::fromUtf8(location);
    r.recurrence = QString::fromLatin1(recurrence);
    r.done = done;
    return r;
}

// Shots call this first, so any of them can run alone or in any order. The dentist's id serves as
// the marker: once it is in the store, a further call adds nothing.
void addPictureItems(QQuickWindow *window)
{
    OrbitraStore *store = storeOf(window);
    if (!store)
        return;
    for (const OrbitraReminder &r : store->reminders())
        if (r.id == QLatin1String("shot-dentist"))
            return;
    // The store's own clock decides what today is, so the items keep their distance from the day
    // the application shows, whatever the date of the run.
    const QDate today = store->clock().now().date();
    // The shots depend on these offsets: day 2 holds three items for the busy day, day -1 holds
    // the overdue bins, and day 5 gets nothing so that it can serve as the empty day. Moving an
    // item means checking the arguments of selectDay in the list of shots.
    QList<OrbitraReminder> items{
        item("shot-dentist", "Dentist check-up", DateTime(today.addDays(2), 14, 30), "Health", "  Dental Clinic ",
             "fortnightly"),
        item("shot-standup", "Team planning", DateTime(today.addDays(2), 9, 30), "Work", "Office"),
        item("shot-passport", "Renew passport photos", DateTime(today.addDays(2), 9), "Task"),
        item("shot-flight", "Flight to Edinburgh", DateTime(today.addDays(9), 7, 5), "Travel", "Gatwick North"),
        item("shot-bins", "Put the bins out", DateTime(today.addDays(-1), 19), "Task", "", "weekly"),
        item("shot-call", "Call the letting agent", DateTime(today.addDays(-2), 11), "Personal"),
        item("shot-gym", "Gym induction", DateTime(today.addDays(-6), 18), "Health", "", "none", true),
        item("shot-review", "Quarterly review", DateTime(today.addDays(-12), 10), "Work", "", "none", true),
    };
    // These follow-up lines address items by position, 0 for the dentist, 1 for the planning and 2
    // for the passport photos, so a new item belongs after those three.
    items[2].allDay = true;
    // An end time and a repeat of the kind people set.
    items[0].end = DateTime(today.addDays(2), 15, 15);
    items[0].recurrence = QStringLiteral("custom");
    // With today at 10 March 2025 the rule ends in UNTIL=20250710, a repeat every second week on
    // Monday and Wednesday for four months. It goes with the recurrence "custom", which replaces
    // the "fortnightly" given above.
    items[0].repeat = QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=")
                      + today.addMonths(4).toString(QStringLiteral("yyyyMMdd"));
    items[1].end = DateTime(today.addDays(2), 10, 30);
    OrbitraReminder trip = item("shot-trip", "Edinburgh trip", DateTime(today.addDays(9), 9), "Travel");
    trip.allDay = true;
    trip.end = DateTime(today.addDays(11), 9);
    items.append(trip);
    // The nine writes are handed over without waiting for each result. The pause after the loop
    // gives them time to arrive before a caller searches the store for an item.
    for (const OrbitraReminder &r : items)
        runInBackground(upsertReminder(*store, r), QStringLiteral("picture calendar item"));
    settle(150);
}

// Shared between the shot that opens a dialog and closeAll, which closes it. A QPointer turns null
// by itself when the dialog is destroyed, so the test there holds even if the dialog has already
// gone.
QPointer<QObject> openDialog;

void setView(QQuickWindow *window, const char *view)
{
    if (QQuickItem *page = calendarPage(window))
        page->setProperty("view", QString::fromLatin1(view));
}

// Brings the page back to a common starting point after a shot: month view, no dialog, today
// selected, scrolled to the top. The added items stay in the store for the shots that follow.
void closeAll(QQuickWindow *window)
{
    setView(window, "Month");
    if (openDialog)
        QMetaObject::invokeMethod(openDialog, "close");
    openDialog = nullptr;
    settle(200);
    if (QObject *model = modelOf(window))
        QMetaObject::invokeMethod(model, "goToday");
    scrollPageTo(calendarPage(window), 0);
}

// Returns a function to be run later, so both arguments are captured by value. Day 0 is today and
// negative days lie in the past.
std::function<void(QQuickWindow *)> selectDay(int daysFromToday, qreal scroll)
{
    return [=](QQuickWindow *window) {
        addPictureItems(window);
        QObject *model = modelOf(window);
        OrbitraStore *store = storeOf(window);
        if (!model || !store)
            return;
        model->setProperty("selectedDay", store->clock().now().date().addDays(daysFromToday));
        // The page gets time to show the new day first, since its contents can change height and
        // the scroll position is meant for the new layout.
        settle(100);
        scrollPageTo(calendarPage(window), scroll);
    };
}

// The dentist's item (timed, repeating, with a location: every row of the form) opened as a
// tap on its card opens it.
// scrollTo: nothing (the top), "end" (the bottom) or the objectName of a row to scroll to.
std::function<void(QQuickWindow *)> editItem(const char *scrollTo)
{
    // The capture copies the pointer and not the text, so scrollTo must outlive the returned
    // function. String literals do; a temporary buffer would not.
    return [=](QQuickWindow *window) {
        addPictureItems(window);
        OrbitraStore *store = storeOf(window);
        QQuickItem *page = calendarPage(window);
        if (!store || !page)
            return;
        for (const OrbitraReminder &r : store->reminders()) {
            if (r.id != QLatin1String("shot-dentist"))
                continue;
            const QVariantMap entry{{QStringLiteral("kind"), QStringLiteral("reminder")},
                                    {QStringLiteral("record"), reminderValue(r)}};
            // The page hands its dialog back inside a QVariant. If the call fails, the variant
            // stays invalid, openDialog becomes null, and the test after the pause ends the
            // function.
            QVariant dialog;
            QMetaObject::invokeMethod(page, "openEntry", Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, entry));
            openDialog = dialog.value<QObject *>();
        }
        settle(300);
        if (!scrollTo || !openDialog)
            return;
        const bool toEnd = QLatin1String(scrollTo) == QLatin1String("end");
        if (auto *scroll = openDialog->findChild<QQuickItem *>(QStringLiteral("dialogScroll"))) {
            // The furthest useful scroll position: content of 900 in a view of 500 gives 400,
            // while content of 300 would give -200 and is held at 0.
            const qreal most = std::max<qreal>(0, scroll->property("contentHeight").toReal() - scroll->height());
            qreal y = most;
            auto *row = openDialog->findChild<QQuickItem *>(QString::fromLatin1(scrollTo));
            auto *content = scroll->property("contentItem").value<QQuickItem *>();
            // The row's top is translated into the content's coordinates and 8 is taken off to
            // leave a small gap above it. With a limit of 400, a row at 350 scrolls to 342 and one
            // at 450 stops at 400. A row that is not found leaves the form at its end.
            if (!toEnd && row && content)
                y = std::min(most, row->mapToItem(content, QPointF(0, 0)).y() - 8);
            scroll->setProperty("contentY", y);
        }
        if (!toEnd)
            return;
        // Keyboard focus as Tab leaves it, on the all-day row.
        if (auto *row = openDialog->findChild<QQuickItem *>(QStringLiteral("allDayRow")))
            row->forceActiveFocus(Qt::TabFocusReason);
    };
}

// A club's calendar file over the picture household: the dentist's visit is there already, one
// repeat is simplified, one event has no date.
void importFile(QQuickWindow *window)
{
    // The household has to be there before the import, because the first event below repeats the
    // title and time of its dentist item, day 2 at 14:30.
    addPictureItems(window);
    OrbitraStore *store = storeOf(window);
    QQuickItem *page = calendarPage(window);
    QObject *importer = page ? page->findChild<QObject *>(QStringLiteral("calendarImporter")) : nullptr;
    if (!store || !importer)
        return;
    const QDate today = store->clock().now().date();
    const auto day = [&](int days) { return today.addDays(days).toString(QStringLiteral("yyyyMMdd")); };
    // The colon is part of the result, so with today at 10 March 2025, at(2, "T143000") gives
    // ":20250312T143000", ready to follow a property name.
    const auto at = [&](int days, const char *time) { return QLatin1Char(':') + day(days) + QLatin1String(time); };
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"), QStringLiteral("PRODID:-//Club//EN")};
    // The start text carries its own separator, which lets one caller pass a plain time and
    // another a VALUE=DATE parameter. An empty start leaves DTSTART out altogether. The extra
    // lines go in before END:VEVENT, so a whole nested alarm can be passed that way.
    const auto event = [&](const QString &uid, const QString &summary, const QString &start, const QStringList &more) {
        lines << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:") + uid << QStringLiteral("SUMMARY:") + summary;
        if (!start.isEmpty())
            lines << QStringLiteral("DTSTART") + start;  // ":…" or ";VALUE=DATE:…"
        lines << more << QStringLiteral("END:VEVENT");
    };
    event(QStringLiteral("d@club"), QStringLiteral("Dentist check-up"), at(2, "T143000"), {});
    event(QStringLiteral("s@club"), QStringLiteral("Swimming lesson"), at(1, "T070000"),
          {QStringLiteral("DTEND:") + day(1) + QStringLiteral("T080000"), QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=TU,TH"),
           QStringLiteral("LOCATION:Leisure centre")});
    event(QStringLiteral("q@club"), QStringLiteral("Quiz night"), at(4, "T200000"),
          {QStringLiteral("RRULE:FREQ=MONTHLY;BYMONTHDAY=1,15"), QStringLiteral("EXDATE:") + day(18) + QStringLiteral("T200000")});
    // In iCalendar the end date of an all-day event is exclusive, so this fair covers days 20, 21
    // and 22.
    event(QStringLiteral("f@club"), QStringLiteral("Summer fair"), QStringLiteral(";VALUE=DATE:") + day(20),
          {QStringLiteral("DTEND;VALUE=DATE:") + day(23)});
    event(QStringLiteral("a@club"), QStringLiteral("AGM"), at(30, "T190000"),
          {QStringLiteral("BEGIN:VALARM"), QStringLiteral("ACTION:DISPLAY"), QStringLiteral("TRIGGER:-PT1H"),
           QStringLiteral("DESCRIPTION:AGM"), QStringLiteral("END:VALARM")});
    event(QStringLiteral("x@club"), QStringLiteral("Date to be confirmed"), {}, {});
    // The empty last entry makes the join below end the text with a line break after
    // END:VCALENDAR, as each line of the format ends in CR LF.
    lines << QStringLiteral("END:VCALENDAR") << QString();
    // The text goes straight to the importer with a file name beside it, so no file has to be
    // written or picked.
    QMetaObject::invokeMethod(importer, "loadText", Q_ARG(QString, lines.join(QStringLiteral("\r\n"))),
                              Q_ARG(QString, QStringLiteral("swimming-club.ics")));
    settle(400);
    openDialog = window->findChild<QObject *>(QStringLiteral("calendarImportDialog"));
}

}  // namespace

// Each entry gives a name, a function that sets the scene and one that clears it away. State that
// closeAll does not reset, such as the filter of the bills shot, has to be put back by that shot's
// own clean-up.
QList<Shot> calendarShots()
{
    return {
        {QStringLiteral("calendar-page"), selectDay(0, 0), closeAll},
        {QStringLiteral("calendar-busy-day"), selectDay(2, 560), closeAll},
        {QStringLiteral("calendar-overdue-day"), selectDay(-1, 560), closeAll},
        {QStringLiteral("calendar-empty-day"), selectDay(5, 560), closeAll},
        {QStringLiteral("calendar-lists"),
         [](QQuickWindow *window) {
             selectDay(0, 0)(window);
             if (auto *header = calendarPage(window)->findChild<QQuickItem *>(QStringLiteral("completedHeader")))
                 QMetaObject::invokeMethod(header, "clicked");
             // The completed list needs time to open before the scroll, or the bottom of the page
             // would be measured without it.
             settle(100);
             scrollPageTo(calendarPage(window), 1e9);
         },
         closeAll},
        {QStringLiteral("calendar-bills-chip"),
         [](QQuickWindow *window) {
             selectDay(0, 0)(window);
             if (QObject *model = modelOf(window))
                 model->setProperty("filter", QStringLiteral("Bills"));
             scrollPageTo(calendarPage(window), 300);
         },
         [](QQuickWindow *window) {
             if (QObject *model = modelOf(window))
                 model->setProperty("filter", QStringLiteral("All"));
             closeAll(window);
         }},
        // The week and the day of the busy day, opened at its first item.
        {QStringLiteral("calendar-week"),
         [](QQuickWindow *window) {
             // The day is chosen before the view changes, so that the week or day view opens on
             // the busy day.
             selectDay(2, 0)(window);
             setView(window, "Week");
             settle(150);
             scrollPageTo(calendarPage(window), 120);
         },
         closeAll},
        {QStringLiteral("calendar-day"),
         [](QQuickWindow *window) {
             selectDay(2, 0)(window);
             setView(window, "Day");
             settle(150);
             scrollPageTo(calendarPage(window), 120);
         },
         closeAll},
        {QStringLiteral("calendar-item-add"),
         [](QQuickWindow *window) {
             addPictureItems(window);
             QVariant dialog;
             if (QQuickItem *page = calendarPage(window))
                 QMetaObject::invokeMethod(page, "addItem", Q_RETURN_ARG(QVariant, dialog));
             openDialog = dialog.value<QObject *>();
         },
         closeAll},
        {QStringLiteral("calendar-item-edit"), editItem(nullptr), closeAll},
        {QStringLiteral("calendar-item-times"), editItem("dateRow"), closeAll},
        {QStringLiteral("calendar-item-repeat"), editItem("repeatsField"), closeAll},
        {QStringLiteral("calendar-item-edit-end"), editItem("end"), closeAll},
        {QStringLiteral("calendar-import"), importFile, closeAll},
    };
}
