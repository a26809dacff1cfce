/*
 * Checks that a date and time survives the trip to text and back, and to microseconds since 1970
 * and back, without losing a microsecond. It also fixes which texts are refused and how elapsed
 * time behaves when the clocks change. The value itself is a local clock reading with no zone of
 * its own, so the expected results hold only when the process runs on London time.
 */
#include "core/datetime.h"
#include "fakes/testsupport.h"

#include <QCoreApplication>
#include <QTest>

using orbitra::DateTime;

namespace {
// Parts left out are zero, so a date alone means midnight. The last argument is the whole fraction
// of the second in microseconds: 123000 stands for .123 and 7 for .000007.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0)
{
    return DateTime(QDate(y, mo, d), h, mi, s, us);
}
}  // namespace

class TestDateTime : public QObject {
    Q_OBJECT

private slots:
    void isoText_data()
    {
        // The fraction has three digits when the microseconds are a multiple of 1000, and six
        // otherwise. Each text must also read back to the very same value.
        QTest::addColumn<DateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("midnight") << at(2025, 3, 5) << "2025-03-05T00:00:00.000";
        QTest::addRow("microseconds kept") << at(2025, 3, 5, 14, 23, 45, 123456) << "2025-03-05T14:23:45.123456";
        QTest::addRow("whole milliseconds") << at(2025, 3, 5, 14, 23, 45, 123000) << "2025-03-05T14:23:45.123";
        QTest::addRow("sub-millisecond only") << at(2025, 3, 5, 0, 0, 0, 7) << "2025-03-05T00:00:00.000007";
        QTest::addRow("early year padded") << at(987, 1, 2) << "0987-01-02T00:00:00.000";
        // Outside the years 1 to 9999 the year gets a sign and at least six digits, so 10000 is
        // written +010000.
        QTest::addRow("year past 9999 expanded") << at(10000, 1, 15) << "+010000-01-15T00:00:00.000";
        // There is no year 0, so the year before 1 is -1. The odd time is what the parse test gets
        // from midnight UTC on 1 January of year 1: London's early local mean time runs 75 seconds
        // behind UTC.
        QTest::addRow("year before 1 expanded") << at(-1, 12, 31, 23, 58, 45) << "-000001-12-31T23:58:45.000";
        // Microseconds in 64 bits reach only about 292,000 years either side of 1970, so this year
        // can be written and read only if neither way goes through an instant.
        QTest::addRow("seven-digit year") << at(1234567, 6, 1) << "+1234567-06-01T00:00:00.000";
        QTest::addRow("seven-digit year before 1") << at(-1234567, 6, 1) << "-1234567-06-01T00:00:00.000";
        QTest::addRow("last microsecond of 9999") << at(9999, 12, 31, 23, 59, 59, 999999)
                                                  << "9999-12-31T23:59:59.999999";
    }
    void isoText()
    {
        QFETCH(DateTime, value);
        QFETCH(QString, text);
        QCOMPARE(value.toIsoText(), text);
        QCOMPARE(DateTime::parseIso(text), std::optional<DateTime>(value));
        // Starts non-empty to show that the text is added at the end and what was there is kept.
        std::string appended = "x";
        value.appendIsoText(appended);
        QCOMPARE(QString::fromStdString(appended), QStringLiteral("x") + text);
        QCOMPARE(DateTime::parseIsoUtf8(text.toStdString()), std::optional<DateTime>(value));
    }

