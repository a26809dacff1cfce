#pragma once

#include "core/datetime.h"

#include "core/store.h"
#include "core/storefollower.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orbitra {


// "Good morning", "Good afternoon" or "Good evening" by the hour of `now`.
QString greetingFor(const DateTime &now);
// The Home frame's subtitle: the greeting and today, e.g. "Good morning • Tuesday, 4 March".
QString homeSubtitle(const DateTime &now);

// What the Home screen shows, recomputed from the store and its clock on every announcement.
class HomePageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit HomePageModel(QObject *parent = nullptr);

    QString subtitle() const { return m_subtitle; }

private:
    void recompute() override;

    QString m_subtitle;
};

}  // namespace orbitra
