// Search over every record: the needle, the haystacks (amounts, dates, paths, service
// entries), the visiting order and the section filters, the cards' texts, hostile queries,
// and the screen's model (count text, looking a result up again, following the store).

#include "core/categories.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/moneyoperations.h"
#include "search/search.h"
#include "search/searchpagemodel.h"

#include <QTest>

using namespace orbitra;

namespace {

// The due date is fixed at 5 March 2025, so the "march" row in matches_data also shows that a
// bill's due month is not among the words searched. Fields left out here keep their defaults.
Bill bill(const QString &id, const QString &name, double amount, const QString &category = QStringLiteral("Utilities"))
{
    return {.id = id, .name = name, .amount = amount, .dueDate = DateTime(QDate(2025, 3, 5)), .category = category};
}

// Callers pass done = true for r2 alone; search is expected to list finished and open reminders
// alike.
OrbitraReminder reminder(const QString &id, const QString &title, const DateTime &when, bool done = false)
{
    return {.id = id, .title = title, .when = when, .done = done};
}

// A small household with one or more records of every kind, written to tempt wrong matches.
const DateTime added(QDate(2025, 1, 2), 9);

StoreData household()
{
    StoreData data;
    // "Big  Gym" has two spaces on purpose, for the rows on inner white space. The Greek bill has
    // no Latin "a" in its name or category, which keeps it out of the "a" row.
    data.bills = {bill("b1", "Council Tax", 45), bill("b2", "Water", 12.99), bill("b3", "Big  Gym", 1234.50, "Health"),
                  bill("b4", "Ελληνικά μαθήματα", 30)};
    data.expenses = {{.id = "e1", .description = "Lunch", .amount = 8.5, .date = DateTime(QDate(2025, 3, 4), 13),
                      .category = "Food", .notes = "C++ (advanced) book club"}};
    // No category is given, yet "other income" must find this record, so the words come from the
    // default that an income source has when none is set.
    data.incomeSources = {{.id = "i1", .name = "Salary", .amount = 2500, .nextDate = DateTime(QDate(2025, 3, 28))}};
    data.savingsGoals = {{.id = "s1", .name = "Holiday", .targetAmount = 1000, .currentAmount = 250}};
    // r1 and r2 share a month but differ in year and in done; r3 falls in April, so a search for
    // "march" has something to leave out.
    data.reminders = {reminder("r1", "Dentist", DateTime(QDate(2025, 3, 10), 14, 30)),
                      reminder("r2", "Boiler check", DateTime(QDate(2024, 3, 20), 9), true),
                      reminder("r3", "Party", DateTime(QDate(2025, 4, 2), 19))};
    // v1's name is blank but not empty, so its make and model must stand in for it. v2 has a real
    // name, which hides "Ford Transit" from search. Of the two, v2 alone carries deadlines.
    data.vehicles = {{.id = "v1", .name = "   ", .makeModel = "Ford Fiesta", .registration = "ab12 cde", .mileage = 12345,
                      .serviceEntries = {{.id = "x1", .date = added, .description = "Timing belt", .notes = "Smith's garage"}}},
                     {.id = "v2", .name = "Van", .makeModel = "Ford Transit", .registration = "XY99 ZZZ", .mileage = 800,
                      .taxDue = DateTime(QDate(2025, 6, 1)), .insuranceDue = DateTime(QDate(2025, 9, 1))}};
    // The two paths end in different extensions, so "pdf" can come from d1's path and from nowhere
    // in d2.
    data.documents = {{.id = "d1", .name = "Passport", .path = "/home/a/Documents/Orbitra/Documents/1.pdf", .addedAt = added, .category = "Identity"},
                      {.id = "d2", .name = "Trip 🚗 photos", .path = "/home/a/Pictures/trip.png", .addedAt = added, .category = "Travel",
                       .notes = "Summer"}};
    return data;
}

// Flattens results to "kind:id" in the order given, so one list comparison checks which records
// were found, their kinds and their order, and a failure prints readable names.
QStringList keys(const QList<OrbitraSearchItem> &items)
{
    QStringList out;
    for (const OrbitraSearchItem &item : items)
        out.append(item.kind + QLatin1Char(':') + item.recordId);
    return out;
}

}  // namespace

