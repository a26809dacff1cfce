#include "core/clock.h"
#include "core/jsonread.h"
#include "core/records.h"
#include "fakes/testsupport.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

using namespace orbitra;

namespace {

// Reads a record of the named type and writes it back as compact JSON text.
QString readAndWrite(const QString &type, const QString &text)
{
    static const QHash<QString, std::function<Json(const Json &)>> kinds{
        {"Bill", [](const Json &j) { return Bill::fromJson(j).toJson(); }},
        {"BillPayment", [](const Json &j) { return BillPayment::fromJson(j).toJson(); }},
        {"IncomeSource", [](const Json &j) { return IncomeSource::fromJson(j).toJson(); }},
        {"IncomeReceipt", [](const Json &j) { return IncomeReceipt::fromJson(j).toJson(); }},
        {"DailyExpense", [](const Json &j) { return DailyExpense::fromJson(j).toJson(); }},
        {"SavingsGoal", [](const Json &j) { return SavingsGoal::fromJson(j).toJson(); }},
        {"SavingsContribution", [](const Json &j) { return SavingsContribution::fromJson(j).toJson(); }},
        {"Vehicle", [](const Json &j) { return Vehicle::fromJson(j).toJson(); }},
        {"ServiceEntry", [](const Json &j) { return ServiceEntry::fromJson(j).toJson(); }},
        {"OrbitraDocument", [](const Json &j) { return OrbitraDocument::fromJson(j).toJson(); }},
        {"OrbitraReminder", [](const Json &j) { return OrbitraReminder::fromJson(j).toJson(); }},
    };
    return fromStd(kinds.value(type)(Json::parse(toStd(text))).dump());
}

const char *const fullBill =
    R"({"id":"1741132800000000","name":"Netflix","amount":10.99,"dueDate":"2025-03-05T00:00:00.000",)"
    R"("recurrence":"monthly","recurring":true,"warningDays":[7,3,0],"paymentHistory":[)"
    R"({"paidAt":"2025-02-05T14:23:45.123456","dueDate":"2025-02-05T00:00:00.000","amount":10.99,"category":"Subscriptions"},)"
    R"({"paidAt":"2025-01-05T09:00:00.000","dueDate":"2025-01-05T00:00:00.000","amount":12.0,"category":null}],)"
    R"("category":"Subscriptions","paid":false})";

}  // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Stored text read and written back is the same text: key order, date text with
    // microseconds only when present, shortest doubles, nulls for absent optional values.
    void storedFormRoundTrips_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addRow("bill") << "Bill" << fullBill;
        QTest::addRow("one-off paid bill") << "Bill"
            << R"({"id":"b2","name":"Window cleaner","amount":45.5,"dueDate":"2025-03-05T08:30:00.000","recurrence":"none","recurring":false,"warningDays":[],"paymentHistory":[],"category":"Other","paid":true})";
        QTest::addRow("income") << "IncomeSource"
            << R"({"id":"i1","name":"Salary","amount":2450.0,"nextDate":"2025-03-28T00:00:00.000","recurrence":"monthly","category":"Salary","warningDays":[1,0],"receipts":[{"id":"r1","receivedAt":"2025-02-28T12:00:00.000001","cycleDate":"2025-02-28T00:00:00.000","amount":2450.0,"category":"Salary"}],"active":true})";
        QTest::addRow("expense") << "DailyExpense"
            // An ordinary literal: moc misreads escaped quotes inside raw strings.
            << "{\"id\":\"e1\",\"description\":\"Coffee \\\"flat white\\\" \\\\ to go\",\"amount\":3.2,"
               "\"date\":\"2025-03-05T00:00:00.000\",\"category\":\"Food & Dining\",\"notes\":\"ünïcödé ✓\"}";
        QTest::addRow("savings goal") << "SavingsGoal"
            << R"({"id":"s1","name":"Holiday","targetAmount":1500.0,"currentAmount":250.0,"targetDate":null,"contributions":[{"id":"c1","date":"2025-03-01T10:00:00.000","amount":250.0}]})";
        QTest::addRow("vehicle") << "Vehicle"
            << R"({"id":"v1","name":"","makeModel":"Ford Focus","registration":"AB12 CDE","mileage":48250,"motDue":"2025-06-01T00:00:00.000","taxDue":null,"insuranceDue":null,"serviceDue":"2025-09-01T00:00:00.000","serviceDueMileage":null,"warningDays":[30,7,0],"serviceEntries":[{"id":"se1","date":"2024-09-01T00:00:00.000","description":"Full service","cost":189.99,"mileage":41000,"notes":""}]})";
        QTest::addRow("document") << "OrbitraDocument"
            << R"({"id":"d1","name":"Passport","path":"/home/a/Documents/Orbitra Vault/passport.pdf","addedAt":"2025-01-01T10:00:00.000","category":"Identity","notes":"","tags":["travel","2024"],"favorite":true,"expiryDate":"2031-05-01T00:00:00.000","warningDays":[90,30],"managed":true,"lastOpenedAt":null})";
        QTest::addRow("reminder") << "OrbitraReminder"
            << R"({"id":"m1","title":"Dentist","when":"2025-03-05T14:30:00.000","warningMinutes":[1440,60],"done":false,"category":"Health","location":"High St","notes":"","allDay":false,"recurrence":"none"})";
    }
    void storedFormRoundTrips()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QCOMPARE(readAndWrite(type, text), text);
    }

    // Older and partial objects read with the documented defaults (shown as written back).
    void tolerantDefaults_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::addRow("legacy recurring false") << "Bill"
            << R"({"id":"b","name":"Window cleaner","amount":12,"dueDate":"2025-03-05","recurring":false})"
            << R"({"id":"b","name":"Window cleaner","amount":12.0,"dueDate":"2025-03-05T00:00:00.000","recurrence":"none","recurring":false,"warningDays":[3,0],"paymentHistory":[],"category":"Other","paid":false})";
        QTest::addRow("no recurrence keys, category inferred") << "Bill"
            << R"({"id":"b","name":"Netflix Premium","amount":15.99,"dueDate":"2025-03-05T00:00:00","warningDays":[7.9,0],"extra":1})"
            << R"({"id":"b","name":"Netflix Premium","amount":15.99,"dueDate":"2025-03-05T00:00:00.000","recurrence":"monthly","recurring":true,"warningDays":[7,0],"paymentHistory":[],"category":"Subscriptions","paid":false})";
        QTest::addRow("recurrence wins over recurring") << "Bill"
            << R"({"id":"b","name":"Rent","amount":900,"dueDate":"2025-03-01","recurrence":"yearly","recurring":false,"category":null,"paid":null,"warningDays":null})"
            << R"({"id":"b","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"yearly","recurring":true,"warningDays":[3,0],"paymentHistory":[],"category":"Housing","paid":false})";
        QTest::addRow("payment without category") << "BillPayment"
            << R"({"paidAt":"2025-03-05T10:00:00","dueDate":"2025-03-05","amount":5})"
            << R"({"paidAt":"2025-03-05T10:00:00.000","dueDate":"2025-03-05T00:00:00.000","amount":5.0,"category":null})";
        QTest::addRow("income defaults") << "IncomeSource"
            << R"({"id":"i","nextDate":"2025-03-28"})"
            << R"({"id":"i","name":"Income","amount":0.0,"nextDate":"2025-03-28T00:00:00.000","recurrence":"monthly","category":"Other income","warningDays":[1,0],"receipts":[],"active":true})";
        QTest::addRow("expense defaults") << "DailyExpense"
            << R"({"id":"e","date":"2025-03-05"})"
            << R"({"id":"e","description":"Expense","amount":0.0,"date":"2025-03-05T00:00:00.000","category":"Other","notes":""})";
        QTest::addRow("unreadable target date is none") << "SavingsGoal"
            << R"({"id":"s","targetDate":"next summer"})"
            << R"({"id":"s","name":"Savings goal","targetAmount":0.0,"currentAmount":0.0,"targetDate":null,"contributions":[]})";
        QTest::addRow("vehicle with only id") << "Vehicle" << R"({"id":"v"})"
            << R"({"id":"v","name":"","makeModel":"Vehicle","registration":"","mileage":0,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":null,"warningDays":[30,7,0],"serviceEntries":[]})";
        QTest::addRow("vehicle whole numbers truncate") << "Vehicle"
            << R"({"id":"v","mileage":12345.9,"serviceDueMileage":-7.5,"motDue":"01/06/2025","warningDays":[]})"
            << R"({"id":"v","name":"","makeModel":"Vehicle","registration":"","mileage":12345,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":-7,"warningDays":[],"serviceEntries":[]})";
        QTest::addRow("whole numbers written as floats at the edge of the range") << "Vehicle"
            << R"({"id":"v","mileage":9.2e18,"serviceDueMileage":-9.223372036854775808e18,"warningDays":[2.147483647e9]})"
            << R"({"id":"v","name":"","makeModel":"Vehicle","registration":"","mileage":9200000000000000000,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":-9223372036854775808,"warningDays":[2147483647],"serviceEntries":[]})";
        QTest::addRow("document category and tags") << "OrbitraDocument"
            << R"({"id":"d","name":"Home insurance policy.pdf","path":"/p","addedAt":"2025-01-01","tags":["tax","  ",2024," x "],"expiryDate":"05/03/2025"})"
            << R"({"id":"d","name":"Home insurance policy.pdf","path":"/p","addedAt":"2025-01-01T00:00:00.000","category":"Insurance","notes":"","tags":["tax","2024"," x "],"favorite":false,"expiryDate":null,"warningDays":[30,7,0],"managed":false,"lastOpenedAt":null})";
        QTest::addRow("reminder defaults") << "OrbitraReminder"
            << R"({"id":"m","title":"Call","when":"2025-03-05 14:30"})"
            << R"({"id":"m","title":"Call","when":"2025-03-05T14:30:00.000","warningMinutes":[60],"done":false,"category":"Personal","location":"","notes":"","allDay":false,"recurrence":"none"})";
        QTest::addRow("empty warning list stays empty") << "OrbitraReminder"
            << R"({"id":"m","title":"Call","when":"2025-03-05","warningMinutes":[]})"
            << R"({"id":"m","title":"Call","when":"2025-03-05T00:00:00.000","warningMinutes":[],"done":false,"category":"Personal","location":"","notes":"","allDay":false,"recurrence":"none"})";
    }
    void tolerantDefaults()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, written);
        QCOMPARE(readAndWrite(type, input), written);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::addRow("due date not ISO") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"05/03/2025"})" << "Bill \"dueDate\" is not a readable date";
        QTest::addRow("missing name") << "Bill" << R"({"id":"b","amount":1,"dueDate":"2025-03-05"})"
                                      << "Bill \"name\" is missing";
        QTest::addRow("text in warning days") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","warningDays":[3,"0"]})"
            << "Bill \"warningDays\" holds an element that is not a number";
        QTest::addRow("paid as text") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","paid":"true"})"
            << "Bill \"paid\" is not true or false";
        QTest::addRow("amount as text") << "Bill" << R"({"id":"b","name":"n","amount":"12","dueDate":"2025-03-05"})"
                                        << "Bill \"amount\" is not a number";
        QTest::addRow("id as number") << "DailyExpense" << R"({"id":7,"date":"2025-03-05"})"
                                      << "DailyExpense \"id\" is not a text";
        QTest::addRow("unreadable payment inside bill") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","paymentHistory":[{"paidAt":"x","dueDate":"2025-03-05","amount":1}]})"
            << "BillPayment \"paidAt\" is not a readable date";
        QTest::addRow("history element not an object") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","paymentHistory":[1]})"
            << "Bill \"paymentHistory\" holds an element that is not an object";
        QTest::addRow("reminder when not ISO") << "OrbitraReminder" << R"({"id":"m","title":"t","when":"05/03/2025"})"
                                               << "OrbitraReminder \"when\" is not a readable date";
        QTest::addRow("service entry without cost") << "Vehicle"
            << R"({"id":"v","serviceEntries":[{"id":"s","date":"2025-01-01","description":"Oil","mileage":1}]})"
            << "ServiceEntry \"cost\" is missing";
        QTest::addRow("warning day beyond a whole number") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","warningDays":[1e300]})"
            << "Bill \"warningDays\" is out of range";
        QTest::addRow("mileage beyond a whole number") << "Vehicle" << R"({"id":"v","mileage":1e19})"
                                                        << "Vehicle \"mileage\" is out of range";
        QTest::addRow("mileage just past a whole number") << "Vehicle" << R"({"id":"v","mileage":9.3e18})"
                                                          << "Vehicle \"mileage\" is out of range";
        QTest::addRow("warning day just past an int") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","warningDays":[2.147483648e9]})"
            << "Bill \"warningDays\" is out of range";
        QTest::addRow("huge unsigned mileage") << "Vehicle" << R"({"id":"v","mileage":18446744073709551615})"
                                               << "Vehicle \"mileage\" is out of range";
        QTest::addRow("tags not a list") << "OrbitraDocument"
            << R"({"id":"d","name":"n","path":"p","addedAt":"2025-01-01","tags":"a,b"})"
            << "OrbitraDocument \"tags\" is not a list";
        QTest::addRow("not an object") << "Bill" << R"([1,2])" << "Bill is not a JSON object";
    }
    void unreadable()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, message);
        try {
            readAndWrite(type, input);
            QFAIL("read an unreadable record");
        } catch (const RecordError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void historyEntriesWithoutIdGetFreshOnes()
    {
        const Json receipt = Json::parse(R"({"receivedAt":"2025-03-05","cycleDate":"2025-03-05"})");
        const QString first = IncomeReceipt::fromJson(receipt).id;
        const QString second = IncomeReceipt::fromJson(receipt).id;
        QCOMPARE(first.size(), 16);
        QVERIFY(first != second);
        const Json contribution = Json::parse(R"({"date":"2025-03-05","amount":5})");
        QVERIFY(SavingsContribution::fromJson(contribution).id != SavingsContribution::fromJson(contribution).id);
        QCOMPARE(IncomeReceipt::fromJson(Json::parse(R"({"id":"r","receivedAt":"2025-03-05","cycleDate":"2025-03-05"})")).id,
                 QStringLiteral("r"));
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const Bill bill = Bill::fromJson(Json::parse(fullBill));
        const DateTime next(QDate(2025, 4, 5));
        const Bill paid = bill.copyWith(true, {.dueDate = next});
        QCOMPARE(paid.id, bill.id);
        QVERIFY(paid.paid);
        QCOMPARE(paid.dueDate, next);
        QCOMPARE(paid.copyWith(false, {.dueDate = bill.dueDate}), bill);

        const IncomeSource income = IncomeSource::fromJson(Json::parse(R"({"id":"i","nextDate":"2025-03-28"})"));
        const IncomeSource done = income.copyWith({.active = false});
        QVERIFY(!done.active);
        QCOMPARE(done.nextDate, income.nextDate);

        const Vehicle vehicle = Vehicle::fromJson(Json::parse(R"({"id":"v","mileage":100,"serviceEntries":[{"id":"s","date":"2025-01-01","description":"Oil","cost":50,"mileage":90}]})"));
        const Vehicle moved = vehicle.copyWith(250);
        QCOMPARE(moved.mileage, 250);
        QCOMPARE(moved.serviceEntries, vehicle.serviceEntries);

        const OrbitraReminder reminder = OrbitraReminder::fromJson(Json::parse(R"({"id":"m","title":"t","when":"2025-03-05"})"));
        QCOMPARE(reminder.copyWith({.title = QStringLiteral("u"), .done = true}).location, reminder.location);
    }

    void derivedValues()
    {
        Vehicle v;
        v.makeModel = QStringLiteral("Ford Focus");
        v.name = QStringLiteral("   ");
        QCOMPARE(v.displayName(), QStringLiteral("Ford Focus"));
        v.name = QStringLiteral("  Blue car ");
        QCOMPARE(v.displayName(), QStringLiteral("  Blue car "));

        Bill bill;
        bill.recurrence = QStringLiteral("none");
        QVERIFY(!bill.recurring());
        bill.recurrence = QStringLiteral("quarterly");  // unknown texts are kept and count as recurring
        QVERIFY(bill.recurring());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_records.moc"
