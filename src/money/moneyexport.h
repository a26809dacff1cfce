#pragma once

#include "core/datetime.h"
#include "core/fileexport.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orbitra {

class OrbitraStore;

// "Orbitra_money_2025-03.csv" for any moment in March 2025.
QString moneyCsvFileName(const DateTime &now);

// Asks where to save the whole money history as CSV and writes it there, then tells the user
// through show: "Money history exported." or "Could not export money history: " and why.
// Nothing is shown when the user cancels, or when sourcePage is no longer on view by then.
// Never throws.
QCoro::Task<> exportMoneyCsv(QPointer<QQuickItem> sourcePage, QPointer<OrbitraStore> store,
                             std::function<void(const QString &text)> show);

// The export as the screens start it (busy, message() and finished() as for every export).
class MoneyExport : public FileExport {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MoneyExport(QObject *parent = nullptr);

    Q_INVOKABLE void exportMoneyCsv(orbitra::OrbitraStore *store, QQuickItem *sourcePage);
};

}  // namespace orbitra
