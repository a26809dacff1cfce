// Category limits: their stored form beside the budget, their month figures, the warnings
// at 80% and 100% of a limit, and the cash-flow forecast.

#include "core/clock.h"
#include "core/format.h"
#include "core/jsonform.h"
#include "core/payload.h"
#include "core/store.h"
#include "fakes/fakenotificationfacility.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/budgetmodels.h"
#include "money/cashflowforecast.h"
#include "money/categorybudgeteditor.h"
#include "money/moneyeditors.h"
#include "money/categorybudgets.h"
#include "money/moneyoperations.h"
#include "notifications/notificationservice.h"

#include <QSet>
#include <QTest>

using namespace orbitra;
using orbitra::test::FakeNotificationFacility;
using orbitra::test::FakePreferenceStore;

namespace {

const QString food = QStringLiteral("Food & Dining");

DailyExpense expense(const QString &id, const QString &category, double amount, const DateTime &date)
{
    DailyExpense e;
    e.id = id;
    e.description = id;
    e.category = category;
    e.amount = amount;
    e.date = date;
    return e;
}

// A store over a fake notification facility with notifications on and the category warnings
// wired as the application wires them. restart() makes the process again over what was
// saved, with a facility of its own, as after quitting.
struct BudgetFixture {
    ManualClock clock;
    FakePreferenceStore prefs;
    std::unique_ptr<FakeNotificationFacility> facility;
    std::unique_ptr<OrbitraNotificationService> service;
    std::unique_ptr<OrbitraStore> store;

    BudgetFixture(const DateTime &now, const StoreData &data) : clock(now)
    {
        prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
        prefs.values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
        prefs.values.insert(QString::fromLatin1(prefkeys::notificationsEnabled), true);
        restart();
    }

    void restart()
    {
        store.reset();
        service.reset();
        facility = std::make_unique<FakeNotificationFacility>();
        service = std::make_unique<OrbitraNotificationService>(facility.get(), &clock);
        store = std::make_unique<OrbitraStore>(service.get(), &prefs, &clock);
        store->setOnceWarnings(noteCategoryBudgetWarnings);
        QCoro::waitFor(service->initialize());
        QCoro::waitFor(store->load());
        QCoro::waitFor(store->syncNotifications());
    }

    void spend(const QString &id, double amount)
    {
        QCoro::waitFor(upsertExpense(*store, expense(id, food, amount, clock.now())));
    }

    // Every budget warning this process scheduled, as "key | title | body", in the order
    // first scheduled; a plan run again schedules the same key at the same moment, which is
    // the same notification. Then the ones it cancelled by their record.
    QStringList budgetSchedules() const
    {
        QStringList lines;
        QSet<QPair<QString, qint64>> seen;
        for (const QList<ScheduleChange> &change : facility->changes)
            for (const ScheduleChange &step : change)
                if (step.kind == ScheduleChange::Schedule && step.entry.key.startsWith(u"budget:")
                    && !seen.contains({step.entry.key, step.entry.atMs})) {
                    seen.insert({step.entry.key, step.entry.atMs});
                    lines << step.entry.key + QStringLiteral(" | ") + step.entry.title + QStringLiteral(" | ")
                                     + step.entry.body;
                }
        return lines;
    }
    QStringList budgetCancels() const
    {
        QStringList payloads;
        for (const QList<ScheduleChange> &change : facility->changes)
            for (const ScheduleChange &step : change)
                if (step.kind == ScheduleChange::CancelRecord && step.entry.payload.startsWith(u"budget:"))
                    payloads << step.entry.payload;
        return payloads;
    }
};

StoreData limited(double limit)
{
    StoreData data;
    data.categoryBudgets = {{.category = food, .limit = limit, .warned80At = {}, .warned100At = {}}};
    return data;
}

const QString at80 = QStringLiteral(
        "budget:Food & Dining:2027-01:80 | Food & Dining budget is 80% spent | 80% of your £100.00 monthly limit is spent.");
const QString at100 = QStringLiteral(
        "budget:Food & Dining:2027-01:100 | Food & Dining budget is spent | All of your £100.00 monthly limit is spent.");

// The household of the forecast tests, on 20 February 2028 (see forecast_data()).
StoreData forecastHousehold()
{
    StoreData data;
    data.monthlyBudget = 1000;
    data.expenses = {expense(QStringLiteral("feb"), food, 200, DateTime(QDate(2028, 2, 3), 12)),
                     expense(QStringLiteral("nov"), food, 300, DateTime(QDate(2027, 11, 30), 12)),
                     expense(QStringLiteral("dec"), food, 310, DateTime(QDate(2027, 12, 1), 0)),
                     expense(QStringLiteral("jan"), food, 210, DateTime(QDate(2028, 1, 31), 23)),
                     expense(QStringLiteral("oct"), food, 999, DateTime(QDate(2027, 10, 31), 23))};
    Vehicle car;
    car.id = QStringLiteral("car");
    car.serviceEntries = {{QStringLiteral("s"), DateTime(QDate(2028, 1, 5), 9), QStringLiteral("MOT"), 100, 1, {}}};
    data.vehicles = {car};
    Bill rent;
    rent.id = QStringLiteral("rent");
    rent.name = QStringLiteral("Rent");
    rent.amount = 500;
    rent.dueDate = DateTime(QDate(2028, 2, 29), 9);
    Bill paidOff = rent;
    paidOff.id = QStringLiteral("paid");
    paidOff.recurrence = QStringLiteral("none");
    paidOff.paid = true;
    data.bills = {rent, paidOff};
    IncomeSource pay;
    pay.id = QStringLiteral("pay");
    pay.name = QStringLiteral("Pay");
    pay.amount = 400;
    pay.nextDate = DateTime(QDate(2028, 3, 1), 9);
    IncomeSource stopped = pay;
    stopped.id = QStringLiteral("old");
    stopped.active = false;
    data.incomeSources = {pay, stopped};

    return data;
}

}  // namespace

class TestCategoryBudgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { orbitra::test::initTestSupport(); }

    // The limits are a member of the payload beside the budget: a payload without them is
    // written exactly as before, one with them reads the same by both readers and is written
    // back byte for byte, and one whose limits cannot be read keeps its records and writes
    // the member back as it was.
    void storedForm_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("limits");
        // The lists are always written, in their order.
        const QString expenses = QStringLiteral(
                R"("bills":[],"reminders":[],"documents":[],"vehicles":[],"expenses":[{"id":"e","description":"Lunch","amount":12.5,"date":"2027-01-03T12:00:00.000","category":"Food & Dining","notes":""}],"incomeSources":[],"savingsGoals":[])");
        QTest::addRow("none") << QStringLiteral(R"({%1,"monthlyBudget":900.0})").arg(expenses) << 0;
        QTest::addRow("two limits, one warned")
                << QStringLiteral(R"({%1,"monthlyBudget":900.0,"categoryBudgets":[{"category":"Food & Dining","limit":250.0,"warned80At":"2027-01-02T10:00:00.000"},{"category":"Shopping","limit":80.5}]})")
                           .arg(expenses)
                << 2;
        QTest::addRow("a newer member of a limit")
                << QStringLiteral(R"({%1,"monthlyBudget":0.0,"categoryBudgets":[{"category":"Shopping","limit":80.0,"rollover":true}]})")
                           .arg(expenses)
                << 1;
        QTest::addRow("not a list") << QStringLiteral(R"({%1,"monthlyBudget":0.0,"categoryBudgets":{"Shopping":80}})").arg(expenses)
                                    << 0;
        QTest::addRow("a limit of nothing")
                << QStringLiteral(R"({%1,"monthlyBudget":0.0,"categoryBudgets":[{"category":"Shopping","limit":80.0},{"category":"Health","limit":0}]})")
                           .arg(expenses)
                << 0;
        QTest::addRow("no category")
                << QStringLiteral(R"({%1,"monthlyBudget":0.0,"categoryBudgets":[{"limit":80.0}]})").arg(expenses) << 0;
    }
    void storedForm()
    {
        QFETCH(QString, payload);
        QFETCH(int, limits);
        const std::string text = payload.toStdString();
        const StoreData trees = readPayloadWithTrees(text);
        const std::optional<StoreData> onDemand = readPayloadOnDemand(text);
        QVERIFY(onDemand);
        QVERIFY(*onDemand == trees);
        QCOMPARE(trees.expenses.size(), 1);
        QCOMPARE(trees.categoryBudgets.size(), limits);
        QCOMPARE(QString::fromStdString(encodePayload(trees)), payload);
        QCOMPARE(QString::fromStdString(dataPayload(trees).dump()), payload);
    }

    // Limits of the user's own replace a member kept as unreadable, and the change is one
    // step that undo takes back whole.
    void settingReplacesAnUnreadableMemberAndUndoes()
    {
        FakePreferenceStore prefs;
        prefs.values.insert(QString::fromLatin1(prefkeys::data),
                            QStringLiteral(R"({"monthlyBudget":0.0,"categoryBudgets":"damaged"})"));
        ManualClock clock(DateTime(QDate(2027, 1, 3), 12));
        OrbitraNotificationService service;
        OrbitraStore store(&service, &prefs, &clock);
        QCoro::waitFor(store.load());
        QVERIFY(store.categoryBudgets().isEmpty());

        QCoro::waitFor(setCategoryBudgets(store, {{food, 250}, {QStringLiteral("Shopping"), 0}}));
        QCOMPARE(QString::fromStdString(encodePayload(store.data())),
                 QStringLiteral(R"({"bills":[],"reminders":[],"documents":[],"vehicles":[],"expenses":[],"incomeSources":[],"savingsGoals":[],"monthlyBudget":0.0,"categoryBudgets":[{"category":"Food & Dining","limit":250.0}]})"));
        QCOMPARE(store.history().undoText(), QStringLiteral("Category budgets changed"));

        QCoro::waitFor(store.history().undoLast());
        QVERIFY(store.categoryBudgets().isEmpty());
        QCoro::waitFor(store.history().redoLast());
        QCOMPARE(store.categoryBudgets().size(), 1);
        QCOMPARE(store.categoryBudgets().first().limit, 250.0);
    }

    // Spent counts what the Money screen's "Spent this month" counts for the category: bill
    // payments by their own category, daily expenses, and vehicle costs as Transport; only
    // this month's.
    void figures()
    {
        StoreData data;
        const DateTime now(QDate(2027, 1, 20), 12);
        Bill bill;
        bill.id = QStringLiteral("b");
        bill.category = QStringLiteral("Utilities");
        bill.paymentHistory = {{.paidAt = DateTime(QDate(2027, 1, 2), 9), .dueDate = now, .amount = 40,
                                .category = food},
                               {.paidAt = DateTime(QDate(2026, 12, 31), 23), .dueDate = now, .amount = 500,
                                .category = food}};
        data.bills = {bill};
        data.expenses = {expense(QStringLiteral("a"), food, 70.5, DateTime(QDate(2027, 1, 31), 23)),
                         expense(QStringLiteral("b"), QStringLiteral("Transport"), 10, now)};
        Vehicle car;
        car.id = QStringLiteral("car");
        car.serviceEntries = {{QStringLiteral("s"), now, QStringLiteral("Tyres"), 95, 1000, {}}};
        data.vehicles = {car};
        data.categoryBudgets = {{.category = food, .limit = 100, .warned80At = {}, .warned100At = {}},
                                {.category = QStringLiteral("Transport"), .limit = 200, .warned80At = {},
                                 .warned100At = {}},
                                {.category = QStringLiteral("Shopping"), .limit = 50, .warned80At = {},
                                 .warned100At = {}}};

        const QList<CategoryBudgetFigure> figures = categoryBudgetFigures(data, now);
        QCOMPARE(figures.size(), 3);
        QCOMPARE(figures[0].spent, 110.5);
        QCOMPARE(figures[0].left(), -10.5);
        QVERIFY(figures[0].over());
        QCOMPARE(figures[1].spent, 105.0);
        QCOMPARE(figures[1].fraction(), 0.525);
        QCOMPARE(figures[2].spent, 0.0);
        QCOMPARE(overBudgetLine(categoriesOverBudget(data, now)), QStringLiteral("Over budget: Food & Dining"));
        QCOMPARE(overBudgetLine({}), QString());
    }

    // Through a month end: January's spending passes 80% and then all of the limit, each
    // warned once; in February spent starts again from nothing, January's warnings are gone
    // from the limit, and February's own are planned when its spending passes them.
    void throughAMonthChange()
    {
        BudgetFixture f(DateTime(QDate(2027, 1, 30), 12), limited(100));
        f.spend(QStringLiteral("a"), 50);
        QVERIFY(f.budgetSchedules().isEmpty());
        f.spend(QStringLiteral("b"), 30);
        QCOMPARE(f.budgetSchedules(), QStringList{at80});
        f.clock.set(DateTime(QDate(2027, 1, 31), 20));
        f.spend(QStringLiteral("c"), 25);
        QCOMPARE(f.budgetSchedules(), (QStringList{at80, at100}));
        QCOMPARE(f.facility->entries().last().atMs * 1000,
                 DateTime(QDate(2027, 1, 31), 20, 0, 10).toUsecSinceEpoch());

        f.clock.set(DateTime(QDate(2027, 2, 1), 9));
        QCOMPARE(categoryBudgetFigures(f.store->data(), f.clock.now()).first().spent, 0.0);
        f.spend(QStringLiteral("d"), 10);
        QCOMPARE(f.store->categoryBudgets().first().warned80At, std::nullopt);
        QCOMPARE(f.store->categoryBudgets().first().warned100At, std::nullopt);
        f.spend(QStringLiteral("e"), 85);
        QCOMPARE(f.budgetSchedules().size(), 3);
        QVERIFY(f.budgetSchedules().last().startsWith(u"budget:Food & Dining:2027-02:80 |"));
    }

    // Each warning once: more spending past it, a later start and a re-plan give it no more;
    // a jump past all of the limit at once gives the one warning that says so.
    void eachWarningOnce_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("80%% then more") << QList<double>{85, 5, 4} << QStringList{at80};
        QTest::addRow("80%% then 100%%") << QList<double>{85, 20, 5} << QStringList{at80, at100};
        QTest::addRow("straight past all") << QList<double>{40, 70, 5} << QStringList{at100};
        QTest::addRow("just short") << QList<double>{79.99} << QStringList{};
        QTest::addRow("exactly all") << QList<double>{100} << QStringList{at100};
    }
    void eachWarningOnce()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QStringList, expected);
        BudgetFixture f(DateTime(QDate(2027, 1, 10), 12), limited(100));
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            f.clock.set(DateTime(QDate(2027, 1, 10), 12, int(i)));
            f.spend(QString::number(i), amounts[i]);
        }
        QCoro::waitFor(f.store->syncNotifications());
        QCOMPARE(f.budgetSchedules(), expected);

        // Started again an hour later, with what the first run saved.
        f.clock.set(DateTime(QDate(2027, 1, 10), 13));
        f.restart();
        QCoro::waitFor(upsertExpense(*f.store, expense(QStringLiteral("later"), QStringLiteral("Shopping"), 1,
                                                       f.clock.now())));
        QCOMPARE(f.budgetSchedules(), QStringList{});
    }

    // Notifications off: nothing is noted, so switching them on later still warns.
    void nothingNotedWhileOff()
    {
        BudgetFixture f(DateTime(QDate(2027, 1, 10), 12), limited(100));
        QCoro::waitFor(f.store->setNotificationsEnabled(false));
        f.spend(QStringLiteral("a"), 90);
        QCOMPARE(f.store->categoryBudgets().first().warned80At, std::nullopt);
        QCoro::waitFor(f.store->setNotificationsEnabled(true));
        f.spend(QStringLiteral("b"), 1);
        QCOMPARE(f.budgetSchedules(), QStringList{at80});
    }

    // A limit that changes, by the dialog or by undo, has its warnings cancelled and counts
    // again from nothing; one that stays keeps its own.
    void changingALimitCancelsItsWarnings()
    {
        StoreData data = limited(100);
        data.categoryBudgets.append({.category = QStringLiteral("Shopping"), .limit = 10, .warned80At = {},
                                     .warned100At = {}});
        BudgetFixture f(DateTime(QDate(2027, 1, 10), 12), data);
        f.spend(QStringLiteral("a"), 90);
        QCoro::waitFor(upsertExpense(*f.store, expense(QStringLiteral("s"), QStringLiteral("Shopping"), 9,
                                                       f.clock.now())));
        QCOMPARE(f.budgetSchedules().size(), 2);

        QCoro::waitFor(setCategoryBudgets(*f.store, {{food, 200}, {QStringLiteral("Shopping"), 10}}));
        QCOMPARE(f.budgetCancels(), QStringList{QStringLiteral("budget:Food & Dining")});
        QCOMPARE(f.store->categoryBudgets()[0].warned80At, std::nullopt);
        QVERIFY(f.store->categoryBudgets()[1].warned80At);
        f.clock.advance(60 * DateTime::usecPerSecond);
        f.spend(QStringLiteral("b"), 75);
        QCOMPARE(f.budgetSchedules().last(),
                 QStringLiteral("budget:Food & Dining:2027-01:80 | Food & Dining budget is 80% spent | 80% of "
                                "your £200.00 monthly limit is spent."));

        // Undone, the limit changes back: the warnings of the £200 limit go the same way.
        QCoro::waitFor(f.store->history().undoLast());  // the expense
        QCoro::waitFor(f.store->history().undoLast());  // the limits
        QCOMPARE(f.store->categoryBudgets()[0].limit, 100.0);
        QCOMPARE(f.budgetCancels(), (QStringList{QStringLiteral("budget:Food & Dining"), QStringLiteral("budget:Food & Dining")}));
    }

    // The dialog's form: a row per spending category and per other limited one, the limits
    // as stored; a field left empty is no limit, anything else must read as more than 0.
    void editorRowsAndRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addRow("empty is no limit") << "" << "";
        QTest::addRow("blank is no limit") << "   " << "";
        QTest::addRow("an amount") << "£1,250.50" << "";
        QTest::addRow("nothing") << "0" << "Enter an amount greater than 0";
        QTest::addRow("a decimal comma") << "12,5" << "Use a point for pence and commas only between thousands, like 1,250.50";
        QTest::addRow("words") << "lots" << "Enter an amount as a number, like 12.50";
    }
    void editorRowsAndRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        orbitra::test::StoreFixture f;
        StoreData data;
        data.categoryBudgets = {{.category = QStringLiteral("Pets"), .limit = 40, .warned80At = {}, .warned100At = {}},
                                {.category = food, .limit = 250, .warned80At = {}, .warned100At = {}}};
        data.expenses = {expense(QStringLiteral("a"), food, 82.4, f.clock.now())};
        f.load(data);
        CategoryBudgetEditor editor;
        editor.setStore(&f.store);
        const QVariantList rows = editor.rows();
        QCOMPARE(rows.size(), moneyCategories().size() + 1);
        QCOMPARE(rows.last().toMap().value(QStringLiteral("category")).toString(), QStringLiteral("Pets"));
        const int foodRow = int(moneyCategories().indexOf(food));
        QCOMPARE(editor.limitText(foodRow), QStringLiteral("250.00"));
        QCOMPARE(rows[foodRow].toMap().value(QStringLiteral("spentText")).toString(), QStringLiteral("£82.40 spent this month"));
        QVERIFY(!editor.differs());

        const int shopping = int(moneyCategories().indexOf(QStringLiteral("Shopping")));
        editor.setLimitText(shopping, typed);
        QCOMPARE(editor.save(), error.isEmpty());
        QCOMPARE(editor.errorFor(QStringLiteral("limit:Shopping")), error);
        if (!error.isEmpty()) {
            QCOMPARE(editor.errorField(), QStringLiteral("limit:Shopping"));
            return;
        }
        QTRY_VERIFY(f.store.history().canUndo() || typed.trimmed().isEmpty());
        QStringList stored;
        for (const CategoryBudget &b : f.store.categoryBudgets())
            stored << b.category + u' ' + QString::number(b.limit);
        QStringList expected{QStringLiteral("Food & Dining 250")};
        if (!typed.trimmed().isEmpty())
            expected << QStringLiteral("Shopping 1250.5");
        expected << QStringLiteral("Pets 40");
        QCOMPARE(stored, expected);
    }

    // What the Money page and the forecast's view read: the rows of the limits, and the
    // forecast's figures as text for a screen reader, with the rows behind its lowest point.
    void viewModels()
    {
        orbitra::test::StoreFixture f;
        f.clock.set(DateTime(QDate(2028, 2, 20), 15));
        StoreData data = forecastHousehold();
        data.categoryBudgets = {{.category = food, .limit = 150, .warned80At = {}, .warned100At = {}}};
        f.load(data);

        CategoryBudgetsModel limits;
        limits.setStore(&f.store);
        QCOMPARE(limits.rows().size(), 1);
        const QVariantMap row = limits.rows().first().toMap();
        QCOMPARE(row.value(QStringLiteral("spentText")).toString(), QStringLiteral("£200.00 of £150.00"));
        QCOMPARE(row.value(QStringLiteral("leftText")).toString(), QStringLiteral("£50.00 over"));
        QCOMPARE(row.value(QStringLiteral("share")).toDouble(), 1.0);
        QCOMPARE(row.value(QStringLiteral("accessibleText")).toString(),
                 QStringLiteral("Food & Dining, £200.00 of £150.00 spent, 133%, £50.00 over"));
        QCOMPARE(limits.overLine(), QStringLiteral("Over budget: Food & Dining"));

        CashFlowForecastModel forecast;
        forecast.setDays(60);
        forecast.setStore(&f.store);
        QCOMPARE(forecast.eventsSummary(), QStringLiteral("After 2 bills and 1 payday"));
        QCOMPARE(forecast.accessibleText(),
                 QStringLiteral("Cash-flow forecast for the next 60 days. £800.00 left this month today. £10.00 a day "
                                "of spending, the last 3 months' average. Lowest: -£200.00 on 31 Mar, after 2 bills "
                                "and 1 payday. End: £0.00 on 20 Apr."));
        QCOMPARE(forecast.balances().size(), 61);
        QCOMPARE(forecast.lowestDay(), 40);
        QCOMPARE(forecast.events().count(), 4);
        QVERIFY(forecast.events().row(2).behindLowest);
        QVERIFY(!forecast.events().row(3).behindLowest);
        QCOMPARE(forecast.events().row(3).amountText, QStringLiteral("+£400.00"));
        QCOMPARE(forecast.events().row(3).balanceText, QStringLiteral("£190.00"));
    }

    // The forecast over a household worked out by hand: on 20 February 2028 (a leap year)
    // £800 is left of the month (a £1,000 budget, £200 spent), the last three months spent
    // £920 over their 92 days (£10 a day), rent of £500 falls on the 29th of each month from
    // the leap day on, and £400 is paid on the 1st.
    void forecast_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QStringList>("behind");
        QTest::addColumn<double>("last");
        // Day 9, 29 Feb: 800 − 9 × 10 − 500.
        QTest::addRow("30 days") << 30 << QStringLiteral("Lowest: £210.00 on 29 Feb")
                                 << QStringList{QStringLiteral("29 Feb Rent -500")} << 400.0;
        // Day 40, 31 Mar: 800 − 400 − 2 × 500 + 400.
        QTest::addRow("60 days") << 60 << QStringLiteral("Lowest: -£200.00 on 31 Mar")
                                 << QStringList{QStringLiteral("29 Feb Rent -500"), QStringLiteral("1 Mar Pay 400"),
                                                QStringLiteral("29 Mar Rent -500")}
                                 << 800.0 - 600 - 1000 + 800;
        // Day 70, 30 Apr: 800 − 700 − 3 × 500 + 2 × 400.
        QTest::addRow("90 days") << 90 << QStringLiteral("Lowest: -£600.00 on 30 Apr")
                                 << QStringList{QStringLiteral("29 Feb Rent -500"), QStringLiteral("1 Mar Pay 400"),
                                                QStringLiteral("29 Mar Rent -500"), QStringLiteral("1 Apr Pay 400"),
                                                QStringLiteral("29 Apr Rent -500")}
                                 << 800.0 - 900 - 1500 + 1200;
    }
    void forecast()
    {
        QFETCH(int, days);
        QFETCH(QString, lowest);
        QFETCH(QStringList, behind);
        QFETCH(double, last);
        const StoreData data = forecastHousehold();
        const CashFlowForecast f = cashFlowForecast(data, DateTime(QDate(2028, 2, 20), 15), days);
        QCOMPARE(f.start, 800.0);
        QCOMPARE(f.dailySpending, 10.0);
        QCOMPARE(f.balances.size(), days + 1);
        QCOMPARE(f.balances.first(), 800.0);
        QCOMPARE(f.balances.last(), last);
        QCOMPARE(f.lowestText(), lowest);
        QStringList seen;
        for (qsizetype i = 0; i < f.eventsBehindLowest(); ++i)
            seen << shortDate(f.events[i].date) + u' ' + f.events[i].name + u' ' + QString::number(f.events[i].amount);
        QCOMPARE(seen, behind);
    }

    // A bill or payday whose date passed unpaid counts today, once; its later dates count
    // only from tomorrow.
    void overdueCountsToday()
    {
        StoreData data;
        Bill late;
        late.id = QStringLiteral("late");
        late.name = QStringLiteral("Phone");
        late.amount = 30;
        late.dueDate = DateTime(QDate(2027, 11, 15), 9);  // monthly, two cycles behind
        data.bills = {late};
        const CashFlowForecast f = cashFlowForecast(data, DateTime(QDate(2028, 1, 10), 12), 30);
        QCOMPARE(f.events.size(), 2);
        QCOMPARE(f.events[0].day, 0);
        QCOMPARE(shortDate(f.events[1].date), QStringLiteral("15 Jan"));
        QCOMPARE(f.lowestText(), QStringLiteral("Lowest: -£60.00 on 15 Jan"));
    }
};

QTEST_GUILESS_MAIN(TestCategoryBudgets)
#include "tst_categorybudgets.moc"
