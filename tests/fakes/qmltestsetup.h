#pragma once

#include <QObject>
#include <QQmlEngine>

namespace orbitra::test {

// Makes the Orbitra module and its fonts available to Qt Quick tests, and gives them a
// `testStore` context property: a store over an in-memory preference store, loaded empty,
// with a clock fixed at 2025-03-05 12:00 local time.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
};

}  // namespace orbitra::test
