// Pictures of the Home tab over the sample household: the top of the day, the cards further
// down, and the quick add sheet.

#include "shots.h"

#include "core/clock.h"
#include "core/store.h"
#include "core/undohistory.h"
#include "money/categorybudgets.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

using namespace orbitra;

namespace {

// Switches the shell to index 0 before looking for the page, so the scrolling helpers also bring
// this tab forward.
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

// A null page, a missing property or an object of another class all end in null, so one test by
// the caller covers them.
OrbitraStore *storeOf(QQuickItem *page)
{
    return page ? qobject_cast<OrbitraStore *>(page->property("store").value<QObject *>()) : nullptr;
}

}  // namespace

QList<Shot> homeShots()
{
    return {
        {QStringLiteral("home-page"), scrolledTo(0)},
        {QStringLiteral("home-cards"), scrolledTo(100000)},
        // The money card naming a category past its limit: an expense and a limit under it,
        // undone afterwards.
        {QStringLiteral("home-over-budget"),
         [](QQuickWindow *window) {
             QQuickItem *page = homePage(window);
             OrbitraStore *store = storeOf(page);
             auto *card = page ? page->findChild<QQuickItem *>(QStringLiteral("moneySummary")) : nullptr;
             if (!store || !card)
                 return;
             const DailyExpense trainers{QStringLiteral("shot-home"), QStringLiteral("Trainers"), 54.99,
                                         store->clock().now(), QStringLiteral("Shopping"), {}};
             // Waits for the expense to be stored before the limit is set. This fixes the order of
             // the two changes: 54.99 spent against a limit of 50 puts Shopping 4.99 over.
             QCoro::waitFor(store->upsertRecord(trainers, Replan::No));
             QCoro::waitFor(setCategoryBudgets(*store, {{QStringLiteral("Shopping"), 50}}));
             settle(200);
             // Stops 200 short of the card to leave some of the page visible above it: a card at
             // 900 gives a position of 700.
             scrollPageTo(page, card->mapToItem(page, {0, 0}).y() - 200);
         },
         [](QQuickWindow *window) {
             // One undo for each of the two changes, the limit first and then the expense. Another
             // write in the set-up would need another step here.
             if (OrbitraStore *store = storeOf(homePage(window)))
                 for (int step = 0; step < 2; ++step)
                     QCoro::waitFor(UndoHistory::of(*store).undoLast());
             scrollPageTo(homePage(window), 0);
             settle(200);
         }},
        {QStringLiteral("home-quick-add"),
         [](QQuickWindow *window) {
             scrollPageTo(homePage(window), 0);
             if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
                 QMetaObject::invokeMethod(shell, "quickAdd");
         },
         [](QQuickWindow *window) {
             // The sheet's close function is called with one argument, so an empty QVariant is
             // passed to match it.
             if (auto *sheet = window->findChild<QObject *>(QStringLiteral("quickAddSheet")))
                 QMetaObject::invokeMethod(sheet, "close", Q_ARG(QVariant, QVariant()));
             settle(300);
         }},
    };
}
