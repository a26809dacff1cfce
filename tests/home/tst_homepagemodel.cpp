// The Home screen's summary of the day: the hero's sentence, today's and the coming entries,
// what needs attention, the money figures and the vehicle and document cards, over small
// households at a fixed moment.

#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "home/homepagemodel.h"

#include <QTest>

using namespace orbitra;

// StoreData is a column type in the data tables below, and QTest carries such values in a
// QVariant.
Q_DECLARE_METATYPE(orbitra::StoreData)

namespace {

// The fixture's clock reads Wednesday 5 March 2025, 12:00.
const DateTime now(QDate(2025, 3, 5), 12);

// Counts from 1 March 2025, so at(5, 14, 30) is 1 March plus four days, the fixture's today, at
// 14:30. A day above 31 would run on into April.
DateTime at(int dayOfMarch, int hour, int minute = 0)
{
    return DateTime(QDate(2025, 3, 1).addDays(dayOfMarch - 1), hour, minute);
}

// The title doubles as the id, so two reminders in one household need different titles.
OrbitraReminder reminder(const QString &title, const DateTime &when, bool allDay = false)
{
    return {.id = title, .title = title, .when = when, .allDay = allDay};
}

// The name doubles as the id here too. The default amount is what the expected "£45.00" in the
// attention rows comes from.
Bill bill(const QString &name, const DateTime &due, double amount = 45)
{
    return {.id = name, .name = name, .amount = amount, .dueDate = due, .category = QStringLiteral("Utilities")};
}

// A Home screen over its own store. The model keeps working from the fixture's store, so the
// fixture is declared first: members are destroyed in reverse order, and the model goes before the
// store does.
struct Home {
    test::StoreFixture fixture;
    HomePageModel model;

    explicit Home(const StoreData &data)
    {
        fixture.load(data);
        model.setStore(&fixture.store);
    }

    // Picks one field out of each row, in row order, so that a whole list can be compared at once.
    // A row without the field gives an empty string rather than being left out.
    QStringList list(const QVariantList &rows, const char *field = "title") const
    {
        QStringList out;
        for (const QVariant &row : rows)
            out.append(row.toMap().value(QString::fromLatin1(field)).toString());
        return out;
    }
};

}  // namespace

class TestHomePageModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void summarisesTheDay_data();
    void summarisesTheDay();
    void greetsByTheHour_data();
    void greetsByTheHour();
    void moneyFigures_data();
    void moneyFigures();
    void vehicleAndDocumentCards();
};

