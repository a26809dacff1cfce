/*
 * Checks that the record types keep their stored JSON text through reading and writing, and that
 * the readers fill in defaults, hold on to what they cannot read, or raise RecordError with a set
 * message. Slots ending in _data build tables, and the slot of the same name runs once per row.
 * Rows name a record type as text, which readAndWrite or rewrite looks up to reach that type's
 * fromJson and its writers. rewrite gathers the outcome of both writers in a Rewritten, and
 * storedForms is the shared base from which many inputs are derived. Results are mostly compared
 * as exact text, so key order and number form count too.
 */
#include "core/clock.h"
#include "core/jsonform.h"
#include "core/payload.h"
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
    // Maps a type name to its read and write pair. It is static, so it is built on the first call
    // and reused for later rows. A name missing here yields an empty std::function, and calling
    // that throws std::bad_function_call, so a type used in a row has to be listed here first.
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
    // dump() without arguments writes no spaces or line breaks, which is why the expected texts in
    // the tables are compact as well.
    return fromStd(kinds.value(type)(Json::parse(toStd(text))).dump());
}

// The payments differ on purpose: the first has microseconds and a category, the second whole
// seconds, an amount of 12.0 and a null category. The text must end with the bill's closing brace,
// because withUnknown and copyWithKeepsUnknownMembers cut off the last character to add members.
const char *const fullBill =
    R"({"id":"1741132800000000","name":"Netflix","amount":10.99,"dueDate":"2025-03-05T00:00:00.000",)"
    R"("recurrence":"monthly","recurring":true,"warningDays":[7,3,0],"paymentHistory":[)"
    R"({"paidAt":"2025-02-05T14:23:45.123456","dueDate":"2025-02-05T00:00:00.000","amount":10.99,"category":"Subscriptions"},)"
    R"({"paidAt":"2025-01-05T09:00:00.000","dueDate":"2025-01-05T00:00:00.000","amount":12.0,"category":null}],)"
    R"("category":"Subscriptions","paid":false})";

// Members no version of these records writes: a scalar, an object and a list (their own
// members in an order no sort gives), and a null, which is kept like any other value.
const char *const unknownMembers =
    R"("futureScalar":42,"futureObject":{"z":1,"a":[true,null],"m":"é"},"futureList":[1.5,"two",{"three":3}],"futureNull":null)";

// The stored form with the unknown members after its own keys.
QString withUnknown(const QString &stored)
{
    // Cuts the closing brace, adds the members and closes the object again: {"a":1} becomes
    // {"a":1,"futureScalar":42,...}. The stored text must therefore end in its brace and hold at
    // least one member, or the comma would make it invalid JSON.
    return stored.chopped(1) + QLatin1Char(',') + QLatin1String(unknownMembers) + QLatin1Char('}');
}

// One stored record of each type, every field present, as the writers write it.
const char *const storedForms[][2] = {
    {"Bill", fullBill},
    {"BillPayment", R"({"paidAt":"2025-02-05T14:23:45.123456","dueDate":"2025-02-05T00:00:00.000","amount":10.99,"category":null})"},
    {"IncomeSource", R"({"id":"i1","name":"Salary","amount":2450.0,"nextDate":"2025-03-28T00:00:00.000","recurrence":"monthly","category":"Salary","warningDays":[1,0],"receipts":[],"active":true})"},
    {"IncomeReceipt", R"({"id":"r1","receivedAt":"2025-02-28T12:00:00.000","cycleDate":"2025-02-28T00:00:00.000","amount":2450.0,"category":"Salary"})"},
    {"DailyExpense", R"({"id":"e1","description":"Coffee","amount":3.2,"date":"2025-03-05T00:00:00.000","category":"Food & Dining","notes":""})"},
    {"SavingsGoal", R"({"id":"s1","name":"Holiday","targetAmount":1500.0,"currentAmount":250.0,"targetDate":null,"contributions":[]})"},
    {"SavingsContribution", R"({"id":"c1","date":"2025-03-01T10:00:00.000","amount":250.0})"},
    {"Vehicle", R"({"id":"v1","name":"","makeModel":"Ford Focus","registration":"AB12 CDE","mileage":48250,"motDue":"2025-06-01T00:00:00.000","taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":null,"warningDays":[30,7,0],"serviceEntries":[]})"},
    {"ServiceEntry", R"({"id":"se1","date":"2024-09-01T00:00:00.000","description":"Full service","cost":189.99,"mileage":41000,"notes":""})"},
    {"OrbitraDocument", R"({"id":"d1","name":"Passport","path":"/p/passport.pdf","addedAt":"2025-01-01T10:00:00.000","category":"Identity","notes":"","tags":["travel"],"favorite":true,"expiryDate":null,"warningDays":[90,30],"managed":true,"lastOpenedAt":null})"},
    {"OrbitraReminder", R"({"id":"m1","title":"Dentist","when":"2025-03-05T14:30:00.000","warningMinutes":[60],"done":false,"category":"Health","location":"","notes":"","allDay":false,"recurrence":"none"})"},
};

// The stored form of type with member key set to the JSON text value, in its place.
QString storedWith(const QString &type, const char *key, const QString &value)
{
    for (const auto &[name, text] : storedForms) {
        if (type == QLatin1String(name)) {
            Json object = Json::parse(text);
            // Assigning to a key that exists replaces its value without moving it, so the text
            // keeps the writers' key order. A key that the stored form lacks would be added as a
            // new member instead.
            object[key] = Json::parse(toStd(value));
            return fromStd(object.dump());
        }
    }
    // qFatal ends the program, so no return is needed after it. A mistyped type name in a row
    // stops the whole run rather than failing that one row.
    qFatal("no stored form of %s", qPrintable(type));
}

