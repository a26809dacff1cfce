// Pictures of the calendar item dialog: adding, and editing one of the sample household's
// items, at the top of its form and scrolled to its end.

#include "shots.h"

#include "calendar/remindereditor.h"
#include "core/store.h"

#include <QQmlComponent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>
#include <cstdio>

using namespace orbitra;

namespace {

QPointer<QObject> openDialog;

// Opens the dialog as the screens do, through the Dialogs singleton.
std::function<void(QQuickWindow *)> reminderDialog(bool editing, bool toEnd)
{
    return [=](QQuickWindow *window) {
        auto *store = window->property("store").value<OrbitraStore *>();
        QQmlEngine *engine = qmlEngine(window);
        if (!store || !engine)
            return;
        QVariant existing;
        if (editing) {
            // A timed, repeating item with a location shows every row of the form.
            for (const OrbitraReminder &reminder : store->reminders()) {
                if (!reminder.done && !reminder.allDay && reminder.recurrence != QLatin1String("none")) {
                    existing = reminderValue(reminder);
                    break;
                }
            }
            if (!existing.isValid() && !store->reminders().isEmpty())
                existing = reminderValue(store->reminders().first());
        }
        // Through a line of QML, as a screen opens it: the Dialogs singleton is QML's own.
        QQmlComponent opener(engine);
        opener.setData("import QtQuick\nimport Orbitra\nQtObject { function show(context, store, existing) {"
                       " Dialogs.showReminderDialog(context, store, existing) } }",
                       QUrl(QStringLiteral("qrc:/calendarshots.qml")));
        std::unique_ptr<QObject> caller(opener.create());
        if (!caller) {
            std::fprintf(stderr, "orbitra-screens: %s\n", qPrintable(opener.errorString()));
            return;
        }
        QMetaObject::invokeMethod(caller.get(), "show", Q_ARG(QVariant, QVariant::fromValue<QObject *>(window->contentItem())),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(store)), Q_ARG(QVariant, existing));
        settle(300);
        openDialog = window->findChild<QObject *>(QStringLiteral("reminderDialog"));
        if (!toEnd || !openDialog)
            return;
        if (auto *scroll = openDialog->findChild<QQuickItem *>(QStringLiteral("dialogScroll"))) {
            const qreal most = scroll->property("contentHeight").toReal() - scroll->height();
            scroll->setProperty("contentY", std::max<qreal>(0, most));
        }
        // Keyboard focus as Tab leaves it, on the all-day row.
        if (auto *row = openDialog->findChild<QQuickItem *>(QStringLiteral("allDayRow")))
            row->forceActiveFocus(Qt::TabFocusReason);
        settle(100);
    };
}

void closeDialog(QQuickWindow *)
{
    if (openDialog)
        QMetaObject::invokeMethod(openDialog, "close");
    openDialog = nullptr;
    settle(250);
}

}  // namespace

QList<Shot> calendarShots()
{
    return {
        {QStringLiteral("calendar-item-new"), reminderDialog(false, false), closeDialog},
        {QStringLiteral("calendar-item-edit"), reminderDialog(true, false), closeDialog},
        {QStringLiteral("calendar-item-edit-end"), reminderDialog(true, true), closeDialog},
    };
}
