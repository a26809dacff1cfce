// Pictures of the Profile tab over the sample household: the top and the bottom of the page,
// each confirmation it asks, a backup under way and an outcome message; and over the locked
// household (lock and notifications on), the whole page.

#include "shots.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

namespace {

// Selects the tab at index 5 before looking the page up, so a caller gets a page that is already
// on show. The result is null when the window holds no item named profilePage.
QQuickItem *profilePage(QQuickWindow *window)
{
    if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
        shell->setProperty("index", 5);
    return window->findChild<QQuickItem *>(QStringLiteral("profilePage"));
}

// The closure keeps only y and finds the page when it runs, so the list of shots can be built
// before any window exists.
std::function<void(QQuickWindow *)> scrolledTo(qreal y)
{
    return [y](QQuickWindow *window) { scrollPageTo(profilePage(window), y); };
}

// Opens a confirmation through the page's own function, and closes it unanswered after.
Shot confirmation(const QString &name, const char *function, const QString &dialog, QList<QVariant> arguments = {})
{
    // The closures copy the dialog name and the arguments but hold function as a bare pointer, so
    // it must point to text that outlives the shot, as the string literals in profileShots do.
    return {name,
            [function, arguments](QQuickWindow *window) {
                QQuickItem *page = profilePage(window);
                // 100000 is meant to lie past the end of the page; the scroll stops at the bottom,
                // which is then what shows behind the dialog.
                scrollPageTo(page, 100000);
                if (!page)
                    return;
                // The call must match the page function's parameter count, so there are two forms:
                // confirmReset with an empty list takes case 0, and confirmRestore with path,
                // flag, title and text takes the default. Any non-empty list is sent as four
                // arguments, with an invalid QVariant for each one absent.
                switch (arguments.size()) {
                case 0: QMetaObject::invokeMethod(page, function); break;
                default:
                    QMetaObject::invokeMethod(page, function, Q_ARG(QVariant, arguments.value(0)),
                                              Q_ARG(QVariant, arguments.value(1)), Q_ARG(QVariant, arguments.value(2)),
                                              Q_ARG(QVariant, arguments.value(3)));
                }
            },
            [dialog](QQuickWindow *window) {
                // Finds the dialog by name again, because prepare keeps no pointer to it. If none
                // is found there is nothing to close, and only the wait runs.
                if (auto *open = window->findChild<QObject *>(dialog))
                    QMetaObject::invokeMethod(open, "close");
                settle(300);
            }};
}

}  // namespace

QList<Shot> profileShots()
{
    return {
        {QStringLiteral("profile-page"), scrolledTo(0)},
        {QStringLiteral("profile-bottom"), scrolledTo(100000)},
        confirmation(QStringLiteral("profile-reset-confirm"), "confirmReset", QStringLiteral("resetConfirm")),
        confirmation(QStringLiteral("profile-factory-confirm"), "confirmFactoryReset", QStringLiteral("factoryResetConfirm")),
        confirmation(QStringLiteral("profile-restore-confirm"), "confirmRestore", QStringLiteral("restoreConfirm"),
                     {QStringLiteral("/home/user/Orbitra_backup_2025-03-05_1030.zip"), true,
                      QStringLiteral("Restore this backup?"),
                      QStringLiteral("This replaces your current Orbitra records and restores managed vault documents "
                                     "from the backup package. Your app-lock PIN is not changed.")}),
        confirmation(QStringLiteral("profile-legacy-confirm"), "confirmRestore", QStringLiteral("restoreConfirm"),
                     {QStringLiteral("/home/user/orbitra.json"), false, QStringLiteral("Restore this backup?"),
                      QStringLiteral("This is a legacy JSON backup. It restores Orbitra records and preferences, but "
                                     "it cannot contain the original document files. Your app-lock PIN is not "
                                     "changed.")}),
        {QStringLiteral("profile-message"),
         [](QQuickWindow *window) {
             // Calls message on the model directly, so the outcome shows without a backup being
             // run. The finish step closes nothing; it just runs the event loop for 4.5 seconds
             // before the next picture.
             QQuickItem *page = profilePage(window);
             scrollPageTo(page, 0);
             if (auto *model = window->findChild<QObject *>(QStringLiteral("profileModel")))
                 QMetaObject::invokeMethod(model, "message", Q_ARG(QString, QStringLiteral("Orbitra backup saved with 3 vault files.")),
                                           Q_ARG(QQuickItem *, page));
         },
         [](QQuickWindow *) { settle(4500); }},
    };
}

QList<Shot> profileLockedShots()
{
    // Each unlocks first, so that it can be taken on its own.
    const auto unlockedAt = [](qreal y) {
        // The unlock comes before the tab is chosen and scrolled. It acts only on a locked
        // household, so the second picture can repeat it.
        return [y](QQuickWindow *window) {
            unlockPictureHousehold(window);
            scrollPageTo(profilePage(window), y);
        };
    };
    return {{QStringLiteral("profile-on"), unlockedAt(0)}, {QStringLiteral("profile-on-bottom"), unlockedAt(500)}};
}
