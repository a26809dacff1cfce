#pragma once

#include <QString>

namespace orbitra {

// User texts that name Windows stand as they are on Windows; elsewhere the same sentence
// names the system's facility in neutral words. Texts without a Windows word pass unchanged.
QString platformWords(const QString &windowsText);

}  // namespace orbitra
