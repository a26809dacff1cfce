#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

namespace orbitra {
class OrbitraStore;
}

namespace orbitra::test {

// `testDocuments` in Qt Quick tests: puts document records into testStore and reads them
// back, since QML only ever holds a record as an opaque value.
class QmlTestDocuments : public QObject {
    Q_OBJECT

public:
    QmlTestDocuments(OrbitraStore *store, QObject *parent) : QObject(parent), m_store(store) {}

    // Stores a document with id `id` and these members (name, category, notes, tags,
    // favorite, warningDays, expiry as a JS Date), replacing one with that id; answers the
    // stored record as an opaque value.
    Q_INVOKABLE QVariant put(const QString &id, const QVariantMap &members);
    // The stored record's members as above, plus path and managed; empty when there is none.
    Q_INVOKABLE QVariantMap stored(const QString &id) const;

private:
    OrbitraStore *m_store;
};

// Makes the Orbitra module and its fonts available to Qt Quick tests, and gives them a
// `testStore` context property: a store over an in-memory preference store, loaded empty,
// with a clock fixed at 2025-03-05 12:00 local time, and `testDocuments` over it.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
};

}  // namespace orbitra::test
