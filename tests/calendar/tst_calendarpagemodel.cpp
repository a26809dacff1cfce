// What the Calendar screen shows: the counters over every entry, the chips and search over
// the grid and the lists, the month grid's shape, the day, coming-up and completed lists.

#include "calendar/calendarpagemodel.h"
#include "home/homepagemodel.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QTest>

using namespace orbitra;

namespace {

// The fixture's clock reads Wednesday 5 March 2025, 12:00.
const QDate today(2025, 3, 5);

// The title is built from the id, so a test can name an entry and check a list by its titles. The
// item gets no end, all-day flag or recurrence here; tests that need one set it on the returned
// value.
OrbitraReminder reminder(const QString &id, const DateTime &when, bool done = false)
{
    OrbitraReminder r;
    r.id = id;
    r.title = QStringLiteral("Item ") + id;
    r.when = when;
    r.done = done;
    return r;
}

// Only the due day is given, yet the model places a bill at 09:00 when it sorts a day, which
// countersAndDays relies on for its order.
Bill bill(const QString &id, QDate due)
{
    Bill b;
    b.id = id;
    b.name = QStringLiteral("Bill ") + id;
    b.amount = 45;
    b.dueDate = DateTime(due);
    b.category = QStringLiteral("Utilities");
    return b;
}

// The store comes from the base, so it is built before the model and destroyed after it. The
// pointer handed over in load() therefore stays valid for the model's whole life.
struct CalendarFixture : test::StoreFixture {
    CalendarPageModel model;

    // Hides the base's load(), so the call inside must be qualified or it would recurse without
    // end. The data goes into the store first and the model is attached afterwards, so the model
    // meets a filled store.
    void load(const StoreData &data)
    {
        StoreFixture::load(data);
        model.setStore(&store);
    }

    // Keeps the order of the cards, so comparing the result with a list checks the sorting as well
    // as the contents.
    QStringList titles(const QVariantList &cards) const
    {
        QStringList out;
        for (const QVariant &card : cards)
            out.append(card.toMap().value(QStringLiteral("title")).toString());
        return out;
    }

    // Finds the grid cell by its date rather than its index, so callers need not know how many
    // cells come before the 1st.
    int badgeOn(QDate day) const
    {
        for (const QVariant &cell : model.cells())
            if (cell.toMap().value(QStringLiteral("date")).toDate() == day)
                return cell.toMap().value(QStringLiteral("badge")).toInt();
        // A day without a cell gives -1, which cannot pass for a real badge of 0.
        return -1;
    }
};

}  // namespace

class TestCalendarPageModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // Weeks start on Monday: leading is the number of cells before the 1st, and cells is leading
    // plus the days of the month, rounded up to whole weeks. June 2026 gives 0 + 30, so 35.
    void monthGrid_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("cells");

        QTest::addRow("starts on a Monday") << QDate(2026, 6, 1) << 0 << 35;
        // The longest case: 6 + 31 = 37 cells do not fit in five weeks, so the grid grows to six,
        // 42 cells.
        QTest::addRow("31 days from a Sunday") << QDate(2026, 3, 1) << 6 << 42;
        // Exactly four weeks, so no extra row may be added.
        QTest::addRow("28 days from a Monday") << QDate(2021, 2, 1) << 0 << 28;
        // 3 + 29 = 32, rounded up to 35.
        QTest::addRow("leap February from a Thursday") << QDate(2024, 2, 1) << 3 << 35;
    }

    void monthGrid()
    {
        QFETCH(QDate, first);
        QFETCH(int, leading);
        QFETCH(int, cells);
        const MonthLayout layout = monthLayout(first);
        QCOMPARE(layout.leading, leading);
        QCOMPARE(layout.cells, cells);
        QCOMPARE(layout.days, first.daysInMonth());
    }

    // With no entries the model must still have a selected day, today, and a full grid for the
    // current month.
    void emptyStore()
    {
        CalendarFixture f;
        f.load({});
        QCOMPARE(f.model.todayCount(), 0);
        QCOMPARE(f.model.weekCount(), 0);
        QCOMPARE(f.model.overdueCount(), 0);
        QVERIFY(f.model.dayEntries().isEmpty());
        QCOMPARE(f.model.dayTitle(), QStringLiteral("Today"));
        QCOMPARE(f.model.dayCountText(), QStringLiteral("0 items"));
        QVERIFY(f.model.comingUp().isEmpty());
        QCOMPARE(f.model.completedCount(), 0);
        QCOMPARE(f.model.monthTitle(), QStringLiteral("March 2025"));
        // Five leading cells and 31 days make 36, one more than five weeks hold.
        QCOMPARE(f.model.cells().size(), 42);  // March 2025 starts on a Saturday
        for (const QVariant &cell : f.model.cells())
            QCOMPARE(cell.toMap().value(QStringLiteral("badge")).toInt(), 0);
    }

    // Overdue counts open calendar items and unpaid bills past their due day, and both carry
    // the pill; an item later today is today's, not coming up.
    void countersAndDays()
    {
        CalendarFixture f;
        StoreData data;
        // Seen from noon on the 5th: one item missed yesterday, one still ahead today, and one in
        // the last minute of 11 March, which the week counter must still reach.
        data.reminders = {reminder("late", DateTime(today.addDays(-1), 10)), reminder("later", DateTime(today, 18)),
                          reminder("next", DateTime(today.addDays(6), 23, 59))};
        data.bills = {bill("gas", today.addDays(-1))};
        f.load(data);
        // The item "late" and the bill "gas", both from yesterday.
        QCOMPARE(f.model.overdueCount(), 2);
        QCOMPARE(f.model.todayCount(), 1);
        QCOMPARE(f.model.weekCount(), 2);  // later today, and six days on
        QCOMPARE(f.titles(f.model.dayEntries()), QStringList{"Item later"});
        QCOMPARE(f.titles(f.model.comingUp()), QStringList{"Item next"});
        QCOMPARE(f.model.dayCountText(), QStringLiteral("1 item"));

        // Moving the selection off today changes both lists: the 18:00 item is no longer in the
        // day list, so it now leads comingUp, ahead of "next".
        f.model.setSelectedDay(today.addDays(-1));
        QCOMPARE(f.model.dayTitle(), QStringLiteral("Tuesday, 4 March"));
        const QVariantList day = f.model.dayEntries();
        QCOMPARE(f.titles(day), (QStringList{"Bill gas", "Item late"}));  // the bill at 09:00
        // The indexes rely on the order checked just above: 0 is the bill, 1 the reminder. Both
        // are overdue, but the bill cannot be completed from its card.
        QVERIFY(day[0].toMap().value("overdue").toBool());
        QVERIFY(!day[0].toMap().value("canComplete").toBool());
        QVERIFY(day[1].toMap().value("overdue").toBool());
        QCOMPARE(day[1].toMap().value("completeLabel").toString(), QStringLiteral("Mark complete"));
        QCOMPARE(f.titles(f.model.comingUp()), (QStringList{"Item later", "Item next"}));
    }

    // An item with an end is overdue once it is over, not while it is going on; Home's
    // "Needs attention" reads the same test.
    void overdueOnceOver_data()
    {
        QTest::addColumn<OrbitraReminder>("item");
        QTest::addColumn<bool>("overdue");
        // Starts from a plain item and sets just the fields the overdue test depends on. An empty
        // optional means no end.
        const auto with = [](DateTime when, std::optional<DateTime> end, bool allDay, bool done = false) {
            OrbitraReminder r = reminder("x", when, done);
            r.end = end;
            r.allDay = allDay;
            return r;
        };
        const DateTime now(today, 12);
        // Without an end the start decides. 3600'000'000 microseconds are one hour, so this began
        // at 11:00.
        QTest::addRow("no end, started an hour ago") << with(now.addElapsedUsecs(-3600'000'000), {}, false) << true;
        QTest::addRow("timed, going on") << with(DateTime(today, 11), DateTime(today, 13), false) << false;
        QTest::addRow("timed, ended a minute ago") << with(DateTime(today, 10), DateTime(today, 11, 59), false) << true;
        // With no end, an all-day item is judged by its start too, and midnight has already passed
        // at noon.
        QTest::addRow("all day, no end, today") << with(DateTime(today), {}, true) << true;
        // The end of an all-day stay names its last day, and that whole day still belongs to it.
        // Its end reads 00:00 on the 5th, which a plain comparison with noon would wrongly call
        // over.
        QTest::addRow("all-day stay, last day today") << with(DateTime(today.addDays(-2)), DateTime(today), true) << false;
        QTest::addRow("all-day stay, ended yesterday")
            << with(DateTime(today.addDays(-3)), DateTime(today.addDays(-1)), true) << true;
        // Done wins over any date, however old.
        QTest::addRow("done") << with(DateTime(today.addDays(-3)), {}, false, true) << false;
    }
    void overdueOnceOver()
    {
        QFETCH(OrbitraReminder, item);
        QFETCH(bool, overdue);
        CalendarFixture f;
        StoreData data;
        data.reminders = {item};
        f.load(data);
        QCOMPARE(f.model.overdueCount(), overdue ? 1 : 0);
        // The day list follows the selection, so the item's own start day must be selected before
        // its card can be checked.
        f.model.setSelectedDay(item.when.date());
        QCOMPARE(f.model.dayEntries().value(0).toMap().value("overdue").toBool(), overdue);
        // Home reads the same store, so both screens must give the same answer for each row.
        HomePageModel home;
        home.setStore(&f.store);
        QCOMPARE(home.attentionCount(), overdue ? 1 : 0);
    }

    // An all-day stay counts on each day of the visible month it covers, however early it
    // began, and is listed first on any of its days.
    void staysFillEachDay()
    {
        CalendarFixture f;
        StoreData data;
        // Begins in February and ends on 2 March, so in the visible month it covers the 1st and
        // 2nd.
        OrbitraReminder away = reminder("away", DateTime(QDate(2025, 2, 27)));
        away.allDay = true;
        away.end = DateTime(QDate(2025, 3, 2));
        // Runs past the end of the month: only the 30th and 31st fall in March.
        OrbitraReminder easter = reminder("easter", DateTime(QDate(2025, 3, 30)));
        easter.allDay = true;
        easter.end = DateTime(QDate(2025, 4, 3));
        data.reminders = {away, reminder("call", DateTime(QDate(2025, 3, 1), 9)), easter};
        f.load(data);
        // Pairs of day and expected badge. The 1st has the stay and the call, so 2; the 3rd and
        // the 29th are the days just outside each stay and must show 0.
        const QList<std::pair<int, int>> badges{{1, 2}, {2, 1}, {3, 0}, {29, 0}, {30, 1}, {31, 1}};
        for (const auto &[day, count] : badges)
            QCOMPARE(f.badgeOn(QDate(2025, 3, day)), count);
        f.model.setSelectedDay(QDate(2025, 3, 1));
        // The stay comes before the 09:00 call although the 1st is not the day it began.
        QCOMPARE(f.titles(f.model.dayEntries()), (QStringList{"Item away", "Item call"}));
        f.model.setSelectedDay(QDate(2025, 3, 3));
        QVERIFY(f.model.dayEntries().isEmpty());
    }

    void chipsAndSearch_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("coming");
        QTest::addColumn<int>("badgeTomorrow");

        // In order of time: the item tomorrow at 08:00, the bill the same day at 09:00, the MOT
        // two days later.
        const QStringList all{"Item a", "Bill gas", "Family car • MOT"};
        QTest::addRow("all") << "All" << "" << all << 2;
        QTest::addRow("bills only") << "Bills" << "" << QStringList{"Bill gas"} << 1;
        // The spaces around the query and its case must not matter. The badge is 0 because the MOT
        // falls on the 8th, not tomorrow.
        QTest::addRow("mot in lower case") << "All" << " mot " << QStringList{"Family car • MOT"} << 0;
        // The title "Bill gas" does not contain "bills", so the match can only come from the
        // group.
        QTest::addRow("the group's own name") << "All" << "bills" << QStringList{"Bill gas"} << 1;
        // Chip and search must both match: "gas" alone would find the bill, but the Vehicles chip
        // leaves it out.
        QTest::addRow("nothing matches") << "Vehicles" << "gas" << QStringList{} << 0;
    }

    // The chips and the search act on the grid and the lists, never on the counters.
    void chipsAndSearch()
    {
        QFETCH(QString, filter);
        QFETCH(QString, query);
        QFETCH(QStringList, coming);
        QFETCH(int, badgeTomorrow);

        CalendarFixture f;
        StoreData data;
        data.reminders = {reminder("a", DateTime(today.addDays(1), 8))};
        data.bills = {bill("gas", today.addDays(1))};
        Vehicle car;
        car.id = "car";
        car.name = "Family car";
        car.registration = "ab12 cde";
        // The one date set on the car, so it adds a single entry. Three days on, it counts for the
        // week but not for tomorrow's badge.
        car.motDue = DateTime(today.addDays(3));
        data.vehicles = {car};
        f.load(data);
        f.model.setFilter(filter);
        f.model.setQuery(query);
        QCOMPARE(f.titles(f.model.comingUp()), coming);
        QCOMPARE(f.badgeOn(today.addDays(1)), badgeTomorrow);
        // The same three entries in each row, even where the filter leaves the lists empty.
        QCOMPARE(f.model.weekCount(), 3);
        QCOMPARE(f.model.todayCount(), 0);
    }

    // "Coming up" says when each entry falls, seen from 5 March 2025 at 12:00.
    void comingUpSaysWhen_data()
    {
        QTest::addColumn<DateTime>("when");
        QTest::addColumn<DateTime>("end");  // null for none
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("expected");

        QTest::addRow("later today") << DateTime(today, 18) << DateTime() << false << "Today · 18:00";
        QTest::addRow("tomorrow with an end") << DateTime(today.addDays(1), 9) << DateTime(today.addDays(1), 10, 30)
                                              << false << "Tomorrow · 09:00–10:30";
        // An all-day item says so in place of a time, even though its start carries 09:00.
        QTest::addRow("this year") << DateTime(QDate(2025, 3, 13), 9) << DateTime() << true << "Thu 13 Mar · All day";
        QTest::addRow("over several days") << DateTime(QDate(2025, 3, 13), 9) << DateTime(QDate(2025, 3, 15), 9) << true
                                           << "Thu 13 Mar · until Sat 15 Mar";
        // Still this year, so weekday and no year, however far off. The next row, in 2028, drops
        // the weekday and shows the year.
        QTest::addRow("New Year's Eve") << DateTime(QDate(2025, 12, 31), 23, 30) << DateTime() << false
                                        << "Wed 31 Dec · 23:30";
        QTest::addRow("another year") << DateTime(QDate(2028, 3, 12), 9) << DateTime() << false << "12 Mar 2028 · 09:00";
    }
    void comingUpSaysWhen()
    {
        QFETCH(DateTime, when);
        QFETCH(DateTime, end);
        QFETCH(bool, allDay);
        QFETCH(QString, expected);
        CalendarFixture f;
        StoreData data;
        OrbitraReminder r = reminder(QStringLiteral("r"), when);
        r.allDay = allDay;
        // The end is optional, so it is left unset here; storing a null DateTime would make it an
        // end that is present but invalid.
        if (!end.isNull())
            r.end = end;
        data.reminders = {r};
        data.bills = {bill(QStringLiteral("b"), QDate(2026, 1, 2))};
        f.load(data);
        // With today selected, the "later today" row would land in the day list and not in
        // comingUp.
        f.model.setSelectedDay(today.addDays(-1));
        const QVariantList coming = f.model.comingUp();
        QCOMPARE(coming.size(), 2);
        // The cards are told apart by kind because their order varies: the bill of 2 January 2026
        // comes after the 2025 items but before the one in 2028.
        QVariantMap item, due;
        for (const QVariant &card : coming)
            (card.toMap().value("kind") == QStringLiteral("reminder") ? item : due) = card.toMap();
        QCOMPARE(item.value("when").toString(), expected);
        QVERIFY(item.value("accessibleName").toString().startsWith(expected + QStringLiteral(", ")));
        // Bills and the other kinds say only the day: their time is the app's own 09:00.
        QCOMPARE(due.value("when").toString(), QStringLiteral("2 Jan 2026"));
    }

    // Both lists stop at eight cards, while completedCount still reports all eleven.
    void comingUpAndCompletedAreCut()
    {
        CalendarFixture f;
        StoreData data;
        for (int i = 1; i <= 9; ++i)
            data.reminders.append(reminder(QStringLiteral("f%1").arg(i), DateTime(today.addDays(i), 9)));
        // d1 is yesterday and d11 eleven days ago. Completed runs from the newest back, so d1 must
        // come first, the opposite direction to comingUp.
        for (int i = 1; i <= 11; ++i)
            data.reminders.append(reminder(QStringLiteral("d%1").arg(i), DateTime(today.addDays(-i), 9), true));
        f.load(data);
        QCOMPARE(f.model.comingUp().size(), 8);
        QCOMPARE(f.titles(f.model.comingUp()).first(), QStringLiteral("Item f1"));
        QCOMPARE(f.model.completedCount(), 11);
        QCOMPARE(f.model.completed().size(), 8);
        QCOMPARE(f.model.completed().first().toMap().value("title").toString(), QStringLiteral("Item d1"));
        QCOMPARE(f.model.completed().first().toMap().value("subtitle").toString(),
                 QStringLiteral("Personal • 4 March 2025"));
        QCOMPARE(f.model.overdueCount(), 0);  // done items are never overdue
    }

    void monthsAndToday()
    {
        CalendarFixture f;
        f.load({});
        // Three steps back from March pass February and January and cross into the previous year.
        f.model.previousMonth();
        f.model.previousMonth();
        f.model.previousMonth();
        QCOMPARE(f.model.monthTitle(), QStringLiteral("December 2024"));
        f.model.setSelectedDay(QDate(2024, 12, 24));
        QCOMPARE(f.model.monthTitle(), QStringLiteral("December 2024"));  // independent
        // Resets both the visible month and the selected day, which were moved separately above.
        f.model.goToday();
        QCOMPARE(f.model.monthTitle(), QStringLiteral("March 2025"));
        QCOMPARE(f.model.selectedDay(), today);
    }

    // A repeating item offers "Complete & advance", and completing moves it past now.
    void completeAdvances()
    {
        CalendarFixture f;
        StoreData data;
        // 08:00 has already passed at noon, but the item still belongs to today's list, where its
        // label is checked.
        OrbitraReminder weekly = reminder("w", DateTime(today, 8));
        weekly.recurrence = "weekly";
        data.reminders = {weekly};
        f.load(data);
        QCOMPARE(f.model.dayEntries().first().toMap().value("completeLabel").toString(),
                 QStringLiteral("Complete & advance"));
        f.model.complete("w");
        // Polls while events are processed, since the store may not have changed by the time
        // complete() returns. One week on from the 5th is the 12th, at the same hour.
        QTRY_COMPARE(f.store.reminders().first().when, DateTime(today.addDays(7), 8));
        QVERIFY(f.model.dayEntries().isEmpty());
        QCOMPARE(f.titles(f.model.comingUp()), QStringList{"Item w"});
    }
};

// The model needs no window, so this main sets up a core application without the GUI.
QTEST_GUILESS_MAIN(TestCalendarPageModel)
#include "tst_calendarpagemodel.moc"
