// Pictures of the Home tab over the sample household: the top of the day, the cards further
// down, and the quick add sheet.

#include "shots.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QQuickItem *homePage(QQuickWindow *window)
{
    if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
        shell->setProperty("index", 0);
    return window->findChild<QQuickItem *>(QStringLiteral("homePage"));
}

std::function<void(QQuickWindow *)> scrolledTo(qreal y)
{
    return [y](QQuickWindow *window) { scrollPageTo(homePage(window), y); };
}

}  // namespace

QList<Shot> homeShots()
{
    return {
        {QStringLiteral("home-page"), scrolledTo(0)},
        {QStringLiteral("home-cards"), scrolledTo(100000)},
        {QStringLiteral("home-quick-add"),
         [](QQuickWindow *window) {
             scrollPageTo(homePage(window), 0);
             if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
                 QMetaObject::invokeMethod(shell, "quickAdd");
         },
         [](QQuickWindow *window) {
             if (auto *sheet = window->findChild<QObject *>(QStringLiteral("quickAddSheet")))
                 QMetaObject::invokeMethod(sheet, "close", Q_ARG(QVariant, QVariant()));
             settle(300);
         }},
    };
}
