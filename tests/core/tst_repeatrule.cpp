/*
 * Checks how repeat rules are read, written, described and stepped from one occurrence to the
 * next. A text starting with FREQ=, or an old word such as weekly, becomes a RepeatRule, and the
 * tables compare what advanceRule, occurrencesBetween and the text functions make of it. Slots
 * ending in _data fill the table that Qt Test feeds, row by row, to the slot of the same name
 * without that ending. Occurrences are wall-clock times, so several rows sit on the days when the
 * London clocks change.
 */
#include "core/records.h"
#include "core/repeatrule.h"
#include "fakes/testsupport.h"

#include <QTest>

using namespace orbitra;

namespace {

// The prefix picks the parser, so a table can mix stored rules and old words in one column. A text
// that gives no rule is a mistake in the table: qFatal ends the whole run, and the dereference
// below is reached with a value in hand.
RepeatRule ruleOf(const QString &text)
{
    const std::optional<RepeatRule> rule = text.startsWith(QLatin1String("FREQ=")) ? parseRepeatText(text)
                                                                                  : ruleOfRecurrence(text);
    if (!rule)
        qFatal("no rule in %s", qPrintable(text));
    return *rule;
}

// Turns both outcomes of a step into text, so one string column can expect either a moment or the
// end of the series.
QString shown(const std::optional<RepeatAdvance> &advance)
{
    return advance ? advance->when.toIsoText() : QStringLiteral("ended");
}

}  // namespace

