#pragma once

#include "platform/preferencestore.h"

#include <functional>
#include <memory>

class QQmlEngine;

namespace orbitra {

// Runs the desktop program to its end and answers its exit code: 0 once the user has
// closed the window, 1 when no window could be shown. The program passes neither of the
// last two; a test probe uses them to make start-up fail.
int runHost(int &argc, char **argv, std::unique_ptr<PreferenceStore> preferences = nullptr,
            const std::function<void(QQmlEngine &)> &prepareEngine = {});

}  // namespace orbitra