// Each row must give its values in the order of these columns. Hours matter as well as days,
// because the clock stands at noon on 5 March.
void TestHomePageModel::summarisesTheDay_data()
{
    QTest::addColumn<StoreData>("data");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("subline");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("today");  // titles of the tiles shown
    QTest::addColumn<QString>("todayCount");
    QTest::addColumn<QStringList>("attention");  // "kind:title:trailing"
    QTest::addColumn<int>("comingUp");

    QTest::addRow("empty") << StoreData{} << "You are all caught up."
                           << "No urgent bills, appointments, renewals or document expiries." << "auto_awesome"
                           << QStringList{} << "" << QStringList{} << 0;

    StoreData overdue;
    // Only twelve and a half hours before the clock, yet on the day before: the item must count as
    // overdue and stay out of today's tiles.
    overdue.reminders = {reminder(QStringLiteral("Call the bank"), at(4, 23, 30))};
    QTest::addRow("an item at 23:30 yesterday is overdue, not today's")
        << overdue << "1 thing needs your attention." << "Orbitra has pulled the most important items to the top."
        << "priority_high" << QStringList{} << "" << QStringList{"reminder:Call the bank:Overdue"} << 0;

    StoreData threeBills;
    // The headline and the coming entries count all three, while the attention list stops after
    // two and leaves Phone out.
    threeBills.bills = {bill(QStringLiteral("Gas"), at(6, 0)), bill(QStringLiteral("Water"), at(6, 0)),
                        bill(QStringLiteral("Phone"), at(6, 0))};
    QTest::addRow("three bills due tomorrow: all counted, two listed")
        << threeBills << "3 things need your attention." << "Orbitra has pulled the most important items to the top."
        << "priority_high" << QStringList{} << "" << QStringList{"bill:Gas:£45.00", "bill:Water:£45.00"} << 3;

    StoreData dueSoon;
    // Days are counted by date: 8 March is three days on and needs attention, 9 March is four and
    // does not, though both are coming up. The bill 40 days late falls on 24 January; it is given
    // last but must be listed first, and it is not among the coming entries.
    dueSoon.bills = {bill(QStringLiteral("In four days"), at(9, 0)), bill(QStringLiteral("In three days"), at(8, 0)),
                     bill(QStringLiteral("Long overdue"), now.addElapsedUsecs(-40 * DateTime::usecPerDay))};
    QTest::addRow("due soon: three days yes, four no, long overdue yes")
        << dueSoon << "2 things need your attention." << "Orbitra has pulled the most important items to the top."
        << "priority_high" << QStringList{} << ""
        << QStringList{"bill:Long overdue:Overdue", "bill:In three days:£45.00"} << 2;

    StoreData twoToday;
    // Both are later than noon, so neither is overdue. The subline names the earlier one, and
    // things of today are not counted again as coming up.
    twoToday.reminders = {reminder(QStringLiteral("Dentist"), at(5, 14, 30)),
                          reminder(QStringLiteral("Bins out"), at(5, 16))};
    QTest::addRow("two today, nothing pressing")
        << twoToday << "You have 2 things today." << "Dentist • 14:30" << "today"
        << QStringList{"Dentist", "Bins out"} << "2 items" << QStringList{} << 0;

    // An all-day item sits at 09:00, so at noon it is already overdue.
    StoreData allDay;
    // The item shows in both lists, as today's and as overdue, and the headline speaks of what
    // needs attention rather than of the day's count.
    allDay.reminders = {reminder(QStringLiteral("Bins out"), at(5, 9), true)};
    QTest::addRow("an all-day item today is overdue by noon")
        << allDay << "1 thing needs your attention." << "Orbitra has pulled the most important items to the top."
        << "priority_high" << QStringList{"Bins out"} << "1 item" << QStringList{"reminder:Bins out:Overdue"} << 0;

    StoreData away;
    away.reminders = {reminder(QStringLiteral("Holiday"), at(3, 0), true)};
    // The stay runs from Monday 3 March to Friday 7 March. Its start is two days past, so without
    // the end it could not be told from an item that was missed.
    away.reminders[0].end = at(7, 0);
    QTest::addRow("an all-day stay since Monday goes on today: today's, not overdue")
        << away << "You have 1 thing today." << "Holiday • All day" << "today" << QStringList{"Holiday"} << "1 item"
        << QStringList{} << 0;

    StoreData nextUp;
    // Two days ahead is named by its weekday; the row with ten reminders covers the wording for
    // the next day, "tomorrow".
    nextUp.reminders = {reminder(QStringLiteral("Car wash"), at(7, 10))};
    QTest::addRow("nothing today, next up on Friday")
        << nextUp << "Everything looks good today." << "Next up: Car wash • Friday" << "auto_awesome" << QStringList{}
        << "" << QStringList{} << 1;

    StoreData fiveToday;
    // The hours start at 13 so that all five are still ahead at noon. The tiles stop at four, but
    // the headline and the count text say five.
    for (int hour = 13; hour <= 17; ++hour)
        fiveToday.reminders.append(reminder(QStringLiteral("At %1").arg(hour), at(5, hour)));
    QTest::addRow("five today: four shown, five counted")
        << fiveToday << "You have 5 things today." << "At 13 • 13:00" << "today"
        << QStringList{"At 13", "At 14", "At 15", "At 16"} << "5 items" << QStringList{} << 0;

    StoreData tenAhead;
    // Days 6 to 15 make ten reminders, of which six are expected in the list. None is today's, so
    // the headline stays the quiet one.
    for (int day = 6; day <= 15; ++day)
        tenAhead.reminders.append(reminder(QStringLiteral("Day %1").arg(day), at(day, 10)));
    QTest::addRow("ten ahead: six coming up")
        << tenAhead << "Everything looks good today." << "Next up: Day 6 • tomorrow" << "auto_awesome" << QStringList{}
        << "" << QStringList{} << 6;

    StoreData expired;
    // From 5 March 2024 to 5 March 2025 is 365 days, since the leap day of 2024 falls before the
    // span.
    expired.documents = {{.id = QStringLiteral("d1"), .name = QStringLiteral("Old passport"), .path = QStringLiteral("/x/p.pdf"),
                          .addedAt = at(1, 9), .category = QStringLiteral("Identity"), .expiryDate = DateTime(QDate(2024, 3, 5))}};
    QTest::addRow("a document expired a year ago still needs attention")
        << expired << "1 thing needs your attention." << "Orbitra has pulled the most important items to the top."
        << "priority_high" << QStringList{} << "" << QStringList{"document:Old passport:Expired 365d ago"} << 0;
}

