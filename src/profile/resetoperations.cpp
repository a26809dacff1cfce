// The store's two resets: the records reset, which keeps the user's set-up, and the factory
// reset, which returns Orbitra to its first start.

#include "core/store.h"
#include "notifications/notificationservice.h"
#include "platform/preferencestore.h"
#include "security/securityservice.h"

#include <QFile>
#include <QFileInfo>

namespace orbitra {

void OrbitraStore::deleteManagedVaultFiles()
{
    const QString vault = QFileInfo(documentVaultFolder()).canonicalFilePath();
    if (vault.isEmpty())
        return;
    const QList<OrbitraDocument> documents = m_data.documents;
    // Only files directly in the vault: a managed path that points anywhere else (an edited
    // payload) is never followed. A file that cannot go is left, and the reset goes on.
    for (const OrbitraDocument &document : documents) {
        if (!document.managed)
            continue;
        const QFileInfo file(document.path);
        if (file.isFile() && QFileInfo(file.absolutePath()).canonicalFilePath() == vault)
            QFile::remove(file.absoluteFilePath());
    }
}

QCoro::Task<> OrbitraStore::reset()
{
    co_await m_notifications->cancelAll();
    deleteManagedVaultFiles();
    clearDataInMemory();
    // Nothing is left to warn about: new records plan their own.
    co_await commit(Replan::No);
}

QCoro::Task<> OrbitraStore::factoryReset()
{
    co_await m_notifications->cancelAll();
    deleteManagedVaultFiles();
    clearDataInMemory();
    m_darkMode = false;
    m_notificationsEnabled = false;
    m_onboardingComplete = false;
    try {
        for (const char *name : {prefkeys::data, prefkeys::darkMode, prefkeys::notificationsEnabled,
                                 prefkeys::onboardingComplete})
            co_await persist(m_prefs->remove(QString::fromLatin1(name)));
        if (m_security)
            co_await m_security->clearForFactoryReset();
    } catch (...) {
        // What is done stays done, and the screens must show it.
        emit changed();
        throw;
    }
    emit changed();
}

}  // namespace orbitra
