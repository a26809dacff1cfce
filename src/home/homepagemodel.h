#pragma once

#include "core/datetime.h"

#include "core/store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orbitra {


// "Good morning", "Good afternoon" or "Good evening" by the hour of `now`.
QString greetingFor(const DateTime &now);
// The Home frame's subtitle: the greeting and today, e.g. "Good morning • Tuesday, 4 March".
QString homeSubtitle(const DateTime &now);

// What the Home screen shows, recomputed from the store and its clock on every announcement.
class HomePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit HomePageModel(QObject *parent = nullptr);

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    QString subtitle() const { return m_subtitle; }

signals:
    void storeChanged();
    void changed();

private:
    void recompute();

    QPointer<OrbitraStore> m_store;
    QString m_subtitle;
};

}  // namespace orbitra
