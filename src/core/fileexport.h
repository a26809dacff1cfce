#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orbitra {

// What the user reads around one kind of export.
struct ExportTexts {
    QString dialogTitle;    // the save dialog's title
    QString exported;       // shown once written
    QString failurePrefix;  // followed by why it failed
};

// Asks where to save bytes (suggesting suggestedName) and writes them there atomically, then
// tells the user through show: texts.exported, or texts.failurePrefix and why. Nothing is
// shown when the user cancels, or when sourcePage is no longer on view by then. Never throws.
QCoro::Task<> saveExport(QPointer<QQuickItem> sourcePage, ExportTexts texts, QString suggestedName, QByteArray bytes,
                         std::function<void(const QString &text)> show);

// An export as a screen starts it: one at a time, and the outcome comes back as message(),
// to be shown by the message bar for the page that started it.
class FileExport : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit FileExport(QObject *parent = nullptr);

    // True from the start until the outcome is told; a second export does not start meanwhile.
    bool busy() const { return m_busy; }

signals:
    void busyChanged();
    void message(const QString &text, QQuickItem *source);
    void finished();

protected:
    // Runs work unless an export is under way. work is given the function that tells the
    // outcome; it must not throw.
    void start(QPointer<QQuickItem> sourcePage,
               std::function<QCoro::Task<>(std::function<void(const QString &)> show)> work);

private:
    QCoro::Task<> run(QCoro::Task<> work);
    void setBusy(bool busy);

    bool m_busy = false;
};

}  // namespace orbitra
