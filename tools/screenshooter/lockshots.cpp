// Pictures of the app lock: the lock screen (empty, a wrong PIN, backing off, with the device
// button) and the set, change and turn-off PIN dialogs.

#include "shots.h"

#include "security/pinviews.h"
#include "security/securityservice.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

using namespace orbitra;

namespace {

// Drives the app lock through the window's security service and lock screen model. The order in
// lockShots matters: the lock screen is pictured first, because each dialogShot unlocks the
// household before opening its dialog and nothing here locks it again. Asynchronous calls go
// through finish, which keeps the event loop running until they end, so a picture shows their
// result.
OrbitraSecurityService *security(QQuickWindow *window)
{
    return window->property("security").value<OrbitraSecurityService *>();
}

// Runs `task` to its end on the event loop the pictures run on.
template <typename T>
void finish(QCoro::Task<T> task)
{
    bool done = false;
    // The task is passed as a parameter, so the coroutine's frame owns it. A capture would die
    // with the temporary lambda at the first suspension.
    [](QCoro::Task<T> running, bool &finished) -> QCoro::Task<> {
        co_await std::move(running);
        finished = true;
    }(std::move(task), done);
    while (!done)
        settle(20);
}

Shot dialogShot(const QString &name, PinEditor::Mode mode, QString current, QString next, QString confirmation)
{
    // Shared by both functions of the shot, and null once the dialog is destroyed.
    auto open = std::make_shared<QPointer<QObject>>();
    return {name,
            [=](QQuickWindow *window) {
                OrbitraSecurityService *service = security(window);
                // 2468 is the PIN that keyringOf stores for the locked profiles.
                if (service && !service->unlocked())
                    finish(service->unlockWithPin(QStringLiteral("2468")));
                // Opened the way the app opens it.
                QQmlComponent opener(qmlEngine(window));
                opener.setData("import QtQuick\nimport Orbitra\nQtObject { function show(context, security, mode) {"
                               " return Dialogs.open(\"PinDialog.qml\", context, { security: security, mode: mode }) } }",
                               QUrl(QStringLiteral("qrc:/qt/qml/Orbitra/lockshots.qml")));
                // create() hands its object to the caller and returns null when the QML does not
                // compile.
                std::unique_ptr<QObject> helper(opener.create());
                QVariant dialog;
                if (!helper || !QMetaObject::invokeMethod(helper.get(), "show", Q_RETURN_ARG(QVariant, dialog),
                                                          Q_ARG(QVariant, QVariant::fromValue(window->contentItem())),
                                                          Q_ARG(QVariant, window->property("security")),
                                                          Q_ARG(QVariant, int(mode)))) {
                    qWarning("%s", qPrintable(opener.errorString()));
                    return;
                }
                *open = dialog.value<QObject *>();
                if (!*open)
                    return;
                settle(300);
                auto *editor = (*open)->property("editor").value<PinEditor *>();
                editor->setCurrent(current);
                editor->setNext(next);
                editor->setConfirmation(confirmation);
                // "pin-change" passes three empty texts and is pictured unchecked. "pin-set"
                // passes 123 as the next PIN, so its check runs before the picture.
                if (!current.isEmpty() || !next.isEmpty()) {
                    finish(editor->check());
                }
            },
            [open](QQuickWindow *) {
                if (*open) {
                    QMetaObject::invokeMethod(*open, "close");
                    settle(200);
                }
            }};
}

}  // namespace

// Declared outside the unnamed namespace, so other files of shots can call it. It waits even when
// the household is already unlocked.
void unlockPictureHousehold(QQuickWindow *window)
{
    OrbitraSecurityService *service = security(window);
    if (service && !service->unlocked())
        finish(service->unlockWithPin(QStringLiteral("2468")));
    settle(300);
}

QList<Shot> lockShots()
{
    // Shots without a finish function leave the window as it is, which takeShots allows for.
    return {
        {QStringLiteral("lock-empty"), [](QQuickWindow *) {}},
        {QStringLiteral("lock-wrong"),
         [](QQuickWindow *window) {
             auto *model = window->findChild<LockScreenModel *>();
             if (!model)
                 return;
             // Differs from the stored 2468, so the unlock is refused.
             model->setPin(QStringLiteral("1357"));
             finish(model->unlockFlow());
         }},
        dialogShot(QStringLiteral("pin-set"), PinEditor::Set, {}, QStringLiteral("123"), QStringLiteral("123")),
        dialogShot(QStringLiteral("pin-change"), PinEditor::Change, {}, {}, {}),
        dialogShot(QStringLiteral("pin-change-wrong"), PinEditor::Change, QStringLiteral("1111"), QStringLiteral("1234"),
                   QStringLiteral("1234")),
        dialogShot(QStringLiteral("pin-disable"), PinEditor::Disable, QStringLiteral("1111"), {}, {}),
        // The Profile tab's app-lock card with the lock on, once unlocked.
        {QStringLiteral("profile-lock-on"),
         [](QQuickWindow *window) {
             // Needed even after the dialogs, since --only can pick this shot alone.
             unlockPictureHousehold(window);
             if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
                 shell->setProperty("index", 5);
         }},
    };
}