    // The stored forms are read digit by digit and everything else by the full reader;
    // both ways, from UTF-16 and from UTF-8, must agree on where one ends.
    void storedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateTime>("expected");  // null: not a date
        QTest::addRow("milliseconds") << "2025-03-05T14:23:45.123" << at(2025, 3, 5, 14, 23, 45, 123000);
        QTest::addRow("microseconds") << "2025-03-05T14:23:45.000456" << at(2025, 3, 5, 14, 23, 45, 456);
        QTest::addRow("plain date") << "2024-02-29" << at(2024, 2, 29);
        QTest::addRow("last moment of a day") << "2025-12-31T23:59:59.999999" << at(2025, 12, 31, 23, 59, 59, 999999);
        // This row and the next three are close to a stored form but not quite one, so the quick
        // digit reader must pass them on instead of refusing them.
        QTest::addRow("small t") << "2025-03-05t14:23:45.123" << at(2025, 3, 5, 14, 23, 45, 123000);
        QTest::addRow("four fractional digits") << "2025-03-05T14:23:45.1234" << at(2025, 3, 5, 14, 23, 45, 123400);
        QTest::addRow("comma before the fraction") << "2025-03-05T14:23:45,123" << at(2025, 3, 5, 14, 23, 45, 123000);
        // 12:00 at +01:00 is 11:00 UTC, which is 12:00 again on London's summer clock.
        QTest::addRow("zone after milliseconds") << "2025-07-01T12:00:00.000+01:00" << at(2025, 7, 1, 12);
        QTest::addRow("29 February, not a leap year") << "2025-02-29T00:00:00.000" << DateTime();
        QTest::addRow("month 13") << "2025-13-01" << DateTime();
        QTest::addRow("day 0") << "2025-03-00T00:00:00.000" << DateTime();
        QTest::addRow("year 0") << "0000-03-05T00:00:00.000" << DateTime();
        // Midnight at the end of a day may not be written as hour 24; it is refused and not
        // carried into the next day.
        QTest::addRow("hour 24") << "2025-03-05T24:00:00.000" << DateTime();
        QTest::addRow("minute 60") << "2025-03-05T14:60:00.000" << DateTime();
        QTest::addRow("second 60") << "2025-03-05T14:23:60.000" << DateTime();
        // The day holds a capital letter O, not a zero.
        QTest::addRow("letter for a digit") << "2025-03-O5T14:23:45.123" << DateTime();
        // A general number parser could accept "-12" as a value, so the fraction must be checked
        // character by character.
        QTest::addRow("sign in the fraction") << "2025-03-05T14:23:45.-12" << DateTime();
        QTest::addRow("wide characters for digits") << QStringLiteral("2025-03-05T14:23:45.\uffff\uffff\uffff") << DateTime();
        // The full-width 5 counts as a digit in Unicode, but only the ASCII digits are allowed in
        // a date.
        QTest::addRow("other-script digit") << QString::fromUtf8("2025-03-0５T14:23:45.123") << DateTime();
    }
    void storedForms()
    {
        QFETCH(QString, text);
        QFETCH(DateTime, expected);
        // A table column holds one type, so a null date stands for "no result" and is turned into
        // an empty optional here.
        const std::optional<DateTime> wanted = expected.isNull() ? std::nullopt : std::optional<DateTime>(expected);
        QCOMPARE(DateTime::parseIso(text), wanted);
        QCOMPARE(DateTime::parseIsoUtf8(text.toStdString()), wanted);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateTime>("expected");  // null: not a date
        QTest::addRow("date alone is midnight") << "2025-03-05" << at(2025, 3, 5);
        QTest::addRow("space for T") << "2025-03-05 14:23:45" << at(2025, 3, 5, 14, 23, 45);
        QTest::addRow("minutes only") << "2025-03-05T14:23" << at(2025, 3, 5, 14, 23);
        QTest::addRow("one fractional digit") << "2025-03-05T14:23:45.1" << at(2025, 3, 5, 14, 23, 45, 100000);
        // The extra digits are cut off, not rounded; rounding .123456789 would give 123457
        // microseconds.
        QTest::addRow("nine digits kept to micros") << "2025-03-05T14:23:45.123456789"
                                                    << at(2025, 3, 5, 14, 23, 45, 123456);
        QTest::addRow("compact form") << "20250305" << at(2025, 3, 5);
        QTest::addRow("Z in winter") << "2025-01-10T12:00:00Z" << at(2025, 1, 10, 12);
        QTest::addRow("Z in summer is local +1") << "2025-07-01T12:00:00.000Z" << at(2025, 7, 1, 13);
        // 12:00 at +02:00 is 10:00 UTC, and London is an hour ahead of that in July.
        QTest::addRow("offset") << "2025-07-01T12:00:00+02:00" << at(2025, 7, 1, 11);
        // 22:30 at -0500 is 03:30 UTC on the next day, which is also London time in January.
        QTest::addRow("negative offset across midnight") << "2025-01-10T22:30:00-0500" << at(2025, 1, 11, 3, 30);
        QTest::addRow("30 February") << "2025-02-30" << DateTime();
        QTest::addRow("hour 25") << "2025-03-05T25:00:00" << DateTime();
        QTest::addRow("day/month/year") << "05/03/2025" << DateTime();
        QTest::addRow("trailing junk") << "2025-03-05T10:00:00Zjunk" << DateTime();
        QTest::addRow("empty") << "" << DateTime();
        QTest::addRow("other-script digits") << QString::fromUtf8("２０２５-03-05") << DateTime();
        QTest::addRow("year 0") << "0000-01-01" << DateTime();
        // A zone can carry a date out of 1–9999; it must still be a date that reads back.
        QTest::addRow("zone before year 1") << "00010101T00Z" << at(-1, 12, 31, 23, 58, 45);
        // 23:00 at -01 is midnight UTC, the first moment of year 10000.
        QTest::addRow("zone past 9999") << "99991231T23-01" << at(10000, 1, 1);
        // With a zone the text names an instant; one too far out to count in microseconds is not a date.
        QTest::addRow("zone beyond microsecond range") << "-08309999-12-31T23-01" << DateTime();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(DateTime, expected);
        const std::optional<DateTime> parsed = DateTime::parseIso(text);
        // When a text is wrongly accepted, the message shows what it was read as; the inner test
        // is there because there is no value to print when it was refused.
        if (expected.isNull())
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->toIsoText() : QString()));
        else
            QCOMPARE(parsed, std::optional<DateTime>(expected));
    }

    void instantsKeepMicroseconds_data()
    {
        QTest::addColumn<DateTime>("value");
        QTest::addRow("summer") << at(2025, 7, 1, 13, 5, 6, 654321);
        // The instant is negative here. Splitting it into larger units with a division that rounds
        // towards zero would leave a negative number of microseconds.
        QTest::addRow("before 1970") << at(1969, 12, 31, 23, 59, 59, 999999);
        QTest::addRow("ambiguous autumn hour") << at(2025, 10, 26, 0, 30, 0, 1);
    }
    void instantsKeepMicroseconds()
    {
        QFETCH(DateTime, value);
        QCOMPARE(DateTime::fromUsecSinceEpoch(value.toUsecSinceEpoch()), value);
    }

    void springForwardGapMovesForward()
    {
        // 01:30 does not exist in London on 30 March 2025; it becomes 02:30 summer time.
        const DateTime inGap = at(2025, 3, 30, 1, 30, 0, 250);
        const qint64 instant = inGap.toUsecSinceEpoch();
        QCOMPARE(DateTime::fromUsecSinceEpoch(instant), at(2025, 3, 30, 2, 30, 0, 250));
        // 00:30 is the last half hour before the jump, and 02:30 summer time is 01:30 UTC, so the
        // two lie exactly one real hour apart although the clock shows two.
        QCOMPARE(instant - at(2025, 3, 30, 0, 30, 0, 250).toUsecSinceEpoch(), 3600LL * 1000000);
        QVERIFY(inGap.toQDateTime().isValid());
    }

    // The hours are real elapsed time, not clock time. A week from midnight on 24 March ends at
    // 01:00 on the 31st, because the night of the 30th skips an hour; the October week ends at
    // 23:00 on the 26th, because one hour is repeated.
    void elapsedStepsAcrossSummerTime_data()
    {
        QTest::addColumn<DateTime>("from");
        QTest::addColumn<qint64>("hours");
        QTest::addColumn<DateTime>("expected");
        // The LL suffix matters: Qt Test wants the exact type of the column, which is qint64, and
        // a plain 168 would be an int.
        QTest::addRow("week into summer time") << at(2025, 3, 24) << 168LL << at(2025, 3, 31, 1);
        QTest::addRow("week into winter time") << at(2025, 10, 20) << 168LL << at(2025, 10, 26, 23);
        QTest::addRow("day over the gap") << at(2025, 3, 29, 12) << 24LL << at(2025, 3, 30, 13);
    }
    void elapsedStepsAcrossSummerTime()
    {
        QFETCH(DateTime, from);
        QFETCH(qint64, hours);
        QFETCH(DateTime, expected);
        // The product is formed in 64 bits because hours is a qint64; 168 hours are
        // 604,800,000,000 microseconds, far more than an int can hold.
        QCOMPARE(from.addElapsedUsecs(hours * 3600 * DateTime::usecPerSecond), expected);
    }

    void ordering()
    {
        // A single microsecond has to decide the order, and in the next line the year has to
        // outweigh every smaller part.
        QVERIFY(at(2025, 1, 1, 0, 0, 0, 1) > at(2025, 1, 1));
        QVERIFY(at(2024, 12, 31, 23, 59, 59, 999999) < at(2025, 1, 1));
        QVERIFY(DateTime().isNull());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestDateTime test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datetime.moc"
