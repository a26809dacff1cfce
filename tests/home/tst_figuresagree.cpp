// One household seen by Home, Money and the Calendar at once: the month's cash left and the
// overdue bills must read the same on every screen, and the budget's headroom must never be
// worded like the cash left.

#include "calendar/calendarpagemodel.h"
#include "core/format.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "home/homepagemodel.h"
#include "money/moneyfigures.h"
#include "money/moneypagemodel.h"

#include <QTest>

using namespace orbitra;

namespace {

// The fixture's clock reads Wednesday 5 March 2025, 12:00.
const QDate today(2025, 3, 5);

Bill bill(const QString &id, double amount, QDate due, const QString &recurrence = QStringLiteral("monthly"))
{
    return {.id = id, .name = id, .amount = amount, .dueDate = DateTime(due, 0), .recurrence = recurrence,
            .category = QStringLiteral("Utilities")};
}

// A budget of £2,500 with £445.50 of monthly commitments, £551.89 paid and spent this month
// and £450 saved; one bill ten days overdue, one due today, one next week.
StoreData household()
{
    StoreData data;
    data.monthlyBudget = 2500;
    Bill rent = bill(QStringLiteral("Rent"), 400, today.addDays(25));
    rent.paymentHistory = {{.paidAt = DateTime(today.addDays(-3), 9), .dueDate = DateTime(today.addDays(-4), 0),
                            .amount = 400}};
    data.bills = {bill(QStringLiteral("Water"), 30.5, today.addDays(-10)), bill(QStringLiteral("Phone"), 15, today),
                  rent, bill(QStringLiteral("Gym"), 120, today.addDays(7), QStringLiteral("none"))};
    data.expenses = {{.id = QStringLiteral("e1"), .description = QStringLiteral("Food"), .amount = 151.89,
                      .date = DateTime(today.addDays(-1), 18)}};
    data.savingsGoals = {{.id = QStringLiteral("g1"), .name = QStringLiteral("Holiday"), .targetAmount = 2000,
                          .currentAmount = 450,
                          .contributions = {{.id = QStringLiteral("c1"), .date = DateTime(today, 8), .amount = 450}}}};
    return data;
}

QVariantMap byField(const QVariantList &rows, const char *field, const QString &value)
{
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        if (map.value(QString::fromLatin1(field)).toString() == value)
            return map;
    }
    return {};
}

}  // namespace

class TestFiguresAgree : public QObject {
    Q_OBJECT

    test::StoreFixture fixture;
    HomePageModel home;
    MoneyPageModel money;
    CalendarPageModel calendar;

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        fixture.load(household());
        home.setStore(&fixture.store);
        money.setStore(&fixture.store);
        calendar.setStore(&fixture.store);
    }

    // £2,500 − (£400 + £151.89) − £450: one figure, one label, on every card that shows it.
    void cashLeftAgrees()
    {
        const QString left = orbitra::money(2500 - (400 + 151.89) - 450);
        QCOMPARE(left, QStringLiteral("£1,498.11"));
        QCOMPARE(orbitra::money(orbitra::cashRemainingForMonth(fixture.store.data(), fixture.clock.now())), left);

        const QVariantMap tile = money.statCards().constFirst().toMap();
        QCOMPARE(tile.value("label").toString(), QStringLiteral("Cash left this month"));
        QCOMPARE(tile.value("value").toString(), left);
        QCOMPARE(money.cashFlowView().pillText, left + QStringLiteral(" cash left"));

        const QVariantMap strip = home.moneyStrip().constFirst().toMap();
        QCOMPARE(strip.value("label").toString(), QStringLiteral("Cash left this month"));
        QCOMPARE(strip.value("value").toString(), left);
        QCOMPARE(home.moneySummary().value("headline").toString(), left + QStringLiteral(" cash left this month"));
    }

    // The budget less its commitments is another figure and says so.
    void headroomIsNotCashLeft()
    {
        const QString headroom = money.budgetCard().value("headroom").toString();
        QCOMPARE(headroom, QStringLiteral("£2,054.50 of budget left after commitments"));
        QVERIFY(!headroom.contains(QStringLiteral("cash"), Qt::CaseInsensitive));
    }

    // The bill ten days late is overdue on all three screens; the one due today is on none.
    void overdueAgrees()
    {
        const QVariantMap water = byField(home.attention(), "title", QStringLiteral("Water"));
        QCOMPARE(water.value("trailing").toString(), QStringLiteral("Overdue"));
        const QVariantMap phone = byField(home.attention(), "title", QStringLiteral("Phone"));
        QCOMPARE(phone.value("trailing").toString(), QStringLiteral("£15.00"));

        const QList<MoneyRow> rows = money.upcomingBills()->rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].title, QStringLiteral("Water"));
        QCOMPARE(rows[0].status, QStringLiteral("Overdue"));
        for (qsizetype i = 1; i < rows.size(); ++i)
            QVERIFY2(rows[i].status.isEmpty(), qPrintable(rows[i].title));

        QCOMPARE(calendar.overdueCount(), 1);
        calendar.setSelectedDay(today.addDays(-10));
        QVERIFY(byField(calendar.dayEntries(), "title", QStringLiteral("Water")).value("overdue").toBool());
        calendar.setSelectedDay(today);
        const QVariantMap dueToday = byField(calendar.dayEntries(), "title", QStringLiteral("Phone"));
        QVERIFY(!dueToday.isEmpty());
        QVERIFY(!dueToday.value("overdue").toBool());
    }
};

QTEST_GUILESS_MAIN(TestFiguresAgree)
#include "tst_figuresagree.moc"
