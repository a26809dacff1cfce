#pragma once

#include "core/store.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// A view model that follows the store: it recomputes once when given a store (or none), and
// again on every announcement of that store, and of no other. Every screen's and dialog's
// model derives from it, so that none wires the store by hand.
class StoreFollower : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)

public:
    // Null when none was given or the store has been destroyed since.
    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);

    // Rebuilds what the model shows from store() (from nothing when it is null) and
    // announces changed().
    virtual void recompute() = 0;

protected:
    // The parts of the store the model reads: an announcement that touched none of them is
    // not recomputed (unless the day has turned since). Every part unless a model says less.
    virtual StoreParts reads() const { return everyStorePart; }
    // After an announcement that touched some of what the model reads: recompute() unless
    // the model can do less.
    virtual void recomputeFor(StoreParts parts)
    {
        Q_UNUSED(parts)
        recompute();
    }

signals:
    void storeChanged();
    void changed();

protected:
    explicit StoreFollower(QObject *parent = nullptr);

private:
    void follow();

    // A destroyed store clears itself here and drops its connection with it.
    QPointer<OrbitraStore> m_store;
    QDate m_followedOn;  // the store clock's day at the last announcement followed
    QMetaObject::Connection m_following;
};

}  // namespace orbitra
