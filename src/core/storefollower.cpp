#include "core/storefollower.h"

#include "core/clock.h"

namespace orbitra {

StoreFollower::StoreFollower(QObject *parent) : QObject(parent) {}

void StoreFollower::setStore(OrbitraStore *store)
{
    if (store == m_store)
        return;
    disconnect(m_following);
    m_store = store;
    if (m_store) {
        m_following = connect(m_store, &OrbitraStore::changed, this, &StoreFollower::follow);
        m_followedOn = m_store->clock().now().date();
    }
    recompute();
    emit storeChanged();
}

void StoreFollower::follow()
{
    const StoreParts parts = m_store->announcedParts();
    // A model that skips a change keeps its figures of the day it last made them, and only
    // that day's: texts such as "Tomorrow" count from it.
    const QDate today = m_store->clock().now().date();
    const bool sameDay = today == m_followedOn;
    m_followedOn = today;
    if (!sameDay) {
        recompute();
        return;
    }
    if (parts & reads())
        recomputeFor(parts & reads());
}

}  // namespace orbitra
