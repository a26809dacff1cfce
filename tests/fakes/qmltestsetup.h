#pragma once

#include "fakes/fakefiledialogs.h"
#include "platform/documentlauncher.h"

#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariant>

namespace orbitra {
class OrbitraStore;
}

namespace orbitra::test {

// `testDocuments` in Qt Quick tests: puts document records into testStore and reads them
// back, since QML only ever holds a record as an opaque value. It also stands in for the
// desktop: its open-file dialog answers what chooseNext queued, and files handed to the
// default application are only recorded. The vault is a folder of its own.
class QmlTestDocuments : public QObject, public DocumentLauncher {
    Q_OBJECT
    Q_PROPERTY(QStringList launched MEMBER m_launched)

public:
    QmlTestDocuments(OrbitraStore *store, QObject *parent);
    ~QmlTestDocuments() override;

    // Writes a file of that name and content in a folder outside the vault; answers its path.
    Q_INVOKABLE QString makeFile(const QString &name, const QString &content);
    // The next open-file dialog chooses path (an empty path: the user cancels).
    Q_INVOKABLE void chooseNext(const QString &path);
    Q_INVOKABLE QStringList ids() const;
    Q_INVOKABLE bool fileExists(const QString &path) const;
    bool openWithDefaultApplication(const QString &path) override;

    // Stores a document with id `id` and these members (name, path, category, notes, tags,
    // favorite, warningDays, expiry as a JS Date), replacing one with that id; answers the
    // stored record as an opaque value.
    Q_INVOKABLE QVariant put(const QString &id, const QVariantMap &members);
    // The stored record's members as above, plus path and managed; empty when there is none.
    Q_INVOKABLE QVariantMap stored(const QString &id) const;
    // Writes a file in the store's inbox folder (set on first use, with no wait for files to
    // rest) and lets the inbox look; answers its path. emptyInbox removes every file there.
    Q_INVOKABLE QString inboxFile(const QString &name, const QString &content);
    Q_INVOKABLE void emptyInbox();

private:
    OrbitraStore *m_store;
    QTemporaryDir m_home;
    FakeFileDialogs m_dialogs;
    QStringList m_launched;
};

// `testReminders` in Qt Quick tests: puts calendar items into testStore and reads them back.
class QmlTestReminders : public QObject {
    Q_OBJECT

public:
    QmlTestReminders(OrbitraStore *store, QObject *parent);

    Q_INVOKABLE QStringList ids() const;
    // Stores an item with id `id` and these members (title, when as a JS Date, done,
    // category, recurrence, allDay, warningMinutes), replacing one with that id; answers
    // the stored record as an opaque value.
    Q_INVOKABLE QVariant put(const QString &id, const QVariantMap &members);
    // The stored item's members as above (when as "yyyy-MM-ddTHH:mm"), plus location and
    // notes; empty when there is none.
    Q_INVOKABLE QVariantMap stored(const QString &id) const;
    // Removes every item.
    Q_INVOKABLE void clear();

private:
    OrbitraStore *m_store;
};

// `testStatements` in Qt Quick tests: a bank statement as the readers hand it on, over a
// council tax bill it puts into testStore, and what the import made of it.
class QmlTestStatements : public QObject {
    Q_OBJECT

public:
    QmlTestStatements(OrbitraStore *store, QObject *parent);

    // Puts the bill "Council tax" (£150, monthly, due 1 March 2025) and a Tesco shop typed in
    // on 3 March into testStore; answers a statement of four lines: the bill paid, the shop
    // again (a duplicate), a new shop and a line without a date.
    Q_INVOKABLE QVariant statement();
    // The same four lines followed by `more` of its own: new shops and, every fifth, money in
    // (a one-off income), each with a name of its own.
    Q_INVOKABLE QVariant longStatement(int more);
    // "description · category" of every expense, in store order.
    Q_INVOKABLE QStringList expenses() const;
    Q_INVOKABLE int billPayments() const;
    // Removes every bill, income and expense, and what imports learnt.
    Q_INVOKABLE void clear();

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
