#pragma once

#include <QString>

namespace orbitra {

// One line for developers on the debug console, e.g.
// "Orbitra notification setup failed: " + error. Never shown to the user.
void diagnostic(const QString &line);

}  // namespace orbitra
