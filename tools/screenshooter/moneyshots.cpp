// Pictures of the Money tab scrolled through its sections, its + menu, each money dialog,
// new and editing, and the message a deleted expense leaves.

#include "shots.h"

#include "core/clock.h"
#include "core/store.h"
#include "core/undohistory.h"
#include "money/categorybudgets.h"
#include "money/moneyfigures.h"

#include <QCoroTask>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace orbitra;

namespace {

// Each shot goes to the Money tab through moneyPage, brings the page to one state and, in its
// finish step, takes that state back, because the shots run in turn on one window and one store.
// Dialogs are opened by calling the page's own QML functions by name, and a shared guarded pointer
// hands each one from the prepare step to the finish step that closes it. Shots that change
// records reach the store through the page and give the changes back through UndoHistory.
// moneyShots puts the builders' results in order.
QQuickItem *moneyPage(QQuickWindow *window)
{
    auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell"));
    if (!shell)
        return nullptr;
    // The tab's page is built on its first visit, here.
    shell->setProperty("index", 1);
    return shell->findChild<QQuickItem *>(QStringLiteral("moneyPage"));
}

// Turns a fraction of the scrollable distance into an offset. With content 2000 high in a view of
// 800 the room is 1200, so 0.3 scrolls to 360 and 1 to the very bottom. Content shorter than the
// view makes the room negative, and the offset is then held at 0.
void scrollTo(QQuickWindow *window, double fraction)
{
    QQuickItem *page = moneyPage(window);
    if (!page)
        return;
    auto *flick = page->findChild<QQuickItem *>(QStringLiteral("pageFlickable"));
    if (!flick)
        return;
    const double room = flick->property("contentHeight").toDouble() - flick->height();
    flick->setProperty("contentY", std::max(0.0, room * fraction));
}

// The QML property is read as a plain QObject and cast, so a missing page, an unset property or an
// object of another type all come back as null. Callers test for that.
OrbitraStore *storeOf(QQuickItem *page)
{
    return page ? qobject_cast<OrbitraStore *>(page->property("store").value<QObject *>()) : nullptr;
}

// The id of the first record of a kind in the sample household, for the editing pictures.
QString firstId(OrbitraStore *store, const QString &kind)
{
    if (!store)
        return {};
    if (kind == QLatin1String("bill") && !store->bills().isEmpty())
        return store->bills().first().id;
    if (kind == QLatin1String("income") && !store->incomeSources().isEmpty())
        return store->incomeSources().first().id;
    if (kind == QLatin1String("expense") && !store->expenses().isEmpty())
        return store->expenses().first().id;
    // A contribution is made to a goal, so both kinds give the goal's id.
    if ((kind == QLatin1String("goal") || kind == QLatin1String("contribution")) && !store->savingsGoals().isEmpty())
        return store->savingsGoals().first().id;
    return {};
}

// `typed` (editor property, value) pairs are set on the dialog's editor before the picture,
// and with `press` the main button is pressed, for the lines of a refused save.
Shot dialogShot(const QString &name, const QString &kind, bool editing,
                const QList<QPair<const char *, QString>> &typed = {}, bool press = false)
{
    // Both functions of the shot hold this pointer by shared ownership, so the dialog set in
    // prepare is the one seen in finish, even in copies of the shot. The QPointer inside turns
    // null if the dialog is destroyed in between.
    auto open = std::make_shared<QPointer<QObject>>();
    return {name,
            [kind, editing, open, typed, press](QQuickWindow *window) {
                QQuickItem *page = moneyPage(window);
                if (!page)
                    return;
                // Puts the same part of the page behind every dialog, wherever the last shot left
                // it.
                scrollTo(window, 0);
                // An invalid QVariant reaches QML as undefined, which marks a new record. An id
                // that was looked up but not found is an empty string instead.
                const QVariant id = editing ? QVariant(firstId(storeOf(page), kind)) : QVariant();
                QVariant dialog;
                // QML functions take and return QVariant, so the arguments and the result must be
                // declared with that type for the call to match.
                QMetaObject::invokeMethod(page, "openDialog", Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, kind),
                                          Q_ARG(QVariant, id));
                *open = dialog.value<QObject *>();
                QObject *editor = *open ? (*open)->property("editor").value<QObject *>() : nullptr;
                // The names must be properties the editor declares: setProperty with an unknown
                // name only adds a dynamic property, and the field on screen stays as it was.
                for (const auto &[property, value] : typed) {
                    if (editor)
                        editor->setProperty(property, value);
                }
                // The dialog gets time to open before the button is pressed. The pointer is tested
                // because it may be null when openDialog returned no object.
                if (press && *open) {
                    settle(250);
                    QMetaObject::invokeMethod(*open, "save");
                }
            },
            [open](QQuickWindow *) {
                if (*open)
                    QMetaObject::invokeMethod(*open, "close");
                settle(200);
            }};
}

