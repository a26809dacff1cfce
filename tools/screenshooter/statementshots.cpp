// Pictures of the bank statement review over the sample household: the review as it opens,
// a line's choices, and the Money tab with the message the import leaves.

#include "shots.h"
#include "statementgenerator.h"

#include "core/clock.h"
#include "core/store.h"
#include "money/statementreview.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <memory>

using namespace orbitra;

namespace {

QQuickItem *moneyPage(QQuickWindow *window)
{
    auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell"));
    if (!shell)
        return nullptr;
    shell->setProperty("index", 1);
    return shell->findChild<QQuickItem *>(QStringLiteral("moneyPage"));
}

// A statement of a dozen lines over the household, led by one without a date and one that
// repeats an expense typed in by hand.
QVariant sampleStatement(OrbitraStore &store)
{
    StatementAccount account = generateStatement(store.data(), 12, 7, store.clock().now(), true);
    account.label = QStringLiteral("Current account ••3344");
    account.lines.prepend({QStringLiteral("X1"), QDate(), -2.5, QStringLiteral("CARD FEE"), {}, {}, 1});
    if (!store.expenses().isEmpty()) {
        const DailyExpense &typed = store.expenses().first();
        account.lines.insert(1, {QStringLiteral("X2"), typed.date.date().addDays(1), -typed.amount,
                                 typed.description.toUpper() + QStringLiteral(" 0417"), {}, {}, 2});
    }
    return QVariant::fromValue(account);
}

// Opens the review over the Money tab; `then` runs once its lines are matched.
Shot reviewShot(const QString &name, std::function<void(QObject *dialog)> then)
{
    auto open = std::make_shared<QPointer<QObject>>();
    return {name,
            [open, then](QQuickWindow *window) {
                QQuickItem *page = moneyPage(window);
                auto *store = page ? qobject_cast<OrbitraStore *>(page->property("store").value<QObject *>()) : nullptr;
                if (!store)
                    return;
                settle(200);
                QVariant dialog;
                QMetaObject::invokeMethod(page, "openStatementReview", Q_RETURN_ARG(QVariant, dialog),
                                          Q_ARG(QVariant, sampleStatement(*store)));
                *open = dialog.value<QObject *>();
                auto *review = *open ? (*open)->property("review").value<StatementReview *>() : nullptr;
                for (int i = 0; review && review->busy() && i < 100; ++i)
                    settle(20);
                settle(300);
                if (*open && then)
                    then(*open);
            },
            [open](QQuickWindow *) {
                if (*open)
                    QMetaObject::invokeMethod(*open, "close");
                settle(300);
            }};
}

}  // namespace

QList<Shot> statementShots()
{
    return {reviewShot(QStringLiteral("statement-review"), {}),
            reviewShot(QStringLiteral("statement-choices"),
                       [](QObject *dialog) {
                           QMetaObject::invokeMethod(dialog, "openMenu", Q_ARG(QVariant, QStringLiteral("fate")),
                                                     Q_ARG(QVariant, 1), Q_ARG(QVariant, QVariant()));
                           settle(400);
                       }),
            reviewShot(QStringLiteral("statement-imported"), [](QObject *dialog) {
                auto *review = dialog->property("review").value<StatementReview *>();
                if (review)
                    review->importAll();
                settle(800);
            })};
}
