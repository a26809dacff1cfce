// Screens that follow the store remake only what a change touched. Whatever the change, each
// must then read exactly as the same screen made afresh over the store as it now stands.

#include "core/rowsmodel.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "home/homepagemodel.h"
#include "money/moneyfigures.h"
#include "money/moneyoperations.h"
#include "money/moneypagemodel.h"
#include "search/searchpagemodel.h"

#include <QMetaProperty>
#include <QTest>

#include <memory>

using namespace orbitra;

namespace {

// The fixture's clock reads Wednesday 5 March 2025, 12:00.
const QDate today(2025, 3, 5);

// Each kind of record has something for a change to act on: make() finds its targets by the ids
// b2, r1, g1, v1 and d1, so those must stay in step with it. The names matter too, since the
// search for "water" must match some records and miss others.
StoreData household()
{
    StoreData data;
    data.monthlyBudget = 1800;
    data.bills = {{.id = QStringLiteral("b1"), .name = QStringLiteral("Rent"), .amount = 900,
                   .dueDate = DateTime(today.addDays(1), 0), .recurrence = QStringLiteral("monthly"),
                   .category = QStringLiteral("Housing")},
                  {.id = QStringLiteral("b2"), .name = QStringLiteral("Water"), .amount = 30,
                   .dueDate = DateTime(today.addDays(-2), 0), .recurrence = QStringLiteral("monthly"),
                   .category = QStringLiteral("Utilities")}};
    // The Dentist reminder, r1, is the one make() completes. Its title lacks the word "water",
    // which is why the search results are expected to stay as they were.
    data.reminders = {{.id = QStringLiteral("r1"), .title = QStringLiteral("Dentist"), .when = DateTime(today, 15)},
                      {.id = QStringLiteral("r2"), .title = QStringLiteral("Water the garden"),
                       .when = DateTime(today.addDays(2), 9)}};
    data.expenses = {{.id = QStringLiteral("e1"), .description = QStringLiteral("Water filter"), .amount = 25,
                      .date = DateTime(today.addDays(-1), 18), .category = QStringLiteral("Shopping")}};
    data.incomeSources = {{.id = QStringLiteral("i1"), .name = QStringLiteral("Salary"), .amount = 2100,
                           .nextDate = DateTime(today.addDays(20), 0), .recurrence = QStringLiteral("monthly")}};
    data.savingsGoals = {{.id = QStringLiteral("g1"), .name = QStringLiteral("Holiday"), .targetAmount = 1000,
                          .currentAmount = 100}};
    data.vehicles = {{.id = QStringLiteral("v1"), .name = QStringLiteral("Water van"),
                      .motDue = DateTime(today.addDays(10), 0)}};
    data.documents = {{.id = QStringLiteral("d1"), .name = QStringLiteral("Water bill"),
                       .addedAt = DateTime(today.addDays(-30), 10), .category = QStringLiteral("Home"),
                       .expiryDate = DateTime(today.addDays(5), 0)}};
    return data;
}

// A new value needs a case in make() and a row in the test's data. The expectations at the end of
// the test list the exceptions, so a value not named there is expected to change all three
// screens.
enum class Change { PayBill, AddExpense, CompleteReminder, AddContribution, SetBudget, RenameVehicle, DropDocument, Theme };

// Carries out one change through the store and waits for it to finish, so that the caller can read
// the screens straight after.
void make(test::StoreFixture &f, Change change)
{
    OrbitraStore &store = f.store;
    switch (change) {
    case Change::PayBill:
        QCoro::waitFor(toggleBill(store, QStringLiteral("b2")));
        break;
    case Change::AddExpense:
        // The description holds the searched word, so this expense must turn up in the search as
        // well as in the money figures.
        QCoro::waitFor(store.appendRecord(DailyExpense{.id = QStringLiteral("e2"), .description = QStringLiteral("Water"),
                                                       .amount = 4, .date = DateTime(today, 10)},
                                          Replan::No));
        break;
    case Change::CompleteReminder:
        QCoro::waitFor(store.changeRecord<OrbitraReminder>(
            QStringLiteral("r1"),
            [](const OrbitraReminder &r) -> std::optional<OrbitraReminder> {
                OrbitraReminder done = r;
                done.done = true;
                return done;
            },
            Replan::Yes));
        break;
    case Change::AddContribution:
        QCoro::waitFor(store.changeRecord<SavingsGoal>(
            QStringLiteral("g1"),
            [](const SavingsGoal &g) -> std::optional<SavingsGoal> {
                SavingsGoal more = g;
                // The total and the list of contributions go up together: £100 becomes £150, with
                // one contribution of £50 dated this month.
                more.currentAmount += 50;
                more.contributions.append({.id = QStringLiteral("c1"), .date = DateTime(today, 9), .amount = 50});
                return more;
            },
            Replan::No));
        break;
    case Change::SetBudget:
        QCoro::waitFor(setMonthlyBudget(store, 2000));
        break;
    case Change::RenameVehicle:
        QCoro::waitFor(store.changeRecord<Vehicle>(
            QStringLiteral("v1"),
            [](const Vehicle &v) -> std::optional<Vehicle> {
                Vehicle renamed = v;
                // Without "Water" in its name the van no longer matches the search, and its MOT
                // moves from 15 March to 4 March, the day before the fixture's today.
                renamed.name = QStringLiteral("Camper");
                renamed.motDue = DateTime(today.addDays(-1), 0);
                return renamed;
            },
            Replan::Yes));
        break;
    case Change::DropDocument:
        QCoro::waitFor(store.deleteRecord<OrbitraDocument>(QStringLiteral("d1"), Replan::Yes,
                                                           OrbitraStore::IfMissing::Skip));
        break;
    case Change::Theme:
        QCoro::waitFor(store.setDarkMode(true));
        break;
    }
}

// Every property a screen binds, the rows of its lists included, by name.
QVariantMap shown(const QObject &model)
{
    QVariantMap values;
    const QMetaObject *meta = model.metaObject();
    // Starting after QObject's own properties leaves out objectName, which says nothing of the
    // screen.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // The store is what the screen reads from, not something it shows.
        if (QByteArrayView(property.name()) == "store")
            continue;
        const QVariant value = property.read(&model);
        // A list property holds a pointer to its model, and two screens have two models even when
        // the rows are equal, so the rows are copied out and compared instead. A value that is no
        // object converts to null, fails the cast and is kept as it is.
        if (auto *rows = qobject_cast<RowValuesModel *>(value.value<QObject *>())) {
            QVariantList all;
            for (int row = 0; row < rows->count(); ++row)
                all.append(rows->get(row));
            values.insert(QString::fromLatin1(property.name()), all);
        } else {
            values.insert(QString::fromLatin1(property.name()), value);
        }
    }
    return values;
}