// The first record of a kind whose history has an entry: a paid bill, a received income, a
// goal with a contribution.
QString firstWithHistory(OrbitraStore *store, const QString &kind)
{
    if (!store)
        return {};
    // The kinds here name the entry, not the record: "payment" looks through bills and "receipt"
    // through income sources. Records without entries are passed over, so if the first two bills
    // are unpaid and the third is paid, the third one's id is returned.
    if (kind == QLatin1String("payment")) {
        for (const Bill &bill : store->bills())
            if (!bill.paymentHistory.isEmpty())
                return bill.id;
    } else if (kind == QLatin1String("receipt")) {
        for (const IncomeSource &source : store->incomeSources())
            if (!source.receipts.isEmpty())
                return source.id;
    } else if (kind == QLatin1String("contribution")) {
        for (const SavingsGoal &goal : store->savingsGoals())
            if (!goal.contributions.isEmpty())
                return goal.id;
    }
    return {};
}

// The editor a history row opens, on the first entry of a record of that kind.
Shot entryShot(const QString &name, const QString &kind, const QList<QPair<const char *, QString>> &typed = {})
{
    auto open = std::make_shared<QPointer<QObject>>();
    return {name,
            [kind, open, typed](QQuickWindow *window) {
                QQuickItem *page = moneyPage(window);
                if (!page)
                    return;
                scrollTo(window, 0);
                QVariant dialog;
                // Entry 0 exists whenever firstWithHistory found a record, since it returns only
                // those with a history.
                QMetaObject::invokeMethod(page, "openActivity", Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, kind),
                                          Q_ARG(QVariant, firstWithHistory(storeOf(page), kind)), Q_ARG(QVariant, 0));
                *open = dialog.value<QObject *>();
                QObject *editor = *open ? (*open)->property("editor").value<QObject *>() : nullptr;
                for (const auto &[property, value] : typed) {
                    if (editor)
                        editor->setProperty(property, value);
                }
                // There is no separate flag as in dialogShot: giving any typed value also presses
                // save.
                if (!typed.isEmpty() && *open) {
                    settle(250);
                    QMetaObject::invokeMethod(*open, "save");
                }
            },
            [open](QQuickWindow *) {
                if (*open)
                    QMetaObject::invokeMethod(*open, "close");
                settle(200);
            }};
}

// The message after the first expense is deleted, as a swipe deletes it, with its Undo
// button focused when `focused`; taking the picture down undoes the delete.
Shot undoShot(const QString &name, bool focused)
{
    return {name,
            [focused](QQuickWindow *window) {
                QQuickItem *page = moneyPage(window);
                OrbitraStore *store = storeOf(page);
                // A null page needs no test of its own. It gives a null model here, and storeOf
                // and firstId pass it on as a null store and an empty id, so the shot stops at the
                // check below.
                auto *model = page ? page->property("model").value<QObject *>() : nullptr;
                const QString id = firstId(store, QStringLiteral("expense"));
                if (!model || id.isEmpty())
                    return;
                scrollTo(window, 0);
                // The argument is a QString because it has to match the parameter type of the
                // model's method, unlike the QVariant arguments of the page's QML functions.
                QMetaObject::invokeMethod(model, "deleteExpense", Q_ARG(QString, id));
                settle(300);
                if (focused) {
                    // Qt Quick controls draw their focus mark only for keyboard reasons, so the
                    // reason is given as Tab. The message is looked up from the window, not from
                    // the page.
                    if (auto *undo = window->findChild<QQuickItem *>(QStringLiteral("messageUndo")))
                        undo->forceActiveFocus(Qt::TabFocusReason);
                    settle(200);
                }
            },
            [](QQuickWindow *window) {
                if (OrbitraStore *store = storeOf(moneyPage(window)))
                    UndoHistory::of(*store).undo();
                // Moves focus off the Undo button, so the next picture does not start with it.
                window->contentItem()->forceActiveFocus();
                settle(300);
            }};
}