// One record read from a stored object, written both ways.
struct Rewritten {
    // The output of the two writers is held apart so that a test can compare each with the same
    // expected text and show which one strays.
    QString tree;                    // toJson().dump()
    QString text;                    // appendJson
    bool readsBackEqual = false;     // the text reads back to an equal record
    // Expected to be false when the record holds unread members and true when it has none: two
    // records that differ just in what they could not read must not count as equal.
    bool equalWithoutUnread = false; // == ignored the unread members
    // A copy of the record's extra. It is null when the record had nothing unread, which keysOf
    // turns into an empty list.
    Json unread;
    // Shows what the fields themselves hold, without a kept member standing in for an empty one.
    QString withoutUnread;           // the tree with the unread members dropped
};

// Runs one record type through both writers and back. The type needs fromJson, toJson, operator==,
// an appendJson overload and an accessible extra member; a type without one of these fails to
// compile where its instance is named in the table below.
template <typename Record>
Rewritten rewrite(const Json &object)
{
    const Record record = Record::fromJson(object);
    Rewritten out;
    out.tree = fromStd(record.toJson().dump());
    std::string text;
    // appendJson adds to the string it is given, so the text has to start out empty to hold this
    // record alone.
    appendJson(text, record);
    out.text = fromStd(text);
    // Reads back the text of appendJson rather than the tree, so it shows that the directly
    // written text is valid JSON and loses nothing that operator== looks at.
    out.readsBackEqual = Record::fromJson(Json::parse(text)) == record;
    Record plain = record;
    // Clears the unread members on a copy, as the untouched record is still needed for the
    // comparison and for out.unread. Just the outermost record is cleared: members kept inside
    // nested entries, such as a bill's payments, stay.
    plain.extra = Json();
    out.equalWithoutUnread = plain == record;
    out.unread = record.extra;
    out.withoutUnread = fromStd(plain.toJson().dump());
    return out;
}

// The overload for table rows: it picks the template instance by type name and parses the text for
// it.
Rewritten rewrite(const QString &type, const QString &text)
{
    // Holds plain function pointers. A name missing here gives a null pointer, and calling that is
    // undefined behaviour, so a new record type has to be added to this table as well as to the
    // one in readAndWrite.
    static const QHash<QString, Rewritten (*)(const Json &)> kinds{
        {"Bill", &rewrite<Bill>},
        {"BillPayment", &rewrite<BillPayment>},
        {"IncomeSource", &rewrite<IncomeSource>},
        {"IncomeReceipt", &rewrite<IncomeReceipt>},
        {"DailyExpense", &rewrite<DailyExpense>},
        {"SavingsGoal", &rewrite<SavingsGoal>},
        {"SavingsContribution", &rewrite<SavingsContribution>},
        {"Vehicle", &rewrite<Vehicle>},
        {"ServiceEntry", &rewrite<ServiceEntry>},
        {"OrbitraDocument", &rewrite<OrbitraDocument>},
        {"OrbitraReminder", &rewrite<OrbitraReminder>},
    };
    return kinds.value(type)(Json::parse(toStd(text)));
}

// Lists the member names in the object's own order, so comparing the result with an expected list
// checks the order as well as the names.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    // A null, as extra is when nothing was left unread, gives an empty list instead of being
    // iterated.
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.append(fromStd(it.key()));
    }
    return keys;
}

}  // namespace

