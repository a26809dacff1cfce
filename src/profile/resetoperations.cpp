// The store's two resets: the records reset, which keeps the user's set-up, and the factory
// reset, which returns Orbitra to its first start.

#include "core/store.h"
#include "notifications/notificationservice.h"
#include "platform/preferencestore.h"
#include "security/securityservice.h"

namespace orbitra {

void OrbitraStore::removeManagedFiles(const QList<OrbitraDocument> &documents)
{
    // With no record left to hold them, each managed file directly in the vault goes; a path
    // anywhere else (an edited payload) is never followed, and a file that cannot go stays.
    for (const OrbitraDocument &document : documents) {
        if (document.managed)
            removeVaultFile(document.path);
    }
}

QCoro::Task<> OrbitraStore::reset()
{
    co_await m_planner->cancelAll();
    const QList<OrbitraDocument> documents = m_data.documents;
    clearDataInMemory();
    // Nothing is left to warn about: new records plan their own. The files go only once the
    // empty records are saved, so that a failed save never leaves records without their files.
    co_await commit(Replan::No);
    removeManagedFiles(documents);
}

QCoro::Task<> OrbitraStore::factoryReset(OrbitraSecurityService *security)
{
    co_await m_planner->cancelAll();
    co_await m_planner->setBackgroundDelivery(false);
    const QList<OrbitraDocument> documents = m_data.documents;
    clearDataInMemory();
    m_darkMode = false;
    m_notificationsEnabled = false;
    m_onboardingComplete = false;
    try {
        for (const char *name : {prefkeys::data, prefkeys::darkMode, prefkeys::notificationsEnabled,
                                 prefkeys::onboardingComplete}) {
            co_await persist(m_prefs->remove(QString::fromLatin1(name)));
            if (name == prefkeys::data)
                removeManagedFiles(documents);  // the records are gone from the disk
        }
        if (security)
            co_await security->clearForFactoryReset();
    } catch (...) {
        // What is done stays done, and the screens must show it.
        emit changed();
        throw;
    }
    emit changed();
}

}  // namespace orbitra
