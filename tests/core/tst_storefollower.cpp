/*
 * Drives a real store through a fixture and checks when a model that follows it recomputes, and
 * what it is told. Two small followers record their recomputes in lists, and make() performs one
 * named change and waits for it to finish. Attaching a store already recomputes once, so the tests
 * either count that first entry, take a baseline after it or clear the list before the change
 * under test. The cases cover attaching, replacing and destroying a store, filtering by the parts
 * read, the turn of a day, and the properties QML binds.
 */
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
    // These pointers are compared and never dereferenced, so an entry may be null or may outlive
    // its store, as the first one does in destroyedStore().
    QList<const OrbitraStore *> seen;

    // Derived from the list, so the count cannot drift from what was recorded.
    int recomputes() const { return int(seen.size()); }
    // Runs on attaching as well as on an announcement. The store is read at the moment of the
    // call, so an entry shows which store was already in place by then, null after a detach.
    void recompute() override
    {
        seen.append(store());
        emit changed();
    }
};

// A model that reads only some parts of the store, and writes down what each recompute was for.
class PartFollower : public StoreFollower {
public:
    // Set before setStore() where a test wants a narrower reader; a follower left at the default
    // hears about every part.
    StoreParts parts = everyStorePart;
    QList<StoreParts> recomputedFor;  // everyStorePart for a whole recompute

    void recompute() override { recomputedFor.append(everyStorePart); }

protected:
    // Answering from a field lets one class stand in for models with different interests.
    StoreParts reads() const override { return parts; }
    // Receives only the announced parts that this model reads. If bills, reminders and budget
    // changed and parts is Bills, the entry is Bills alone.
    void recomputeFor(StoreParts changed) override { recomputedFor.append(changed); }
};

enum class Change { AddExpense, EditBill, DeleteVehicle, CompleteReminder, SetBudget, EmptyEveryList, DarkMode, FromElsewhere };

// Blocks until the store's task is done, so the announcement has been delivered when this returns.
// The ids b1, v1 and r1 are those of fourLists(), which must be loaded first for the edit, the
// deletion and the completion to find their records.
void make(StoreFixture &f, Change change)
{
    switch (change) {
    case Change::AddExpense:
        QCoro::waitFor(f.store.appendRecord(DailyExpense{.id = QStringLiteral("e2"), .date = f.clock.now()}, Replan::No));
        break;
    case Change::EditBill:
        // The id already exists, so this replaces the Rent bill instead of adding a second one.
        QCoro::waitFor(f.store.upsertRecord(
            Bill{.id = QStringLiteral("b1"), .name = QStringLiteral("Water"), .dueDate = f.clock.now()}, Replan::Yes));
        break;
    case Change::DeleteVehicle:
        QCoro::waitFor(f.store.deleteRecord<Vehicle>(QStringLiteral("v1"), Replan::Yes, OrbitraStore::IfMissing::Skip));
        break;
    case Change::CompleteReminder:
        QCoro::waitFor(f.store.changeRecord<OrbitraReminder>(
            QStringLiteral("r1"),
            [](const OrbitraReminder &r) -> std::optional<OrbitraReminder> {
                // The record arrives as const, so the change is made on a copy and handed back.
                OrbitraReminder done = r;
                done.done = true;
                return done;
            },
            Replan::Yes));
        break;
    case Change::SetBudget:
        QCoro::waitFor(f.store.changeData([](StoreData &data) { data.monthlyBudget = 900; }, Replan::No,
                                          QStringLiteral("Budget changed")));
        break;
    case Change::EmptyEveryList:
        // A fresh StoreData also drops the budget of 500, which is why this change announces
        // Budget beside the four lists.
        QCoro::waitFor(f.store.changeData([](StoreData &data) { data = StoreData{}; }, Replan::Yes));
        break;
    case Change::DarkMode:
        QCoro::waitFor(f.store.setDarkMode(true));
        break;
    case Change::FromElsewhere:
        // Emits the signal directly, without a change that could name its parts, so listeners must
        // assume that all of them changed.
        emit f.store.changed();
        break;
    }
}

// A household with one record in four lists and a budget.
StoreData fourLists()
{
    const DateTime day(QDate(2025, 3, 10), 9);
    StoreData data;
    data.bills = {Bill{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .dueDate = day}};
    data.reminders = {OrbitraReminder{.id = QStringLiteral("r1"), .title = QStringLiteral("Dentist"), .when = day}};
    data.vehicles = {Vehicle{.id = QStringLiteral("v1"), .name = QStringLiteral("Car")}};
    data.expenses = {DailyExpense{.id = QStringLiteral("e1"), .date = day}};
    // Differs from the 900 that SetBudget writes, so that setting it is a real change.
    data.monthlyBudget = 500;
    return data;
}

}  // namespace

