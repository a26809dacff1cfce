#pragma once

#include "core/store.h"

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

signals:
    void storeChanged();
    void changed();

protected:
    explicit StoreFollower(QObject *parent = nullptr);

private:
    // A destroyed store clears itself here and drops its connection with it.
    QPointer<OrbitraStore> m_store;
    QMetaObject::Connection m_following;
};

}  // namespace orbitra
