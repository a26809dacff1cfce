// The two resets: the records reset, which keeps the user's set-up, and the factory reset,
// which returns Orbitra to its first start.

#include "profile/resetoperations.h"

#include "core/store.h"
#include "documents/documentinbox.h"
#include "documents/documentvault.h"
#include "security/securityservice.h"

namespace orbitra {

QCoro::Task<> reset(OrbitraStore &store)
{
    co_await store.planner().cancelAll();
    const QList<OrbitraDocument> documents = store.documents();
    // Nothing is left to warn about: new records plan their own. The files go only once the
    // empty records are saved, so that a failed save never leaves records without their files.
    std::function<void(StoreData &)> empty = [](StoreData &data) { data = StoreData{}; };
    QCoro::Task<> clearing = store.changeData(empty, Replan::No);
    co_await std::move(clearing);
    DocumentVault::of(store).removeManagedFiles(documents);
}

QCoro::Task<> factoryReset(OrbitraStore &store, OrbitraSecurityService *security)
{
    co_await store.planner().cancelAll();
    co_await store.planner().setBackgroundDelivery(false);
    const QList<OrbitraDocument> documents = store.documents();
    DocumentVault &vault = DocumentVault::of(store);
    // The files go once the records are gone from the disk; a failed write ends the reset
    // there, announced, with the PIN untouched.
    std::function<void()> removeFiles = [&vault, documents] { vault.removeManagedFiles(documents); };
    // The app lock goes before the screens hear of the reset, so that onboarding never shows
    // over a lock still in force.
    // The inbox folder is a setting of this device like the others, and goes with them.
    DocumentInbox *inbox = &DocumentInbox::of(store);
    std::function<QCoro::Task<>()> clearLock = [security, inbox]() -> QCoro::Task<> {
        QCoro::Task<> clearing = inbox->setFolder(QString());
        co_await std::move(clearing);
        if (security)
            co_await security->clearForFactoryReset();
    };
    QCoro::Task<> erasing = store.eraseStoredValues(removeFiles, clearLock);
    co_await std::move(erasing);
}

}  // namespace orbitra