// The columns screen of a CSV statement, as a UK bank exports one: a preamble, paid-out and
// paid-in columns, dates that fit both orders and a name in Windows-1252, so that each of its
// questions shows.
Shot statementMappingShot(const QString &name)
{
    // Owned by the shot's functions, so the statement stays on disk between prepare and finish.
    // The folder is removed when the last copy of the shot goes.
    auto folder = std::make_shared<QTemporaryDir>();
    auto flow = std::make_shared<QPointer<QObject>>();
    return {name,
            [folder, flow](QQuickWindow *window) {
                QQuickItem *page = moneyPage(window);
                if (!page)
                    return;
                scrollTo(window, 0);
                const QString path = folder->filePath(QStringLiteral("FlexAccount_2024-02.csv"));
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    return;
                // The pound sign and the accented letter are single bytes. The literal is broken
                // after \xA3 because a hex escape takes in every hex digit that follows, so the 3
                // of 3.20 would become part of it. After \xE9 a space follows and no break is
                // needed. The balances add up from row to row: 996.80 plus 10.00 is 1,006.80, and
                // less 120.00 is 886.80. Changing an amount means changing the balances after it.
                file.write("\"Account Name:\",\"FlexAccount ****1234\"\n\"Account Balance:\",\"\xA3" "1,006.80\"\n\n"
                           "\"Date\",\"Transaction type\",\"Description\",\"Paid out\",\"Paid in\",\"Balance\"\n"
                           "\"03/02/2024\",\"Contactless\",\"Caf\xE9 Rouge\",\"\xA3" "3.20\",\"\",\"\xA3" "996.80\"\n"
                           "\"04/02/2024\",\"Bank credit\",\"REFUND AMAZON\",\"\",\"\xA3" "10.00\",\"\xA3" "1,006.80\"\n"
                           "\"05/02/2024\",\"Direct debit\",\"COUNCIL TAX\",\"\xA3" "120.00\",\"\",\"\xA3" "886.80\"\n"
                           "\"06/02/2024\",\"Card payment\",\"TESCO STORES 2041\",\"\xA3" "42.17\",\"\",\"\xA3" "844.63\"\n"
                           "\"07/02/2024\",\"Transfer\",\"J SMITH RENT SHARE\",\"\",\"\xA3" "400.00\",\"\xA3" "1,244.63\"\n"
                           "\"08/02/2024\",\"Contactless\",\"Pret A Manger\",\"\xA3" "4.50\",\"\",\"\xA3" "1,240.13\"\n");
                // Writes out what is still buffered, so the import reads the whole file.
                file.close();
                QVariant started;
                QMetaObject::invokeMethod(page, "importStatement", Q_RETURN_ARG(QVariant, started),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(path)));
                *flow = started.value<QObject *>();
                // Reading the statement takes an unknown time, so the dialog is polled for every
                // 50 ms, for 2 seconds at most. The wait ends early if the flow object is
                // destroyed.
                for (int i = 0; i < 40 && *flow && !(*flow)->property("dialog").value<QObject *>(); ++i)
                    settle(50);
                settle(300);
            },
            [flow](QQuickWindow *) {
                // The flow is not the dialog itself: the one to close is held in its property, and
                // may not be there if the import never got that far.
                if (QObject *dialog = *flow ? (*flow)->property("dialog").value<QObject *>() : nullptr)
                    QMetaObject::invokeMethod(dialog, "close");
                settle(200);
            }};
}

// The same picture with three expenses this month and limits on their categories: one past
// its limit, one near it and one well within; taking the picture down undoes them all.
Shot withLimits(Shot shot)
{
    // The original functions are copied out before they are replaced. Calling shot.prepare from
    // inside the new one would call itself.
    const auto take = shot.prepare;
    const auto after = shot.finish;
    shot.prepare = [take](QQuickWindow *window) {
        OrbitraStore *store = storeOf(moneyPage(window));
        if (!store)
            return;
        // The sample is pictured early in the month: a few days' spending first.
        const DateTime now = store->clock().now();
        // Counting these alone, with the limits set below, Shopping is past its limit at 54.99 of
        // 50, Food & Dining is near at 86.40 of 100 and Entertainment is well within at 18.50 of
        // 60. They are dated by the store's own clock, so they fall in the month being pictured.
        const QList<DailyExpense> spent = {
                {QStringLiteral("shot-1"), QStringLiteral("Weekly shop"), 86.4, now, QStringLiteral("Food & Dining"), {}},
                {QStringLiteral("shot-2"), QStringLiteral("Trainers"), 54.99, now, QStringLiteral("Shopping"), {}},
                {QStringLiteral("shot-3"), QStringLiteral("Cinema"), 18.5, now, QStringLiteral("Entertainment"), {}}};
        // Each save is awaited before the next, and all of them before the wrapped shot opens
        // anything.
        for (const DailyExpense &expense : spent)
            QCoro::waitFor(store->upsertRecord(expense, Replan::No));
        QCoro::waitFor(setCategoryBudgets(*store, {{QStringLiteral("Food & Dining"), 100},
                                                   {QStringLiteral("Shopping"), 50},
                                                   {QStringLiteral("Entertainment"), 60}}));
        settle(200);
        take(window);
    };
    shot.finish = [after](QQuickWindow *window) {
        // The wrapped shot is closed first, while its records still exist. Calling an empty
        // std::function throws, so a shot without a finish step is skipped.
        if (after)
            after(window);
        // Four steps match what prepare did: three expenses and one call that sets all the limits.
        // Adding an expense to the list above means raising this count.
        if (OrbitraStore *store = storeOf(moneyPage(window)))
            for (int step = 0; step < 4; ++step)
                QCoro::waitFor(UndoHistory::of(*store).undoLast());
        settle(200);
    };
    return shot;
}