void TestHomePageModel::summarisesTheDay()
{
    QFETCH(StoreData, data);
    QFETCH(QString, headline);
    QFETCH(QString, subline);
    QFETCH(QString, icon);
    QFETCH(QStringList, today);
    QFETCH(QString, todayCount);
    QFETCH(QStringList, attention);
    QFETCH(int, comingUp);
    Home home(data);

    QCOMPARE(home.model.headline(), headline);
    QCOMPARE(home.model.subline(), subline);
    QCOMPARE(home.model.heroIcon(), icon);
    QCOMPARE(home.list(home.model.today()), today);
    QCOMPARE(home.model.todayCountText(), todayCount);
    // Each attention row is flattened to "kind:title:trailing", so one comparison checks which
    // rows there are, their order and their wording.
    QStringList rows;
    for (const QVariant &row : home.model.attention()) {
        const QVariantMap map = row.toMap();
        rows.append(map.value(QStringLiteral("kind")).toString() + u':' + map.value(QStringLiteral("title")).toString()
                    + u':' + map.value(QStringLiteral("trailing")).toString());
    }
    QCOMPARE(rows, attention);
    QCOMPARE(home.model.comingUp().size(), comingUp);
}

// The times stand on either side of the two changes of greeting, at 12:00 and at 18:00: the full
// hour already belongs to the later greeting.
void TestHomePageModel::greetsByTheHour_data()
{
    QTest::addColumn<DateTime>("when");
    QTest::addColumn<QString>("subtitle");
    QTest::addRow("11:59") << DateTime(QDate(2025, 3, 4), 11, 59) << "Good morning • Tuesday, 4 March";
    QTest::addRow("12:00") << DateTime(QDate(2025, 3, 4), 12) << "Good afternoon • Tuesday, 4 March";
    QTest::addRow("17:59") << DateTime(QDate(2025, 3, 4), 17, 59) << "Good afternoon • Tuesday, 4 March";
    QTest::addRow("18:00") << DateTime(QDate(2025, 3, 4), 18) << "Good evening • Tuesday, 4 March";
}

// The moment is passed in, so no store or fixture clock is needed here.
void TestHomePageModel::greetsByTheHour()
{
    QFETCH(DateTime, when);
    QFETCH(QString, subtitle);
    QCOMPARE(homeSubtitle(when), subtitle);
}