// Makes a screen over the store as it stands. The query counts for the search screen alone; the
// test on the type is made at compile time, so the other models need no setQuery().
template <typename Model>
std::unique_ptr<Model> madeOver(OrbitraStore &store, const QString &query = {})
{
    auto model = std::make_unique<Model>();
    if constexpr (std::is_same_v<Model, SearchPageModel>)
        model->setQuery(query);
    model->setStore(&store);
    return model;
}

// Reads the screen that followed the change, then one made now over the same store, and compares
// them property by property. A failed check returns from this function only, so the calling test
// still goes on to the next screen.
template <typename Model>
void compareWithFresh(Model &following, OrbitraStore &store, const QString &query = {})
{
    const QVariantMap now = shown(following);
    const QVariantMap fresh = shown(*madeOver<Model>(store, query));
    QCOMPARE(now.keys(), fresh.keys());
    for (const QString &name : fresh.keys()) {
        // Comparing one property at a time lets the failure name the one that differs, where
        // comparing whole maps would not.
        if (now.value(name) != fresh.value(name))
            QFAIL(qPrintable(QStringLiteral("%1 differs from a fresh model's").arg(name)));
    }
}

}  // namespace

// Lets the enum travel through the test's data table. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestFollowChanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void screensReadAsIfMadeAfresh_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addRow("a bill paid and advanced") << Change::PayBill;
        QTest::addRow("an expense added") << Change::AddExpense;
        QTest::addRow("a reminder completed") << Change::CompleteReminder;
        QTest::addRow("a contribution saved") << Change::AddContribution;
        QTest::addRow("the budget changed") << Change::SetBudget;
        QTest::addRow("a vehicle renamed, its MOT overdue") << Change::RenameVehicle;
        QTest::addRow("a document deleted") << Change::DropDocument;
        QTest::addRow("the theme switched") << Change::Theme;
    }
    // Runs once for each row, with a fixture of its own, so no change builds on another. The order
    // matters: the screens are made and their values copied before the change, or there would be
    // nothing to follow and nothing to compare with.
    void screensReadAsIfMadeAfresh()
    {
        QFETCH(Change, change);
        test::StoreFixture f;
        f.load(household());
        // "water" is in a bill, an expense, a reminder, a vehicle and a document.
        const QString query = QStringLiteral("water");
        auto home = madeOver<HomePageModel>(f.store);
        auto money = madeOver<MoneyPageModel>(f.store);
        auto search = madeOver<SearchPageModel>(f.store, query);
        const QVariantMap homeBefore = shown(*home), moneyBefore = shown(*money), searchBefore = shown(*search);

        make(f, change);
        // The month's sums the screens share, kept with the store, are those of the data now.
        const auto sums = [](const MonthMoney &m) {
            // Puts the six sums in one list so that a single comparison covers them all.
            return QList<double>{m.income, m.bills, m.daily, m.vehicle, m.saved, m.budget};
        };
        QCOMPARE(sums(monthMoney(f.store, f.clock.now())), sums(monthMoney(f.store.data(), f.clock.now())));
        compareWithFresh(*home, f.store);
        compareWithFresh(*money, f.store);
        compareWithFresh(*search, f.store, query);
        // The change reached every screen whose figures it moves.
        QCOMPARE(shown(*home) != homeBefore, change != Change::Theme);
        // Both sides are yes or no, so a screen that changes when it should not fails as well.
        // Money is expected to move for four changes: the bill, the expense, the contribution and
        // the budget.
        QCOMPARE(shown(*money) != moneyBefore,
                 change != Change::Theme && change != Change::CompleteReminder && change != Change::DropDocument
                     && change != Change::RenameVehicle);
        // Search is expected to move for the bill, the expense, the vehicle and the document, the
        // changes that touch a record matching "water".
        QCOMPARE(shown(*search) != searchBefore,
                 change == Change::CompleteReminder ? false : change != Change::Theme && change != Change::SetBudget
                                                                  && change != Change::AddContribution);
    }

    // The kept sums are the month's they were made for: another month sums again.
    void theMonthsSumsFollowTheMonth()
    {
        test::StoreFixture f;
        StoreData data = household();
        // Rent gets a £900 payment made on 4 March, so that March has a paid bill to sum.
        data.bills[0].paymentHistory = {{.paidAt = DateTime(today.addDays(-1), 9), .dueDate = DateTime(today, 0),
                                         .amount = 900}};
        data.expenses.append({.id = QStringLiteral("e2"), .amount = 12, .date = DateTime(today.addMonths(1), 9)});
        f.load(data);
        // Going to April and back to March shows that sums kept for one month are not handed out
        // for another, in either direction.
        for (const QDate day : {today, today.addMonths(1), today}) {
            const DateTime month(day, 12);
            const MonthMoney kept = monthMoney(f.store, month), fresh = monthMoney(f.store.data(), month);
            QCOMPARE(kept.bills, fresh.bills);
            QCOMPARE(kept.daily, fresh.daily);
        }
        // The loop ended on March, so this asks for another month once more. Only the £12 expense
        // of 5 April counts; the £25 one is dated 4 March.
        QCOMPARE(monthMoney(f.store, DateTime(today.addMonths(1), 12)).daily, 12.0);
    }
};

QTEST_GUILESS_MAIN(TestFollowChanges)
#include "tst_followchanges.moc"
