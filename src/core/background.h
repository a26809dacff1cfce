#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

class QQuickItem;

namespace orbitra {

// Lets a store operation run on without its caller waiting. A failure is written to the debug
// console as "Orbitra " + what + " failed: " + the error, so that it is never lost unseen.
void runInBackground(QCoro::Task<> task, const QString &what);

// On view: in a window and visible together with every parent up to it. Work that waited
// (a dialog, a save) checks this before it tells the screen that started it anything.
bool stillShown(const QPointer<QQuickItem> &screen);

}  // namespace orbitra