// The available column is the first figure of the money strip, a dash when there is no budget to
// work from. The rows after the first start from copies of the same spending, so what one adds
// does not reach the next.
void TestHomePageModel::moneyFigures_data()
{
    QTest::addColumn<StoreData>("data");
    QTest::addColumn<QString>("available");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<bool>("hasBudget");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("overBudget");

    QTest::addRow("empty: the set-up form") << StoreData{} << "—" << false << false << "£0.00 spent this month" << 0.0
                                            << "";

    StoreData spending;
    spending.expenses = {{.id = QStringLiteral("e1"), .amount = 12.5, .date = at(3, 10)}};
    QTest::addRow("spending without income or budget")
        << spending << "—" << true << false << "£12.50 spent this month" << 0.0 << "";

    // Named in the order the limits were set; one spent exactly to its limit is not over.
    StoreData limited = spending;
    // Food & Dining has £30 against a limit of £20, and Shopping £5 against £5. The first expense
    // has no category given and counts as Other, £12.50 against £12. Together they make the £47.50
    // in the headline.
    limited.expenses.append({.id = QStringLiteral("e2"), .amount = 30, .date = at(3, 11), .category = QStringLiteral("Food & Dining")});
    limited.expenses.append({.id = QStringLiteral("e3"), .amount = 5, .date = at(3, 12), .category = QStringLiteral("Shopping")});
    limited.categoryBudgets = {{.category = QStringLiteral("Food & Dining"), .limit = 20},
                               {.category = QStringLiteral("Shopping"), .limit = 5},
                               {.category = QStringLiteral("Other"), .limit = 12}};
    QTest::addRow("categories over their limits")
        << limited << "—" << true << false << "£47.50 spent this month" << 0.0 << "Over budget: Food & Dining, Other";

    StoreData full = spending;
    // Savings count against the budget along with spending: 1000 − 700 − 400 leaves −£100. The
    // share used would be 1.1, and the progress is expected to stop at 1.0.
    full.expenses[0].amount = 700;
    full.monthlyBudget = 1000;
    full.savingsGoals = {{.id = QStringLiteral("g1"), .targetAmount = 2000, .currentAmount = 400,
                          .contributions = {{.id = QStringLiteral("c1"), .date = at(2, 9), .amount = 400}}}};
    QTest::addRow("budget overspent with savings: bar held full")
        << full << "-£100.00" << true << true << "-£100.00 cash left this month" << 1.0 << "";

    StoreData negative = spending;
    // Expected to read just as the row without a budget does: a dash, no budget flag and the
    // spending headline, not a negative sum left.
    negative.monthlyBudget = -50;
    QTest::addRow("a negative budget is no budget")
        << negative << "—" << true << false << "£12.50 spent this month" << 0.0 << "";
}

void TestHomePageModel::moneyFigures()
{
    QFETCH(StoreData, data);
    QFETCH(QString, available);
    QFETCH(bool, hasData);
    QFETCH(bool, hasBudget);
    QFETCH(QString, headline);
    QFETCH(double, progress);
    QFETCH(QString, overBudget);
    Home home(data);

    // The strip has the same four labels in the same order in every row of the table, the empty
    // household included.
    QCOMPARE(home.list(home.model.moneyStrip(), "label"), (QStringList{"Cash left this month", "Income", "Spent", "Saved"}));
    QCOMPARE(home.model.moneyStrip().constFirst().toMap().value(QStringLiteral("value")).toString(), available);
    const QVariantMap summary = home.model.moneySummary();
    QCOMPARE(summary.value(QStringLiteral("hasData")).toBool(), hasData);
    QCOMPARE(summary.value(QStringLiteral("hasBudget")).toBool(), hasBudget);
    QCOMPARE(summary.value(QStringLiteral("headline")).toString(), headline);
    QCOMPARE(summary.value(QStringLiteral("progress")).toDouble(), progress);
    QCOMPARE(summary.value(QStringLiteral("overBudget")).toString(), overBudget);
    // The Budget entry appears among the summary's values only when there is a budget, so its
    // presence must match the flag.
    QCOMPARE(home.list(summary.value(QStringLiteral("values")).toList(), "label").contains(QStringLiteral("Budget")),
             hasBudget);
}

