// The calendar's one time-ordered list built from every kind of dated record: what each
// record contributes, what it leaves out, and the order of entries that fall together.

#include "calendar/calendarentries.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QCoroTask>
#include <QTest>

using namespace orbitra;

// Lets a whole StoreData be a column of test data. It stands outside the namespaces and before the
// first addColumn that uses the type.
Q_DECLARE_METATYPE(orbitra::StoreData)

namespace {

// A fixed day, so that the results do not depend on when the tests run.
const DateTime today(QDate(2025, 3, 5));

// Sets only what an entry needs. The other fields keep their defaults, and a test that needs a
// location, a repeat or the done mark sets it on the returned record.
OrbitraReminder reminder(const QString &id, const DateTime &when, const QString &category = QStringLiteral("Personal"))
{
    OrbitraReminder r;
    r.id = id;
    r.title = QStringLiteral("Item ") + id;
    r.when = when;
    r.category = category;
    return r;
}

// The due time is kept as given, although the entry made from it falls at 09:00. Tests pass other
// hours to show this.
Bill bill(const QString &id, const DateTime &due, bool paid = false)
{
    Bill b;
    b.id = id;
    b.name = QStringLiteral("Bill ") + id;
    b.amount = 45;
    b.dueDate = due;
    b.category = QStringLiteral("Utilities");
    b.paid = paid;
    return b;
}

// The amount of 2150 is what the subtitle shows as £2,150.00.
IncomeSource income(const QString &id, const DateTime &next, bool active = true)
{
    IncomeSource i;
    i.id = id;
    i.name = QStringLiteral("Pay ") + id;
    i.amount = 2150;
    i.nextDate = next;
    i.category = QStringLiteral("Salary");
    i.active = active;
    return i;
}

// No deadline is set, so such a vehicle adds no entry until a test gives it one.
Vehicle vehicle(const QString &id)
{
    Vehicle v;
    v.id = id;
    v.name = QStringLiteral("Family car");
    v.makeModel = QStringLiteral("Ford Fiesta");
    v.registration = QStringLiteral("AB12 CDE");
    return v;
}

// The expiry has no default, so each call says whether the document expires. The date it was added
// is not a calendar date and must not show up in any entry.
OrbitraDocument document(const QString &id, std::optional<DateTime> expiry)
{
    OrbitraDocument d;
    d.id = id;
    d.name = QStringLiteral("Policy ") + id;
    d.category = QStringLiteral("Insurance");
    d.addedAt = DateTime(QDate(2024, 1, 1));
    d.expiryDate = expiry;
    return d;
}

// One line per entry: group | title | subtitle | when | icon | source id.
QStringList linesOf(const QList<CalendarEntry> &entries)
{
    // Flattening to text lets one comparison cover the number of entries, their order and the six
    // values of each. The time is written in full, so an entry left at its stored hour would show
    // up as a difference.
    QStringList lines;
    for (const CalendarEntry &e : entries)
        lines << QStringList{e.group(), e.title(), e.subtitle(), e.when.toIsoText(), e.icon(), e.sourceId()}.join(" | ");
    return lines;
}

}  // namespace

class TestCalendarEntries : public QObject {
    Q_OBJECT

private slots:
    // The main function comes from a macro at the end, so the shared set-up is done here, which Qt
    // Test runs once before the other tests.
    void initTestCase() { test::initTestSupport(); }

