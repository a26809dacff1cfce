/*
 * Holds different routes through the payload code against one another: both writers against the
 * dump() of the tree from dataPayload, the streamed and on-demand readers against readers that
 * build trees, and parseJsonText against a Json::parse that counts depth. Much of what is expected
 * is therefore computed during the test and not stored. The helpers at the top build StoreData
 * full of awkward texts, numbers, dates and unknown members. Errors count as results too: where
 * two readers refuse a text, their messages must agree.
 */
#include "core/jsonform.h"
#include "core/payload.h"
#include "fakes/testsupport.h"
#include "householdgenerator.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>
#include <variant>

using namespace orbitra;

// Lets StoreData be a column of a test table. The macro has to stand at global scope, hence the
// qualified name.
Q_DECLARE_METATYPE(orbitra::StoreData)

namespace {

// A fixed moment instead of the clock's, so the dates in the test data do not depend on the day of
// the run.
const DateTime today(QDate(2025, 3, 5), 9);

// Where two texts part, with some of each around it, for a readable failure.
QByteArray firstDifference(const std::string &a, const std::string &b)
{
    // Ends as the number of equal leading bytes. If one text is the start of the other, that is
    // the shorter length.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // The subtraction is unsigned and would wrap below 60. A difference at byte 200 shows bytes
    // 140 to 259 of each text; from never passes either end, so substr does not throw.
    const size_t from = at < 60 ? 0 : at - 60;
    return QByteArray("texts of ") + QByteArray::number(qulonglong(a.size())) + " and "
           + QByteArray::number(qulonglong(b.size())) + " bytes part at " + QByteArray::number(qulonglong(at))
           + ":\n  " + QByteArray::fromStdString(a.substr(from, 120)) + "\n  "
           + QByteArray::fromStdString(b.substr(from, 120));
}

// Equal trees with equal kinds of value: == alone takes 1 and 1.0, or 0.0 and -0.0, as equal.
bool sameTree(const Json &a, const Json &b)
{
    // The type comes first because integer, unsigned and floating numbers are separate types here.
    // Equal sizes then let the loops below walk both sides while testing the end of one.
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        // Members are compared pairwise in the order they stand, so equal members in another order
        // do not pass.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !sameTree(*i, *j))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (!sameTree(a[i], b[i]))
                return false;
        }
        return true;
    }
    // The written form separates what == does not: -0.0 and 0.0 are equal numbers but different
    // texts.
    return a.dump() == b.dump();
}

// Every character dump() escapes or passes through specially, and lone surrogates, which
// QString::toUtf8 writes as '?'.
QString awkwardText()
{
    // The last character is a high surrogate with nothing after it, so an encoder that looks ahead
    // for the second half must notice the end of the text. The nul and other controls are added as
    // QChar values between the literals.
    return QStringLiteral("quote \" backslash \\ slash / tab \t newline \n cr \r ff \f bs \b nul ") + QChar(0)
           + QStringLiteral(" unit separator ") + QChar(0x1f) + QStringLiteral(" delete ") + QChar(0x7f)
           + QStringLiteral(" Zoë 日本 🙂 line separator \u2028 lone ") + QChar(0xd800) + QStringLiteral(" low ")
           + QChar(0xdc00) + QStringLiteral(" high at the end ") + QChar(0xd83d);
}

// Puts the same text into ids, names, notes, tags and history entries, so fields reached through
// different parts of the writer all meet it. It serves the comparison of writers only: blank tags,
// as the one here, are dropped on reading, so this data would not read back equal.
StoreData awkwardTexts()
{
    const QString text = awkwardText();
    StoreData data;
    Bill bill;
    bill.id = text;
    bill.name = text;
    bill.recurrence = text;
    bill.category = text;
    bill.paymentHistory = {{today, today, 1, text}, {today, today, 2, QString()}};
    data.bills = {bill};
    OrbitraDocument document;
    document.name = text;
    document.path = text;
    document.notes = text;
    document.tags = {text, QString(), QStringLiteral("plain")};
    data.documents = {document};
    OrbitraReminder reminder;
    reminder.title = text;
    reminder.location = text;
    data.reminders = {reminder};
    Vehicle vehicle;
    vehicle.registration = text;
    vehicle.serviceEntries = {{text, today, text, 1, 2, text}};
    data.vehicles = {vehicle};
    return data;
}

StoreData awkwardNumbers()
{
    StoreData data;
    // 12.0 must keep its point and zero, 0.30000000000000004 needs all 17 digits, 1e21 and 1e-7
    // call for an exponent, and the rest reach the smallest subnormal, the smallest normal and the
    // largest double as well as both zeros.
    const double amounts[] = {12.0, 45.5, 0.1, 0.30000000000000004, 1e21, 1e-7, 123456789.123, -2.5,
                              5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(), -0.0, 0.0};
    for (const double amount : amounts) {
        DailyExpense expense;
        expense.amount = amount;
        expense.date = today;
        data.expenses.append(expense);
    }
    Vehicle vehicle;
    // The magnitude of the lowest 64-bit value does not fit the signed type, so a writer that
    // negates before printing digits would overflow. The warning days below test the same for int.
    vehicle.mileage = std::numeric_limits<qint64>::min();
    vehicle.serviceDueMileage = std::numeric_limits<qint64>::max();
    vehicle.warningDays = {std::numeric_limits<int>::min(), -1, 0, std::numeric_limits<int>::max()};
    data.vehicles = {vehicle};
    data.monthlyBudget = 1e21;
    return data;
}