// QTest calls the private slots by name through the meta-object, which is why the class needs
// Q_OBJECT and the moc output included at the end. It holds no data members, so rows and tests do
// not depend on each other's results.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Stored text read and written back is the same text: key order, date text with
    // microseconds only when present, shortest doubles, nulls for absent optional values.
    void storedFormRoundTrips_data()
    {
        // The column names and types must match the QFETCH calls in the test slot, and rows must
        // stream their values in this order.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addRow("bill") << "Bill" << fullBill;
        // The opposite of the full bill: a recurrence of none goes with a recurring flag of false,
        // the lists are empty yet still written, and the due date has a time other than midnight.
        QTest::addRow("one-off paid bill") << "Bill"
            << R"({"id":"b2","name":"Window cleaner","amount":45.5,"dueDate":"2025-03-05T08:30:00.000","recurrence":"none","recurring":false,"warningDays":[],"paymentHistory":[],"category":"Other","paid":true})";
        // The nested receipt has a single microsecond, .000001, so its leading zeros must survive,
        // while the dates beside it keep three digits.
        QTest::addRow("income") << "IncomeSource"
            << R"({"id":"i1","name":"Salary","amount":2450.0,"nextDate":"2025-03-28T00:00:00.000","recurrence":"monthly","category":"Salary","warningDays":[1,0],"receipts":[{"id":"r1","receivedAt":"2025-02-28T12:00:00.000001","cycleDate":"2025-02-28T00:00:00.000","amount":2450.0,"category":"Salary"}],"active":true})";
        QTest::addRow("expense") << "DailyExpense"
            // An ordinary literal: moc misreads escaped quotes inside raw strings.
            << "{\"id\":\"e1\",\"description\":\"Coffee \\\"flat white\\\" \\\\ to go\",\"amount\":3.2,"
               "\"date\":\"2025-03-05T00:00:00.000\",\"category\":\"Food & Dining\",\"notes\":\"ünïcödé ✓\"}";
        // Imported movements name their statement transaction and account after their own keys.
        QTest::addRow("imported expense") << "DailyExpense"
            << R"({"id":"e2","description":"TESCO STORES 3297","amount":23.4,"date":"2025-03-05T00:00:00.000","category":"Groceries","notes":"","importId":"FIT-88","importAccount":"401234:111222"})";
        QTest::addRow("imported bill payment") << "BillPayment"
            << R"({"paidAt":"2025-02-05T00:00:00.000","dueDate":"2025-02-05T00:00:00.000","amount":10.99,"category":"Subscriptions","importId":"hash:0f3a9c","importAccount":"Main"})";
        // An absent importAccount is left out altogether, unlike optional fields such as
        // targetDate, which are written as null.
        QTest::addRow("imported receipt, no account") << "IncomeReceipt"
            << R"({"id":"r2","receivedAt":"2025-02-28T00:00:00.000","cycleDate":"2025-02-28T00:00:00.000","amount":2450.0,"category":"Salary","importId":"PAY-1"})";
        QTest::addRow("savings goal") << "SavingsGoal"
            << R"({"id":"s1","name":"Holiday","targetAmount":1500.0,"currentAmount":250.0,"targetDate":null,"contributions":[{"id":"c1","date":"2025-03-01T10:00:00.000","amount":250.0}]})";
        // Mixes set and unset optional dates: the unset ones stay in place as null. The empty name
        // also stays empty; the make and model are not copied into it.
        QTest::addRow("vehicle") << "Vehicle"
            << R"({"id":"v1","name":"","makeModel":"Ford Focus","registration":"AB12 CDE","mileage":48250,"motDue":"2025-06-01T00:00:00.000","taxDue":null,"insuranceDue":null,"serviceDue":"2025-09-01T00:00:00.000","serviceDueMileage":null,"warningDays":[30,7,0],"serviceEntries":[{"id":"se1","date":"2024-09-01T00:00:00.000","description":"Full service","cost":189.99,"mileage":41000,"notes":""}]})";
        // The tag "2024" looks like a number but must come back in quotes.
        QTest::addRow("document") << "OrbitraDocument"
            << R"({"id":"d1","name":"Passport","path":"/home/a/Documents/Orbitra Vault/passport.pdf","addedAt":"2025-01-01T10:00:00.000","category":"Identity","notes":"","tags":["travel","2024"],"favorite":true,"expiryDate":"2031-05-01T00:00:00.000","warningDays":[90,30],"managed":true,"lastOpenedAt":null})";
        QTest::addRow("reminder") << "OrbitraReminder"
            << R"({"id":"m1","title":"Dentist","when":"2025-03-05T14:30:00.000","warningMinutes":[1440,60],"done":false,"category":"Health","location":"High St","notes":"","allDay":false,"recurrence":"none"})";
        // The end and repeat keys follow recurrence and appear just when the reminder has them;
        // the row before has neither and gets no null for them.
        QTest::addRow("reminder with an end and a rule") << "OrbitraReminder"
            << R"({"id":"m2","title":"Class","when":"2025-03-05T09:00:00.000","warningMinutes":[60],"done":false,"category":"Personal","location":"","notes":"","allDay":false,"recurrence":"custom","end":"2025-03-05T10:30:00.000","repeat":"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270630"})";
        // An end without a repeat rule. The 09:00 times stay although the reminder lasts all day,
        // so the flag does not cut dates to midnight.
        QTest::addRow("all-day reminder over three days") << "OrbitraReminder"
            << R"({"id":"m3","title":"Trip","when":"2025-03-12T09:00:00.000","warningMinutes":[],"done":false,"category":"Travel","location":"","notes":"","allDay":true,"recurrence":"none","end":"2025-03-14T09:00:00.000"})";
    }
    void storedFormRoundTrips()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        // Compares text rather than parsed values, since a parsed comparison would miss a change
        // from 12.0 to 12 or in the spelling of a date.
        QCOMPARE(readAndWrite(type, text), text);
    }

    // Older and partial objects read with the documented defaults (shown as written back).
    void tolerantDefaults_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        // With no recurrence, the flag decides: false becomes none. A date without a time reads as
        // midnight, the whole number 12 is written as 12.0, and missing warning days become [3,0].
        QTest::addRow("legacy recurring false") << "Bill"
            << R"({"id":"b","name":"Window cleaner","amount":12,"dueDate":"2025-03-05","recurring":false})"
            << R"({"id":"b","name":"Window cleaner","amount":12.0,"dueDate":"2025-03-05T00:00:00.000","recurrence":"none","recurring":false,"warningDays":[3,0],"paymentHistory":[],"category":"Other","paid":false})";
        // With neither recurrence nor flag the bill is monthly. The missing category is derived
        // from the name, 7.9 warning days are cut to 7, and the unknown member moves to the end.
        QTest::addRow("no recurrence keys, category inferred") << "Bill"
            << R"({"id":"b","name":"Netflix Premium","amount":15.99,"dueDate":"2025-03-05T00:00:00","warningDays":[7.9,0],"extra":1})"
            << R"({"id":"b","name":"Netflix Premium","amount":15.99,"dueDate":"2025-03-05T00:00:00.000","recurrence":"monthly","recurring":true,"warningDays":[7,0],"paymentHistory":[],"category":"Subscriptions","paid":false,"extra":1})";
        // The yearly recurrence beats the false flag, which is then written as true. A null counts
        // as missing here: the category comes from the name, paid becomes false and the warning
        // days get their default rather than an empty list.
        QTest::addRow("recurrence wins over recurring") << "Bill"
            << R"({"id":"b","name":"Rent","amount":900,"dueDate":"2025-03-01","recurrence":"yearly","recurring":false,"category":null,"paid":null,"warningDays":null})"
            << R"({"id":"b","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"yearly","recurring":true,"warningDays":[3,0],"paymentHistory":[],"category":"Housing","paid":false})";
        // A payment without a category keeps none and writes null, whereas a bill would get one
        // from its name or fall back to Other.
        QTest::addRow("payment without category") << "BillPayment"
            << R"({"paidAt":"2025-03-05T10:00:00","dueDate":"2025-03-05","amount":5})"
            << R"({"paidAt":"2025-03-05T10:00:00.000","dueDate":"2025-03-05T00:00:00.000","amount":5.0,"category":null})";
        QTest::addRow("income defaults") << "IncomeSource"
            << R"({"id":"i","nextDate":"2025-03-28"})"
            << R"({"id":"i","name":"Income","amount":0.0,"nextDate":"2025-03-28T00:00:00.000","recurrence":"monthly","category":"Other income","warningDays":[1,0],"receipts":[],"active":true})";
        QTest::addRow("expense defaults") << "DailyExpense"
            << R"({"id":"e","date":"2025-03-05"})"
            << R"({"id":"e","description":"Expense","amount":0.0,"date":"2025-03-05T00:00:00.000","category":"Other","notes":""})";
        // The id is enough for a vehicle to load. Dates and the service mileage stay null, while
        // mileage becomes 0 and the warning days get a default list.
        QTest::addRow("vehicle with only id") << "Vehicle" << R"({"id":"v"})"
            << R"({"id":"v","name":"","makeModel":"Vehicle","registration":"","mileage":0,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":null,"warningDays":[30,7,0],"serviceEntries":[]})";
        // Fractions are cut towards zero, not rounded down: 12345.9 gives 12345 and -7.5 gives -7,
        // where rounding down would give -8. An empty warning list is a value of its own and does
        // not turn into [30,7,0].
        QTest::addRow("vehicle whole numbers truncate") << "Vehicle"
            << R"({"id":"v","mileage":12345.9,"serviceDueMileage":-7.5,"warningDays":[]})"
            << R"({"id":"v","name":"","makeModel":"Vehicle","registration":"","mileage":12345,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":-7,"warningDays":[],"serviceEntries":[]})";
        // These floats still fit: 9.2e18 is below 2^63, about 9.223e18, the second is exactly
        // -2^63, the smallest signed 64-bit number, and 2147483647 is the largest 32-bit int. Rows
        // of unreadableMemberIsKeptAsWritten go just past the upper limits.
        QTest::addRow("whole numbers written as floats at the edge of the range") << "Vehicle"
            << R"({"id":"v","mileage":9.2e18,"serviceDueMileage":-9.223372036854775808e18,"warningDays":[2.147483647e9]})"
            << R"({"id":"v","name":"","makeModel":"Vehicle","registration":"","mileage":9200000000000000000,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":-9223372036854775808,"warningDays":[2147483647],"serviceEntries":[]})";
        // Of the four tags, the blank one is dropped, the number 2024 becomes the text "2024" and
        // " x " keeps its spaces. The category is derived from the document's name.
        QTest::addRow("document category and tags") << "OrbitraDocument"
            << R"({"id":"d","name":"Home insurance policy.pdf","path":"/p","addedAt":"2025-01-01","tags":["tax","  ",2024," x "]})"
            << R"({"id":"d","name":"Home insurance policy.pdf","path":"/p","addedAt":"2025-01-01T00:00:00.000","category":"Insurance","notes":"","tags":["tax","2024"," x "],"favorite":false,"expiryDate":null,"warningDays":[30,7,0],"managed":false,"lastOpenedAt":null})";
        // A date with a space in place of the T and without seconds is accepted, then written in
        // the full form.
        QTest::addRow("reminder defaults") << "OrbitraReminder"
            << R"({"id":"m","title":"Call","when":"2025-03-05 14:30"})"
            << R"({"id":"m","title":"Call","when":"2025-03-05T14:30:00.000","warningMinutes":[60],"done":false,"category":"Personal","location":"","notes":"","allDay":false,"recurrence":"none"})";
        // The unreadable end is kept among the unread members, so it is written last, after
        // repeat, although it came first in the input. The repeat text is stored as it stands,
        // without its rule being judged.
        QTest::addRow("reminder end that is not a date is kept as written") << "OrbitraReminder"
            << R"({"id":"m","title":"Call","when":"2025-03-05","end":"soon","repeat":"FREQ=FORTNIGHTLY"})"
            << R"({"id":"m","title":"Call","when":"2025-03-05T00:00:00.000","warningMinutes":[60],"done":false,"category":"Personal","location":"","notes":"","allDay":false,"recurrence":"none","repeat":"FREQ=FORTNIGHTLY","end":"soon"})";
        // A list that is present but empty means no warnings, while a missing one gives the
        // default [60].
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

    // Members a newer version wrote are kept, in their order, after the record's own keys,
    // by both writers; a known key that is null is the record's own, not kept.
    void unknownMembersAreKept_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("unread");
        // Has to name the members of unknownMembers in the same order, as the test compares the
        // lists element by element.
        const QStringList future{"futureScalar", "futureObject", "futureList", "futureNull"};
        // Makes one row per stored form. Input and expected text are the same because the unknown
        // members already stand where the writers put them, after the record's own keys.
        for (const auto &[type, text] : storedForms)
            QTest::addRow("%s", type) << QString::fromUtf8(type) << withUnknown(text) << withUnknown(text) << future;

        // The unknown members are scattered in the input. They move behind the known keys but keep
        // their order among themselves: first, second, third.
        QTest::addRow("between known keys: after them, in order") << "DailyExpense"
            << R"({"first":1,"id":"e","description":"x","second":[2],"amount":1.0,"date":"2025-03-05T00:00:00.000","category":"Other","third":{},"notes":""})"
            << R"({"id":"e","description":"x","amount":1.0,"date":"2025-03-05T00:00:00.000","category":"Other","notes":"","first":1,"second":[2],"third":{}})"
            << QStringList{"first", "second", "third"};
        QTest::addRow("defaults filled in, unknown kept") << "OrbitraReminder"
            << R"({"id":"m","later":"x","title":"Call","when":"2025-03-05"})"
            << R"({"id":"m","title":"Call","when":"2025-03-05T00:00:00.000","warningMinutes":[60],"done":false,"category":"Personal","location":"","notes":"","allDay":false,"recurrence":"none","later":"x"})"
            << QStringList{"later"};
        // A null for a known key reads as missing, so the field gets its default and nothing is
        // left over. A null under an unknown key carries information that the record cannot judge,
        // so it is kept.
        QTest::addRow("known keys null, not kept") << "Vehicle"
            << R"({"id":"v","name":null,"mileage":null,"motDue":null,"warningDays":null,"serviceEntries":null,"kept":null})"
            << R"({"id":"v","name":"","makeModel":"Vehicle","registration":"","mileage":0,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":null,"warningDays":[30,7,0],"serviceEntries":[],"kept":null})"
            << QStringList{"kept"};
        // The unknown method belongs to the payment, which keeps it itself. The bill's own list of
        // unread members is therefore empty, although both writers still put the member back
        // inside the payment.
        QTest::addRow("inside a bill's payments") << "Bill"
            << R"({"id":"b","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"monthly","recurring":true,"warningDays":[3,0],"paymentHistory":[{"paidAt":"2025-02-01T00:00:00.000","dueDate":"2025-02-01T00:00:00.000","amount":900.0,"category":"Housing","method":"card"}],"category":"Housing","paid":false})"
            << R"({"id":"b","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"monthly","recurring":true,"warningDays":[3,0],"paymentHistory":[{"paidAt":"2025-02-01T00:00:00.000","dueDate":"2025-02-01T00:00:00.000","amount":900.0,"category":"Housing","method":"card"}],"category":"Housing","paid":false})"
            << QStringList();
        // Two levels at once: garage stays with its service entry and fuel with the vehicle, so
        // just fuel is listed as unread.
        QTest::addRow("inside a vehicle's services and beside them") << "Vehicle"
            << R"({"id":"v","name":"","makeModel":"Van","registration":"","mileage":10,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":null,"warningDays":[],"serviceEntries":[{"id":"s","date":"2025-01-01T00:00:00.000","description":"Oil","cost":50.0,"mileage":9,"notes":"","garage":{"name":"A1"}}],"fuel":"diesel"})"
            << R"({"id":"v","name":"","makeModel":"Van","registration":"","mileage":10,"motDue":null,"taxDue":null,"insuranceDue":null,"serviceDue":null,"serviceDueMileage":null,"warningDays":[],"serviceEntries":[{"id":"s","date":"2025-01-01T00:00:00.000","description":"Oil","cost":50.0,"mileage":9,"notes":"","garage":{"name":"A1"}}],"fuel":"diesel"})"
            << QStringList{"fuel"};
        // An ordinary literal: moc misreads escaped quotes inside raw strings. Keys and
        // values that dump() escapes, or writes as UTF-8.
        const QString awkward = "\"q\\\"u\u00f6te\\\\ \\u0001 \\n \u2028 \U0001F642\":\"line\\nbreak \\\" \\u001f\"";
        // The expected key is the decoded one, while input and output hold it escaped. Quotes,
        // backslashes and control characters must come out escaped, but the umlaut, U+2028 and the
        // emoji are written as they are.
        QTest::addRow("keys and texts that need escaping") << "SavingsContribution"
            << "{\"id\":\"c\",\"date\":\"2025-03-01T00:00:00.000\",\"amount\":1.0," + awkward + "}"
            << "{\"id\":\"c\",\"date\":\"2025-03-01T00:00:00.000\",\"amount\":1.0," + awkward + "}"
            << QStringList{QStringLiteral("q\"u\u00f6te\\ \u0001 \n \u2028 \U0001F642")};
        // Known keys among more members than the first 64, and after them.
        QString many = "{";
        // Starts as the record's own keys with the object left open; the loop adds the unknown
        // members behind them and the closing brace comes with the row.
        QString manyWritten = R"({"id":"e","description":"Expense","amount":2.5,"date":"2025-03-05T00:00:00.000","category":"Other","notes":"")";
        QStringList manyKeys;
        // A member such as "k3":3, keeps its trailing comma in the input, because known keys
        // follow it. In the expected text the comma is moved to the front, giving ,"k3":3, because
        // there the members come last.
        for (int i = 0; i < 70; ++i) {
            const QString member = QStringLiteral("\"k%1\":%1,").arg(i);
            many += member;
            manyWritten += QLatin1Char(',') + member.chopped(1);
            manyKeys.append(QStringLiteral("k%1").arg(i));
        }
        // The record's own keys follow 70 unknown ones, so amount, the first of them, is the 71st
        // member. The missing description, category and notes take their defaults.
        many += R"("amount":2.5,"id":"e","date":"2025-03-05"})";
        QTest::addRow("more members than a word of bits") << "DailyExpense" << many << manyWritten + "}" << manyKeys;
    }
    void unknownMembersAreKept()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, written);
        QFETCH(QStringList, unread);
        const Rewritten out = rewrite(type, input);
        QCOMPARE(out.tree, written);
        QCOMPARE(out.text, written);
        // Compares the names in order, so a member kept twice, lost or moved fails here even if
        // both writers agree with each other.
        QCOMPARE(keysOf(out.unread), unread);
        QVERIFY(out.readsBackEqual);
        // Equality must depend on the unread members when there are some, and must not be upset by
        // clearing them when there are none.
        QCOMPARE(out.equalWithoutUnread, unread.isEmpty());
    }

    // A date, number or list of numbers that is there but cannot be read loads as an empty
    // field and is written back exactly as it was, in its place, by both writers: saving
    // never drops what it could not read.
    void unreadableMemberIsKeptAsWritten_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("member");  // as written, JSON
        QTest::addColumn<QString>("empty");   // the field as the record holds it, JSON
        // The row name goes through "%s" because addRow takes a printf-style format. The texts are
        // decoded as UTF-8, since one of the members holds a pound sign.
        const auto row = [](const char *name, const char *type, const char *key, const char *member, const char *empty) {
            QTest::addRow("%s", name) << QString::fromUtf8(type) << QString::fromUtf8(key) << QString::fromUtf8(member)
                                      << QString::fromUtf8(empty);
        };
        row("date out of the calendar", "Vehicle", "motDue", R"("2025-13-45")", "null");
        row("date in another order", "Vehicle", "taxDue", R"("01/06/2025")", "null");
        row("date as a number", "Vehicle", "insuranceDue", "1.5", "null");
        row("date as an object", "Vehicle", "serviceDue", R"({"on":"2025-06-01"})", "null");
        // Mileage cannot be null, so its empty value is 0; the optional fields above become null
        // instead.
        row("whole number as text", "Vehicle", "mileage", R"("48k")", "0");
        // 1e19 lies past 2^63, about 9.22e18, so it has no signed 64-bit value. It is neither
        // clamped nor wrapped.
        row("whole number past its range", "Vehicle", "mileage", "1e19", "0");
        // This is 2^64 - 1, which fits an unsigned 64-bit number but not a signed one. Plain
        // conversion would turn it into -1.
        row("huge unsigned whole number", "Vehicle", "serviceDueMileage", "18446744073709551615", "null");
        // One bad element makes the whole list unreadable. The field holds [] rather than the
        // readable part [30,0] or the default [30,7,0], and the original list is written back.
        row("list of numbers with a text", "Vehicle", "warningDays", R"([30,"7",0])", "[]");
        row("list of numbers that is a text", "Vehicle", "warningDays", R"("soon")", "[]");
        row("expiry date", "OrbitraDocument", "expiryDate", R"("31/12/2030")", "null");
        row("last opened as a flag", "OrbitraDocument", "lastOpenedAt", "true", "null");
        // One more than the largest 32-bit int, 2147483647, which tolerantDefaults accepts in the
        // same float notation.
        row("warning day past an int", "OrbitraDocument", "warningDays", "[2.147483648e9]", "[]");
        row("target date", "SavingsGoal", "targetDate", R"("next summer")", "null");
        // Numbers in text are not converted, so no guess is made about whether the comma groups
        // digits or marks decimals.
        row("target amount as text", "SavingsGoal", "targetAmount", R"("1,500")", "0.0");
        row("current amount as a list", "SavingsGoal", "currentAmount", "[250]", "0.0");
        row("contribution amount", "SavingsContribution", "amount", R"("ten")", "0.0");
        row("expense amount with a sign", "DailyExpense", "amount", R"("£3.20")", "0.0");
        row("income amount as a flag", "IncomeSource", "amount", "true", "0.0");
        row("income warning days past an int", "IncomeSource", "warningDays", "[1,1e300]", "[]");
        row("receipt amount", "IncomeReceipt", "amount", R"({"pence":245000})", "0.0");
        // Even a text made of a digit, "0", does not count as a number, and it takes the valid 3
        // down with it.
        row("bill warning days with a text", "Bill", "warningDays", R"([3,"0"])", "[]");
        row("reminder warning minutes", "OrbitraReminder", "warningMinutes", R"([60,"1h"])", "[]");
    }
    void unreadableMemberIsKeptAsWritten()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, member);
        QFETCH(QString, empty);
        // storedWith parses and dumps the member, so its numbers are already in the form dump()
        // gives them: 2.147483648e9 becomes 2147483648.0. That is why the writers' output can be
        // compared with this text rather than with the member as typed in the row.
        const QString stored = storedWith(type, qPrintable(key), member);
        const Rewritten out = rewrite(type, stored);
        QCOMPARE(out.tree, stored);
        QCOMPARE(out.text, stored);
        // The member is held in extra under its known key, which is how the writers can find it
        // when they reach that field.
        QCOMPARE(keysOf(out.unread), QStringList{key});
        QVERIFY(out.readsBackEqual);
        // With extra cleared, the same key shows the field's empty value. This proves that the
        // text above came from the kept member and not from the field.
        QCOMPARE(out.withoutUnread, storedWith(type, qPrintable(key), empty));
    }

    // The kept member stands in for the field only while it is empty: a value set later is
    // written in its place, once, and the member that could not be read goes.
    void valueSetLaterReplacesTheKeptMember()
    {
        const QString stored = storedWith(QStringLiteral("Vehicle"), "motDue", QStringLiteral(R"("2025-13-45")"));
        Vehicle vehicle = Vehicle::fromJson(Json::parse(toStd(stored)));
        // The month 13 leaves the optional date unset; this is the state in which the kept text is
        // still written.
        QVERIFY(!vehicle.motDue);
        vehicle.motDue = DateTime(QDate(2025, 6, 1));
        // Zero is also the empty value of mileage. It must still be written as 0, since nothing
        // was kept under that key.
        vehicle.mileage = 0;  // a field that was read stays as set, kept member or not
        // Builds the expected text from the same base. The number 48250 occurs once in the
        // vehicle's stored form, so the replacement touches just the mileage.
        const QString expected = storedWith(QStringLiteral("Vehicle"), "motDue", QStringLiteral(R"("2025-06-01T00:00:00.000")"))
                                         .replace(QStringLiteral("48250"), QStringLiteral("0"));
        std::string text;
        appendJson(text, vehicle);
        QCOMPARE(fromStd(vehicle.toJson().dump()), expected);
        QCOMPARE(fromStd(text), expected);
    }

    // Bills write "recurring" from their recurrence and read it only in older data without
    // one: it is always the bill's own key, written once, and never kept as an unknown one.
    void recurringFlagIsTheBillsOwn_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("unread");
        // The recurrence none wins over the true flag, and the flag is then worked out anew from
        // it and written as false.
        QTest::addRow("disagreeing with the recurrence") << "Bill"
            << R"({"id":"b","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"none","recurring":true,"warningDays":[3,0],"paymentHistory":[],"category":"Housing","paid":false})"
            << R"({"id":"b","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"none","recurring":false,"warningDays":[3,0],"paymentHistory":[],"category":"Housing","paid":false})"
            << QStringList();
        // The flag is not consulted when a recurrence is present, so even the text "yes" raises no
        // error. It is not kept either: the writers derive true from weekly.
        QTest::addRow("not a flag, beside a recurrence") << "Bill"
            << R"({"id":"b","name":"Rent","amount":900,"dueDate":"2025-03-01","recurring":"yes","recurrence":"weekly","category":"Housing"})"
            << R"({"id":"b","name":"Rent","amount":900.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"weekly","recurring":true,"warningDays":[3,0],"paymentHistory":[],"category":"Housing","paid":false})"
            << QStringList();
        // The legacy flag is used up in choosing none, so just later and after remain as unread,
        // in that order.
        QTest::addRow("legacy flag alone, among unknown members") << "Bill"
            << R"({"id":"b","later":1,"name":"Gym","amount":30,"dueDate":"2025-03-01","recurring":false,"category":"Health","after":2})"
            << R"({"id":"b","name":"Gym","amount":30.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"none","recurring":false,"warningDays":[3,0],"paymentHistory":[],"category":"Health","paid":false,"later":1,"after":2})"
            << QStringList{"later", "after"};
        // A null recurrence counts as absent and lets the old flag decide, so the bill becomes a
        // one-off.
        QTest::addRow("null recurrence, legacy flag") << "Bill"
            << R"({"id":"b","name":"Gym","amount":30,"dueDate":"2025-03-01","recurrence":null,"recurring":false,"category":"Health"})"
            << R"({"id":"b","name":"Gym","amount":30.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"none","recurring":false,"warningDays":[3,0],"paymentHistory":[],"category":"Health","paid":false})"
            << QStringList();
        // With both keys null nothing decides, and the bill gets the same monthly default as when
        // both are missing.
        QTest::addRow("both null") << "Bill"
            << R"({"id":"b","name":"Gym","amount":30,"dueDate":"2025-03-01","recurrence":null,"recurring":null,"category":"Health"})"
            << R"({"id":"b","name":"Gym","amount":30.0,"dueDate":"2025-03-01T00:00:00.000","recurrence":"monthly","recurring":true,"warningDays":[3,0],"paymentHistory":[],"category":"Health","paid":false})"
            << QStringList();
        // Income sources never wrote the flag: one there is a newer version's, and kept.
        QTest::addRow("an income source's is unknown") << "IncomeSource"
            << R"({"id":"i","nextDate":"2025-03-28","recurring":false,"recurrence":"none"})"
            << R"({"id":"i","name":"Income","amount":0.0,"nextDate":"2025-03-28T00:00:00.000","recurrence":"none","category":"Other income","warningDays":[1,0],"receipts":[],"active":true,"recurring":false})"
            << QStringList{"recurring"};
    }
    void recurringFlagIsTheBillsOwn()
    {
        // The columns have the same names and types as in unknownMembersAreKept_data, and QFETCH
        // reads the row of the running test, so the same checks serve this table.
        unknownMembersAreKept();
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // A bill cannot do without a due date, so an unreadable one stops the read. An optional
        // date, such as a vehicle's motDue, loads as null and has its text kept.
        QTest::addRow("due date not ISO") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"05/03/2025"})" << "Bill \"dueDate\" is not a readable date";
        QTest::addRow("missing name") << "Bill" << R"({"id":"b","amount":1,"dueDate":"2025-03-05"})"
                                      << "Bill \"name\" is missing";
        QTest::addRow("paid as text") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","paid":"true"})"
            << "Bill \"paid\" is not true or false";
        // The amount of a bill must be a number. This differs from an expense or income amount,
        // which loads as 0.0 and keeps the unreadable text.
        QTest::addRow("amount as text") << "Bill" << R"({"id":"b","name":"n","amount":"12","dueDate":"2025-03-05"})"
                                        << "Bill \"amount\" is not a number";
        QTest::addRow("id as number") << "DailyExpense" << R"({"id":7,"date":"2025-03-05"})"
                                      << "DailyExpense \"id\" is not a text";
        // The message names BillPayment, not Bill: the error comes from the nested reader and
        // stops the whole bill, so a bill is not loaded with part of its history.
        QTest::addRow("unreadable payment inside bill") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","paymentHistory":[{"paidAt":"x","dueDate":"2025-03-05","amount":1}]})"
            << "BillPayment \"paidAt\" is not a readable date";
        // Here the message names Bill, since the element is turned down before a payment is read
        // from it.
        QTest::addRow("history element not an object") << "Bill"
            << R"({"id":"b","name":"n","amount":1,"dueDate":"2025-03-05","paymentHistory":[1]})"
            << "Bill \"paymentHistory\" holds an element that is not an object";
        QTest::addRow("reminder when not ISO") << "OrbitraReminder" << R"({"id":"m","title":"t","when":"05/03/2025"})"
                                               << "OrbitraReminder \"when\" is not a readable date";
        // 1e19 does not fit a signed 64-bit number. In a service entry that raises an error, while
        // the vehicle's own mileage loads as 0 and keeps the value as written.
        QTest::addRow("service entry mileage beyond a whole number") << "Vehicle"
            << R"({"id":"v","serviceEntries":[{"id":"s","date":"2025-01-01","description":"Oil","cost":1,"mileage":1e19}]})"
            << "ServiceEntry \"mileage\" is out of range";
        QTest::addRow("service entry without cost") << "Vehicle"
            << R"({"id":"v","serviceEntries":[{"id":"s","date":"2025-01-01","description":"Oil","mileage":1}]})"
            << "ServiceEntry \"cost\" is missing";
        // A text in place of the tag list raises an error, unlike a text in place of the warning
        // days, which is kept as written.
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
            // Reached just when the read raised nothing, so a reader that grew too tolerant fails
            // the row instead of passing unnoticed.
            QFAIL("read an unreadable record");
        } catch (const RecordError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void historyEntriesWithoutIdGetFreshOnes()
    {
        const Json receipt = Json::parse(R"({"receivedAt":"2025-03-05","cycleDate":"2025-03-05"})");
        // Reads the same object twice. The ids must be made per read, as entries sharing one could
        // not be told apart.
        const QString first = IncomeReceipt::fromJson(receipt).id;
        const QString second = IncomeReceipt::fromJson(receipt).id;
        QCOMPARE(first.size(), 16);
        QVERIFY(first != second);
        const Json contribution = Json::parse(R"({"date":"2025-03-05","amount":5})");
        QVERIFY(SavingsContribution::fromJson(contribution).id != SavingsContribution::fromJson(contribution).id);
        // An id that is present is kept as it is, even one shorter than the 16 characters of a
        // generated one.
        QCOMPARE(IncomeReceipt::fromJson(Json::parse(R"({"id":"r","receivedAt":"2025-03-05","cycleDate":"2025-03-05"})")).id,
                 QStringLiteral("r"));
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const Bill bill = Bill::fromJson(Json::parse(fullBill));
        const DateTime next(QDate(2025, 4, 5));
        // The first argument sets paid and the designated initialiser names the one field to
        // change; what is not named comes from the original bill.
        const Bill paid = bill.copyWith(true, {.dueDate = next});
        QCOMPARE(paid.id, bill.id);
        QVERIFY(paid.paid);
        QCOMPARE(paid.dueDate, next);
        // Undoing both changes must give a bill equal to the original, which checks the remaining
        // fields in one comparison without listing them.
        QCOMPARE(paid.copyWith(false, {.dueDate = bill.dueDate}), bill);

        const IncomeSource income = IncomeSource::fromJson(Json::parse(R"({"id":"i","nextDate":"2025-03-28"})"));
        const IncomeSource done = income.copyWith({.active = false});
        QVERIFY(!done.active);
        QCOMPARE(done.nextDate, income.nextDate);

        const Vehicle vehicle = Vehicle::fromJson(Json::parse(R"({"id":"v","mileage":100,"serviceEntries":[{"id":"s","date":"2025-01-01","description":"Oil","cost":50,"mileage":90}]})"));
        // For a vehicle the first argument is the mileage, here raised from 100 to 250.
        const Vehicle moved = vehicle.copyWith(250);
        QCOMPARE(moved.mileage, 250);
        QCOMPARE(moved.serviceEntries, vehicle.serviceEntries);

        const OrbitraReminder reminder = OrbitraReminder::fromJson(Json::parse(R"({"id":"m","title":"t","when":"2025-03-05"})"));
        QCOMPARE(reminder.copyWith({.title = QStringLiteral("u"), .done = true}).location, reminder.location);
    }

    // A changed copy keeps what it did not read; the change itself still shows.
    void copyWithKeepsUnknownMembers()
    {
        // The inner object lists b before a, so sorting on the way would show. The first of the
        // two closing braces ends the inner object, the second the record.
        const QString suffix = QStringLiteral(R"(,"future":{"b":2,"a":[1]}})");
        // Cuts the record's closing brace and lets the suffix close it: {"id":"s"} becomes
        // {"id":"s","future":{"b":2,"a":[1]}}. The record needs at least one member, because the
        // suffix starts with a comma.
        const auto read = [&](const char *stored) { return Json::parse(toStd(QString::fromUtf8(stored).chopped(1) + suffix)); };
        // Generic, so that one set of checks serves several record types. A failing QVERIFY leaves
        // just this lambda: the test is marked as failed, yet the calls after it still run.
        const auto check = [&](const auto &copy, const auto &original, const char *changed) {
            // Makes sure there is something to keep; otherwise the next comparison would pass with
            // null on both sides.
            QVERIFY(!original.extra.is_null());
            QCOMPARE(fromStd(copy.extra.dump()), fromStd(original.extra.dump()));
            std::string text;
            appendJson(text, copy);
            // The copy must write the unknown member last and unchanged; on failure the whole text
            // is shown.
            QVERIFY2(QString::fromStdString(text).endsWith(suffix), text.c_str());
            QVERIFY2(QString::fromStdString(text).contains(QLatin1String(changed)), text.c_str());
        };

        const Bill bill = Bill::fromJson(read(fullBill));
        check(bill.copyWith(true, {.name = QStringLiteral("Netflix 4K")}), bill, R"("name":"Netflix 4K")");
        // Called without field changes, so paid is the one thing set while the unknown members
        // still carry over.
        check(bill.copyWith(true), bill, R"("paid":true)");
        const IncomeSource income = IncomeSource::fromJson(read(R"({"id":"i","nextDate":"2025-03-28"})"));
        check(income.copyWith({.active = false}), income, R"("active":false)");
        const SavingsGoal goal = SavingsGoal::fromJson(read(R"({"id":"s"})"));
        check(goal.copyWith({.currentAmount = 20.0}), goal, R"("currentAmount":20.0)");
        const Vehicle vehicle = Vehicle::fromJson(read(R"({"id":"v","mileage":100})"));
        check(vehicle.copyWith(250), vehicle, R"("mileage":250)");
        const OrbitraDocument document =
            OrbitraDocument::fromJson(read(R"({"id":"d","name":"n","path":"p","addedAt":"2025-01-01"})"));
        check(document.copyWith({.favorite = true}), document, R"("favorite":true)");
        const OrbitraReminder reminder = OrbitraReminder::fromJson(read(R"({"id":"m","title":"t","when":"2025-03-05"})"));
        check(reminder.copyWith({.done = true}), reminder, R"("done":true)");

        // Records made in code have none, and write only their own keys.
        QVERIFY(Bill{}.extra.is_null() && Vehicle{}.extra.is_null());
        QVERIFY(!Bill{}.toJson().contains("future"));
    }

    void derivedValues()
    {
        Vehicle v;
        v.makeModel = QStringLiteral("Ford Focus");
        // A name made up of spaces counts as missing, so the make and model is shown in its place.
        v.name = QStringLiteral("   ");
        QCOMPARE(v.displayName(), QStringLiteral("Ford Focus"));
        v.name = QStringLiteral("  Blue car ");
        // Spaces matter just for deciding whether a name is blank; a name that is used comes back
        // with its own spaces, untrimmed.
        QCOMPARE(v.displayName(), QStringLiteral("  Blue car "));

        Bill bill;
        bill.recurrence = QStringLiteral("none");
        QVERIFY(!bill.recurring());
        bill.recurrence = QStringLiteral("quarterly");  // unknown texts are kept and count as recurring
        QVERIFY(bill.recurring());
    }
};

// The application object and the shared test setup come before the tests run. The result of qExec
// is returned as the exit code, so a failed test gives a non-zero code that the caller can detect.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_records.moc"
