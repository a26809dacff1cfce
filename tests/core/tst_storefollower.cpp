#include "core/storefollower.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orbitra;
using orbitra::test::StoreFixture;

namespace {

// Writes down the store each recompute saw, and announces like a screen's model does.
class Follower : public StoreFollower {
    Q_OBJECT
    Q_PROPERTY(int recomputes READ recomputes NOTIFY changed)

public:
    QList<const OrbitraStore *> seen;

    int recomputes() const { return int(seen.size()); }
    void recompute() override
    {
        seen.append(store());
        emit changed();
    }
};

}  // namespace

class TestStoreFollower : public QObject {
    Q_OBJECT

private slots:
    void givenStoreIsFollowedFromTheStart()
    {
        StoreFixture f;
        Follower follower;
        QSignalSpy storeChanged(&follower, &StoreFollower::storeChanged);
        follower.setStore(&f.store);
        QCOMPARE(follower.seen, QList<const OrbitraStore *>{&f.store});
        QCOMPARE(storeChanged.count(), 1);

        // The same store again changes nothing and is not followed twice.
        follower.setStore(&f.store);
        QCOMPARE(storeChanged.count(), 1);
        emit f.store.changed();
        QCOMPARE(follower.recomputes(), 2);
    }

    // After a replacement only the new store's announcements count, once each.
    void replacedStore_data()
    {
        QTest::addColumn<bool>("toNone");
        QTest::addRow("by another store") << false;
        QTest::addRow("by none") << true;
    }
    void replacedStore()
    {
        QFETCH(bool, toNone);
        StoreFixture first;
        StoreFixture second;
        Follower follower;
        follower.setStore(&first.store);
        QSignalSpy storeChanged(&follower, &StoreFollower::storeChanged);
        OrbitraStore *const next = toNone ? nullptr : &second.store;
        follower.setStore(next);
        QCOMPARE(storeChanged.count(), 1);
        QCOMPARE(follower.store(), next);
        QCOMPARE(follower.seen.last(), next);

        const int before = follower.recomputes();
        emit first.store.changed();
        QCOMPARE(follower.recomputes(), before);
        emit second.store.changed();
        QCOMPARE(follower.recomputes(), before + (toNone ? 0 : 1));
    }

    // A store that goes away leaves no dangling pointer and no connection behind, and the
    // model can follow another one afterwards.
    void destroyedStore()
    {
        auto gone = std::make_unique<StoreFixture>();
        StoreFixture other;
        Follower follower;
        follower.setStore(&gone->store);
        gone.reset();
        QCOMPARE(follower.store(), nullptr);

        follower.setStore(&other.store);
        QCOMPARE(follower.seen.last(), &other.store);
        const int before = follower.recomputes();
        emit other.store.changed();
        QCOMPARE(follower.recomputes(), before + 1);
    }

    // What QML binds: the store property, and a model's own properties told by the shared
    // changed() signal.
    void qmlSeesTheStoreAndTheSharedSignal()
    {
        StoreFixture f;
        Follower follower;
        QVERIFY(follower.setProperty("store", QVariant::fromValue(&f.store)));
        QCOMPARE(follower.store(), &f.store);

        const QMetaObject *meta = follower.metaObject();
        const QMetaProperty store = meta->property(meta->indexOfProperty("store"));
        QCOMPARE(store.notifySignal().name(), QByteArray("storeChanged"));
        const QMetaProperty own = meta->property(meta->indexOfProperty("recomputes"));
        QVERIFY(own.hasNotifySignal());
        QCOMPARE(own.notifySignal().name(), QByteArray("changed"));
    }
};

int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestStoreFollower test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storefollower.moc"
