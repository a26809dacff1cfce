#pragma once

#include <QCoroTask>

namespace orbitra {

class OrbitraSecurityService;
class OrbitraStore;

// Both resets cancel every scheduled notification and delete the managed documents' files
// inside the vault; external files stay.

// Empties every list and the budget and saves; the preferences, onboarding and the PIN stay.
QCoro::Task<> reset(OrbitraStore &store);
// Also removes the stored data and the preferences (light theme, notifications off,
// onboarding shown again) and, through security when given, the app-lock settings.
QCoro::Task<> factoryReset(OrbitraStore &store, OrbitraSecurityService *security);

}  // namespace orbitra
