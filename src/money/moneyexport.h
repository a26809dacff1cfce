#pragma once

#include "core/datetime.h"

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

// The export as the screens start it: the outcome comes back as message(), to be shown by
// the message bar for the page that started it.
class MoneyExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit MoneyExport(QObject *parent = nullptr);

    // True while the save dialog is open; a second export does not start meanwhile.
    bool busy() const { return m_busy; }

    Q_INVOKABLE void exportMoneyCsv(orbitra::OrbitraStore *store, QQuickItem *sourcePage);

signals:
    void busyChanged();
    void message(const QString &text, QQuickItem *source);
    void finished();

private:
    QCoro::Task<> run(QPointer<OrbitraStore> store, QPointer<QQuickItem> sourcePage);
    void setBusy(bool busy);

    bool m_busy = false;
};

}  // namespace orbitra