// dump() writes null for a value that is not a number; so must the text.
StoreData notFinite()
{
    // NaN is unequal even to itself, so this data suits a comparison of written texts and not one
    // of records.
    StoreData data;
    for (const double amount : {std::nan(""), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()}) {
        SavingsGoal goal;
        goal.targetAmount = amount;
        data.savingsGoals.append(goal);
    }
    data.monthlyBudget = std::nan("");
    return data;
}

// Absent optionals are nulls, empty lists [], a null date an empty text; dates at the
// edges of what toIsoText writes.
StoreData emptiesAndEdges()
{
    StoreData data;
    data.savingsGoals = {SavingsGoal{}};
    data.vehicles = {Vehicle{}};
    data.documents = {OrbitraDocument{}};
    Bill bill;
    bill.warningDays = {};
    // Two null dates and an absent note, where awkwardTexts has a note that is present but empty.
    bill.paymentHistory = {{DateTime(), DateTime(), 0, std::nullopt}};
    data.bills = {bill};
    // Years of five and seven digits, a negative year, year 1, and microseconds of 7 and 999999:
    // values whose width or sign departs from the usual four-digit year and whole second.
    for (const DateTime &date : {DateTime(QDate(10000, 1, 15)), DateTime(QDate(-1, 12, 31), 23, 58, 45),
                                 DateTime(QDate(1234567, 6, 1)), DateTime(QDate(1, 1, 1), 0, 0, 0, 7),
                                 DateTime(QDate(9999, 12, 31), 23, 59, 59, 999999)}) {
        IncomeSource source;
        source.nextDate = date;
        source.receipts = {{QStringLiteral("r"), date, date, 0, QString()}};
        data.incomeSources.append(source);
    }
    return data;
}

// What parseJsonText answered when the parser's callback counted the depth: the tree, or
// the message of the error.
std::variant<Json, QString> checkingParse(std::string_view text)
{
    // Gives the reference for parsesAsTheCheckingParserDid. Both kinds of exception become a text,
    // so a caller compares trees or messages without catching anything itself.
    try {
        return Json::parse(text, [](int depth, Json::parse_event_t, Json &) {
            // The outermost bracket is reported at depth 0. Sixty-five empty lists inside one
            // another reach depth 64 and pass, while a value within the innermost is at depth 65
            // and is refused.
            if (depth > 64)
                throw RecordError(QStringLiteral("JSON nests deeper than 64 levels"));
            return true;
        });
    } catch (const Json::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (const RecordError &error) {
        return error.message();
    }
}

// A payload with members this version does not read at every level: beside the lists,
// in records and in their histories, with keys and texts that need escaping.
StoreData withUnknownMembers()
{
    // Goes through the reader instead of filling records by hand, because it is the reader that
    // sets unknown members aside. One key holds a control character, a backslash and an accented
    // letter, so keys need escaping as much as texts do.
    return readPayload(
        "{\"shoppingLists\":[{\"id\":\"l\",\"items\":[\"milk\",\"\\\"eggs\\\"\"]}],\"bills\":[{\"id\":\"b\","
        "\"name\":\"Rent\",\"amount\":900,\"dueDate\":\"2025-03-01\",\"pay\\u0001\\\\ment \u00e9\":{\"by\":\"card\"},"
        "\"paymentHistory\":[{\"paidAt\":\"2025-02-01\",\"dueDate\":\"2025-02-01\",\"amount\":900,\"ref\":[1,2.5,null]}]}],"
        "\"vehicles\":[{\"id\":\"v\",\"serviceEntries\":[{\"id\":\"s\",\"date\":\"2025-01-01\",\"description\":\"Oil\","
        "\"cost\":50,\"mileage\":9,\"garage\":\"A1\"}]}],\"monthlyBudget\":1500,\"sync\":{\"rev\":7,\"at\":null}}");
}

// Counts list levels only; anything passed as inside adds its own. nested(64, "{}") is therefore
// 65 levels deep.
QByteArray nested(int levels, const QByteArray &inside)
{
    return QByteArray(levels, '[') + inside + QByteArray(levels, ']');
}

}  // namespace

// The class has no members and each row carries its own input, so a single row can be run alone.
class TestPayload : public QObject {
    Q_OBJECT

private slots:
    // The text is written straight from the records; it must be the tree's dump(), byte
    // for byte, or stored data would change on the first save after an update.
    void textIsTheTreeDump_data()
    {
        QTest::addColumn<StoreData>("data");
        QTest::addRow("household") << generateHousehold(300, 6, 7, today);
        QTest::addRow("awkward texts") << awkwardTexts();
        QTest::addRow("awkward numbers") << awkwardNumbers();
        QTest::addRow("not finite") << notFinite();
        QTest::addRow("empties and edges") << emptiesAndEdges();
        QTest::addRow("unknown members") << withUnknownMembers();
        QTest::addRow("nothing") << StoreData();
    }
    void textIsTheTreeDump()
    {
        QFETCH(StoreData, data);
        const std::string text = encodePayload(data);
        const std::string tree = dataPayload(data).dump();
        // Compared as a whole, but reported through firstDifference: a household's text is far too
        // long to print twice.
        QVERIFY2(text == tree, firstDifference(text, tree).constData());
    }