void TestHomePageModel::vehicleAndDocumentCards()
{
    struct Case {
        const char *name;
        QList<Vehicle> vehicles;
        QString chosen, label, when;
    };
    // The registration is in small letters and the mileage has no separator, so that the card's
    // line, "AB12 CDE • 48,250 mi", shows both being formatted.
    const Vehicle plain{.id = QStringLiteral("v1"), .name = QStringLiteral("Family car"), .registration = QStringLiteral("ab12 cde"),
                        .mileage = 48250};
    Vehicle motTomorrow = plain;
    motTomorrow.motDue = at(6, 0);
    // Midnight at the start of today is already past at noon; the card then gives the date, "5
    // Mar", where the day after reads "Tomorrow".
    Vehicle motToday = plain;
    motToday.motDue = at(5, 0);
    // Put second in the list with its tax due on 1 March, so that choosing it shows that the
    // deadline decides and not the order of the vehicles.
    Vehicle overdueTax{.id = QStringLiteral("v2"), .name = QStringLiteral("Van"), .taxDue = at(1, 0)};
    const QList<Case> cases = {
        {"no dates: a chevron", {plain}, "v1", "", ""},
        {"MOT tomorrow", {motTomorrow}, "v1", "MOT", "Tomorrow"},
        {"MOT today: the date", {motToday}, "v1", "MOT", "5 Mar"},
        {"the second vehicle's overdue tax wins", {plain, overdueTax}, "v2", "Tax", "1 Mar"},
    };
    for (const Case &c : cases) {
        StoreData data;
        data.vehicles = c.vehicles;
        Home home(data);
        const QVariantMap card = home.model.vehicleCard();
        QCOMPARE(card.value(QStringLiteral("vehicleId")).toString(), c.chosen);
        QCOMPARE(card.value(QStringLiteral("deadlineLabel")).toString(), c.label);
        QCOMPARE(card.value(QStringLiteral("deadlineWhen")).toString(), c.when);
        // The line is checked for the first car alone; the van has neither a registration nor a
        // mileage to show.
        if (c.chosen == u"v1")
            QCOMPARE(card.value(QStringLiteral("line")).toString(), QStringLiteral("AB12 CDE • 48,250 mi"));
    }

    StoreData documents;
    // Both were added at the same moment and differ in when they were last opened, 1 March against
    // 4 March. The later one stands second, so taking the first in the list would fail. Neither
    // has an expiry date, hence the empty trailing text.
    documents.documents = {{.id = QStringLiteral("d1"), .name = QStringLiteral("Lease"), .path = QStringLiteral("/x/lease.pdf"), .addedAt = at(1, 9),
                            .category = QStringLiteral("Home"), .lastOpenedAt = at(1, 9)},
                           {.id = QStringLiteral("d2"), .name = QStringLiteral("Warranty"), .path = QStringLiteral("/x/w.pdf"), .addedAt = at(1, 9),
                            .category = QStringLiteral("Receipts"), .lastOpenedAt = at(4, 9)}};
    Home home(documents);
    const QVariantMap card = home.model.documentCard();
    QCOMPARE(card.value(QStringLiteral("name")).toString(), QStringLiteral("Warranty"));
    QCOMPARE(card.value(QStringLiteral("line")).toString(), QStringLiteral("Receipts • Recently opened"));
    QCOMPARE(card.value(QStringLiteral("trailing")).toString(), QString());
    // This household has documents only: a card with nothing to show is an empty map.
    QVERIFY(home.model.vehicleCard().isEmpty());
    QVERIFY(home.model.savingsCard().isEmpty());
}

// The models are tested without a window, so the application object made here is the one without a
// GUI.
QTEST_GUILESS_MAIN(TestHomePageModel)
#include "tst_homepagemodel.moc"
