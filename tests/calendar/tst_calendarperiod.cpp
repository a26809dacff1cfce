// The week and day views: where overlapping timed entries sit, and which entries each day of
// the period shows, all-day apart, across midnight and the clock change.

#include "calendar/calendarperiodmodel.h"
#include "core/store.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QTest>

using namespace orbitra;

namespace {

using Minutes = QList<std::pair<int, int>>;
using Places = QList<TimedPlacement>;

// The id doubles as the title, so the expected lists below read as the names given here. Leaving
// out the end stores none.
OrbitraReminder item(const QString &id, const DateTime &when, bool allDay = false,
                     std::optional<DateTime> end = std::nullopt)
{
    OrbitraReminder r;
    r.id = id;
    r.title = id;
    r.when = when;
    r.allDay = allDay;
    r.end = end;
    return r;
}

// Takes a QVariant because the lists sit inside each day's map. A value that is not a list gives
// no titles.
QStringList titles(const QVariant &cards)
{
    QStringList out;
    for (const QVariant &card : cards.toList())
        out.append(card.toMap().value("title").toString());
    return out;
}

}  // namespace

class TestCalendarPeriod : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    // Times are minutes since midnight, so 540 is 09:00. Each expected place holds the start, the
    // end as drawn, the column counted from 0, and how many columns its run of overlapping entries
    // shares.
    void placement_data()
    {
        QTest::addColumn<Minutes>("minutes");
        QTest::addColumn<Places>("places");
        QTest::addRow("apart") << Minutes{{540, 600}, {660, 720}} << Places{{540, 600, 0, 1}, {660, 720, 0, 1}};
        // An end is exclusive: one entry stops at 600 and the next starts there, so each keeps the
        // full width.
        QTest::addRow("touching ends do not overlap") << Minutes{{540, 600}, {600, 660}}
                                                     << Places{{540, 600, 0, 1}, {600, 660, 0, 1}};
        QTest::addRow("two overlap") << Minutes{{540, 660}, {600, 720}} << Places{{540, 660, 0, 2}, {600, 720, 1, 2}};
        // The third fits under the first again: still a run of two columns.
        QTest::addRow("a column freed") << Minutes{{540, 600}, {550, 720}, {610, 640}}
                                        << Places{{540, 600, 0, 2}, {550, 720, 1, 2}, {610, 640, 0, 2}};
        // Three equal entries take columns 0, 1 and 2. The last touches none of them, so it starts
        // a new run with one column, and its ten minutes are drawn as thirty, 700 to 730.
        QTest::addRow("three at once, then one alone")
            << Minutes{{540, 600}, {540, 600}, {540, 600}, {700, 710}}
            << Places{{540, 600, 0, 3}, {540, 600, 1, 3}, {540, 600, 2, 3}, {700, 730, 0, 1}};
        // Half an hour from 1430 would reach 1460, past midnight, so the end is cut to 1440.
        QTest::addRow("short drawn at least half an hour, and clipped to the day")
            << Minutes{{1430, 1430}} << Places{{1430, 1440, 0, 1}};
    }
    void placement()
    {
        QFETCH(Minutes, minutes);
        QFETCH(Places, places);
        QCOMPARE(placeTimedEntries(minutes), places);
    }

    void periodDays()
    {
        test::StoreFixture f;  // Wednesday 5 March 2025
        StoreData data;
        // The week shown first is Monday 3 to Sunday 9 March. "Next week" and "Clock change" lie
        // outside it and serve the later anchors.
        data.reminders = {item("Mon morning", DateTime(QDate(2025, 3, 3), 9)),
                          item("Fri all day", DateTime(QDate(2025, 3, 7)), true),
                          item("Sun late", DateTime(QDate(2025, 3, 9), 23, 30)),
                          item("Next week", DateTime(QDate(2025, 3, 10), 9)),
                          item("Clock change", DateTime(QDate(2025, 3, 30), 1, 30)),
                          item("Tue talk", DateTime(QDate(2025, 3, 4), 10), false, DateTime(QDate(2025, 3, 4), 11, 45)),
                          item("Thu to Sat away", DateTime(QDate(2025, 3, 6)), true, DateTime(QDate(2025, 3, 8)))};
        Bill bill;
        bill.id = "b1";
        bill.name = "Rent";
        bill.amount = 900;
        bill.dueDate = DateTime(QDate(2025, 3, 4));
        data.bills = {bill};
        f.load(data);
        CalendarPeriodModel model;
        model.setAnchor(QDate(2025, 3, 5));
        model.setStore(&f.store);

        QCOMPARE(model.title(), QStringLiteral("3–9 Mar 2025"));
        const QVariantList days = model.days();
        QCOMPARE(days.size(), 7);
        QCOMPARE(days[0].toMap().value("date").toDate(), QDate(2025, 3, 3));
        QCOMPARE(titles(days[0].toMap().value("timed")), QStringList{"Mon morning"});
        // A bill goes with the all-day entries, not on the time grid.
        QCOMPARE(titles(days[1].toMap().value("allDay")), QStringList{"Rent"});
        // The stay that began on Thursday comes before the item of Friday itself.
        QCOMPARE(titles(days[4].toMap().value("allDay")), (QStringList{"Thu to Sat away", "Fri all day"}));
        // Thursday and Saturday, the first and last days of the stay. Sunday, checked next, must
        // be free of it.
        for (int day : {3, 5})
            QCOMPARE(titles(days[day].toMap().value("allDay")), QStringList{"Thu to Sat away"});
        QVERIFY(titles(days[6].toMap().value("allDay")).isEmpty());
        // A timed item lasts until its end.
        const QVariantMap talk = days[1].toMap().value("timed").toList().value(0).toMap();
        QCOMPARE(talk.value("title").toString(), QStringLiteral("Tue talk"));
        QCOMPARE(talk.value("endMinute").toInt(), 11 * 60 + 45);
        QCOMPARE(talk.value("timeText").toString(), QStringLiteral("10:00–11:45"));
        // Index 2 is Wednesday the 5th, both the fixture's today and the anchor.
        QVERIFY(days[2].toMap().value("today").toBool() && days[2].toMap().value("selected").toBool());
        const QVariantMap late = days[6].toMap().value("timed").toList().value(0).toMap();
        QCOMPARE(late.value("startMinute").toInt(), 23 * 60 + 30);
        // With no end the item is taken to last an hour, to 00:30. The block stops at midnight,
        // 1440, while the text keeps the real end.
        QCOMPARE(late.value("endMinute").toInt(), 24 * 60);
        QCOMPARE(late.value("timeText").toString(), QStringLiteral("23:30–00:30"));
        // Matches the earliest timed start of the week, Monday at 09:00.
        QCOMPARE(model.firstMinute(), 9 * 60);

        // A day, and steps of the period.
        model.setMode("day");
        QCOMPARE(model.title(), QStringLiteral("Wednesday 5 March 2025"));
        // Only returns the date one period away and leaves the anchor alone: the week step below
        // still counts from the 5th, giving 26 February.
        QCOMPARE(model.stepped(1), QDate(2025, 3, 6));
        model.setMode("week");
        QCOMPARE(model.stepped(-1), QDate(2025, 2, 26));
        model.setAnchor(QDate(2025, 3, 31));
        // A week across two months names both, with the year once.
        QCOMPARE(model.title(), QStringLiteral("31 Mar – 6 Apr 2025"));

        // The item that began late on Sunday goes on into Monday's first half hour; the one
        // on the night the clocks go forward sits where the wall clock says.
        model.setAnchor(QDate(2025, 3, 10));
        // The carried half hour, minutes 0 to 30, sorts ahead of "Next week" at 09:00, so it is
        // the first timed entry.
        const QVariantMap carried = model.days()[0].toMap().value("timed").toList().value(0).toMap();
        QCOMPARE(carried.value("title").toString(), QStringLiteral("Sun late"));
        QCOMPARE(carried.value("endMinute").toInt(), 30);
        model.setAnchor(QDate(2025, 3, 30));
        model.setMode("day");
        // In day mode days() holds the anchor's day at index 0.
        const QVariantMap change = model.days()[0].toMap().value("timed").toList().value(0).toMap();
        QCOMPARE(change.value("title").toString(), QStringLiteral("Clock change"));

        // The screen's chips and search filter the views too.
        model.setMode("week");
        model.setAnchor(QDate(2025, 3, 5));
        // Tuesday's bill stays and Monday's timed item goes, so the filter reaches both the
        // all-day and the timed lists.
        model.setFilter("Bills");
        QCOMPARE(titles(model.days()[1].toMap().value("allDay")), QStringList{"Rent"});
        QVERIFY(model.days()[0].toMap().value("timed").toList().isEmpty());
    }
};

// Unlike the page model's test, this one runs with a GUI-capable application object.
QTEST_MAIN(TestCalendarPeriod)
#include "tst_calendarperiod.moc"
