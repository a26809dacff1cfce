/*
 * Takes the CSV text and its dated file name from the store and hands them to the shared saving
 * step with the texts to show. The object's method runs the same coroutine through start(), which
 * supplies the show callback.
 */
#include "money/moneyexport.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/store.h"
#include "money/moneyactivity.h"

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
    // With the store gone nothing is shown to the user; only the diagnostic records it.
    if (!store) {
        diagnostic(QStringLiteral("Orbitra money export failed: there is no store"));
        co_return;
    }
    const ExportTexts texts{exportTitle, exportedText, failurePrefix};
    // The name and the bytes are made before saving begins, so changes to the store during saving
    // do not reach the file.
    QCoro::Task<> saving =
        saveExport(sourcePage, texts, moneyCsvFileName(store->clock().now()), moneyCsvUtf8(store->data()), std::move(show));
    co_await std::move(saving);
}

MoneyExport::MoneyExport(QObject *parent) : FileExport(parent) {}

void MoneyExport::exportMoneyCsv(OrbitraStore *store, QQuickItem *sourcePage)
{
    const QPointer<OrbitraStore> held(store);
    const QPointer<QQuickItem> page(sourcePage);
    start(page, [held, page](std::function<void(const QString &)> show) {
        return orbitra::exportMoneyCsv(page, held, std::move(show));
    });
}

}  // namespace orbitra