// QTest finds the tests through the private slots, so a new test must be one. A slot named x_data
// fills the table for x, which then runs once for each row; the type in addColumn must match the
// one in QFETCH.
class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void amountText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole") << 45.0 << "45.0";
        QTest::addRow("pence") << 12.99 << "12.99";
        // A double does not remember how it was typed: 1234.50 and 1234.5 are the same value, so
        // the text has the fewest decimals that give it, but at least one, as in "45.0".
        QTest::addRow("trailing zero dropped") << 1234.50 << "1234.5";
        QTest::addRow("zero") << 0.0 << "0.0";
        // The nearest double to 0.1 is not exactly 0.1; the text must show the short form and not
        // the long tail of digits behind it.
        QTest::addRow("tenth") << 0.1 << "0.1";
        QTest::addRow("negative") << -3.0 << "-3.0";
        // Default number formatting would switch to an exponent at this size, and a typed row of
        // digits would then never match.
        QTest::addRow("huge stays decimal") << 1e21 << "1000000000000000000000.0";
    }
    void amountText()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(searchAmountText(amount), text);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;

        // A needle that is empty after trimming must be turned away early: every string contains
        // the empty string, so a plain contains test would list the whole store.
        QTest::addRow("only spaces") << "   " << none;
        QTest::addRow("empty") << "" << none;
        QTest::addRow("upper-case needle") << "COUNCIL" << QStringList{"bill:b1"};
        QTest::addRow("surrounding white space trimmed") << "\t water \n" << QStringList{"bill:b2"};
        // White space is trimmed at the ends only. Inside the needle it counts character by
        // character, so one space does not find "Big  Gym" and two do.
        QTest::addRow("one space does not match two") << "big gym" << none;
        QTest::addRow("two spaces match two") << "big  gym" << QStringList{"bill:b3"};
        QTest::addRow("whole amount with .0") << "45.0" << QStringList{"bill:b1"};
        // The card for this bill shows "£45.00", but the haystack holds the plain "45.0" from
        // searchAmountText, so neither the sign nor a second decimal can match.
        QTest::addRow("pound sign is not in the haystack") << "£45" << none;
        QTest::addRow("pence") << "12.99" << QStringList{"bill:b2"};
        QTest::addRow("amount without its trailing zero") << "1234.5" << QStringList{"bill:b3"};
        // The haystack holds "1234.5". The needle "1234.50" is one character longer, so it cannot
        // be part of it, while "1234.5" in the row above is.
        QTest::addRow("amount as formatted") << "1234.50" << none;
        QTest::addRow("expense notes") << "book club" << QStringList{"expense:e1"};
        QTest::addRow("income by category") << "other income" << QStringList{"income:i1"};
        QTest::addRow("savings by target") << "1000.0" << QStringList{"saving:s1"};
        // The bills, the expense and the income also have dates in March 2025 and must stay out:
        // the month name is searchable for reminders, not for these.
        QTest::addRow("march, done or not, any year") << "march" << QStringList{"reminder:r1", "reminder:r2"};
        // Day, month name and year stand in this order with single spaces, so a date typed this
        // way is found as one piece of text.
        QTest::addRow("full date") << "2 april 2025" << QStringList{"reminder:r3"};
        QTest::addRow("pdf through the path") << "pdf" << QStringList{"document:d1"};
        QTest::addRow("category") << "identity" << QStringList{"document:d1"};
        QTest::addRow("blank vehicle name, by make and model") << "fiesta" << QStringList{"vehicle:v1"};
        // v2 is a Ford Transit, but its name "Van" is not blank, so the make and model are left
        // out of its haystack.
        QTest::addRow("make and model hidden behind a nickname") << "transit" << none;
        QTest::addRow("service entry description") << "timing" << QStringList{"vehicle:v1"};
        QTest::addRow("service entry notes") << "smith's" << QStringList{"vehicle:v1"};
        // "Timing belt" and "Smith's garage" give "timing belt smith's garage", and the needle
        // spans the join. Another separator, or none, would break this row.
        QTest::addRow("description and notes joined by a space") << "belt smith" << QStringList{"vehicle:v1"};
        QTest::addRow("registration, any case") << "AB12 CDE" << QStringList{"vehicle:v1"};
        // Deadlines by the names people give them, and only those with a date.
        QTest::addRow("tax finds the road tax too") << "tax" << QStringList{"bill:b1", "vehicle:v2"};
        QTest::addRow("road tax") << "road tax" << QStringList{"vehicle:v2"};
        QTest::addRow("insurance") << "insurance" << QStringList{"vehicle:v2"};
        // Neither vehicle has a date for this deadline. Its name goes into the haystack together
        // with a date, or it would find vehicles that have no such deadline.
        QTest::addRow("a deadline without a date") << "mot" << none;
        // The match may come from a field other than the title: b3 has its "a" in the category
        // Health, and r1, titled Dentist, has it in the month March. b4 is missing because a Greek
        // alpha is another character.
        QTest::addRow("word in several kinds, kinds in order")
                << "a" << QStringList{"bill:b1", "bill:b2", "bill:b3", "expense:e1", "income:i1", "saving:s1", "reminder:r1",
                                      "reminder:r2", "reminder:r3", "vehicle:v1", "vehicle:v2", "document:d1", "document:d2"};
        // Hostile or unusual queries: taken as plain text.
        QTest::addRow("regular-expression characters") << "c++ (adv" << QStringList{"expense:e1"};
        // Read as a pattern, this would match every record; read as text, it needs a dot followed
        // by a star, which no record holds.
        QTest::addRow("pattern that would match anything") << ".*" << none;
        QTest::addRow("backslashes") << "\\d+\\" << none;
        QTest::addRow("emoji") << "🚗" << QStringList{"document:d2"};
        // Upper and lower case must be folded by Unicode rules, accent included; folding ASCII
        // letters alone would miss b4.
        QTest::addRow("Greek in capitals") << "ΕΛΛΗΝΙΚΆ" << QStringList{"bill:b4"};
        // "Tax" is in b1 and "Ελλ" in b4. The needle is not split into words, so it has to stand
        // in one record as a whole.
        QTest::addRow("mixed scripts that match nothing") << "Tax Ελλ" << none;
        // A QString is made of UTF-16 units, and the car emoji is the pair D83D DE97. The first
        // half alone is found inside it, and such a broken string must not upset the search.
        QTest::addRow("lone surrogate") << QString(QChar(0xD83D)) << QStringList{"document:d2"};
        QTest::addRow("10,000 characters") << QString(10000, QLatin1Char('a')) << none;
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // A new store for each row means that no haystack kept from an earlier row can take part
        // in the answer.
        test::StoreFixture f;
        f.load(household());
        QCOMPARE(keys(searchOrbitra(f.store, query, QStringLiteral("All"))), expected);
    }

    // One record of every kind carrying the same word, two bills in a store order that is
    // not alphabetical: the kinds come in their fixed order, each in store order.
    void sections_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("All") << "All"
                             << QStringList{"bill:b2", "bill:b1", "expense:e1", "income:i1", "saving:s1", "reminder:r1",
                                            "vehicle:v1", "document:d1"};
        // Money gathers three kinds of record. The other sections hold one kind each, and the
        // kinds keep the order they have under All.
        QTest::addRow("Money") << "Money" << QStringList{"bill:b2", "bill:b1", "expense:e1", "income:i1"};
        QTest::addRow("Savings") << "Savings" << QStringList{"saving:s1"};
        QTest::addRow("Calendar") << "Calendar" << QStringList{"reminder:r1"};
        QTest::addRow("Vehicles") << "Vehicles" << QStringList{"vehicle:v1"};
        QTest::addRow("Documents") << "Documents" << QStringList{"document:d1"};
        // A section name that is not known gives an empty list and does not fall back to All. The
        // page model refuses such a name earlier, as modelRowsAndFilter shows.
        QTest::addRow("unknown section") << "Bills" << QStringList();
    }
    void sections()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, expected);
        StoreData data;
        // b2 stands before b1, and "Home insurance" before "Home alarm", so sorting by id or by
        // name would both change the result and fail the test.
        data.bills = {bill("b2", "Home insurance", 20), bill("b1", "Home alarm", 10)};
        data.expenses = {{.id = "e1", .description = "Home paint", .date = added}};
        data.incomeSources = {{.id = "i1", .name = "Home rent", .nextDate = added}};
        data.savingsGoals = {{.id = "s1", .name = "Home deposit"}};
        data.reminders = {reminder("r1", "Home visit", DateTime(QDate(2025, 3, 6)))};
        data.vehicles = {{.id = "v1", .name = "Home car"}};
        data.documents = {{.id = "d1", .name = "Home deeds", .path = "/x/deeds.txt", .addedAt = added}};
        test::StoreFixture f;
        f.load(data);
        QCOMPARE(keys(searchOrbitra(f.store, QStringLiteral("home"), section)), expected);
    }

    // The texts on a card are formatted for reading and differ from the searched ones: "£2,500.00"
    // here, while the haystack form of that amount is "2500.0".
    void cards_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("icon");
        QTest::addRow("bill") << "council" << "Money" << "Council Tax" << "Utilities • £45.00 • due 5 Mar" << "receipt_long";
        // The icon is taken from categoryIcon and not written out, so the row checks that search
        // uses the shared mapping and survives a change to the icon itself.
        QTest::addRow("expense") << "lunch" << "Money" << "Lunch" << "Food • £8.50 • 4 Mar" << categoryIcon("Food");
        QTest::addRow("income") << "salary" << "Money" << "Salary" << "Other income • £2,500.00 • 28 Mar" << "payments";
        QTest::addRow("saving") << "holiday" << "Savings" << "Holiday" << "£250.00 of £1,000.00" << "savings";
        QTest::addRow("calendar item") << "dentist" << "Calendar" << "Dentist" << "10 Mar 2025 • 14:30" << "event";
        // The title falls back to the make and model when the name is blank. The registration
        // stays in lower case as stored, though matching ignores case, and the mileage gets a
        // thousands separator.
        QTest::addRow("vehicle without a nickname, registration as stored")
                << "fiesta" << "Vehicles" << "Ford Fiesta" << "ab12 cde • 12,345 mi" << "directions_car";
        QTest::addRow("vehicle") << "xy99" << "Vehicles" << "Van" << "XY99 ZZZ • 800 mi" << "directions_car";
        QTest::addRow("document") << "passport" << "Documents" << "Passport" << "Identity • No expiry date" << "picture_as_pdf";
    }
    void cards()
    {
        QFETCH(QString, query);
        QFETCH(QString, section);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, icon);
        test::StoreFixture f;
        f.load(household());
        const QList<OrbitraSearchItem> items = searchOrbitra(f.store, query, QStringLiteral("All"));
        // This has to come before items[0]: a failed QCOMPARE leaves the test function, so the
        // list is not read at an index it does not have.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].section, section);
        QCOMPARE(items[0].title, title);
        QCOMPARE(items[0].subtitle, subtitle);
        QCOMPARE(items[0].icon, icon);
    }

    // The haystacks are kept between searches: a change to the store must still be found at
    // once, and a deleted record no longer.
    void followsTheStore()
    {
        test::StoreFixture f;
        f.load(household());
        QCOMPARE(keys(searchOrbitra(f.store, QStringLiteral("water"), QStringLiteral("All"))), QStringList{"bill:b2"});
        // Changes a copy that keeps the id b2, so the upsert below replaces the record and does
        // not add a second one.
        Bill renamed = f.store.bills()[1];
        renamed.name = QStringLiteral("Broadband");
        QCoro::waitFor(upsertBill(f.store, renamed));
        // The old name must be gone as well as the new one present: a haystack that was only added
        // to would still answer "water".
        QCOMPARE(keys(searchOrbitra(f.store, QStringLiteral("water"), QStringLiteral("All"))), QStringList());
        QCOMPARE(keys(searchOrbitra(f.store, QStringLiteral("broadband"), QStringLiteral("All"))), QStringList{"bill:b2"});
        QCoro::waitFor(deleteBill(f.store, QStringLiteral("b2")));
        QCOMPARE(keys(searchOrbitra(f.store, QStringLiteral("broadband"), QStringLiteral("All"))), QStringList());
    }

    // Other features keep helpers of their own beside the store too: search finds its own
    // cache among them, and never takes one of theirs for it.
    void cacheAmongOtherHelpers()
    {
        test::StoreFixture f;
        f.load(household());
        // Made a child of the store, as the search cache is. It is declared after f and so
        // destroyed first, taking itself off the store before the store deletes its children.
        QObject otherHelper(&f.store);
        const auto helpers = [&f] { return f.store.findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).size(); };
        QCOMPARE(keys(searchOrbitra(f.store, QStringLiteral("water"), QStringLiteral("All"))), QStringList{"bill:b2"});
        // Counted after the first search, when the cache is in place. A second search that failed
        // to recognise it and made another would raise the number.
        const qsizetype withCache = helpers();
        QCOMPARE(keys(searchOrbitra(f.store, QStringLiteral("lunch"), QStringLiteral("All"))), QStringList{"expense:e1"});
        QCOMPARE(helpers(), withCache);  // the same cache again
    }

    // The day turns while the store stays the same: expiry texts count from the new day.
    void expiryTextFollowsTheClock()
    {
        StoreData data;
        data.documents = {{.id = "d1", .name = "Licence", .path = "/x/l.txt", .addedAt = added, .category = "Identity",
                           .expiryDate = DateTime(QDate(2025, 3, 7))}};
        test::StoreFixture f;
        f.load(data);
        // value(0) gives an empty item when nothing is found, so a miss shows up as a differing
        // text and not as a read past the end.
        QCOMPARE(searchOrbitra(f.store, QStringLiteral("licence"), QStringLiteral("All")).value(0).subtitle,
                 QStringLiteral("Identity • Expires in 2d"));
        // Moves the clock without touching the store. Nothing in the data changes, so a subtitle
        // kept along with the haystacks would still say 2d here.
        f.clock.set(DateTime(QDate(2025, 3, 6), 12));
        QCOMPARE(searchOrbitra(f.store, QStringLiteral("licence"), QStringLiteral("All")).value(0).subtitle,
                 QStringLiteral("Identity • Expires tomorrow"));
    }

    void countText_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addRow("one") << "council" << "1 result";
        QTest::addRow("two") << "march" << "2 results";
        QTest::addRow("none") << "nothing like it" << "0 results";
    }
    void countText()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        test::StoreFixture f;
        f.load(household());
        SearchPageModel model;
        model.setStore(&f.store);
        model.setQuery(query);
        QCOMPARE(model.countText(), text);
        // The count property and the rows of the list model are two views of one result and have
        // to agree, also when it is empty.
        QCOMPARE(model.results()->count(), model.count());
    }

    void modelRowsAndFilter()
    {
        test::StoreFixture f;
        f.load(household());
        SearchPageModel model;
        model.setStore(&f.store);
        // Blank means that no query has been typed, which differs from a query with no results.
        // Two spaces still count as blank, in line with the trimming in the search.
        QVERIFY(model.blank());
        model.setQuery(QStringLiteral("  "));
        QVERIFY(model.blank());
        QCOMPARE(model.count(), 0);
        // The nickname hides the make and model.
        model.setQuery(QStringLiteral("ford"));
        // Two vehicles are Fords, but v2 shows as Van and is not searched by its make, so v1 is
        // the one row.
        QCOMPARE(model.count(), 1);
        const QVariantMap row = model.results()->get(0);
        QCOMPARE(row.value("title").toString(), QStringLiteral("Ford Fiesta"));
        // The line is the section, a bullet and the card's subtitle joined into one text.
        QCOMPARE(row.value("line").toString(), QStringLiteral("Vehicles • ab12 cde • 12,345 mi"));
        // The query "ford" is still set, so changing the filter alone must run the search again
        // and drop the vehicle.
        model.setSectionFilter(QStringLiteral("Money"));
        QCOMPARE(model.count(), 0);
        // A chip that does not exist leaves the choice as it was.
        model.setSectionFilter(QStringLiteral("Bills"));
        QCOMPARE(model.sectionFilter(), QStringLiteral("Money"));
    }

    void lookUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addRow("bill") << "bill" << "b1";
        QTest::addRow("expense") << "expense" << "e1";
        QTest::addRow("income") << "income" << "i1";
        QTest::addRow("saving") << "saving" << "s1";
        QTest::addRow("reminder") << "reminder" << "r1";
        QTest::addRow("vehicle") << "vehicle" << "v1";
        QTest::addRow("document") << "document" << "d1";
    }
    // Each kind's record is found in its own list only, and not once it is deleted.
    void lookUp()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        test::StoreFixture f;
        f.load(household());
        SearchPageModel model;
        model.setStore(&f.store);
        QVERIFY(model.lookUp(kind, id).value("found").toBool());
        // Asks for the right id under a wrong kind. An id is looked up in the list of its kind and
        // must not be found by going through the others.
        QVERIFY(!model.lookUp(kind == "bill" ? "expense" : "bill", id).value("found").toBool());
        StoreData emptied = household();
        emptied.bills.clear();
        emptied.expenses.clear();
        emptied.incomeSources.clear();
        emptied.savingsGoals.clear();
        emptied.reminders.clear();
        emptied.vehicles.clear();
        emptied.documents.clear();
        test::StoreFixture g;
        g.load(emptied);
        // Giving the same model another store must replace the old one fully: the ids still exist
        // in f, so a lookup that held on to it would say found.
        model.setStore(&g.store);
        QVERIFY(!model.lookUp(kind, id).value("found").toBool());
    }
};

// Runs on a QCoreApplication, so no display is needed, while event loop and timers still work. The
// moc include below is needed because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