// Lets Change travel through QVariant as a test data column. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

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
        // One recompute from attaching and one from the announcement; a second connection to the
        // same store would make it three.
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
        // Created after the first setStore(), so it counts the replacement alone.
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
        // Without a store the second fixture was never followed, so its announcement adds nothing;
        // as the replacement it adds exactly one.
        QCOMPARE(follower.recomputes(), before + (toNone ? 0 : 1));
    }

    // A store that goes away leaves no dangling pointer and no connection behind, and the
    // model can follow another one afterwards.
    void destroyedStore()
    {
        // Held by pointer so the store can be destroyed while the follower is still alive.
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

    // Each announcement says what it touched: a model that reads none of it is not recomputed,
    // one that reads some of it is told which.
    void changesReachOnlyTheirReaders_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<StoreParts>("announced");
        QTest::addRow("an expense added") << Change::AddExpense << StoreParts(StorePart::Expenses);
        QTest::addRow("a bill edited") << Change::EditBill << StoreParts(StorePart::Bills);
        QTest::addRow("a vehicle deleted") << Change::DeleteVehicle << StoreParts(StorePart::Vehicles);
        QTest::addRow("a reminder completed") << Change::CompleteReminder << StoreParts(StorePart::Reminders);
        QTest::addRow("the budget set") << Change::SetBudget << StoreParts(StorePart::Budget);
        // Five parts in a single announcement, so followers must be told of them together and not
        // once for each list.
        QTest::addRow("every list emptied")
            << Change::EmptyEveryList
            << (StorePart::Bills | StorePart::Reminders | StorePart::Vehicles | StorePart::Expenses | StorePart::Budget);
        QTest::addRow("the theme switched") << Change::DarkMode << StoreParts(StorePart::Settings);
        QTest::addRow("announced from elsewhere") << Change::FromElsewhere << everyStorePart;
    }
    void changesReachOnlyTheirReaders()
    {
        QFETCH(Change, change);
        QFETCH(StoreParts, announced);
        StoreFixture f;
        f.load(fourLists());
        PartFollower money, calendar, everything;
        money.parts = StorePart::Bills | StorePart::Expenses | StorePart::Budget;
        calendar.parts = StorePart::Reminders | StorePart::Bills | StorePart::Vehicles;
        QList<StoreParts> heard;
        // The parts are read inside the slot because announcedParts() holds them only while the
        // signal is being delivered.
        connect(&f.store, &OrbitraStore::changed, this, [&] { heard.append(f.store.announcedParts()); });
        for (PartFollower *follower : {&money, &calendar, &everything}) {
            follower->setStore(&f.store);
            // Drops the whole recompute that attaching caused, leaving only what the change
            // brings.
            follower->recomputedFor.clear();
        }

        make(f, change);
        QCOMPARE(heard, QList<StoreParts>{announced});
        QCOMPARE(f.store.announcedParts(), everyStorePart);  // only while announcing
        for (PartFollower *follower : {&money, &calendar, &everything}) {
            // For an added expense, money records Expenses, calendar has nothing in common with it
            // and records nothing, and the follower of everything records Expenses.
            const StoreParts read = announced & follower->parts;
            QCOMPARE(follower->recomputedFor, read ? QList<StoreParts>{read} : QList<StoreParts>{});
        }
    }

    // A model that skipped changes still counts days from the day it last made its figures,
    // so the first announcement of a new day remakes it whole, whatever it touched.
    void aNewDayRecomputesWhatever()
    {
        StoreFixture f;
        f.load(fourLists());
        PartFollower bills;
        bills.parts = StorePart::Bills;
        bills.setStore(&f.store);
        bills.recomputedFor.clear();
        make(f, Change::AddExpense);
        QCOMPARE(bills.recomputedFor, QList<StoreParts>{});
        // A full day forward changes the date whatever time the clock stood at.
        f.clock.advance(DateTime::usecPerDay);
        make(f, Change::DarkMode);
        QCOMPARE(bills.recomputedFor, QList<StoreParts>{everyStorePart});
        make(f, Change::SetBudget);
        // Still one entry: the remake counted for the new day, so a later change outside Bills is
        // skipped again.
        QCOMPARE(bills.recomputedFor, QList<StoreParts>{everyStorePart});
    }

    // What QML binds: the store property, and a model's own properties told by the shared
    // changed() signal.
    void qmlSeesTheStoreAndTheSharedSignal()
    {
        StoreFixture f;
        Follower follower;
        // setProperty() returns true only for a declared property that accepted the value; an
        // undeclared name would become a dynamic property and return false.
        QVERIFY(follower.setProperty("store", QVariant::fromValue(&f.store)));
        QCOMPARE(follower.store(), &f.store);

        const QMetaObject *meta = follower.metaObject();
        const QMetaProperty store = meta->property(meta->indexOfProperty("store"));
        QCOMPARE(store.notifySignal().name(), QByteArray("storeChanged"));
        // The property is declared in Follower while its signal is inherited, so this shows that a
        // subclass can name the shared signal in NOTIFY.
        const QMetaProperty own = meta->property(meta->indexOfProperty("recomputes"));
        QVERIFY(own.hasNotifySignal());
        QCOMPARE(own.notifySignal().name(), QByteArray("changed"));
    }
};

// Written out in place of a QTest main macro, so that initTestSupport() runs before the
// application object exists.
int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestStoreFollower test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storefollower.moc"
