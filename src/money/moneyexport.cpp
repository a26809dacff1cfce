#include "money/moneyexport.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/store.h"
#include "platform/filedialogs.h"

#include <exception>

namespace orbitra {

namespace {

const QString exportTitle = QStringLiteral("Export Orbitra money history");
const QString exportedText = QStringLiteral("Money history exported.");
const QString failurePrefix = QStringLiteral("Could not export money history: ");

}  // namespace

QString moneyCsvFileName(const DateTime &now)
{
    return QStringLiteral("Orbitra_money_") + now.toQDateTime().toString(QStringLiteral("yyyy-MM"))
           + QStringLiteral(".csv");
}

QCoro::Task<> exportMoneyCsv(QPointer<QQuickItem> sourcePage, QPointer<OrbitraStore> store,
                             std::function<void(const QString &text)> show)
{
    if (!store) {
        diagnostic(QStringLiteral("Orbitra money export failed: there is no store"));
        co_return;
    }
    bool failed = false;
    QString failure;
    try {
        const QString name = moneyCsvFileName(store->clock().now());
        const QByteArray bytes = store->moneyCsvUtf8();
        const std::optional<QString> saved = co_await fileDialogs()->chooseFileToSave(exportTitle, name, bytes);
        if (!saved)
            co_return;
    } catch (const FileDialogError &error) {
        failed = true;
        failure = error.description();
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    // The user may have left the screen while the dialog was open.
    if (!stillShown(sourcePage))
        co_return;
    if (!failed)
        show(exportedText);
    else
        show(failurePrefix + (failure.isEmpty() ? QStringLiteral("the file could not be saved") : failure));
}

MoneyExport::MoneyExport(QObject *parent) : QObject(parent) {}

void MoneyExport::exportMoneyCsv(OrbitraStore *store, QQuickItem *sourcePage)
{
    if (m_busy)
        return;
    setBusy(true);
    runInBackground(run(store, sourcePage), QStringLiteral("money export"));
}

QCoro::Task<> MoneyExport::run(QPointer<OrbitraStore> store, QPointer<QQuickItem> sourcePage)
{
    // The screen that made this object may close it while the dialog is open.
    const QPointer<MoneyExport> self(this);
    // Made in statements of their own: GCC 12 destroys a lambda made inside co_await twice.
    std::function<void(const QString &)> show = [self, sourcePage](const QString &text) {
        if (self)
            emit self->message(text, sourcePage.data());
    };
    QCoro::Task<> exporting = orbitra::exportMoneyCsv(sourcePage, store, std::move(show));
    co_await std::move(exporting);
    if (!self)
        co_return;
    self->setBusy(false);
    emit self->finished();
}

void MoneyExport::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

}  // namespace orbitra
