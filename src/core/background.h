#pragma once

#include <QCoroTask>
#include <QString>

namespace orbitra {

// Lets a store operation run on without its caller waiting. A failure is written to the debug
// console as "Orbitra " + what + " failed: " + the error, so that it is never lost unseen.
void runInBackground(QCoro::Task<> task, const QString &what);

}  // namespace orbitra
