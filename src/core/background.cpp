/*
 * Runs tasks unawaited through a wrapper coroutine, and tests whether a screen is still on view.
 */
#include "core/background.h"

#include "core/diagnostics.h"

#include <QQuickItem>

#include <exception>

namespace orbitra {

namespace {

// what is taken by value so that the coroutine frame owns the text after the caller's string is
// gone.
QCoro::Task<> awaitAndReport(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        diagnostic(QStringLiteral("Orbitra %1 failed: %2").arg(what, QString::fromUtf8(error.what())));
    }
}

}  // namespace

void runInBackground(QCoro::Task<> task, const QString &what)
{
    awaitAndReport(std::move(task), what);
}

bool stillShown(const QPointer<QQuickItem> &screen)
{
    return screen && screen->window() && screen->isVisible();
}

}  // namespace orbitra
