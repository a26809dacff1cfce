/*
 * Checks the logic behind form fields: date texts and picker limits, typed times, sets of warning
 * times with their option tables, and typed amounts. Rows built by a _data slot are fetched by the
 * slot of the same name and passed to FieldLogic, in the QVariant form that QML hands over, or to
 * a free function on plain types. The picker checks take the current day from a store with a
 * manual clock, so their results do not depend on when they run. The main function at the end
 * prepares the test support once, before the rows are built.
 */
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "notifications/notificationservice.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimeZone>

using namespace orbitra;

// Lets the enum travel in a test column, which stores values by meta-type. The macro specialises a
// Qt template, so it has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(orbitra::AmountFault)

namespace {

// A store that is never loaded: the fields only read its clock.
struct StoreFixture {
    explicit StoreFixture(const DateTime &now) : clock(now) {}
    ManualClock clock;
    test::FakePreferenceStore prefs;
    OrbitraNotificationService notifications;
    // Declared last because it is given pointers to the three members above: members are built in
    // order of declaration and destroyed in reverse, so the store comes after them and goes before
    // them.
    OrbitraStore store{&notifications, &prefs, &clock};
};

QDateTime localMidnight(int y, int m, int d)
{
    // The zone matters because QDateTime compares instants: in summer time, midnight UTC and local
    // midnight on the same date are an hour apart and would not be equal.
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

QVariantList variants(const QList<int> &ints)
{
    QVariantList list;
    for (int value : ints)
        list.append(value);
    return list;
}

// toInt also converts a double, so this hides the stored type; the toggled test checks the type
// separately for that reason.
QList<int> ints(const QVariantList &values)
{
    QList<int> list;
    for (const QVariant &value : values)
        list.append(value.toInt());
    return list;
}

}  // namespace

class TestFieldLogic : public QObject {
    Q_OBJECT

private slots:
    // What a date field's second line says for the values QML can hand over.
    void dateText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // An undefined value from QML arrives as an invalid QVariant, and null as one holding
        // nullptr; both must read as no date.
        QTest::addRow("undefined") << QVariant() << "Not set";
        QTest::addRow("null") << QVariant::fromValue(nullptr) << "Not set";
        QTest::addRow("not a date") << QVariant(42) << "Not set";
        QTest::addRow("afternoon") << QVariant(QDateTime(QDate(2025, 3, 5), QTime(14, 30), Qt::LocalTime))
                                   << "5 March 2025";
        QTest::addRow("plain date") << QVariant(QDate(2026, 12, 25)) << "25 December 2026";
        // A JS Date may arrive in UTC; the day is the local one.
        QTest::addRow("UTC evening is the next day in summer")
            << QVariant(QDateTime(QDate(2025, 6, 30), QTime(23, 30), QTimeZone::utc())) << "1 July 2025";
    }
    void dateText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        FieldLogic logic;
        QCOMPARE(logic.dateFieldText(value), text);
        // The two functions differ only when there is no date: the field shows Not set, while
        // longDate gives an empty string.
        QCOMPARE(logic.longDate(value), text == u"Not set" ? QString() : text);
    }

    // Ten years either side of the clock's day and a month ahead, all at local midnight,
    // whatever the time of day or the summer-time change.
    void pickerRange_data()
    {
        // The limits are 3650 days either way and the preset 30 days ahead, not calendar years and
        // months. From 5 March 2025, three leap days lie in the ten years back, so 3650 days reach
        // only 8 March 2015; two lie ahead, which gives 3 March 2035.
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("preset");
        QTest::addRow("midday") << DateTime(QDate(2025, 3, 5), 12) << QDate(2015, 3, 8) << QDate(2035, 3, 3)
                                << QDate(2025, 4, 4);
        QTest::addRow("a minute to midnight") << DateTime(QDate(2025, 3, 5), 23, 59) << QDate(2015, 3, 8)
                                              << QDate(2035, 3, 3) << QDate(2025, 4, 4);
        // Thirty days of elapsed time from here would end on 29 April.
        QTest::addRow("late evening before the clocks go forward") << DateTime(QDate(2025, 3, 29), 23, 30) << QDate(2015, 4, 1)
                                                      << QDate(2035, 3, 27) << QDate(2025, 4, 28);
        // 23:30 UTC of the day before.
        QTest::addRow("just after midnight in summer") << DateTime(QDate(2025, 7, 1), 0, 30) << QDate(2015, 7, 4)
                                                       << QDate(2035, 6, 29) << QDate(2025, 7, 31);
        // The day itself does not exist in 2014 or 2034, which counting in days never has to
        // resolve: 3650 days back is 3 March 2014.
        QTest::addRow("leap day") << DateTime(QDate(2024, 2, 29), 8) << QDate(2014, 3, 3) << QDate(2034, 2, 26)
                                  << QDate(2024, 3, 30);
    }
    void pickerRange()
    {
        QFETCH(DateTime, now);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, preset);
        StoreFixture fixture(now);
        FieldLogic logic;
        QCOMPARE(logic.pickerFirstDay(&fixture.store), localMidnight(first.year(), first.month(), first.day()));
        QCOMPARE(logic.pickerLastDay(&fixture.store), localMidnight(last.year(), last.month(), last.day()));
        QCOMPARE(logic.pickerPreset(&fixture.store, QVariant()),
                 localMidnight(preset.year(), preset.month(), preset.day()));
        // Null from QML must give the same preset as undefined.
        QCOMPARE(logic.pickerPreset(&fixture.store, QVariant::fromValue(nullptr)),
                 localMidnight(preset.year(), preset.month(), preset.day()));
        QCOMPARE(logic.today(&fixture.store), localMidnight(now.date().year(), now.date().month(), now.date().day()));
    }

    void presetKeepsTheValuesDay()
    {
        StoreFixture fixture(DateTime(QDate(2025, 3, 5), 12));
        FieldLogic logic;
        // The time of day is there to be dropped: the picker works with midnights, so 15:45 must
        // come back as 00:00 on the same day.
        const QVariant value = QDateTime(QDate(2019, 11, 2), QTime(15, 45), Qt::LocalTime);
        QCOMPARE(logic.pickerPreset(&fixture.store, value), localMidnight(2019, 11, 2));
        // Each store's own clock counts, not whichever was read last.
        StoreFixture later(DateTime(QDate(2031, 7, 1), 9));
        QCOMPARE(logic.pickerPreset(&later.store, QVariant()), localMidnight(2031, 7, 31));
        // Asking the first store again after the later one would give 31 July 2031 if the day had
        // been kept from the line above.
        QCOMPARE(logic.pickerPreset(&fixture.store, QVariant()), localMidnight(2025, 4, 4));
    }

    // Lists arrive from QML as JS numbers (doubles) and leave as ints.
    // What a typed time field takes, and the line it gives for what it refuses.
    void typedTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("time");  // HH:mm, or empty when refused
        QTest::addColumn<QString>("error");

        // Given when the text does not have the shape of a time. Text with the right shape but a
        // number out of range gets a line naming the range instead.
        const QString notATime = QStringLiteral("Not a time: type it like 9:30, 0930 or 9pm");
        QTest::addRow("hour alone") << "9" << "09:00" << "";
        QTest::addRow("midnight") << "0" << "00:00" << "";
        // Without a separator the last two digits are the minutes, so 930 is 9 and 30. One or two
        // digits alone are an hour, which is why 93 further down fails on its hour.
        QTest::addRow("three digits") << "930" << "09:30" << "";
        QTest::addRow("four digits") << "0930" << "09:30" << "";
        QTest::addRow("evening, four digits") << "2105" << "21:05" << "";
        QTest::addRow("colon") << "9:30" << "09:30" << "";
        QTest::addRow("colon, evening") << "21:05" << "21:05" << "";
        QTest::addRow("full stop") << "9.30" << "09:30" << "";
        QTest::addRow("spaces around") << "  21:05 " << "21:05" << "";
        QTest::addRow("pm") << "9pm" << "21:00" << "";
        QTest::addRow("PM with minutes and a space") << "9:45 PM" << "21:45" << "";
        QTest::addRow("a.m.") << "7.15 a.m." << "07:15" << "";
        // Twelve is the odd case of the twelve-hour clock: 12pm stays 12 and 12am becomes 0, while
        // for other hours pm adds 12, as 9pm gives 21.
        QTest::addRow("noon") << "12pm" << "12:00" << "";
        QTest::addRow("midnight as 12am") << "12am" << "00:00" << "";
        QTest::addRow("p alone") << "6p" << "18:00" << "";
        QTest::addRow("empty") << "   " << "" << "Enter a time, such as 9:30";
        QTest::addRow("words") << "soon" << "" << notATime;
        // Minutes need two digits after a separator, since 9:3 could mean 9:03 or 9:30.
        QTest::addRow("one minute digit") << "9:3" << "" << notATime;
        QTest::addRow("five digits") << "09300" << "" << notATime;
        QTest::addRow("two separators") << "9:30:00" << "" << notATime;
        QTest::addRow("minus") << "-9" << "" << notATime;
        QTest::addRow("hour 24") << "24:00" << "" << "Hours go from 0 to 23";
        QTest::addRow("93 is no hour") << "93" << "" << "Hours go from 0 to 23";
        QTest::addRow("minute 60") << "9:60" << "" << "Minutes go from 00 to 59";
        // 13 would do as an hour by itself, but a suffix narrows the range to 1 to 12; the same
        // rule refuses 0am although 0 alone is midnight.
        QTest::addRow("13pm") << "13pm" << "" << "With am or pm, hours go from 1 to 12";
        QTest::addRow("0am") << "0am" << "" << "With am or pm, hours go from 1 to 12";
        QTest::addRow("am alone") << "am" << "" << notATime;
    }
    void typedTime()
    {
        QFETCH(QString, typed);
        QFETCH(QString, time);
        QFETCH(QString, error);
        const TypedTime parsed = parseTypedTime(typed);
        // A refused text has no time, which becomes an empty string here. The rows fill either
        // time or error, so a result with both or neither fails.
        QCOMPARE(parsed.time ? parsed.time->toString(QStringLiteral("HH:mm")) : QString(), time);
        QCOMPARE(parsed.error, error);
    }

    void toggled_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<int>>("result");
        QTest::addRow("first choice") << QList<int>{} << 7 << true << QList<int>{7};
        // Zero is a real choice, the day itself, and must not be taken for an empty value. New
        // values go at the end; nothing is sorted here.
        QTest::addRow("due day is a value like any other") << QList<int>{3} << 0 << true << QList<int>{3, 0};
        QTest::addRow("last choice off leaves none") << QList<int>{7} << 7 << false << QList<int>{};
        QTest::addRow("unoffered value survives an add") << QList<int>{45, 7} << 14 << true << QList<int>{45, 7, 14};
        QTest::addRow("unoffered value survives a removal") << QList<int>{45, 7} << 7 << false << QList<int>{45};
        QTest::addRow("on twice is still once") << QList<int>{30, 7} << 7 << true << QList<int>{30, 7};
        QTest::addRow("off when absent changes nothing") << QList<int>{30} << 1 << false << QList<int>{30};
        // Switching off removes each copy, so taking 1 from 1, 3, 1 leaves just 3.
        QTest::addRow("duplicates all go") << QList<int>{1, 3, 1} << 1 << false << QList<int>{3};
    }
    void toggled()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, value);
        QFETCH(bool, on);
        QFETCH(QList<int>, result);
        QVariantList input;
        // Passed as doubles because that is how JS numbers come in from QML.
        for (int v : selected)
            input.append(double(v));
        const QVariantList before = input;
        const QVariantList output = FieldLogic().toggled(input, value, on);
        QCOMPARE(ints(output), result);
        // Without this check a result still holding doubles would pass, as ints converts them on
        // the way.
        for (const QVariant &v : output)
            QCOMPARE(v.metaType(), QMetaType::fromType<int>());
        // The caller's list must stay as it was; the change is only in the returned one.
        QCOMPARE(input, before);
        QCOMPARE(toggledValues(selected, value, on), result);
    }

    void sortedLargestFirst_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<int>>("sorted");
        QTest::addRow("none") << QList<int>{} << QList<int>{};
        QTest::addRow("days") << QList<int>{0, 30, 7} << QList<int>{30, 7, 0};
        // Repeats collapse as well as being ordered: 7, 1, 7, 1 becomes 7, 1.
        QTest::addRow("repeats once") << QList<int>{7, 1, 7, 1} << QList<int>{7, 1};
        QTest::addRow("minutes") << QList<int>{15, 10080, 0, 120} << QList<int>{10080, 120, 15, 0};
    }
    void sortedLargestFirst()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<int>, sorted);
        QCOMPARE(ints(FieldLogic().sortedLargestFirst(variants(values))), sorted);
    }

    void warningOptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("bill") << "bill" << "Alert me" << "Choose one or more warning times for this bill."
                              << QList<int>{30, 14, 7, 3, 1, 0}
                              << QStringList{"30 days", "14 days", "7 days", "3 days", "1 day", "Due day"};
        QTest::addRow("income") << "income" << "Payday alerts"
                                << "Choose when Orbitra should remind you that money is due in."
                                << QList<int>{7, 3, 1, 0} << QStringList{"7 days", "3 days", "1 day", "Payday"};
        QTest::addRow("vehicle") << "vehicle" << "Vehicle renewal alerts"
                                 << "These warning times apply to MOT, tax, insurance and service dates."
                                 << QList<int>{60, 30, 14, 7, 1, 0}
                                 << QStringList{"60 days", "30 days", "14 days", "7 days", "1 day", "Due day"};
        // The values are minutes here, where the rows above use days: 10080 is 7 × 24 × 60, one
        // week, and 1440 is one day. Whoever reads the options has to know the unit from the kind.
        QTest::addRow("calendar") << "calendar" << "Alert me"
                                  << "Choose one or more warning times for this calendar item."
                                  << QList<int>{10080, 1440, 120, 60, 30, 15, 0}
                                  << QStringList{"1 week", "1 day", "2 hours", "1 hour", "30 min", "15 min",
                                                 "At time"};
        // An unknown kind gives empty texts and no options rather than a default table.
        QTest::addRow("unknown") << "boat" << "" << "" << QList<int>{} << QStringList{};
    }
    void warningOptions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QList<int>, values);
        QFETCH(QStringList, labels);
        // Only the unknown kind has no values, so an empty list marks the row that should log a
        // warning. The expectation has to be set before the call, and Qt Test fails the row if the
        // message never comes.
        if (values.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no warning options"));
        const QVariantMap table = FieldLogic().warningOptions(kind);
        QCOMPARE(table.value("title").toString(), title);
        QCOMPARE(table.value("subtitle").toString(), subtitle);
        QList<int> gotValues;
        QStringList gotLabels;
        for (const QVariant &option : table.value("options").toList()) {
            gotValues.append(option.toMap().value("value").toInt());
            gotLabels.append(option.toMap().value("label").toString());
        }
        QCOMPARE(gotValues, values);
        QCOMPARE(gotLabels, labels);
    }

    // Every typed amount either reads as the number the user meant or is refused with its
    // reason; none is read as the digits it happens to contain.
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        // In the refused rows 0.0 only fills the column; it is not compared, because a refused
        // reading holds no value.
        QTest::addColumn<double>("value");
        QTest::addColumn<AmountFault>("fault");
        const auto none = AmountFault::None;
        QTest::addRow("plain") << "12.50" << 12.5 << none;
        QTest::addRow("thousands and pence") << "1,250.50" << 1250.5 << none;
        QTest::addRow("pound sign") << "£1,234.50" << 1234.5 << none;
        QTest::addRow("pound sign and space") << "£ 40" << 40.0 << none;
        QTest::addRow("millions") << "1,000,000" << 1e6 << none;
        QTest::addRow("ends trimmed") << "  7.25 " << 7.25 << none;
        QTest::addRow("trailing point") << "5." << 5.0 << none;
        QTest::addRow("leading point") << ".5" << 0.5 << none;
        QTest::addRow("minus") << "-5" << -5.0 << none;
        // The minus may stand on either side of the pound sign, but only once; with one on both
        // sides the text is refused further down.
        QTest::addRow("minus before pound") << "-£5" << -5.0 << none;
        QTest::addRow("minus after pound") << "£-20" << -20.0 << none;
        QTest::addRow("ungrouped thousands") << "1250" << 1250.0 << none;

        const auto empty = AmountFault::Empty;
        QTest::addRow("empty") << "" << 0.0 << empty;
        QTest::addRow("blank") << "   " << 0.0 << empty;
        QTest::addRow("pound sign alone") << "£" << 0.0 << empty;

        const auto notNumber = AmountFault::NotNumber;
        // A stray letter outranks the comma: 12,5x is no number at all, while 12,5 without the
        // letter is reported as a grouping fault.
        QTest::addRow("decimal comma with a letter") << "12,5x" << 0.0 << notNumber;
        QTest::addRow("commas with a letter") << "1,2,3x" << 0.0 << notNumber;
        QTest::addRow("letters") << "abc" << 0.0 << notNumber;
        QTest::addRow("pence letter") << "12p" << 0.0 << notNumber;
        QTest::addRow("words around") << "about 40" << 0.0 << notNumber;
        QTest::addRow("inner space") << "1 250" << 0.0 << notNumber;
        QTest::addRow("lone minus") << "-" << 0.0 << notNumber;
        QTest::addRow("two minuses") << "-£-5" << 0.0 << notNumber;
        QTest::addRow("minus inside") << "5-3" << 0.0 << notNumber;
        QTest::addRow("pound sign after") << "12£" << 0.0 << notNumber;
        QTest::addRow("lone point") << "." << 0.0 << notNumber;
        QTest::addRow("lone comma") << "," << 0.0 << notNumber;
        // Four hundred nines are valid digits but exceed the largest double, about 1.8e308. The
        // reading must be refused, not returned as infinity.
        QTest::addRow("overflows to infinity") << QString(400, QLatin1Char('9')) << 0.0 << notNumber;

        const auto points = AmountFault::Points;
        QTest::addRow("two points") << "12.3.4" << 0.0 << points;
        QTest::addRow("points as separators") << "1.250.50" << 0.0 << points;

        // A comma that is not between thousands could be a decimal comma ("12,5" for 12.50)
        // or a slip; reading it either way could be ten times out.
        const auto grouping = AmountFault::Grouping;
        QTest::addRow("decimal comma") << "12,5" << 0.0 << grouping;
        QTest::addRow("decimal comma with pence") << "1250,50" << 0.0 << grouping;
        QTest::addRow("short group") << "1,25" << 0.0 << grouping;
        // The last group has its three digits, but the first has four where one to three are
        // allowed, so the comma is not a thousands comma.
        QTest::addRow("long first group") << "1250,000" << 0.0 << grouping;
        // One point is no fault in itself; the comma after it is, as grouping belongs only to the
        // whole part.
        QTest::addRow("comma after the point") << "1.250,5" << 0.0 << grouping;
        QTest::addRow("leading comma") << ",250" << 0.0 << grouping;
        QTest::addRow("trailing comma") << "12," << 0.0 << grouping;
        QTest::addRow("commas only") << "1,2,3" << 0.0 << grouping;
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(AmountFault, fault);
        const AmountReading reading = readAmount(text);
        QCOMPARE(reading.fault, fault);
        // A value is present exactly when there is no fault, so a caller may test either one.
        QCOMPARE(reading.value.has_value(), fault == AmountFault::None);
        if (reading.value)
            QCOMPARE(*reading.value, value);
        // Each fault that appears in the rows needs a text to show the user, and a good reading
        // must have none.
        QCOMPARE(amountFaultMessage(fault).isEmpty(), fault == AmountFault::None);
    }
};

// Written out instead of using the Qt Test macro: the application object comes first, then the
// test support, then the tests. The result of qExec is the exit code, which is zero only when no
// test failed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestFieldLogic test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fieldlogic.moc"
