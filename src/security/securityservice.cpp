#include "security/securityservice.h"

namespace orbitra {

OrbitraSecurityService::OrbitraSecurityService(QObject *parent) : QObject(parent) {}

QCoro::Task<> OrbitraSecurityService::initialize()
{
    // Nothing stored can be read without a secure store: no PIN, no lock, no device unlock.
    m_pin.reset();
    m_lockEnabled = false;
    m_deviceSupported = false;
    m_deviceUnlockEnabled = false;
    m_unlocked = !m_lockEnabled;
    co_return;
}

}  // namespace orbitra