    void entriesOfEachKind_data()
    {
        QTest::addColumn<StoreData>("data");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("empty store") << StoreData{} << QStringList{};
        {
            StoreData d;
            // The subtitle joins the time, category, location and repeat in that order. Here the
            // location loses its outer spaces and "fortnightly" is worded as "Every 2 weeks".
            OrbitraReminder r = reminder("r", DateTime(QDate(2025, 3, 6), 14, 30), "Health");
            r.location = QStringLiteral("  Dental Clinic ");
            r.recurrence = QStringLiteral("fortnightly");
            d.reminders = {r};
            QTest::addRow("timed repeating reminder, location trimmed")
                    << d
                    << QStringList{"Events | Item r | 14:30 • Health • Dental Clinic • Every 2 weeks | "
                                   "2025-03-06T14:30:00.000 | health_and_safety | r"};
        }
        {
            StoreData d;
            OrbitraReminder r = reminder("r", DateTime(QDate(2025, 3, 6), 9, 5));
            // Only the subtitle hides the time. The entry still holds 09:05, and that is the time
            // it is sorted by. A location made of spaces adds no part, so no stray bullet is left
            // at the end.
            r.allDay = true;
            r.location = QStringLiteral("   ");
            d.reminders = {r};
            QTest::addRow("all-day reminder keeps its own time, blank location left out")
                    << d << QStringList{"Events | Item r | All day • Personal | 2025-03-06T09:05:00.000 | event | r"};
        }
        {
            StoreData d;
            // This one has the earliest date, so it would head the list if it were not left out.
            OrbitraReminder done = reminder("done", today.withTimeOfDay(0));
            done.done = true;
            // Matching is by exact case: "health" gets the plain event icon, while "Health" in the
            // first row gets health_and_safety. The subtitle shows the category as it was typed.
            d.reminders = {done, reminder("h", DateTime(QDate(2025, 3, 7), 8), "health"),
                           reminder("w", DateTime(QDate(2025, 3, 8), 8), "Work"),
                           reminder("t", DateTime(QDate(2025, 3, 9), 8), "Travel"),
                           reminder("k", DateTime(QDate(2025, 3, 10), 8), "Task")};
            QTest::addRow("done left out, icons by exact category")
                    << d
                    << QStringList{"Events | Item h | 08:00 • health | 2025-03-07T08:00:00.000 | event | h",
                                   "Events | Item w | 08:00 • Work | 2025-03-08T08:00:00.000 | work | w",
                                   "Events | Item t | 08:00 • Travel | 2025-03-09T08:00:00.000 | flight | t",
                                   "Events | Item k | 08:00 • Task | 2025-03-10T08:00:00.000 | task_alt | k"};
        }
        {
            StoreData d;
            Bill oneOffPaid = bill("p", DateTime(QDate(2025, 3, 1)), true);
            oneOffPaid.recurrence = QStringLiteral("none");
            // A bill gives one entry, on its due date, not one for each month to come. Its stored
            // 17:45 is replaced by 09:00, and the amount of 1234.5 is written with a thousands
            // comma and two decimals.
            Bill monthly = bill("m", DateTime(QDate(2025, 2, 28), 17, 45));  // overdue, still listed
            monthly.amount = 1234.5;
            d.bills = {oneOffPaid, monthly};
            QTest::addRow("unpaid monthly bill once at 09:00, paid one left out")
                    << d
                    << QStringList{"Bills | Bill m | £1,234.50 due • Utilities | 2025-02-28T09:00:00.000 | receipt_long | m"};
        }
        {
            StoreData d;
            // There is no limit on how far ahead a payday may lie, so the one in 2030 is listed,
            // moved from 23:00 to 09:00. The inactive source has the nearer date and would come
            // first if it counted.
            d.incomeSources = {income("off", DateTime(QDate(2025, 3, 1)), false), income("on", DateTime(QDate(2030, 1, 2), 23))};
            QTest::addRow("active income far ahead, inactive left out")
                    << d
                    << QStringList{"Paydays | Pay on | £2,150.00 expected • Salary | 2030-01-02T09:00:00.000 | payments | on"};
        }
        {
            StoreData d;
            Vehicle blank = vehicle("b");
            // A name of spaces counts as no name, so the make and model take its place. The
            // registration is shown in capitals, and Tax in April comes before MOT in June
            // although MOT is set first.
            blank.name = QStringLiteral("   ");
            blank.registration = QStringLiteral("ab12 cde");
            blank.motDue = DateTime(QDate(2025, 6, 1), 13);
            blank.taxDue = DateTime(QDate(2025, 4, 1));
            d.vehicles = {vehicle("none"), blank};
            QTest::addRow("vehicle: make and model for a blank name, a row per deadline")
                    << d
                    << QStringList{"Vehicles | Ford Fiesta • Tax | AB12 CDE | 2025-04-01T09:00:00.000 | account_balance | b",
                                   "Vehicles | Ford Fiesta • MOT | AB12 CDE | 2025-06-01T09:00:00.000 | fact_check | b"};
        }
        {
            // Both fall at nine on the day; the earlier stored time comes first, as the
            // vehicle lists its deadlines, though MOT comes before Tax otherwise.
            StoreData d;
            Vehicle v = vehicle("v");
            v.motDue = DateTime(QDate(2025, 6, 1), 13);
            v.taxDue = DateTime(QDate(2025, 6, 1), 8);
            // MOT and Insurance are both stored at 13:00, so neither is earlier and MOT keeps its
            // place before Insurance. Tax, stored at 08:00, goes ahead of them both.
            v.insuranceDue = DateTime(QDate(2025, 6, 1), 13);
            d.vehicles = {v};
            QTest::addRow("vehicle: deadlines of one day in the order of their stored times")
                    << d
                    << QStringList{"Vehicles | Family car • Tax | AB12 CDE | 2025-06-01T09:00:00.000 | account_balance | v",
                                   "Vehicles | Family car • MOT | AB12 CDE | 2025-06-01T09:00:00.000 | fact_check | v",
                                   "Vehicles | Family car • Insurance | AB12 CDE | 2025-06-01T09:00:00.000 | shield | v"};
        }
        {
            StoreData d;
            // The expiry lies before the other dates used here and is listed all the same:
            // calendarEntries is given no current date, so it cannot drop an entry for being past.
            d.documents = {document("none", std::nullopt), document("x", DateTime(QDate(2024, 12, 31)))};
            QTest::addRow("expired document listed, one without expiry left out")
                    << d
                    << QStringList{"Documents | Policy x | Insurance • document expiry | 2024-12-31T09:00:00.000 | file_copy | x"};
        }
    }
    void entriesOfEachKind()
    {
        QFETCH(StoreData, data);
        QFETCH(QStringList, expected);
        // This overload takes the lists themselves, so no store has to be set up. The arguments
        // stand in the order in which the kinds are collected, which also decides ties.
        QCOMPARE(linesOf(calendarEntries(data.reminders, data.bills, data.incomeSources, data.vehicles,
                                         data.documents)),
                 expected);
    }