    // Both forms encode texts themselves; each must give what QString::toUtf8 and
    // dump() gave before.
    void textsAreWrittenAsQtAndDumpWriteThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("awkward") << awkwardText();
        QTest::addRow("empty") << QString();
        // é takes two bytes and € three; U+FFFF is the last code point of three bytes and U+10FFFF
        // the last there is, at four.
        QTest::addRow("two, three and four bytes") << QStringLiteral("é€🙂\U0010FFFF\uFFFF");
        QTest::addRow("lone surrogates at the ends") << QChar(0xdc00) + QStringLiteral("x") + QChar(0xd800);
        QTest::addRow("every control character") << [] {
            QString text;
            for (char16_t c = 0; c < 0x20; ++c)
                text += QChar(c);
            return text;
        }();
    }
    void textsAreWrittenAsQtAndDumpWriteThem()
    {
        QFETCH(QString, text);
        // QString::toUtf8 sets the expected bytes for both forms. textJson must hold exactly
        // these, unescaped; appendJsonText must give them quoted and escaped, as dump() does.
        const std::string utf8 = text.toUtf8().toStdString();
        QCOMPARE(QByteArray::fromStdString(textJson(text).get<std::string>()), QByteArray::fromStdString(utf8));
        std::string written;
        appendJsonText(written, text);
        QCOMPARE(QByteArray::fromStdString(written), QByteArray::fromStdString(Json(utf8).dump()));
    }

    // Members of the payload this version does not read (a newer version's list) are
    // written back after the budget, in their order, by both writers; a known one that is
    // null is not among them.
    void piecesMakeTheText_data()
    {
        QTest::addColumn<StoreData>("data");
        QTest::addColumn<int>("piece");
        // One household serves three rows, so only the piece size differs between them.
        const StoreData household = generateHousehold(40, 3, 5, today);
        // The size is a mark at which to hand over, not a limit: asked for 1 byte, the writer
        // still gives whole records, as cutting at any byte could split a character.
        QTest::addRow("a piece a record") << household << 1;
        QTest::addRow("pieces of several records") << household << 4096;
        QTest::addRow("one piece") << household << (1 << 20);
        QTest::addRow("unknown members everywhere") << withUnknownMembers() << 64;
        QTest::addRow("awkward texts") << [] {
            StoreData data;
            data.expenses = {{awkwardText(), awkwardText(), 1.5, today, awkwardText(), awkwardText()},
                             {QStringLiteral("e2"), awkwardText(), 2, today, awkwardText(), awkwardText()}};
            return data;
        }() << 1;
        QTest::addRow("nothing") << StoreData{} << 1;
    }
    // Written a piece at a time, the payload is byte for byte the text made at once, and each
    // piece is whole UTF-8, as the store checks it.
    void piecesMakeTheText()
    {
        QFETCH(StoreData, data);
        QFETCH(int, piece);
        std::string joined;
        QString broken;
        encodePayloadInPieces(data, [&](std::string_view text) {
            // Checked before appending, so joined.size() is the offset at which this piece begins.
            // Only the first broken piece is kept, since later ones could follow from it.
            if (broken.isEmpty() && !QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8())
                broken = QStringLiteral("piece at %1 is not whole UTF-8").arg(joined.size());
            // The view is copied at once, so the test does not rely on the writer's buffer after
            // the call returns.
            joined.append(text);
        }, size_t(piece));
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        const std::string whole = encodePayload(data);
        QVERIFY2(joined == whole, firstDifference(joined, whole).constData());
    }

    void unknownPayloadMembersAreKept_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // Each list is written even when empty, in this fixed order, and the text stops just
        // before the budget's value so that each row can add its own.
        const QByteArray empty = R"("bills":[],"reminders":[],"documents":[],"vehicles":[],"expenses":[],"incomeSources":[],"savingsGoals":[],"monthlyBudget":)";
        QTest::addRow("a newer version's list")
            << QByteArray(R"({"bills":[],"shoppingLists":[{"id":"l1","items":["milk"]}],"monthlyBudget":20})")
            << "{" + empty + R"(20.0,"shoppingLists":[{"id":"l1","items":["milk"]}]})";
        // The unknown members move behind the budget but keep their order, and b stays ahead of a
        // inside the first. savingsGoals is a known name, so its null turns into an empty list.
        QTest::addRow("around and between the lists, in order")
            << QByteArray(R"({"first":{"b":1,"a":2},"monthlyBudget":5.5,"second":"x","savingsGoals":null,"third":[null]})")
            << "{" + empty + R"(5.5,"first":{"b":1,"a":2},"second":"x","third":[null]})";
        // A null budget reads as zero and is written as a double, hence 0.0.
        QTest::addRow("known members null") << QByteArray(R"({"bills":null,"monthlyBudget":null,"vehicles":null})")
                                            << "{" + empty + "0.0}";
    }
    void unknownPayloadMembersAreKept()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        const StoreData data = readPayload(std::string_view(input.constData(), size_t(input.size())));
        QCOMPARE(QByteArray::fromStdString(encodePayload(data)), written);
        QCOMPARE(QByteArray::fromStdString(dataPayload(data).dump()), written);
        // Reading the written text again must give equal records, unknown members included, or
        // they would be lost or moved on a second save.
        QVERIFY(readPayload(encodePayload(data)) == data);
        // Equality sees them: a payload without them is another payload.
        StoreData without = data;
        // With the unknown members cleared the payloads may be equal only if there were none, as
        // in the row of known nulls.
        without.extra = Json();
        QCOMPARE(without == data, data.extra.is_null());
    }

    // readPayload makes each record as its object closes, without the whole tree: it must
    // give what readPayloadObject gives over the tree, payload or error, wherever in the
    // text the faults, repeats and unknown members stand.
    void streamedReadIsTheTreeRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");  // what the message holds; empty when it reads
        const QByteArray rent = R"({"id":"b1","name":"Rent","amount":900,"dueDate":"2025-03-01"})";
        const QByteArray gas = R"({"id":"b2","name":"Gas","amount":40,"dueDate":"2025-03-09"})";
        const QByteArray badBill = R"({"id":"b3","name":"Water","amount":"12","dueDate":"2025-03-01"})";
        const QByteArray lunch = R"({"id":"e1","amount":8.5,"date":"2025-03-02"})";
        const QByteArray badExpense = R"({"id":"e2","amount":3})";
        const QString billAmount = QStringLiteral("Bill \"amount\" is not a number");

        QTest::addRow("repeated list key: the last list wins")
                << "{\"bills\":[" + rent + "],\"monthlyBudget\":1,\"bills\":[" + gas + "," + rent + "]}" << QString();
        // The second list replaces the first together with its fault. A reader that makes records
        // on the way has already met the bad bill and must hold the error back until it knows no
        // later list takes its place.
        QTest::addRow("repeated list key: an unreadable list, then a readable one")
                << "{\"bills\":[" + badBill + "],\"bills\":[" + gas + "]}" << QString();
        QTest::addRow("repeated list key: a readable list, then an unreadable one")
                << "{\"bills\":[" + gas + "],\"bills\":[" + rent + "," + badBill + "]}" << billAmount;
        // The null counts as the last list, so the bill read before it must not survive.
        QTest::addRow("repeated list key: a list, then null") << "{\"bills\":[" + rent + "],\"bills\":null}" << QString();
        QTest::addRow("repeated list key: a list, then a number")
                << "{\"bills\":[" + rent + "],\"bills\":5}" << QStringLiteral("Payload \"bills\" not a list");
        QTest::addRow("repeated list key: an object, then a list")
                << "{\"bills\":{\"a\":[1]},\"bills\":[" + gas + "]}" << QString();
        QTest::addRow("unreadable last record after readable ones")
                << "{\"bills\":[" + rent + "," + gas + "," + badBill + "],\"monthlyBudget\":3}" << billAmount;
        QTest::addRow("last element not an object after readable ones")
                << "{\"expenses\":[" + lunch + "," + lunch + ",[" + lunch + "]]}"
                << QStringLiteral("Payload \"expenses\" holds an element that is not an object");
        // The expenses stand first in the text, but bills are read first from a tree, so the
        // bill's fault is the one to report.
        QTest::addRow("faults in two lists: the list read first names it, wherever it stands")
                << "{\"expenses\":[" + badExpense + "],\"bills\":[" + badBill + "]}" << billAmount;
        QTest::addRow("a list that is not a list after an unreadable record of an earlier list")
                << "{\"reminders\":7,\"bills\":[" + badBill + "]}" << billAmount;
        // The tree reader parses the whole text before it looks at a record, so a syntax error
        // further on outranks the bad bill already passed.
        QTest::addRow("a record fault, then text that is not JSON")
                << "{\"bills\":[" + badBill + "],\"expenses\":[" + lunch + ",]}" << QStringLiteral("parse error");
        QTest::addRow("a record fault, then nesting too deep")
                << "{\"bills\":[" + badBill + "],\"sync\":" + nested(70, "") + "}"
                << QStringLiteral("JSON nests deeper than 64 levels");
        // The payload, its list and the record are three levels; 63 more make 66, one beyond what
        // passes.
        QTest::addRow("nesting too deep inside a record")
                << "{\"bills\":[" + rent + ",{\"id\":\"b\",\"x\":" + nested(63, "") + "}]}"
                << QStringLiteral("JSON nests deeper than 64 levels");
        QTest::addRow("a list fault, then a budget that is not a number")
                << "{\"expenses\":[" + badExpense + "],\"monthlyBudget\":\"9\"}"
                << QStringLiteral("DailyExpense \"date\" is missing");
        QTest::addRow("a budget that is not a number after readable lists")
                << "{\"bills\":[" + rent + "],\"monthlyBudget\":[]}"
                << QStringLiteral("Payload \"monthlyBudget\" is not a number");
        QTest::addRow("unknown and repeated members inside streamed records")
                << QByteArray(R"({"bills":[{"id":"b","later":{"x":[1,{"y":null}]},"name":"n","amount":1,)"
                              R"("dueDate":"2025-03-01","later":"last","name":"m","paymentHistory":[{"paidAt":)"
                              R"("2025-02-01","dueDate":"2025-02-01","amount":5,"ref":7}]}],)"
                              R"("expenses":[{"id":"e","date":"2025-03-01","z":1,"a":2}]})")
                << QString();
        QTest::addRow("unknown payload members between, around and repeating past the lists")
                << "{\"a\":1,\"bills\":[" + rent + "],\"b\":{\"bills\":[1]},\"a\":2,\"expenses\":[],\"c\":[3]}"
                << QString();
        // The name counts only directly under the payload. Here bills and expenses belong to sync
        // and are kept as they are, though neither would do as a list of records.
        QTest::addRow("a list's key inside an unknown member is not the payload's list")
                << QByteArray(R"({"sync":{"bills":[1,{"id":5}],"expenses":"x"}})") << QString();
        QTest::addRow("records at the top level are no payload")
                << "[" + rent + "]" << QStringLiteral("Payload is not a JSON object");
        QTest::addRow("a list at the top level with a list's key inside")
                << QByteArray(R"([{"bills":[1]}])") << QStringLiteral("Payload is not a JSON object");
        // Short texts are shared between records while a payload is read: more distinct
        // texts than the sharing keeps, repeats far apart, texts at and past its length,
        // empty texts, and texts that differ only in their last byte.
        QByteArray texts = R"({"expenses":[)";
        for (int i = 0; i < 1200; ++i) {
            // The first third gives 400 distinct short texts; the second gives 22 to 25 x's and a
            // digit, so texts of equal length differ in the last byte alone; the last alternates
            // between empty and a text with a two-byte letter. Category and notes share each
            // value, so every text also comes twice in a row.
            const QByteArray category = i % 3 == 0   ? "c" + QByteArray::number(i % 700)
                                        : i % 3 == 1 ? QByteArray(22 + i % 4, 'x') + QByteArray::number(i % 10)
                                                     : QByteArray(i % 2 ? "" : "Zo\u00eb");
            texts += i ? "," : "";
            texts += "{\"id\":\"e" + QByteArray::number(i) + "\",\"date\":\"2025-03-01\",\"category\":\""
                     + category + "\",\"notes\":\"" + category + "\"}";
        }
        QTest::addRow("many distinct and repeated short texts") << texts + "]}" << QString();
        QTest::addRow("every list, each empty or null") << QByteArray(
                R"({"bills":[],"reminders":null,"documents":[],"vehicles":null,"expenses":[],"incomeSources":[],)"
                R"("savingsGoals":null})") << QString();
    }
    void streamedReadIsTheTreeRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const std::string_view view(text.constData(), size_t(text.size()));
        std::optional<StoreData> tree;
        QString treeError;
        try {
            // The reference route: the full tree first, then the records from it.
            tree = readPayloadObject(parseJsonText(view));
        } catch (const RecordError &e) {
            treeError = e.message();
        }
        std::optional<StoreData> streamed;
        QString streamedError;
        try {
            streamed = readPayload(view);
        } catch (const RecordError &e) {
            streamedError = e.message();
        }
        // Compared before the outcome is looked at, so the full messages must agree, with any
        // position they name, and a reader that fails alone is caught here.
        QCOMPARE(streamedError, treeError);
        if (error.isEmpty()) {
            QCOMPARE(streamedError, QString());
            QVERIFY(streamed && tree);
            QCOMPARE(*streamed, *tree);
            // Equality may pass over kinds of number, such as 1 and 1.0; the written bytes do not.
            QCOMPARE(encodePayload(*streamed), encodePayload(*tree));
        } else {
            // The row holds only part of the message, as a parse error adds details of its own.
            QVERIFY2(streamedError.contains(error), qPrintable(streamedError));
        }
    }

    // The on-demand read is checked against the read through trees: whatever it reads, the
    // other reads the same, byte for byte on writing back; whatever it leaves, the other
    // answers. It must take what this version writes, or it only ever costs time.
    void onDemandReadIsTheTreeRead_data()
    {
        // The flag is checked both ways. A false row does not mean that the text is bad: some are
        // valid payloads that the on-demand read leaves to the trees.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");  // whether the on-demand read must read it itself
        const QByteArray rent = R"({"id":"b1","name":"Rent","amount":900,"dueDate":"2025-03-01"})";
        QTest::addRow("household") << QByteArray::fromStdString(encodePayload(generateHousehold(60, 4, 5, today)))
                                   << true;
        // Lists this large are each read on a thread of their own.
        const QByteArray large = QByteArray::fromStdString(encodePayload(generateHousehold(1500, 6, 9, today)));
        QTest::addRow("household read on several threads") << large << true;
        // chopped(1) takes off the closing brace so that more members can follow. The later null
        // must win over income sources that another thread may still be reading.
        QTest::addRow("a list read on a thread, then given again as null")
                << large.chopped(1) + ",\"incomeSources\":null}" << true;
        QTest::addRow("a list read on a thread, given again")
                << large.chopped(1) + ",\"bills\":[" + rent + "]}" << true;
        QTest::addRow("an unreadable record at the end of a list read on a thread")
                << QByteArray(large).replace("\"vehicles\":[", "\"vehicles\":[{\"id\":\"v\",\"mileage\":0.5},")
                << false;
        QTest::addRow("an element that is not an object in a list read on a thread")
                << QByteArray(large).replace("\"bills\":[", "\"bills\":[7,") << false;
        // The cut falls 4000 bytes past the key, inside the documents, so that list has no end for
        // a reader to find.
        QTest::addRow("a list read on a thread cut short")
                << large.left(large.indexOf("\"documents\":") + 4000) << false;
        QTest::addRow("unknown members everywhere") << QByteArray::fromStdString(encodePayload(withUnknownMembers()))
                                                    << true;
        QTest::addRow("awkward numbers") << QByteArray::fromStdString(encodePayload(awkwardNumbers())) << true;
        // The origins are filled in part: both texts, only the first, only the second, and both
        // awkward. An empty half must come back the same from either reader.
        QTest::addRow("imported movements") << QByteArray::fromStdString(encodePayload([] {
            StoreData data = generateHousehold(3, 2, 9, today);
            data.expenses[0].origin = {QStringLiteral("FIT-1"), QStringLiteral("acct")};
            data.expenses[1].origin = {QStringLiteral("hash:ab"), {}};
            data.bills[0].paymentHistory[0].origin = {{}, QStringLiteral("acct")};
            data.incomeSources[0].receipts[1].origin = {awkwardText(), awkwardText()};
            return data;
        }())) << true;

        QTest::addRow("awkward texts") << QByteArray::fromStdString(encodePayload([] {
            StoreData data;
            data.expenses = {{awkwardText(), awkwardText(), 1.5, today, awkwardText(), awkwardText()}};
            return data;
        }())) << true;
        // The repeated x keeps its last value, whose numbers try each kind: a negative zero, the
        // largest unsigned 64-bit number, and 1e2, which is a double though it is whole.
        QTest::addRow("repeats, nulls and a newer list")
                << "{\"bills\":[" + rent + "],\"x\":1,\"bills\":null,\"x\":[-0,0,-1,18446744073709551615,1e2],"
                   "\"monthlyBudget\":null,\"monthlyBudget\":7}"
                << true;
        // The later list would replace this one, but the text as a whole is still not JSON. The
        // replaced list may therefore not be skipped unread.
        QTest::addRow("a list given again after one that is not JSON")
                << QByteArray(R"({"bills":[{"id":"b1","name","amount":1}],"bills":[]})") << false;
        // The trees read this one, as the later list wins. The on-demand read stops at the
        // unreadable bill and leaves the text to them.
        QTest::addRow("a list given again after one with an unreadable record")
                << "{\"bills\":[{\"id\":\"b\"}],\"bills\":[" + rent + "]}" << false;
        // A record read from the text itself meets each member once; what the tree keeps of
        // a repeated key (its first place, its last value) is the tree reader's to give.
        QTest::addRow("repeated key inside a record")
                << QByteArray(R"({"bills":[{"id":"b","name":"n","amount":1,"dueDate":"2025-03-01","k":1,"name":"m","k":2}]})")
                << false;
        QTest::addRow("repeated known key inside a record, every member read")
                << QByteArray(R"({"expenses":[{"id":"e","date":"2025-03-01","id":"f"}]})") << false;
        QTest::addRow("repeated key inside a nested record")
                << "{\"bills\":[" + rent.chopped(1) + R"(,"paymentHistory":[{"paidAt":"2025-03-01","dueDate":"2025-03-01","amount":1,"amount":2}]}]})"
                << false;
        QTest::addRow("repeated key in an unknown member's object")
                << QByteArray(R"({"expenses":[{"id":"e","date":"2025-03-01","x":{"a":1,"b":2,"a":3}}]})") << false;
        QTest::addRow("unknown members nested in a history entry")
                << "{\"bills\":[" + rent.chopped(1) + R"(,"paymentHistory":[{"paidAt":"2025-03-01","dueDate":"2025-03-01","amount":1,"z":{"q":[1,"t",null,true,-2.5]}}],"y":[]}]})"
                << true;
        // Members the field rules keep as unreadable, or read by a rule beyond the plain one.
        QTest::addRow("an optional date that is no date")
                << QByteArray(R"({"savingsGoals":[{"id":"g","targetDate":"soon"}]})") << false;
        QTest::addRow("an amount that is a text")
                << QByteArray(R"({"expenses":[{"id":"e","date":"2025-03-01","amount":"12"}]})") << false;
        QTest::addRow("a mileage with a fraction")
                << QByteArray(R"({"vehicles":[{"id":"v","mileage":1200.7}]})") << false;
        QTest::addRow("warning days with a fraction")
                << QByteArray(R"({"reminders":[{"id":"r","title":"t","when":"2025-03-01T10:00:00","warningMinutes":[60,1.5]}]})")
                << false;
        QTest::addRow("a tag that is a number")
                << QByteArray(R"({"documents":[{"id":"d","name":"n","path":"/p","addedAt":"2025-03-01","tags":["a",3," "]}]})")
                << false;
        // A tag that is blank once trimmed is left out, so " " and "" go, but " b " is kept with
        // its spaces.
        QTest::addRow("blank tags dropped, kept ones untrimmed")
                << QByteArray(R"({"documents":[{"id":"d","name":"n","path":"/p","addedAt":"2025-03-01","tags":["a"," ",""," b "]}]})")
                << true;
        // One bill has only the old flag, the other has it beside a recurrence; the on-demand read
        // must apply the same rule to both as the trees do.
        QTest::addRow("a legacy recurring flag")
                << QByteArray(R"({"bills":[{"id":"b","name":"Gas","amount":1,"dueDate":"2025-03-01","recurring":false},)"
                              R"({"id":"c","name":"n","amount":1,"dueDate":"2025-03-01","recurrence":"weekly","recurring":true}]})")
                << true;
        QTest::addRow("a history entry that is not an object")
                << "{\"bills\":[" + rent.chopped(1) + R"(,"paymentHistory":[1]}]})" << false;
        QTest::addRow("a flag that is a number")
                << QByteArray(R"({"reminders":[{"id":"r","title":"t","when":"2025-03-01T10:00:00","done":1}]})") << false;
        // Valid JSON, but not in the compact form that the writers here produce, so it is left to
        // the trees.
        QTest::addRow("whitespace between tokens") << QByteArray("{ \"bills\" : [ ] ,\n\"monthlyBudget\":\t3 }") << false;
        QTest::addRow("a control byte in a text") << QByteArray("{\"x\":\"a\tb\"}") << false;
        QTest::addRow("a lone low surrogate") << QByteArray(R"({"x":"\udc00"})") << false;
        QTest::addRow("a lone high surrogate") << QByteArray(R"({"x":"\ud800x"})") << false;
        // Two escapes make one character, U+1F642, so they have to be joined before being turned
        // into UTF-8.
        QTest::addRow("a surrogate pair") << QByteArray(R"({"x":"\ud83d\ude42"})") << true;
        // This is 2 to the power 64, one more than the largest unsigned 64-bit number, so it no
        // longer fits an integer.
        QTest::addRow("a whole number past 64 bits") << QByteArray(R"({"x":18446744073709551616})") << false;
        QTest::addRow("a number past a double") << QByteArray(R"({"x":1e400})") << false;
        QTest::addRow("a leading zero") << QByteArray(R"({"x":01})") << false;
        QTest::addRow("text after the payload") << QByteArray(R"({"bills":[]}{})") << false;
        QTest::addRow("a brace too many") << QByteArray(R"({"bills":[]}})") << false;
        QTest::addRow("cut short") << QByteArray(R"({"bills":[{"id":"b1")") << false;
        QTest::addRow("not an object") << QByteArray("[]") << false;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("an unreadable record") << QByteArray(R"({"bills":[{"id":"b"}]})") << false;
        QTest::addRow("a list that is not a list") << QByteArray(R"({"bills":{}})") << false;
        // Within the depth that the tree parser allows and so still readable, unlike the 70 levels
        // in the next row; the on-demand read gives up earlier.
        QTest::addRow("deep in an unknown member") << "{\"x\":" + nested(40, "") + "}" << false;
        QTest::addRow("too deep") << "{\"x\":" + nested(70, "") + "}" << false;
        QTest::addRow("invalid UTF-8") << QByteArray("{\"x\":\"\xff\"}") << false;
        QTest::addRow("a bad literal") << QByteArray(R"({"x":nul})") << false;
    }
    void onDemandReadIsTheTreeRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        const std::string_view view(text.constData(), size_t(text.size()));
        const std::optional<StoreData> onDemand = readPayloadOnDemand(view);
        QCOMPARE(onDemand.has_value(), taken);
        std::optional<StoreData> trees;
        QString treesError;
        try {
            trees = readPayloadWithTrees(view);
        } catch (const RecordError &e) {
            treesError = e.message();
        }
        if (onDemand) {
            // The rule runs one way: what the on-demand read accepts the trees must accept, while
            // a text it leaves may be readable or not.
            QVERIFY2(trees, qPrintable(treesError));
            QCOMPARE(*onDemand, *trees);
            QCOMPARE(encodePayload(*onDemand), encodePayload(*trees));
        }
        // readPayload answers as the read through trees does, either way.
        QString error;
        try {
            const StoreData read = readPayload(view);
            // Without a result from the trees there is nothing to compare with, so a text read by
            // readPayload alone fails here instead of reaching an empty optional.
            QVERIFY(trees);
            QCOMPARE(encodePayload(read), encodePayload(*trees));
        } catch (const RecordError &e) {
            error = e.message();
        }
        QCOMPARE(error, treesError);
        // Read in place, with the padding in the buffer, it is the same.
        if (onDemand) {
            QByteArray padded = text;
            // Asks for at least 64 bytes beyond the text. The capacity passed below tells the
            // reader how much of the buffer belongs to it, so it can work there without a padded
            // copy.
            padded.reserve(text.size() + 64);
            QCOMPARE(readPayloadOnDemand(view.empty() ? view : std::string_view(padded.constData(), view.size()),
                                         size_t(padded.capacity())),
                     onDemand);
        }
    }

    // A loaded household keeps every history list for as long as it runs: each must hold
    // exactly its entries, whichever reader made it, or the spare room adds up per record.
    void historyListsHoldNoSpareRoom_data()
    {
        QTest::addColumn<bool>("onDemand");
        QTest::addColumn<int>("history");
        // A list that grows by doubling would hold 6 entries in room for 8, and 13 in room for 16,
        // so these lengths show spare room that a length of 8 would hide.
        for (const int history : {1, 6, 13}) {
            QTest::addRow("on demand, %d entries", history) << true << history;
            QTest::addRow("trees, %d entries", history) << false << history;
        }
    }
    void historyListsHoldNoSpareRoom()
    {
        QFETCH(bool, onDemand);
        QFETCH(int, history);
        const std::string text = encodePayload(generateHousehold(4, history, 3, today));
        // value() throws if the on-demand read declines, so the test cannot pass by falling back
        // to the trees.
        const StoreData data = onDemand ? readPayloadOnDemand(text).value() : readPayloadWithTrees(text);
        qsizetype entries = 0;
        QString spare;  // the first list with room to spare
        // Generic because the four histories hold different entry types. It keeps counting entries
        // after the first list with spare room, but reports only that one.
        const auto check = [&](const auto &list, const char *what) {
            entries += list.size();
            if (spare.isEmpty() && list.capacity() != list.size())
                spare = QStringLiteral("%1: %2 entries in room for %3")
                                .arg(QLatin1StringView(what)).arg(list.size()).arg(list.capacity());
        };
        for (const Bill &b : data.bills)
            check(b.paymentHistory, "payment history");
        for (const Vehicle &v : data.vehicles)
            check(v.serviceEntries, "service entries");
        for (const IncomeSource &s : data.incomeSources)
            check(s.receipts, "receipts");
        for (const SavingsGoal &g : data.savingsGoals)
            check(g.contributions, "contributions");
        // Without this, a household with no histories would pass with nothing checked.
        QVERIFY(entries > 0);
        QVERIFY2(spare.isEmpty(), qPrintable(spare));
    }

    // History entries stored without an id get one as they are read, on whichever thread
    // reads their list: no two may get the same.
    void idsMadeWhileReadingAreDistinct()
    {
        // The size matters: lists as large as these are read on threads of their own, which is
        // where ids made at the same moment could collide.
        StoreData data = generateHousehold(1500, 6, 9, today);
        for (IncomeSource &source : data.incomeSources) {
            for (IncomeReceipt &receipt : source.receipts)
                receipt.id.clear();
        }
        for (SavingsGoal &goal : data.savingsGoals) {
            for (SavingsContribution &contribution : goal.contributions)
                contribution.id.clear();
        }
        QByteArray text = QByteArray::fromStdString(encodePayload(data));
        // Counted in the text before the blanks are cut out, this is the number of ids the reader
        // will have to make.
        const qsizetype blanks = text.count("\"id\":\"\",");
        QVERIFY(blanks > 10000);
        // Removes the member altogether instead of leaving it blank. The pattern includes the
        // comma after it, so the object stays valid JSON.
        text.replace("\"id\":\"\",", "");
        const StoreData read = readPayload(std::string_view(text.constData(), size_t(text.size())));
        QSet<QString> ids;
        for (const IncomeSource &source : read.incomeSources) {
            for (const IncomeReceipt &receipt : source.receipts)
                ids.insert(receipt.id);
        }
        for (const SavingsGoal &goal : read.savingsGoals) {
            for (const SavingsContribution &contribution : goal.contributions)
                ids.insert(contribution.id);
        }
        QVERIFY(!ids.contains(QString()));
        // A set keeps a repeated id once, so it can only be as large as the number of blanks if no
        // two entries share an id.
        QCOMPARE(ids.size(), blanks);
    }

    void householdReadsBack()
    {
        const StoreData data = generateHousehold(300, 6, 11, today);
        QVERIFY(readPayload(encodePayload(data)) == data);
    }

    // parseJsonText builds its own tree: it must be the tree, and the error, that the
    // depth-checking Json::parse gave.
    void parsesAsTheCheckingParserDid_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("household") << QByteArray::fromStdString(encodePayload(generateHousehold(40, 3, 5, today)));
        QTest::addRow("empty object") << QByteArray("{}");
        // Covers the kinds that sameTree separates: -0 against -0.0, a whole 1.0, the largest
        // unsigned number and the lowest signed one.
        QTest::addRow("every kind of value")
            << QByteArray(R"([null,true,false,0,-0,-0.0,1.0,1.5e3,18446744073709551615,-9223372036854775808,"x",[],{}])");
        QTest::addRow("repeated key") << QByteArray(R"({"a":1,"b":{"c":2},"a":[3],"d":4,"b":null})");
        QByteArray many = "{";
        // i % 40 makes k0 to k9 come twice, and k0 a third time after the loop, so one object
        // holds repeats of both sorts among many single keys.
        for (int i = 0; i < 50; ++i)
            many += "\"k" + QByteArray::number(i % 40) + "\":" + QByteArray::number(i) + ",";
        many += "\"k0\":\"last\"}";
        QTest::addRow("repeated keys in a large object") << many;
        // An ordinary literal: moc misreads escaped quotes inside raw strings.
        QTest::addRow("brackets and quotes inside texts") << QByteArray("[\"[[[{{\", \"\\\"]]}\", \"\\\\\", {\"[\":\"{\"}]");
        // This row and the next three stand at the limit: an empty list or object on level 65
        // passes, but a value or a key inside it counts one deeper and does not.
        QTest::addRow("65 levels, empty") << nested(65, "");
        QTest::addRow("65 levels, empty object inside") << nested(64, "{}");
        QTest::addRow("65 levels holding a value") << nested(65, "1");
        QTest::addRow("65 levels holding a key") << nested(64, R"({"k":1})");
        QTest::addRow("66 levels") << nested(66, "");
        // The depth limit is reached before the x, so that is the error to give; in the next row
        // the doubled comma comes first and the syntax error wins.
        QTest::addRow("deep, then not JSON") << QByteArray(100, '[') + "x";
        QTest::addRow("not JSON, then deep") << QByteArray("[1,,") + QByteArray(100, '[');
        QTest::addRow("trailing text") << QByteArray("{} x");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"a\":1}");
        QTest::addRow("invalid UTF-8") << QByteArray("[\"\xff\"]");
        QTest::addRow("control character in a text") << QByteArray("[\"\x01\"]");
        QTest::addRow("cut off in a text") << QByteArray("{\"a\":\"abc");
        QTest::addRow("number out of range") << QByteArray("[1e400]");
    }
    void parsesAsTheCheckingParserDid()
    {
        QFETCH(QByteArray, text);
        const std::string_view view(text.constData(), size_t(text.size()));
        const std::variant<Json, QString> expected = checkingParse(view);
        std::variant<Json, QString> actual;
        try {
            actual = parseJsonText(view);
        } catch (const RecordError &error) {
            actual = error.message();
        }
        if (const QString *message = std::get_if<QString>(&expected)) {
            // The alternative held says which way it went: a text means refused. Checking it first
            // keeps std::get from throwing on the wrong one.
            QVERIFY2(std::holds_alternative<QString>(actual), "read text that was refused before");
            QCOMPARE(std::get<QString>(actual), *message);
        } else {
            if (const QString *message = std::get_if<QString>(&actual))
                QFAIL(qPrintable(QStringLiteral("refused text that was read before: ") + *message));
            // sameTree and not ==, so that a number read as another kind is caught.
            QVERIFY(sameTree(std::get<Json>(actual), std::get<Json>(expected)));
        }
    }
};

int main(int argc, char *argv[])
{
    // The core application is enough, as nothing here opens a window.
    QCoreApplication app(argc, argv);
    orbitra::test::initTestSupport();
    TestPayload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_payload.moc"
