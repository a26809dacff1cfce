/*
 * Checks helpers that turn amounts, dates, ids and warning lists into text, read typed money and
 * stored dates, and step dates along the calendar, all against fixed expected results. Where a
 * slot has a twin ending in _data, Qt Test runs the twin first to fill a table, then the slot once
 * for each row, and QFETCH takes the row's columns by name and exact type. Apart from the ids,
 * which must stay ahead of those given earlier in the process, the checks do not depend on one
 * another.
 */
#include "core/clock.h"
#include "core/format.h"
#include "fakes/testsupport.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

using namespace orbitra;

namespace {
// The time parts default to midnight, so a test names only the parts that matter to it. The last
// argument is in microseconds: 999999 is one microsecond short of the next second.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0)
{
    return DateTime(QDate(y, mo, d), h, mi, s, us);
}
}  // namespace

class TestFormat : public QObject {
    Q_OBJECT

private slots:
    void moneyText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << 0.0 << "£0.00";
        QTest::addRow("grouped") << 1234.5 << "£1,234.50";
        QTest::addRow("negative") << -12.3 << "-£12.30";
        QTest::addRow("million") << 1000000.0 << "£1,000,000.00";
        QTest::addRow("half penny up") << 0.005 << "£0.01";
        // This rounds to no pence at all, so the sign has to be decided after rounding; a test of
        // amount < 0 alone would show a minus before £0.00.
        QTest::addRow("tiny negative shows no minus") << -0.004 << "£0.00";
        QTest::addRow("negative thousands") << -98765.432 << "-£98,765.43";
        QTest::addRow("whole number") << 42.0 << "£42.00";
        // NaN has no digits to round or group, so a dash takes their place after the pound sign.
        QTest::addRow("not finite") << qQNaN() << "£—";
    }
    void moneyText()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(money(amount), text);
    }

    void wholeNumbers()
    {
        QCOMPARE(wholeNumber(12345), QStringLiteral("12,345"));
        QCOMPARE(wholeNumber(999), QStringLiteral("999"));
        // Groups are counted from the right and the minus is not a digit, so no comma may follow
        // the sign.
        QCOMPARE(wholeNumber(-1234567), QStringLiteral("-1,234,567"));
    }

    void dates()
    {
        // The 14:30 must leave no trace in the text, and the day has no leading zero.
        QCOMPARE(longDate(at(2025, 3, 5, 14, 30)), QStringLiteral("5 March 2025"));
        QCOMPARE(shortDate(at(2025, 3, 5)), QStringLiteral("5 Mar"));
        QCOMPARE(longDate(at(2026, 12, 25)), QStringLiteral("25 December 2026"));
    }

    void idsAreClockMicrosecondsAndNeverRepeat()
    {
        // 500000000 microseconds put the start 500 seconds after 10:00. newId never goes back
        // below an id already given, so a start behind an earlier one would not come back
        // unchanged in the first comparison.
        const qint64 start = at(2026, 12, 15, 10).toUsecSinceEpoch() + 500000000;  // ahead of earlier tests
        ManualClock clock(start);
        QCOMPARE(newId(clock), QString::number(start));
        // The clock has not moved: the next identifiers still differ and keep ascending.
        QSet<QString> seen{QString::number(start)};
        QString previous = QString::number(start);
        for (int i = 0; i < 5; ++i) {
            const QString id = newId(clock);
            QVERIFY(!seen.contains(id));
            QVERIFY(id.toLongLong() > previous.toLongLong());
            seen.insert(id);
            previous = id;
        }
        // One second outruns the few ids given while the clock stood still, so the next id is the
        // clock's own reading again, exactly start + 1000000.
        clock.advance(1000000);
        QCOMPARE(newId(clock), QString::number(start + 1000000));
        // Microseconds since 1970 have 16 digits from 2001 until 2286, so within that span ids
        // sort the same as text and as numbers.
        QCOMPARE(newId(clock).size(), 16);
    }

    void moneyInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        QTest::addRow("pounds and commas") << "£1,234.50" << 1234.5 << true;
        QTest::addRow("pence letter") << "12p" << 0.0 << false;
        // Collecting just the digits would turn this into 125; one stray character must refuse the
        // whole text.
        QTest::addRow("digits among other text") << "12,5x" << 0.0 << false;
        QTest::addRow("surrounding spaces") << "  7.25 " << 7.25 << true;
        QTest::addRow("trailing point") << "5." << 5.0 << true;
        QTest::addRow("leading point") << ".5" << 0.5 << true;
        QTest::addRow("negative") << "-5" << -5.0 << true;
        QTest::addRow("two points") << "1.2.3" << 0.0 << false;
        QTest::addRow("letters") << "abc" << 0.0 << false;
        QTest::addRow("empty") << "" << 0.0 << false;
        QTest::addRow("lone minus") << "-" << 0.0 << false;
        QTest::addRow("lone point") << "." << 0.0 << false;
        QTest::addRow("minus inside") << "5-3" << 0.0 << false;
        // The largest double has 309 digits, so 400 nines convert to infinity, which must count as
        // unreadable and not as an amount.
        QTest::addRow("overflows to infinity") << QString(400, QLatin1Char('9')) << 0.0 << false;
    }
    void moneyInput()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, valid);
        const std::optional<double> parsed = parseMoneyInput(text);
        QCOMPARE(parsed.has_value(), valid);
        // A refused row holds 0.0 only to fill its column, and reading an empty optional is
        // undefined, so the value is compared for valid rows alone.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void nullableDates_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<DateTime>("expected");  // null: none
        QTest::addRow("null") << "null" << DateTime();
        QTest::addRow("date text") << "\"2025-03-05\"" << at(2025, 3, 5);
        QTest::addRow("day/month/year") << "\"05/03/2025\"" << DateTime();
        // The number is taken as the text 20250305 and read as year, month and day, not as a count
        // of seconds or days.
        QTest::addRow("number read as its digits") << "20250305" << at(2025, 3, 5);
        QTest::addRow("flag") << "true" << DateTime();
        QTest::addRow("object") << "{\"a\":1}" << DateTime();
    }
    void nullableDates()
    {
        QFETCH(QString, json);
        QFETCH(DateTime, expected);
        const std::optional<DateTime> parsed = parseNullableDate(Json::parse(toStd(json)));
        // The column can hold a DateTime but not an absent one, so a null date stands for nullopt.
        // An optional that holds a null date would fail here.
        QCOMPARE(parsed, expected.isNull() ? std::nullopt : std::optional<DateTime>(expected));
    }

    // The count is of calendar dates, not of 24-hour spans: 23:59 to 00:01 is two minutes and
    // still 1 day, while noon on 29 March to 00:30 on 31 March is about a day and a half and gives
    // 2.
    void calendarDays_data()
    {
        QTest::addColumn<DateTime>("from");
        QTest::addColumn<DateTime>("to");
        QTest::addColumn<int>("days");
        QTest::addRow("23:59 to 00:01") << at(2025, 3, 5, 23, 59) << at(2025, 3, 6, 0, 1) << 1;
        QTest::addRow("same day, any times") << at(2025, 3, 5, 23, 59) << at(2025, 3, 5) << 0;
        QTest::addRow("backwards") << at(2025, 3, 5) << at(2025, 3, 1, 12) << -4;
        QTest::addRow("over spring change") << at(2025, 3, 29, 12) << at(2025, 3, 31, 0, 30) << 2;
        QTest::addRow("over autumn change") << at(2025, 10, 25, 23, 30) << at(2025, 10, 27) << 2;
        QTest::addRow("over a year") << at(2024, 1, 1) << at(2025, 1, 1) << 366;
    }
    void calendarDays()
    {
        QFETCH(DateTime, from);
        QFETCH(DateTime, to);
        QFETCH(int, days);
        QCOMPARE(daysBetween(from, to), days);
    }

    void dayHelpers()
    {
        // With no time given, atTime sets 09:00 and clears the minutes, seconds and microseconds
        // too.
        QCOMPARE(atTime(at(2025, 3, 5, 23, 10, 5, 77)), at(2025, 3, 5, 9));
        QVERIFY(sameMonth(at(2025, 3, 1), at(2025, 3, 31, 23, 59)));
        // The same month of another year must not match, so the year is compared as well.
        QVERIFY(!sameMonth(at(2025, 3, 1), at(2024, 3, 1)));
        QVERIFY(sameCalendarDay(at(2025, 3, 5), at(2025, 3, 5, 23, 59, 59)));
        QVERIFY(!sameCalendarDay(at(2025, 3, 5), at(2025, 4, 5)));
    }

    void monthsClamped_data()
    {
        QTest::addColumn<DateTime>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<DateTime>("expected");
        QTest::addRow("31 Aug to 30 Sep") << at(2025, 8, 31) << 1 << at(2025, 9, 30);
        QTest::addRow("29 Feb plus a year") << at(2024, 2, 29) << 12 << at(2025, 2, 28);
        QTest::addRow("December rolls the year, keeps time") << at(2025, 12, 15, 18, 30, 45) << 1
                                                             << at(2026, 1, 15, 18, 30, 45);
        QTest::addRow("31 Jan to leap February") << at(2024, 1, 31) << 1 << at(2024, 2, 29);
        // Only the date passed in counts: stepping 31 January by single months gives 28 February
        // and then 28 March, without returning to the 31st.
        QTest::addRow("clamping is not undone") << at(2025, 2, 28) << 1 << at(2025, 3, 28);
        QTest::addRow("sub-seconds dropped") << at(2025, 1, 10, 8, 0, 1, 999999) << 1 << at(2025, 2, 10, 8, 0, 1);
        QTest::addRow("into the spring gap") << at(2025, 2, 28, 1, 30) << 1 << at(2025, 3, 28, 1, 30);
    }
    void monthsClamped()
    {
        QFETCH(DateTime, from);
        QFETCH(int, months);
        QFETCH(DateTime, expected);
        QCOMPARE(addMonthsClamped(from, months), expected);
    }

    void recurrence_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<DateTime>("from");
        QTest::addColumn<DateTime>("next");
        QTest::addColumn<QString>("label");
        QTest::addRow("daily") << "daily" << at(2025, 3, 5, 10) << at(2025, 3, 6, 10) << "Daily";
        // A week is 168 elapsed hours, not seven calendar days. In a zone whose clocks go back on
        // 26 October 2025, 168 hours from midnight on the 20th end at 23:00 on the 26th; the next
        // row gains an hour in spring the same way.
        QTest::addRow("weekly into winter time") << "weekly" << at(2025, 10, 20) << at(2025, 10, 26, 23) << "Weekly";
        QTest::addRow("weekly into summer time") << "weekly" << at(2025, 3, 24) << at(2025, 3, 31, 1) << "Weekly";
        QTest::addRow("fortnightly") << "fortnightly" << at(2025, 1, 1) << at(2025, 1, 15) << "Every 2 weeks";
        // Months move on the calendar instead, so midnight stays midnight across the same spring
        // change.
        QTest::addRow("monthly keeps clock") << "monthly" << at(2025, 3, 24) << at(2025, 4, 24) << "Monthly";
        QTest::addRow("yearly") << "yearly" << at(2024, 2, 29, 9) << at(2025, 2, 28, 9) << "Yearly";
        QTest::addRow("none") << "none" << at(2025, 3, 5, 1, 2, 3, 4) << at(2025, 3, 5, 1, 2, 3, 4) << "One-off";
        // Names are matched with their case: "Monthly" is not "monthly", so the date comes back
        // unchanged. A loop that advances until a date has passed would not end on such a value.
        QTest::addRow("unknown") << "Monthly" << at(2025, 3, 5) << at(2025, 3, 5) << "One-off";
    }
    void recurrence()
    {
        QFETCH(QString, recurrence);
        QFETCH(DateTime, from);
        QFETCH(DateTime, next);
        QFETCH(QString, label);
        QCOMPARE(advanceRecurringDate(from, recurrence), next);
        QCOMPARE(recurrenceLabel(recurrence), label);
    }

    void warningSummaries()
    {
        const QList<int> days{0, 7, 30};
        QCOMPARE(warningDaysSummary(days), QStringLiteral("30d before, 7d before, due day"));
        QCOMPARE(days, QList<int>({0, 7, 30}));  // the caller's list is left alone
        QCOMPARE(warningDaysSummary({1}), QStringLiteral("1d before"));
        QCOMPARE(warningDaysSummary({}), QStringLiteral("No alerts"));

        // Each value is shown in the largest unit that divides it exactly: 20160 is 14 days and so
        // 2w, 120 is 2h, but 90 is no whole number of hours and stays 90m. Lists run from the
        // longest warning to the shortest, with 0 last.
        const QList<std::pair<QList<int>, QString>> minutes{
            {{1440}, "1d before"},      {{90}, "90m before"},       {{20160}, "2w before"},
            {{120}, "2h before"},       {{0}, "at time"},           {{30}, "30m before"},
            {{10080}, "1w before"},     {{0, 60, 2880}, "2d before, 1h before, at time"},
        };
        for (const auto &[list, text] : minutes)
            QCOMPARE(warningMinutesSummary(list), text);
    }
};

// qExec returns zero when every check passed, which makes the exit status the result. The moc
// include below is needed because the Q_OBJECT class is declared in a source file and not in a
// header.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestFormat test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_format.moc"