class TestRepeatRule : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the tests. The main function comes from a macro at the
    // end of the file, so shared setup has to happen here.
    void initTestCase() { test::initTestSupport(); }

    // Old texts or stored rules, stepped from an occurrence to the first one after a moment.
    // Europe/London: summer time starts 30 Mar 2025 01:00 and ends 26 Oct 2025 02:00.
    void advance_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<DateTime>("from");
        QTest::addColumn<DateTime>("after");
        QTest::addColumn<QString>("expected");  // ISO text, or "ended"

        // The hour defaults to 9, so rows that name no time are about 09:00 on that day.
        const auto at = [](int y, int m, int d, int h = 9, int min = 0) { return DateTime(QDate(y, m, d), h, min); };
        // The clocks go forward between these two Sundays, so 09:00 to 09:00 is 167 hours. Adding
        // 7 times 24 hours would land on 10:00 and fail this row.
        QTest::addRow("weekly keeps 09:00 into summer time")
                << "weekly" << at(2025, 3, 23) << at(2025, 3, 23) << at(2025, 3, 30).toIsoText();
        // Midnight on 26 October comes two hours before the clocks go back, so the result is still
        // in summer time although the day ends in winter time.
        QTest::addRow("weekly keeps midnight into winter time, same day")
                << "weekly" << at(2025, 10, 19, 0) << at(2025, 10, 19, 0) << at(2025, 10, 26, 0).toIsoText();
        // 01:30 does not exist on 30 March. The expected text is built by the same DateTime
        // constructor, so the row asks that stepping there agrees with naming that moment
        // directly.
        QTest::addRow("daily keeps a time that falls in the spring gap")
                << "daily" << at(2025, 3, 29, 1, 30) << at(2025, 3, 29, 1, 30) << at(2025, 3, 30, 1, 30).toIsoText();
        QTest::addRow("fortnightly across the autumn change")
                << "fortnightly" << at(2025, 10, 20, 8, 15) << at(2025, 10, 20, 8, 15) << at(2025, 11, 3, 8, 15).toIsoText();
        // The rule made from monthly holds no day of the month, so the day comes from the
        // occurrence itself: 28 February gives 28 March, even if the series once began on day 31.
        QTest::addRow("old monthly clamps and stays clamped")
                << "monthly" << at(2025, 2, 28) << at(2025, 2, 28) << at(2025, 3, 28).toIsoText();
        // With BYMONTHDAY the rule remembers the wanted day. February shortens it to 28, and March
        // has a day 31 again, so the step goes to 31 March and not to 28 March.
        QTest::addRow("monthly on day 31 comes back after February")
                << "FREQ=MONTHLY;BYMONTHDAY=31" << at(2025, 2, 28) << at(2025, 2, 28) << at(2025, 3, 31).toIsoText();
        QTest::addRow("monthly on day 31 in February of a leap year")
                << "FREQ=MONTHLY;BYMONTHDAY=31" << at(2024, 1, 31) << at(2024, 1, 31) << at(2024, 2, 29).toIsoText();
        QTest::addRow("old yearly from 29 February")
                << "yearly" << at(2024, 2, 29) << at(2024, 2, 29) << at(2025, 2, 28).toIsoText();
        // The stored day 29 outlives the short years: 28 February 2027 is the clamped date, and
        // the leap year 2028 gives 29 February back. The plain yearly rule above has no such
        // memory.
        QTest::addRow("yearly on day 29 is back on 29 February in 2028")
                << "FREQ=YEARLY;BYMONTHDAY=29" << at(2027, 2, 28) << at(2027, 2, 28) << at(2028, 2, 29).toIsoText();
        QTest::addRow("every 4 years from 29 February")
                << "FREQ=YEARLY;INTERVAL=4;BYMONTHDAY=29" << at(2024, 2, 29) << at(2024, 2, 29) << at(2028, 2, 29).toIsoText();
        QTest::addRow("Mon, Wed, Fri: Friday to Monday")
                << "FREQ=WEEKLY;BYDAY=MO,WE,FR" << at(2025, 3, 7) << at(2025, 3, 7) << at(2025, 3, 10).toIsoText();
        // The interval counts weeks, not occurrences. 5 March is the Wednesday of an active week,
        // the week of 10 March is skipped, and Monday 17 March opens the next active one.
        QTest::addRow("every 2 weeks on Mon, Wed: Wednesday skips a week")
                << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE" << at(2025, 3, 5) << at(2025, 3, 5) << at(2025, 3, 17).toIsoText();
        // Which weeks are active is counted from the starting occurrence. Monday 3 March 2025 is
        // 269 weeks after 6 January 2020, an odd number, so that week is off and the answer is
        // Monday 10 March, week 270.
        QTest::addRow("every 2 weeks on Mon, Wed, five years on, off-week now")
                << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE" << at(2020, 1, 6) << at(2025, 3, 5, 12) << at(2025, 3, 10).toIsoText();
        // Monday 24 February 2025 is week 268 from the start, an even number, so the Wednesday of
        // that same week still counts.
        QTest::addRow("every 2 weeks on Mon, Wed, five years on, on-week now")
                << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE" << at(2020, 1, 6) << at(2025, 2, 25, 12) << at(2025, 2, 26).toIsoText();
        // The moment is noon on 5 March, past that day's 09:00, so the first later occurrence is
        // on 6 March. The 25 years in between are passed in a single call.
        QTest::addRow("daily far behind lands on the first after now")
                << "daily" << at(2000, 1, 1) << at(2025, 3, 5, 12) << at(2025, 3, 6).toIsoText();
        QTest::addRow("second Tuesday")
                << "FREQ=MONTHLY;BYDAY=2TU" << at(2025, 3, 11) << at(2025, 3, 11) << at(2025, 4, 8).toIsoText();
        QTest::addRow("last Friday")
                << "FREQ=MONTHLY;BYDAY=-1FR" << at(2025, 3, 28) << at(2025, 3, 28) << at(2025, 4, 25).toIsoText();
        QTest::addRow("last Friday of a five-Friday month")
                << "FREQ=MONTHLY;BYDAY=-1FR" << at(2025, 4, 25) << at(2025, 4, 25) << at(2025, 5, 30).toIsoText();
        // UNTIL names a whole day that still belongs to the series: 20 March at 09:00 is returned
        // here, and the next row starts from it and finds the end.
        QTest::addRow("until: the last day is still an occurrence")
                << "FREQ=WEEKLY;UNTIL=20250320" << at(2025, 3, 13) << at(2025, 3, 13) << at(2025, 3, 20).toIsoText();
        QTest::addRow("until: nothing after it")
                << "FREQ=WEEKLY;UNTIL=20250320" << at(2025, 3, 20) << at(2025, 3, 20) << "ended";
        QTest::addRow("until passed while far behind")
                << "FREQ=DAILY;UNTIL=20250101" << at(2024, 1, 1) << at(2025, 3, 5) << "ended";
        // The count includes the occurrence being stepped from. With 2 there is one left to go to,
        // and with 1, in the next row, there is none.
        QTest::addRow("count: one more")
                << "FREQ=DAILY;COUNT=2" << at(2025, 3, 5) << at(2025, 3, 5) << at(2025, 3, 6).toIsoText();
        QTest::addRow("count: the last one")
                << "FREQ=DAILY;COUNT=1" << at(2025, 3, 5) << at(2025, 3, 5) << "ended";
        // The count covers 1, 2 and 3 March. All three lie before 5 March, so missed occurrences
        // use it up and nothing is left.
        QTest::addRow("count used up by missed occurrences")
                << "FREQ=DAILY;COUNT=3" << at(2025, 3, 1) << at(2025, 3, 5) << "ended";
    }
    void advance()
    {
        QFETCH(QString, rule);
        QFETCH(DateTime, from);
        QFETCH(DateTime, after);
        QFETCH(QString, expected);
        QCOMPARE(shown(advanceRule(ruleOf(rule), from, after)), expected);
    }

    void countGoesDownWithSkippedOccurrences()
    {
        // Saturday 8 March lies beyond the occurrences of 5 and 7 March, so one call takes three
        // steps to Monday 10 March and the count falls from 10 to 7.
        const std::optional<RepeatAdvance> next =
                advanceRule(ruleOf("FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=10"), DateTime(QDate(2025, 3, 3), 9),
                            DateTime(QDate(2025, 3, 8), 9));
        QVERIFY(next);
        QCOMPARE(next->when, DateTime(QDate(2025, 3, 10), 9));
        QCOMPARE(next->count, 7);  // Wed, Fri and Mon used
    }

    // What the old texts mean, and the old text each rule writes for older versions.
    void oldTexts_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QString>("rule");     // empty for none
        QTest::addColumn<QString>("summary");  // the old label

        QTest::addRow("daily") << "daily" << "FREQ=DAILY" << "Daily";
        QTest::addRow("weekly") << "weekly" << "FREQ=WEEKLY" << "Weekly";
        QTest::addRow("fortnightly") << "fortnightly" << "FREQ=WEEKLY;INTERVAL=2" << "Every 2 weeks";
        QTest::addRow("monthly") << "monthly" << "FREQ=MONTHLY" << "Monthly";
        QTest::addRow("yearly") << "yearly" << "FREQ=YEARLY" << "Yearly";
        QTest::addRow("none") << "none" << "" << "";
        QTest::addRow("unknown") << "hourly" << "" << "";
        // Old words are matched exactly, so a capital letter makes this an unknown text with no
        // rule, the same result as none and hourly.
        QTest::addRow("letter case counts") << "Weekly" << "" << "";
    }
    void oldTexts()
    {
        QFETCH(QString, recurrence);
        QFETCH(QString, rule);
        QFETCH(QString, summary);
        // Each known word has to survive the trip to a rule and back unchanged. For an unknown
        // word the empty rule column stands for no rule, and the summary is not looked at.
        const std::optional<RepeatRule> found = ruleOfRecurrence(recurrence);
        QCOMPARE(found ? repeatText(*found) : QString(), rule);
        if (found) {
            QCOMPARE(repeatSummary(*found), summary);
            QCOMPARE(recurrenceOfRule(*found), recurrence);
        }
    }

    void stored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("summary");

        QTest::addRow("every 2 weeks on days, until")
                << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270630" << "custom"
                << "Every 2 weeks on Mon, Wed · until 30 Jun 2027";
        // The old words have no place for an end, so COUNT=4 is dropped there while the summary
        // still shows it. Rules that no old word can express, such as those with days or an
        // interval of 3, give custom.
        QTest::addRow("weekly with a count: old text without the end")
                << "FREQ=WEEKLY;COUNT=4" << "weekly" << "Weekly · 4 times left";
        QTest::addRow("one time left") << "FREQ=DAILY;INTERVAL=3;COUNT=1" << "custom" << "Every 3 days · 1 time left";
        QTest::addRow("second Tuesday") << "FREQ=MONTHLY;BYDAY=2TU" << "custom" << "Monthly on the second Tuesday";
        QTest::addRow("last Friday") << "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR" << "custom"
                                     << "Every 2 months on the last Friday";
        QTest::addRow("day of month") << "FREQ=MONTHLY;BYMONTHDAY=31" << "monthly" << "Monthly on day 31";
        // A yearly rule's day is left out of its summary, unlike the monthly one above, which says
        // on day 31.
        QTest::addRow("yearly on its day") << "FREQ=YEARLY;BYMONTHDAY=29" << "yearly" << "Yearly";
        QTest::addRow("every 2 months") << "FREQ=MONTHLY;INTERVAL=2" << "custom" << "Every 2 months";
    }
    void stored()
    {
        QFETCH(QString, text);
        QFETCH(QString, oldText);
        QFETCH(QString, summary);
        // Reading and writing must give back the same text, part for part and in the same order,
        // so the texts in the table are in the order repeatText writes.
        const std::optional<RepeatRule> rule = parseRepeatText(text);
        QVERIFY(rule);
        QCOMPARE(repeatText(*rule), text);
        QCOMPARE(recurrenceOfRule(*rule), oldText);
        QCOMPARE(repeatSummary(*rule), summary);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("text");
        // One bad part refuses the whole text instead of being ignored. Among the cases are an end
        // given twice, a date that does not exist, a part that does not fit its frequency,
        // intervals of 0 and 1000, an empty part and lower case.
        for (const char *text :
             {"", "FREQ=HOURLY", "INTERVAL=2", "FREQ=WEEKLY;BYDAY=XX", "FREQ=DAILY;UNTIL=20250101;COUNT=3",
              "FREQ=DAILY;WKST=MO", "FREQ=MONTHLY;BYDAY=0TU", "FREQ=MONTHLY;BYDAY=5TU", "FREQ=DAILY;INTERVAL=0",
              "FREQ=DAILY;INTERVAL=1000", "FREQ=DAILY;COUNT=0", "FREQ=DAILY;UNTIL=20250230", "FREQ=DAILY;BYMONTHDAY=3",
              "FREQ=WEEKLY;;", "freq=weekly"})
            QTest::addRow("%s", text) << QString::fromLatin1(text);
    }
    void unreadable()
    {
        QFETCH(QString, text);
        QVERIFY(!parseRepeatText(text));
    }

    // A reminder's own repeat wins over its old text; one that does not read leaves the old
    // text in charge.
    void reminderRuleFallsBackToTheOldText()
    {
        OrbitraReminder reminder;
        reminder.recurrence = QStringLiteral("weekly");
        reminder.repeat = QStringLiteral("FREQ=DAILY;INTERVAL=3");
        QCOMPARE(repeatText(*reminderRule(reminder)), QStringLiteral("FREQ=DAILY;INTERVAL=3"));
        // The parser refuses this frequency, so the expected text is the old word weekly turned
        // into a rule.
        reminder.repeat = QStringLiteral("FREQ=SECONDLY");
        QCOMPARE(repeatText(*reminderRule(reminder)), QStringLiteral("FREQ=WEEKLY"));
    }

    void occurrencesInAWindow_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<DateTime>("first");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("days");  // March 2025 days listed

        QTest::addRow("Mon, Wed, Fri from before the window")
                << "FREQ=WEEKLY;BYDAY=MO,WE,FR" << DateTime(QDate(2025, 2, 24), 9) << 100
                << QList<int>{3, 5, 7, 10, 12, 14, 17, 19, 21, 24, 26, 28, 31};
        // The count starts at the first occurrence, not at the window: Friday 28 February uses one
        // of the five, which leaves 3, 5, 7 and 10 March.
        QTest::addRow("count ends it") << "FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=5" << DateTime(QDate(2025, 2, 28), 9)
                                       << 100 << QList<int>{3, 5, 7, 10};
        QTest::addRow("until ends it") << "FREQ=DAILY;UNTIL=20250304" << DateTime(QDate(2025, 2, 1), 9) << 100
                                       << QList<int>{1, 2, 3, 4};
        QTest::addRow("bounded") << "FREQ=DAILY" << DateTime(QDate(2025, 3, 1), 9) << 3 << QList<int>{1, 2, 3};
        QTest::addRow("starts later") << "FREQ=WEEKLY" << DateTime(QDate(2025, 3, 20), 9) << 100 << QList<int>{20, 27};
    }
    void occurrencesInAWindow()
    {
        QFETCH(QString, rule);
        QFETCH(DateTime, first);
        QFETCH(int, limit);
        QFETCH(QList<int>, days);
        QList<int> found;
        // The window is the month of March, so a day number is enough to name an occurrence. It
        // also spans the clock change of 30 March, and the hour check in the loop makes 31 March
        // prove that 09:00 is kept.
        for (const DateTime &when :
             occurrencesBetween(ruleOf(rule), first, DateTime(QDate(2025, 3, 1)), DateTime(QDate(2025, 4, 1)), limit)) {
            QCOMPARE(when.hour(), 9);
            found.append(when.date().day());
        }
        QCOMPARE(found, days);
    }
};

// Supplies a main with a QCoreApplication and no GUI. The moc file is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRepeatRule)
#include "tst_repeatrule.moc"
