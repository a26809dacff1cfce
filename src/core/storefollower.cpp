/*
 * Moves the model's single connection from the old store to the new one, then rebuilds what it
 * shows.
 */
#include "core/storefollower.h"

namespace orbitra {

StoreFollower::StoreFollower(QObject *parent) : QObject(parent) {}

void StoreFollower::setStore(OrbitraStore *store)
{
    if (store == m_store)
        return;
    disconnect(m_following);
    m_store = store;
    if (m_store)
        m_following = connect(m_store, &OrbitraStore::changed, this, &StoreFollower::recompute);
    // Comes before storeChanged() so that its listeners find values already rebuilt.
    recompute();
    emit storeChanged();
}

}  // namespace orbitra