// The page scrolled to the named item.
Shot sectionShot(const QString &name, const char *item)
{
    // Only the pointer is captured, so `item` must be a string literal or something else that
    // outlives the shot.
    return {name,
            [item](QQuickWindow *window) {
                QQuickItem *page = moneyPage(window);
                auto *flick = page ? page->findChild<QQuickItem *>(QStringLiteral("pageFlickable")) : nullptr;
                auto *target = page ? page->findChild<QQuickItem *>(QLatin1String(item)) : nullptr;
                if (!flick || !target)
                    return;
                // moneyPage may have built the page just now, so its layout gets a moment before
                // positions are read.
                settle(100);
                // Measured within the flickable's content, so the result does not depend on how
                // far the page is scrolled already.
                const double y = target->mapToItem(flick->property("contentItem").value<QQuickItem *>(), {0, 0}).y();
                const double room = flick->property("contentHeight").toDouble() - flick->height();
                // Leaves 120 pixels above the item. With a room of 1200, an item at 900 scrolls to
                // 780, while one at 1500 would ask for 1380 and gets 1200. The inner max keeps the
                // upper bound from falling below the lower one, which std::clamp requires.
                flick->setProperty("contentY", std::clamp(y - 120, 0.0, std::max(0.0, room)));
            },
            [](QQuickWindow *window) { scrollTo(window, 0); }};
}

}  // namespace