    // Nine o'clock ties keep the order the passes collect in; an earlier reminder comes
    // before them all, and entries of one list keep that list's order.
    // A calendar item's time with its end, and how it repeats, as the lists show them.
    void timesAndRepeatsInTheSubtitle_data()
    {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<DateTime>("when");
        QTest::addColumn<DateTime>("end");  // null for none
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("subtitle");

        const DateTime nine(QDate(2025, 3, 12), 9);
        QTest::addRow("no end") << false << nine << DateTime() << "none" << "" << "09:00 • Personal";
        QTest::addRow("end the same day") << false << nine << DateTime(QDate(2025, 3, 12), 10, 30) << "none" << ""
                                          << "09:00–10:30 • Personal";
        // The end falls on another day, so its date is written before its time. An end on the same
        // day, as in the row above, is shown by its time alone.
        QTest::addRow("end the next day") << false << DateTime(QDate(2025, 3, 12), 22) << DateTime(QDate(2025, 3, 13), 1, 5)
                                          << "none" << "" << "22:00–13 Mar 01:05 • Personal";
        // An end at 08:00 for a start at 09:00 is left out, and the start is still shown.
        QTest::addRow("end before the start is not shown") << false << nine << DateTime(QDate(2025, 3, 12), 8) << "none"
                                                           << "" << "09:00 • Personal";
        QTest::addRow("all day, one day") << true << nine << nine << "none" << "" << "All day • Personal";
        // Within one month the month is written once, after the last day. The two rows below name
        // both months, and then both years as well once the range crosses into a new year.
        QTest::addRow("all day over three days") << true << nine << DateTime(QDate(2025, 3, 14), 9) << "none" << ""
                                                 << "12–14 Mar • Personal";
        QTest::addRow("all day into the next month") << true << DateTime(QDate(2025, 3, 30), 9)
                                                     << DateTime(QDate(2025, 4, 2), 9) << "none" << ""
                                                     << "30 Mar–2 Apr • Personal";
        QTest::addRow("all day into the next year") << true << DateTime(QDate(2025, 12, 30), 9)
                                                    << DateTime(QDate(2026, 1, 2), 9) << "none" << ""
                                                    << "30 Dec 2025–2 Jan 2026 • Personal";
        QTest::addRow("old text") << false << nine << DateTime() << "monthly" << "" << "09:00 • Personal • Monthly";
        // When there is a rule, it is read and the old text is ignored. INTERVAL=2 with
        // FREQ=WEEKLY gives "Every 2 weeks", BYDAY gives the days, and UNTIL=20270630 gives the
        // closing date.
        QTest::addRow("rule over the old text") << false << nine << DateTime() << "custom"
                                                << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270630"
                                                << "09:00 • Personal • Every 2 weeks on Mon, Wed · until 30 Jun 2027";
        // An unknown word is shown as "One-off", unlike "none", which adds nothing to the
        // subtitle.
        QTest::addRow("unknown old text reads as before") << false << nine << DateTime() << "hourly" << ""
                                                          << "09:00 • Personal • One-off";
    }
    void timesAndRepeatsInTheSubtitle()
    {
        QFETCH(bool, allDay);
        QFETCH(DateTime, when);
        QFETCH(DateTime, end);
        QFETCH(QString, recurrence);
        QFETCH(QString, repeat);
        QFETCH(QString, subtitle);
        OrbitraReminder r = reminder("r", when);
        r.allDay = allDay;
        // A null time in the column stands for no end. It is not assigned, so the reminder's own
        // end stays unset as it would in a real record.
        if (!end.isNull())
            r.end = end;
        r.recurrence = recurrence;
        r.repeat = repeat;
        const QList<CalendarEntry> entries = calendarEntries({r}, {}, {}, {}, {});
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].subtitle(), subtitle);
    }

    void entriesFallingTogetherKeepCollectionOrder()
    {
        test::StoreFixture f;
        StoreData d;
        Vehicle v = vehicle("v");
        v.insuranceDue = today;
        // The lists are filled in the reverse of the expected order, so the result cannot come
        // from the order of these lines. Likewise b2 stands before b1, so sorting by id would be
        // noticed.
        d.documents = {document("d", today)};
        d.vehicles = {v};
        d.incomeSources = {income("i", today)};
        d.bills = {bill("b2", today.withTimeOfDay(0)), bill("b1", today)};
        d.reminders = {reminder("nine", DateTime(QDate(2025, 3, 5), 9)), reminder("eight", DateTime(QDate(2025, 3, 5), 8)),
                       reminder("later", DateTime(QDate(2025, 3, 5), 9, 1))};
        f.load(d);

        QStringList ids;
        // This overload reads the records from the store, so the test also relies on loading to
        // keep each list in its order.
        for (const CalendarEntry &e : calendarEntries(f.store))
            ids << e.sourceId();
        // Eight o'clock comes first and 09:01 last. Between them six entries share 09:00 and
        // follow the kinds: reminder, bills, income, vehicle, document.
        QCOMPARE(ids, (QStringList{"eight", "nine", "b2", "b1", "i", "v", "d", "later"}));
    }

    // Many entries fall together on three days; however many, and whichever thread sorts
    // them, they come out as a stable sort of the collection order would give them.
    void tiesKeepOrderAtAnySize_data()
    {
        QTest::addColumn<int>("perList");
        QTest::addRow("a household") << 20;
        // Each round makes six entries, two of them from the vehicle, so this row sorts 18,000 and
        // the row above 120.
        QTest::addRow("thousands of each kind") << 3000;
    }
    void tiesKeepOrderAtAnySize()
    {
        QFETCH(int, perList);
        StoreData d;
        QList<std::pair<DateTime, QString>> collected;
        // Since 7 leaves 1 when divided by 3, the days run 5, 6, 7, 5 and so on. Neighbours in a
        // list thus fall on different days, and sorting has to bring together entries that were
        // collected far apart.
        const auto day = [](int i) { return QDate(2025, 3, 5 + (i * 7) % 3); };
        // `collected` repeats what calendarEntries gathers before it sorts, one kind after the
        // other. The kinds therefore need loops of their own: a single loop over all five would
        // mix them and give the wrong order for ties.
        for (int i = 0; i < perList; ++i) {
            d.reminders.append(reminder(QStringLiteral("r%1").arg(i), DateTime(day(i), 9)));
            collected.append({DateTime(day(i), 9), d.reminders.last().id});
        }
        for (int i = 0; i < perList; ++i) {
            d.bills.append(bill(QStringLiteral("b%1").arg(i), DateTime(day(i + 1), 17)));
            // The bill is stored at 17:00 but is expected at 09:00, the hour its entry gets. With
            // the stored hour here the expected order would be wrong.
            collected.append({DateTime(day(i + 1), 9), d.bills.last().id});
        }
        for (int i = 0; i < perList; ++i) {
            d.incomeSources.append(income(QStringLiteral("i%1").arg(i), DateTime(day(i + 2))));
            collected.append({DateTime(day(i + 2), 9), d.incomeSources.last().id});
        }
        for (int i = 0; i < perList; ++i) {
            Vehicle v = vehicle(QStringLiteral("v%1").arg(i));
            v.motDue = DateTime(day(i), 13);
            v.taxDue = DateTime(day(i), 8);
            d.vehicles.append(v);
            // Tax is added before MOT because its stored time is 08:00 against 13:00, though both
            // entries fall at 09:00.
            collected.append({DateTime(day(i), 9), v.id + QStringLiteral(" Tax")});
            collected.append({DateTime(day(i), 9), v.id + QStringLiteral(" MOT")});
        }
        for (int i = 0; i < perList; ++i) {
            d.documents.append(document(QStringLiteral("d%1").arg(i), DateTime(day(i + 1))));
            collected.append({DateTime(day(i + 1), 9), d.documents.last().id});
        }
        // Only the times are compared, so entries at the same time keep the order they were
        // collected in. Comparing the ids as well would replace that order with another.
        std::stable_sort(collected.begin(), collected.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList expected;
        for (const auto &[when, id] : collected)
            expected << id;

        QStringList ids;
        // A vehicle's two entries share one source id, so the deadline is added to tell them
        // apart, as in "v0 Tax" and "v0 MOT".
        for (const CalendarEntry &e : calendarEntries(d.reminders, d.bills, d.incomeSources, d.vehicles, d.documents))
            ids << (e.vehicle() ? e.sourceId() + u' ' + e.deadline() : e.sourceId());
        QCOMPARE(ids, expected);
    }

    // A screen may hold entries made before a change: they keep the records, and so the
    // texts, they were made from, while entries made afterwards see the change.
    void entriesOutliveTheStoreChanging()
    {
        test::StoreFixture f;
        StoreData d;
        d.reminders = {reminder("r", DateTime(QDate(2025, 3, 6), 9), "Health")};
        d.bills = {bill("b", today)};
        Vehicle v = vehicle("v");
        v.motDue = today;
        d.vehicles = {v};
        f.load(d);
        const QList<CalendarEntry> before = calendarEntries(f.store);
        // The texts are taken before anything changes, for comparison with what the same entries
        // give afterwards.
        const QStringList lines = linesOf(before);

        QVERIFY(QCoro::waitFor(f.store.changeRecord<OrbitraReminder>(
                QStringLiteral("r"),
                [](const OrbitraReminder &r) -> std::optional<OrbitraReminder> {
                    // The callback gets the stored record as const, so it changes a copy and
                    // returns that as the new version.
                    OrbitraReminder moved = r;
                    moved.title = QStringLiteral("Moved");
                    moved.category = QStringLiteral("Work");
                    moved.when = DateTime(QDate(2025, 3, 7), 10);
                    return moved;
                },
                Replan::No)));
        QCoro::waitFor(f.store.deleteRecord<Bill>(QStringLiteral("b"), Replan::No, OrbitraStore::IfMissing::Skip));
        QCoro::waitFor(f.store.deleteRecord<Vehicle>(QStringLiteral("v"), Replan::No, OrbitraStore::IfMissing::Skip));
        // Shows that the change did reach the store. Without this the comparison below would also
        // hold if nothing had happened.
        QCOMPARE(f.store.reminders().first().title, QStringLiteral("Moved"));

        // The texts are asked for again here, after the bill and the vehicle have been deleted, so
        // the old entries must still be able to reach their records.
        QCOMPARE(linesOf(before), lines);
        QCOMPARE(before.size(), 3);
        // The bill and the vehicle share 09:00 on 5 March, with the bill collected first. The
        // reminder follows on 6 March and still has its old title.
        QCOMPARE(before[0].bill()->name, QStringLiteral("Bill b"));
        QCOMPARE(before[1].vehicle()->id, QStringLiteral("v"));
        QCOMPARE(before[2].reminder()->title, QStringLiteral("Item r"));
        // A fresh call sees the present state: one reminder with its new title, time and icon, and
        // nothing of the deleted records.
        QCOMPARE(linesOf(calendarEntries(f.store)),
                 QStringList{"Events | Moved | 10:00 • Work | 2025-03-07T10:00:00.000 | work | r"});
    }

    // Each entry carries its own record, and the record matching its group.
    void entryCarriesItsSourceRecord()
    {
        StoreData d;
        d.bills = {bill("b", today)};
        d.reminders = {reminder("r", today)};
        const QList<CalendarEntry> entries =
                calendarEntries(d.reminders, d.bills, d.incomeSources, d.vehicles, d.documents);
        QCOMPARE(entries.size(), 2);
        // The reminder comes first although the bills were filled in first.
        QCOMPARE(entries[0].source(), CalendarEntry::Source::Reminder);
        QCOMPARE(*entries[0].reminder(), d.reminders[0]);
        // Asking an entry for a record of another kind gives null. The test of ties relies on this
        // when it uses vehicle() to recognise a vehicle's entries.
        QVERIFY(!entries[0].bill());
        QCOMPARE(entries[1].source(), CalendarEntry::Source::Bill);
        QCOMPARE(*entries[1].bill(), d.bills[0]);
        QVERIFY(!entries[1].reminder());
    }
};

// These tests need no window, so the macro's main function makes only a core application.
QTEST_GUILESS_MAIN(TestCalendarEntries)
#include "tst_calendarentries.moc"