// Builds the list without touching a window, as the functions in it run later from takeShots.
// Names share prefixes so that --only can pick a group, for example money-dialog or money-entry.
QList<Shot> moneyShots()
{
    QList<Shot> shots;
    const double stops[] = {0, 0.3, 0.6, 1};
    for (int i = 0; i < 4; ++i) {
        // Copied for the lambda to capture by value, because `stops` is gone by the time the shot
        // runs.
        const double fraction = stops[i];
        shots.append({QStringLiteral("money-%1").arg(i + 1),
                      [fraction](QQuickWindow *window) { scrollTo(window, fraction); },
                      [](QQuickWindow *window) { scrollTo(window, 0); }});
    }
    // Keyboard focus as Tab leaves it: on the add button, then on an expense row, which
    // the page scrolls into view.
    for (const char *name : {"addButton", "expensesPreview"}) {
        shots.append({QStringLiteral("money-focus-%1").arg(QLatin1String(name)),
                      [name](QQuickWindow *window) {
                          QQuickItem *page = moneyPage(window);
                          auto *item = page ? page->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
                          // The named item is the whole preview, so the search goes on to the
                          // container of its rows.
                          if (item && QLatin1String(name) == QLatin1String("expensesPreview"))
                              item = item->findChild<QQuickItem *>(QStringLiteral("previewRows"));
                          // Takes the first row. With no rows the container itself gets the focus,
                          // and the add button is left out because its children are its own parts.
                          if (item && !item->childItems().isEmpty() && QLatin1String(name) != QLatin1String("addButton"))
                              item = item->childItems().first();
                          if (item)
                              item->forceActiveFocus(Qt::TabFocusReason);
                          settle(200);
                      },
                      [](QQuickWindow *window) {
                          window->contentItem()->forceActiveFocus();
                          scrollTo(window, 0);
                      }});
    }
    // The whole expenses list, as "Show all" opens it over the page.
    shots.append({QStringLiteral("money-all-expenses"),
                  [](QQuickWindow *window) {
                      QQuickItem *page = moneyPage(window);
                      auto *preview = page ? page->findChild<QQuickItem *>(QStringLiteral("expensesPreview")) : nullptr;
                      // A signal can be invoked by name like a method, so this runs the button's
                      // handlers without a mouse event or a position to aim at.
                      if (auto *button = preview ? preview->findChild<QObject *>(QStringLiteral("showAllButton")) : nullptr)
                          QMetaObject::invokeMethod(button, "clicked");
                  },
                  [](QQuickWindow *window) {
                      if (QQuickItem *page = moneyPage(window))
                          QMetaObject::invokeMethod(page, "closeList");
                  }});
    shots.append({QStringLiteral("money-add-menu"),
                  [](QQuickWindow *window) {
                      if (QQuickItem *page = moneyPage(window)) {
                          // Searched for as a QObject because popups in Qt Quick Controls are not
                          // items, and a search for QQuickItem would pass over them.
                          if (QObject *menu = page->findChild<QObject *>(QStringLiteral("addMenu")))
                              QMetaObject::invokeMethod(menu, "open");
                      }
                  },
                  [](QQuickWindow *window) {
                      if (QQuickItem *page = moneyPage(window)) {
                          if (QObject *menu = page->findChild<QObject *>(QStringLiteral("addMenu")))
                              QMetaObject::invokeMethod(menu, "close");
                      }
                      settle(200);
                  }});
    shots.append(dialogShot(QStringLiteral("money-dialog-bill-new"), QStringLiteral("bill"), false));
    shots.append(dialogShot(QStringLiteral("money-dialog-bill-edit"), QStringLiteral("bill"), true));
    shots.append(dialogShot(QStringLiteral("money-dialog-income-new"), QStringLiteral("income"), false));
    shots.append(dialogShot(QStringLiteral("money-dialog-income-edit"), QStringLiteral("income"), true));
    shots.append(dialogShot(QStringLiteral("money-dialog-expense-new"), QStringLiteral("expense"), false));
    shots.append(dialogShot(QStringLiteral("money-dialog-expense-edit"), QStringLiteral("expense"), true));
    shots.append(dialogShot(QStringLiteral("money-dialog-goal-new"), QStringLiteral("goal"), false));
    shots.append(dialogShot(QStringLiteral("money-dialog-goal-edit"), QStringLiteral("goal"), true));
    // Marked as editing so that an id is passed: firstId gives the goal that the contribution is
    // for.
    shots.append(dialogShot(QStringLiteral("money-dialog-contribution"), QStringLiteral("contribution"), true));
    shots.append(dialogShot(QStringLiteral("money-dialog-budget"), QStringLiteral("budget"), false));
    // The limits go around the section shot, so the records are in place before the card's
    // position is measured.
    shots.append(withLimits(sectionShot(QStringLiteral("money-category-budgets"), "categoryBudgetsCard")));
    shots.append(withLimits(sectionShot(QStringLiteral("money-forecast-card"), "forecastCard")));
    // The same dialog as money-dialog-budget, this time with category limits set.
    shots.append(withLimits(dialogShot(QStringLiteral("money-dialog-budget-limits"), QStringLiteral("budget"), false)));
    shots.append(withLimits(dialogShot(QStringLiteral("money-dialog-category-budgets"),
                                       QStringLiteral("categoryBudgets"), false)));
    shots.append(dialogShot(QStringLiteral("money-dialog-forecast"), QStringLiteral("forecast"), false));
    // The new bill's amount is text that is not a number, and the final true presses save.
    shots.append(dialogShot(QStringLiteral("money-dialog-bill-refused"), QStringLiteral("bill"), false,
                            {{"amountText", QStringLiteral("twelve")}}, true));
    shots.append(dialogShot(QStringLiteral("money-dialog-contribution-refused"), QStringLiteral("contribution"), true,
                            {{"amountText", QStringLiteral("12,5")}}, true));
    // The description is filled in, so that it is not missing as well when the negative amount is
    // saved.
    shots.append(dialogShot(QStringLiteral("money-dialog-expense-refused"), QStringLiteral("expense"), false,
                            {{"description", QStringLiteral("Lunch")}, {"amountText", QStringLiteral("-5")}}, true));
    shots.append(entryShot(QStringLiteral("money-entry-payment"), QStringLiteral("payment")));
    shots.append(entryShot(QStringLiteral("money-entry-receipt"), QStringLiteral("receipt")));
    shots.append(entryShot(QStringLiteral("money-entry-contribution"), QStringLiteral("contribution")));
    // A zero amount, saved without a flag because entryShot presses save for any typed value.
    shots.append(entryShot(QStringLiteral("money-entry-receipt-refused"), QStringLiteral("receipt"),
                           {{"amountText", QStringLiteral("0")}}));
    // Each of these deletes the first expense and brings it back when done, so the second finds
    // the list as the first did.
    shots.append(undoShot(QStringLiteral("money-undo"), false));
    shots.append(undoShot(QStringLiteral("money-undo-focus"), true));
    shots.append(statementMappingShot(QStringLiteral("money-statement-columns")));
    return shots;
}
