/*
 * Feeds small statements, written out as bytes, to the readers for OFX, QFX, QIF and CSV and
 * compares what comes back. Results are flattened into short texts, so a row of test data shows a
 * whole transaction at a glance. Broken input must throw a StatementError whose message starts as
 * given, usually with the file name and line. CSV takes three steps: the bytes become a table, a
 * mapping of its columns is guessed or given, and the table is read with it. Many expected line
 * numbers count lines in the shared samples, so adding or removing a line there shifts them.
 */
#include "money/statementreaders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orbitra;

namespace {

// Shaped as UK banks and card issuers export them.
const QByteArray ofxSgml = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102
SECURITY:NONE
ENCODING:USASCII
CHARSET:1252
COMPRESSION:NONE
OLDFILEUID:NONE
NEWFILEUID:NONE

<OFX>
<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240131120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>
<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>
<STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID>400000<ACCTID>12345678<ACCTTYPE>CHECKING</BANKACCTFROM>
<BANKTRANLIST><DTSTART>20240101<DTEND>20240131
<STMTTRN>
<TRNTYPE>DEBIT
<DTPOSTED>20240115
<TRNAMT>-12,50
<FITID>A1
<NAME>TESCO STORES 2041
<MEMO>CARD PAYMENT
</STMTTRN>
<STMTTRN>
<TRNTYPE>DIRECTDEP
<DTPOSTED>20240120000000[+10:AEST]
<TRNAMT>1500.00
<FITID>A2
<MEMO>SALARY ACME LTD
</STMTTRN>
</BANKTRANLIST><LEDGERBAL><BALAMT>100<DTASOF>20240131</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>
</OFX>
)";

// Unlike the SGML sample, every element is closed, each transaction stands on one line (8 and 9),
// and the text is UTF-8.
const QByteArray ofxXml = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<?OFX OFXHEADER="200" VERSION="220" SECURITY="NONE" OLDFILEUID="NONE" NEWFILEUID="NONE"?>
<OFX>
<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><DTSERVER>20240131</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1>
<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>
<CCSTMTRS><CURDEF>GBP</CURDEF><CCACCTFROM><ACCTID>4929000011112222</ACCTID></CCACCTFROM>
<BANKTRANLIST><DTSTART>20240101</DTSTART><DTEND>20240131</DTEND>
<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240105</DTPOSTED><TRNAMT>-42.10</TRNAMT><FITID>C1</FITID><NAME>Café Nero</NAME><MEMO>Contactless</MEMO></STMTTRN>
<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20240112</DTPOSTED><TRNAMT>5.00</TRNAMT><FITID>C2</FITID><NAME>Refund</NAME></STMTTRN>
</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>
</OFX>
)";

// Its header is that of plain OFX. The INTU.BID element in the sign-on block is what marks it as
// QFX, even under a name ending in .ofx.
const QByteArray qfx = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102
SECURITY:NONE
ENCODING:USASCII
CHARSET:1252
COMPRESSION:NONE
OLDFILEUID:NONE
NEWFILEUID:NONE

<OFX>
<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240131<LANGUAGE>ENG<INTU.BID>12345</SONRS></SIGNONMSGSRSV1>
<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>
<STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID>200000<ACCTID>87654321<ACCTTYPE>SAVINGS</BANKACCTFROM>
<BANKTRANLIST><DTSTART>20240101<DTEND>20240131
<STMTTRN><TRNTYPE>INT<DTPOSTED>20240131<TRNAMT>3.27<FITID>Q1<NAME>INTEREST</STMTTRN>
</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>
</OFX>
)";

// Puts a second account's response after the first one's, inside the same bank message set. Both
// accounts have the same bank number and differ in account number and type.
QByteArray twoAccounts()
{
    QByteArray bytes = ofxSgml;
    const QByteArray second = R"(<STMTTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO</STATUS>
<STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID>400000<ACCTID>99990000<ACCTTYPE>SAVINGS</BANKACCTFROM>
<BANKTRANLIST><DTSTART>20240101<DTEND>20240131
<STMTTRN><TRNTYPE>XFER<DTPOSTED>20240102<TRNAMT>250.00<FITID>S1<NAME>FROM CURRENT</STMTTRN>
</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>)";
    bytes.replace("</STMTTRNRS></BANKMSGSRSV1>", "</STMTTRNRS>\n" + second);
    return bytes;
}

// Works on its own copy, so the shared samples stay as they are, and replaces every occurrence.
// The assertion stops a debug build when the text to replace is absent; otherwise a changed sample
// would leave a row testing the unbroken file.
QByteArray replaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    Q_ASSERT(bytes.contains(from));
    return bytes.replace(from, to);
}

const QByteArray qifDayMonth = "!Type:Bank\n"
                               "D25/01/2024\nT-12.50\nPTesco\nMWeekly shop\nLGroceries\n^\n"
                               "D03/02/2024\nT1,500.00\nPACME Ltd\nLSalary\nN1001\n^\n";

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table of
// rows for the slot of the same name without that ending.
class TestStatementReaders : public QObject {
    Q_OBJECT

private slots:
    void readsDates_data();
    void readsDates();
    void readsAmounts_data();
    void readsAmounts();
    void detectsFormatByContent_data();
    void detectsFormatByContent();
    void readsOfx_data();
    void readsOfx();
    void readsEachOfxAccountOnItsOwn();
    void readsLargeOfxInPartsInFileOrder();
    void refusesBrokenOfx_data();
    void refusesBrokenOfx();
    void readsQif_data();
    void readsQif();
    void qifWithBothDateOrdersAsks();
    void refusesBrokenQif_data();
    void refusesBrokenQif();
    void readsCsv_data();
    void readsCsv();
    void csvSaysWhatItCannotTell_data();
    void csvSaysWhatItCannotTell();
    void refusesBrokenCsv_data();
    void refusesBrokenCsv();
    void refusesFiles_data();
    void refusesFiles();
};

// Each text is read in both orders at once, since a single date often cannot tell which is meant.
// An invalid QDate in a column means the text gives no date in that order.
void TestStatementReaders::readsDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("dayMonth");
    QTest::addColumn<QDate>("monthDay");

    QTest::addRow("day first only") << "25/01/2024" << QDate(2024, 1, 25) << QDate();
    QTest::addRow("month first only") << "01/25/2024" << QDate() << QDate(2024, 1, 25);
    // The ambiguous case: 3 February or 2 March. Only other dates in the file, or the user, can
    // decide.
    QTest::addRow("both fit") << "03/02/2024" << QDate(2024, 2, 3) << QDate(2024, 3, 2);
    // A year in front or a month by name leaves no doubt about the order, so both readings are the
    // same day.
    QTest::addRow("iso") << "2024-01-25" << QDate(2024, 1, 25) << QDate(2024, 1, 25);
    QTest::addRow("iso with time") << "2024-01-25T10:30:00" << QDate(2024, 1, 25) << QDate(2024, 1, 25);
    QTest::addRow("dotted") << "25.01.2024" << QDate(2024, 1, 25) << QDate();
    QTest::addRow("named month") << "5 Mar 2024" << QDate(2024, 3, 5) << QDate(2024, 3, 5);
    QTest::addRow("named month, dashes, short year") << "05-Mar-24" << QDate(2024, 3, 5) << QDate(2024, 3, 5);
    QTest::addRow("month name first") << "March 5, 2024" << QDate(2024, 3, 5) << QDate(2024, 3, 5);
    // Two-digit years turn over between 68 and 69: 68 is 2068, while 69 is 1969.
    QTest::addRow("two-digit year 68") << "1/2/68" << QDate(2068, 2, 1) << QDate(2068, 1, 2);
    QTest::addRow("two-digit year 69") << "1/2/69" << QDate(1969, 2, 1) << QDate(1969, 1, 2);
    // An apostrophe puts the year in the 2000s, so '99 is 2099 here although a plain 99 would be
    // 1999.
    QTest::addRow("quicken apostrophe") << "1/25'99" << QDate() << QDate(2099, 1, 25);
    // A space may pad a one-digit year after the apostrophe, as in ' 4 for 2004. Without the
    // apostrophe, a one-digit year is refused further down.
    QTest::addRow("quicken apostrophe, spaced digit") << " 1/25' 4" << QDate() << QDate(2004, 1, 25);
    QTest::addRow("ofx compact") << "20240229" << QDate(2024, 2, 29) << QDate(2024, 2, 29);
    // Neither order works: 2023 has no 29 February, and there is no month 29. Such a date is
    // refused, not moved on to 1 March.
    QTest::addRow("no 29 Feb in 2023") << "29/02/2023" << QDate() << QDate();
    QTest::addRow("31 Feb") << "2024-02-31" << QDate() << QDate();
    QTest::addRow("words") << "yesterday" << QDate() << QDate();
    QTest::addRow("one-digit year without apostrophe") << "1/2/4" << QDate() << QDate();
    QTest::addRow("four fields") << "1/2/3/2024" << QDate() << QDate();
}

void TestStatementReaders::readsDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, dayMonth);
    QFETCH(QDate, monthDay);
    // A missing reading becomes an invalid QDate, which equals the invalid date in the row, so one
    // comparison covers both outcomes.
    const DateReading reading = readStatementDate(text);
    QCOMPARE(reading.dayMonth.value_or(QDate()), dayMonth);
    QCOMPARE(reading.monthDay.value_or(QDate()), monthDay);
}

void TestStatementReaders::readsAmounts_data()
{
    // The decimal mark is given with each text, because the same characters can mean different
    // amounts: a dot separates thousands once the mark is a comma.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<double>("amount");  // NaN: refused
    QTest::addColumn<QString>("error");

    // NaN cannot be a real amount, so it can mark the rows that must be refused.
    const double no = qQNaN();
    QTest::addRow("plain") << "-12.50" << "." << -12.5 << "";
    QTest::addRow("thousands") << "1,234.56" << "." << 1234.56 << "";
    // With a comma as the mark the dot groups thousands, and a single decimal is enough: -1234.5.
    QTest::addRow("decimal comma, dot thousands") << "-1.234,5" << "," << -1234.5 << "";
    QTest::addRow("pound sign after minus") << "-£7.99" << "." << -7.99 << "";
    QTest::addRow("pound sign before minus") << "£-7.99" << "." << -7.99 << "";
    // Brackets around an amount and a minus after it both mean money out.
    QTest::addRow("brackets") << "(20.00)" << "." << -20.0 << "";
    QTest::addRow("trailing minus") << "20.00-" << "." << -20.0 << "";
    QTest::addRow("plus") << "+3" << "." << 3.0 << "";
    // Twelve digits before the decimals is the most that is read; the next row has thirteen and is
    // out of range.
    QTest::addRow("twelve digits") << "999999999999.99" << "." << 999999999999.99 << "";
    QTest::addRow("thirteen digits") << "1000000000000" << "." << no << "out of range";
    QTest::addRow("three decimals") << "1.234" << "." << no << "more than two decimals";
    // The digits are counted, whatever their value: 1.000 is refused too, since it might have been
    // meant as one thousand.
    QTest::addRow("three zero decimals") << "1.000" << "." << no << "more than two decimals";
    // With a point as the mark a comma can only group thousands, so it needs three digits after
    // it. Reading 1,5 as 15 or as 1.5 would be a guess.
    QTest::addRow("comma is thousands in point mode") << "1,5" << "." << no << "not a number";
    QTest::addRow("bad grouping") << "12,34.00" << "." << no << "not a number";
    QTest::addRow("two marks") << "1.2.3" << "." << no << "not a number";
    // The last character is a capital letter O, not a zero. Nothing is read from the part before
    // it.
    QTest::addRow("letters") << "12.5O" << "." << no << "not a number";
    QTest::addRow("empty") << "  " << "." << no << "no amount";
    QTest::addRow("only a sign") << "-" << "." << no << "not a number";
    // Digits of other scripts are refused, although Unicode counts them as digits.
    QTest::addRow("arabic-indic digits") << "\u0661\u0662" << "." << no << "not a number";
}

void TestStatementReaders::readsAmounts()
{
    QFETCH(QString, text);
    QFETCH(QString, mark);
    QFETCH(double, amount);
    QFETCH(QString, error);
    QString why;
    const std::optional<double> read = readStatementAmount(text, mark.front(), &why);
    // NaN never equals anything, itself included, so it has to be asked for with qIsNaN.
    if (qIsNaN(amount)) {
        QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        QVERIFY2(why.contains(error), qPrintable(why));
        // The message must quote the text as it stands in the file, so that a user can find it.
        // For the blank row the trimmed text is empty and this check passes anyway.
        QVERIFY2(why.contains(text.trimmed()), qPrintable(why));
    } else {
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(*read, amount);
    }
}

// The content decides the format and a misleading file name does not change it. The name matters
// only between OFX and QFX, which can have the same content.
void TestStatementReaders::detectsFormatByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("format");

    QTest::addRow("ofx 1") << ofxSgml << "statement.txt" << "OFX";
    QTest::addRow("ofx 2") << ofxXml << "statement.xml" << "OFX";
    QTest::addRow("qfx by its intuit id") << qfx << "statement.ofx" << "QFX";
    // The same bytes as in the first row. Only the ending makes this QFX, and its capitals do not
    // matter.
    QTest::addRow("qfx by name") << ofxSgml << "Statement.QFX" << "QFX";
    // Neither a header nor a complete document is needed: an OFX element after leading line breaks
    // is enough.
    QTest::addRow("bare ofx element") << QByteArray("\r\n<OFX><SIGNONMSGSRSV1>") << "x" << "OFX";
    QTest::addRow("qif") << qifDayMonth << "statement.csv" << "QIF";
    QTest::addRow("qif with bom and account list") << QByteArray("\xEF\xBB\xBF!Account\nNCurrent\n^\n") << "x.qif"
                                                   << "QIF";
    QTest::addRow("csv named ofx") << QByteArray("Date,Description,Amount\n") << "statement.ofx" << "CSV";
    // What is recognised as neither OFX nor QIF falls to CSV, even XML in a file named .ofx.
    QTest::addRow("xml that is not ofx") << QByteArray("<?xml version=\"1.0\"?><rss/>") << "x.ofx" << "CSV";
}

void TestStatementReaders::detectsFormatByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, format);
    QCOMPARE(formatName(detectStatementFormat(bytes, fileName)), format);
}

void TestStatementReaders::readsOfx_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("lines");  // id|date|amount|name|memo|type|line

    // The sample writes its first amount as -12,50, so a decimal comma must be read in OFX as
    // well. The last field is the line of the opening STMTTRN tag, 16 and 24 here.
    QTest::addRow("ofx 1 sgml, bank")
        << ofxSgml << "OFX" << "Bank account ending 5678"
        << QStringList{"A1|2024-01-15|-12.5|TESCO STORES 2041|CARD PAYMENT|DEBIT|16",
                       // The day as written, though its zone puts it on the 19th in London; no name: the memo.
                       "A2|2024-01-20|1500|SALARY ACME LTD||DIRECTDEP|24"};
    // The card number gives the label its last four digits, and the account element makes it a
    // credit card.
    QTest::addRow("ofx 2 xml, credit card")
        << ofxXml << "OFX" << "Credit card ending 2222"
        << QStringList{"C1|2024-01-05|-42.1|Café Nero|Contactless|DEBIT|8", "C2|2024-01-12|5|Refund||CREDIT|9"};
    QTest::addRow("qfx") << qfx << "QFX" << "Savings account ending 4321"
                         << QStringList{"Q1|2024-01-31|3.27|INTEREST||INT|16"};
    // The header names character set 1252, in which the single byte E9 is é.
    QTest::addRow("windows-1252 names")
        << replaced(ofxSgml, "TESCO STORES 2041", "Caf\xE9 Rouge") << "OFX" << "Bank account ending 5678"
        << QStringList{"A1|2024-01-15|-12.5|Café Rouge|CARD PAYMENT|DEBIT|16",
                       "A2|2024-01-20|1500|SALARY ACME LTD||DIRECTDEP|24"};
}

void TestStatementReaders::readsOfx()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QString, label);
    QFETCH(QStringList, lines);
    const QList<StatementAccount> accounts = readOfxStatement(bytes, QStringLiteral("statement.ofx"));
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts[0].format, format);
    QCOMPARE(accounts[0].label, label);
    QStringList read;
    // QString::number gives six significant digits and drops trailing zeros, so -12.50 is written
    // -12.5 and 1500.00 is written 1500 in the rows. The line number is an integer and needs an
    // arg call of its own.
    for (const StatementLine &line : accounts[0].lines)
        read << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(line.transactionId, line.date.toString(Qt::ISODate), QString::number(line.amount), line.name,
                         line.memo, line.type)
                    .arg(line.sourceLine);
    QCOMPARE(read, lines);
}

// Both accounts share a bank number, so their ids must differ by the account number. Otherwise
// transactions of one could be taken for those of the other.
void TestStatementReaders::readsEachOfxAccountOnItsOwn()
{
    const QList<StatementAccount> accounts = readOfxStatement(twoAccounts(), QStringLiteral("both.ofx"));
    QCOMPARE(accounts.size(), 2);
    QCOMPARE(accounts[0].label, QStringLiteral("Bank account ending 5678"));
    QCOMPARE(accounts[0].lines.size(), 2);
    QCOMPARE(accounts[1].label, QStringLiteral("Savings account ending 0000"));
    QCOMPARE(accounts[1].lines.size(), 1);
    QCOMPARE(accounts[1].lines[0].transactionId, QStringLiteral("S1"));
    QVERIFY(accounts[0].id != accounts[1].id);
}

void TestStatementReaders::readsLargeOfxInPartsInFileOrder()
{
    // More transactions than libofx is given at once, across two accounts, the second's list
    // split between parts.
    auto list = [](const QByteArray &prefix, int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240115<TRNAMT>-" + QByteArray::number(i % 100) + ".25<FITID>"
                   + prefix + QByteArray::number(i) + "<NAME>N" + QByteArray::number(i)
                   + "</STMTTRN>\n";
        return out;
    };
    const QByteArray bytes = "OFXHEADER:100\n\n<OFX><BANKMSGSRSV1>\n"
                             "<STMTTRNRS><STMTRS><BANKACCTFROM><BANKID>1<ACCTID>11111111<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                             "<BANKTRANLIST>\n" + list("A", 2300) + "</BANKTRANLIST></STMTRS></STMTTRNRS>\n"
                             "<STMTTRNRS><STMTRS><BANKACCTFROM><BANKID>1<ACCTID>22222222<ACCTTYPE>SAVINGS</BANKACCTFROM>\n"
                             "<BANKTRANLIST>\n" + list("B", 900) + "</BANKTRANLIST></STMTRS></STMTTRNRS>\n"
                             "</BANKMSGSRSV1></OFX>\n";
    const QList<StatementAccount> accounts = readOfxStatement(bytes, QStringLiteral("big.ofx"));
    QCOMPARE(accounts.size(), 2);
    QCOMPARE(accounts[0].lines.size(), 2300);
    QCOMPARE(accounts[1].lines.size(), 900);
    int line = 0;
    for (int a = 0; a < 2; ++a) {
        for (int i = 0; i < accounts[a].lines.size(); ++i) {
            const StatementLine &read = accounts[a].lines[i];
            QCOMPARE(read.transactionId, QString(QChar(a == 0 ? u'A' : u'B')) + QString::number(i));
            QCOMPARE(read.name, QStringLiteral("N") + QString::number(i));
            // Transaction 137 has -37.25. Quarters are exact in binary, so rounding plays no part
            // here.
            QCOMPARE(read.amount, -(i % 100) - 0.25);
            QVERIFY(read.sourceLine > line);
            line = read.sourceLine;
        }
    }
}

// Each row breaks a working sample in one place where it can, so that the message can be traced to
// that change. Faults in one transaction give a line; faults of the whole file give only its name.
void TestStatementReaders::refusesBrokenOfx_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::addRow("cut short") << ofxSgml.first(ofxSgml.indexOf("<FITID>A2"))
                               << "bank.ofx, line 27: the file ends before </OFX>";
    // The line break is part of the searched text, so only the posting date is changed.
    QTest::addRow("date that does not exist") << replaced(ofxSgml, "20240115\n", "20240231\n")
                                              << "bank.ofx, line 18: the date posted 20240231 does not exist.";
    QTest::addRow("three decimals") << replaced(ofxSgml, "-12,50", "-12.505")
                                    << "bank.ofx, line 19: the amount -12.505 has more than two decimals.";
    QTest::addRow("amount out of range") << replaced(ofxSgml, "-12,50", "-12345678901234")
                                         << "bank.ofx, line 19: the amount -12345678901234 is out of range.";
    QTest::addRow("no amount") << replaced(ofxSgml, "<TRNAMT>-12,50\n", "")
                               << "bank.ofx, line 16: the transaction has no amount (TRNAMT).";
    QTest::addRow("no name and no memo") << replaced(ofxSgml, "<NAME>TESCO STORES 2041\n<MEMO>CARD PAYMENT\n", "")
                                         << "bank.ofx, line 16: the transaction has neither a name nor a memo.";
    // Renames both opening tags, so no transaction is left to read. An empty result is refused, so
    // that it cannot pass for a statement without activity.
    QTest::addRow("no transactions") << replaced(ofxSgml, "<STMTTRN>", "<XSTMTTRN>")
                                     << "bank.ofx: holds no bank or credit-card transactions.";
    QTest::addRow("investment") << replaced(ofxSgml, "<BANKMSGSRSV1>", "<INVSTMTMSGSRSV1>")
                                << "bank.ofx, line 13: investment statements are not read";
    // An aggregate left open: libofx reads the transactions after it into it.
    QTest::addRow("unclosed transaction") << replaced(ofxSgml, "<MEMO>CARD PAYMENT\n</STMTTRN>", "<MEMO>CARD PAYMENT\n")
                                          << "bank.ofx, line 16: the transaction here could not be read.";
    // Here the opening tags are dropped but the fields stay, so there is transaction data that
    // belongs to no element. It has to be reported, not lost.
    QTest::addRow("transaction without its opening tag")
        << replaced(ofxXml, "<STMTTRN><TRNTYPE>DEBIT", "<TRNTYPE>DEBIT").replace("<STMTTRN><TRNTYPE>CREDIT", "<TRNTYPE>CREDIT")
        << "bank.ofx: holds a transaction outside any <STMTTRN> element.";
    QTest::addRow("header and garbage") << QByteArray("OFXHEADER:100\n\n\x01\x02garbage")
                                        << "bank.ofx: has no <OFX> element";
}

void TestStatementReaders::refusesBrokenOfx()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // If the reader returns, QFAIL fails the row. The row holds only the beginning of the message,
    // which leaves room for advice after it.
    try {
        readOfxStatement(bytes, QStringLiteral("bank.ofx"));
        QFAIL("read");
    } catch (const StatementError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
}

void TestStatementReaders::readsQif_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("accounts");  // label: date|amount|name|memo|number|line, …

    // The number after N ends up in the type field, while the category after L appears nowhere in
    // the result.
    QTest::addRow("day-month bank")
        << qifDayMonth
        << QStringList{"Bank account: 2024-01-25|-12.5|Tesco|Weekly shop||2, "
                       "2024-02-03|1500|ACME Ltd||1001|8"};
    // The amount may stand under U instead of T. A transaction with only a memo takes it as its
    // name, and the memo is then left empty. The 25 in the first date settles month first for
    // both.
    QTest::addRow("month-day credit card, apostrophe years, CRLF")
        << QByteArray("!Type:CCard\r\nD1/25'24\r\nU-9.99\r\nPNetflix\r\n^\r\nD2/ 3'24\r\nT-1.00\r\nMFee only\r\n^\r\n")
        << QStringList{"Credit card: 2024-01-25|-9.99|Netflix|||2, 2024-02-03|-1|Fee only|||6"};
    QTest::addRow("two-digit years, day first, lists skipped")
        << QByteArray("!Type:Cat\nNGroceries\nE\n^\n!Type:Bank\nD31/12/99\nT5\nPOld\n^\nD01/01/00\nT6\nPNew\n^\n")
        << QStringList{"Bank account: 1999-12-31|5|Old|||6, 2000-01-01|6|New|||10"};
    // The list between the two AutoSwitch lines only declares accounts and opens none. A later
    // !Account block names the account of the !Type section after it.
    QTest::addRow("named accounts")
        << QByteArray("!Option:AutoSwitch\n!Account\nNCurrent\nTBank\n^\nNVisa\nTCCard\n^\n!Clear:AutoSwitch\n"
                      "!Account\nNCurrent\nTBank\n^\n!Type:Bank\nD13/01/2024\nT-1\nPA\n^\n"
                      "!Account\nNVisa\nTCCard\n^\n!Type:CCard\nD14/01/2024\nT-2\nPB\n^\n")
        << QStringList{"Current: 2024-01-13|-1|A|||15", "Visa: 2024-01-14|-2|B|||24"};
    // QIF does not state its encoding. A lone E9 byte is not valid UTF-8, so the payee is read as
    // Windows-1252.
    QTest::addRow("windows-1252 payee")
        << QByteArray("!Type:Bank\nD13/01/2024\nT-3.20\nPCaf\xE9 Nero\n^\n")
        << QStringList{"Bank account: 2024-01-13|-3.2|Café Nero|||2"};
}

void TestStatementReaders::readsQif()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, accounts);
    QStringList read;
    for (const StatementAccount &account : readQifStatement(bytes, QStringLiteral("money.qif"))) {
        QCOMPARE(account.format, QStringLiteral("QIF"));
        QStringList lines;
        for (const StatementLine &line : account.lines)
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(line.date.toString(Qt::ISODate), QString::number(line.amount), line.name, line.memo,
                              line.type)
                         .arg(line.sourceLine);
        read << account.label + QStringLiteral(": ") + lines.join(QStringLiteral(", "));
    }
    QCOMPARE(read, accounts);
}

// Every date in this file fits both orders, so the reader throws instead of choosing. Called again
// with an order, it must follow it: 04/05/2024 is 4 May one way and 5 April the other.
void TestStatementReaders::qifWithBothDateOrdersAsks()
{
    const QByteArray bytes = "!Type:Bank\nD03/02/2024\nT-1\nPA\n^\nD04/05/2024\nT-2\nPB\n^\n";
    QVERIFY_THROWS_EXCEPTION(DateOrderUnknown, readQifStatement(bytes, QStringLiteral("a.qif")));
    const QList<StatementAccount> dayMonth = readQifStatement(bytes, QStringLiteral("a.qif"), DateOrder::DayMonth);
    QCOMPARE(dayMonth[0].lines[1].date, QDate(2024, 5, 4));
    const QList<StatementAccount> monthDay = readQifStatement(bytes, QStringLiteral("a.qif"), DateOrder::MonthDay);
    QCOMPARE(monthDay[0].lines[1].date, QDate(2024, 4, 5));
}

// The order column holds a DateOrder as an int, cast back in the test. One row names an order,
// month first; the others pass 0.
void TestStatementReaders::refusesBrokenQif_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("message");

    QTest::addRow("cut short") << qifDayMonth.first(qifDayMonth.size() - 2) << 0
                               << "money.qif, line 8: the transaction that starts here has no closing ^";
    // Each date is possible by itself, but no single order fits both. The message names both
    // lines, as either may be the wrong one.
    QTest::addRow("orders contradict")
        << QByteArray("!Type:Bank\nD25/01/2024\nT-1\nPA\n^\nD01/25/2024\nT-2\nPB\n^\n") << 0
        << "money.qif, line 6: the date 01/25/2024 cannot be read in the same order as 25/01/2024 on line 2.";
    QTest::addRow("date in neither order") << QByteArray("!Type:Bank\nD31/31/2024\nT-1\nPA\n^\n") << 0
                                           << "money.qif, line 2: 31/31/2024 is not a date that exists.";
    // An order that was asked for is kept even when the file shows it to be wrong. The reader must
    // not switch to the other by itself.
    QTest::addRow("date not in the order given") << qifDayMonth << int(DateOrder::MonthDay)
                                                 << "money.qif, line 2: the date 25/01/2024 does not exist as month/day/year.";
    QTest::addRow("amount") << QByteArray("!Type:Bank\nD1/1/2024\nPA\nT12.345\n^\n") << 0
                            << "money.qif, line 4: the amount 12.345 has more than two decimals.";
    QTest::addRow("no amount") << QByteArray("!Type:Bank\nD1/1/2024\nPA\n^\n") << 0
                               << "money.qif, line 2: the transaction has no amount (T).";
    QTest::addRow("no payee") << QByteArray("!Type:Bank\nD1/1/2024\nT1\n^\n") << 0
                              << "money.qif, line 2: the transaction has neither a payee nor a memo.";
    QTest::addRow("no section") << QByteArray("D1/1/2024\nT1\n^\n") << 0
                                << "money.qif, line 1: the file does not start with a !Type: line.";
    // One investment section refuses the whole file, although the bank section before it reads
    // well. Half a file must not look like all of it.
    QTest::addRow("investment") << QByteArray("!Type:Bank\nD1/1/2024\nT1\nPA\n^\n!Type:Invst\nD1/1/2024\n^\n") << 0
                                << "money.qif, line 6: a !Type:Invst section is not read";
    QTest::addRow("nothing but lists") << QByteArray("!Type:Cat\nNFood\n^\n") << 0
                                       << "money.qif: holds no bank or credit-card transactions.";
}

void TestStatementReaders::refusesBrokenQif()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, order);
    QFETCH(QString, message);
    try {
        readQifStatement(bytes, QStringLiteral("money.qif"), DateOrder(order));
        QFAIL("read");
    } catch (const StatementError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
}

// The shape text records how the file was understood, and -1 in it stands for a column the file
// does not have. The line numbers are those of the file, not of the table's rows.
void TestStatementReaders::readsCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shape");  // delimiter, encoding, header rows, columns d/n/m/a/o/i, mark
    QTest::addColumn<QStringList>("lines");  // date|amount|name|memo|line

    // The text of the payment is in the Memo column, so that column serves as the name and no memo
    // is left. The quoted comma belongs to the field.
    QTest::addRow("one signed amount column")
        << QByteArray("Number,Date,Account,Amount,Subcategory,Memo\n"
                      ",15/01/2024,20-00-00 1234,-12.50,PAYMENT,\"TESCO STORES, LONDON\"\n"
                      ",16/01/2024,20-00-00 1234,1500.00,CREDIT,ACME LTD SALARY\n")
        << ", UTF-8 1 d1 n5 m-1 a3 o-1 i-1 ."
        << QStringList{"2024-01-15|-12.5|TESCO STORES, LONDON||2", "2024-01-16|1500|ACME LTD SALARY||3"};
    QTest::addRow("paid out and paid in, preamble, pound signs")
        << QByteArray("\"Account Name:\",\"FlexAccount ****1234\"\n\"Account Balance:\",\"£1,000.00\"\n\n"
                      "\"Date\",\"Transaction type\",\"Description\",\"Paid out\",\"Paid in\",\"Balance\"\n"
                      "\"05 Jan 2024\",\"Contactless\",\"COSTA COFFEE\",\"£3.20\",\"\",\"£996.80\"\n"
                      "\"06 Jan 2024\",\"Bank credit\",\"REFUND\",\"\",\"£10.00\",\"£1,006.80\"\n")
        << ", UTF-8 3 d0 n2 m-1 a-1 o3 i4 ."
        << QStringList{"2024-01-05|-3.2|COSTA COFFEE||5", "2024-01-06|10|REFUND||6"};
    // Amounts in the debit column carry no sign, so 120.00 becomes -120 by its column alone. The
    // name comes from the description and not from the transaction type beside it.
    QTest::addRow("debit and credit columns, month names, reference")
        << QByteArray("Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,Debit Amount,"
                      "Credit Amount,Balance\n"
                      "31/01/2024,DD,'30-00-00,12345678,COUNCIL TAX,120.00,,880.00\n"
                      "01/02/2024,FPI,'30-00-00,12345678,J SMITH,,50.00,930.00\n")
        << ", UTF-8 1 d0 n4 m-1 a-1 o5 i6 ."
        << QStringList{"2024-01-31|-120|COUNCIL TAX||2", "2024-02-01|50|J SMITH||3"};
    // 1.234,50 settles the decimal mark; 2500 on the next line would fit either.
    QTest::addRow("decimal comma with semicolons")
        << QByteArray("Date;Description;Amount\n15.01.2024;Bäckerei;-1.234,50\n16.01.2024;Gehalt;2500\n")
        << "; UTF-8 1 d0 n1 m-1 a2 o-1 i-1 ,"
        << QStringList{"2024-01-15|-1234.5|Bäckerei||2", "2024-01-16|2500|Gehalt||3"};
    // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so the row
    // tells the two apart.
    QTest::addRow("windows-1252 name")
        << QByteArray("Date,Description,Amount\r\n14/02/2024,Caf\xE9 Rouge \x80 menu,-25.00\r\n")
        << ", Windows-1252 1 d0 n1 m-1 a2 o-1 i-1 ."
        << QStringList{"2024-02-14|-25|Café Rouge € menu||2"};
    // The byte order mark must not become part of the first heading. The string is split after it
    // because the D of "Date" is a hexadecimal digit and would otherwise be taken into the escape.
    QTest::addRow("utf-8 with bom, tabs, iso dates with times")
        << QByteArray("\xEF\xBB\xBF" "Date\tName\tAmount\tNotes\n"
                      "2024-03-01T08:15:00Z\tPret A Manger\t-4.50\tLunch\n"
                      "2024-03-02T09:00:00Z\tTfL\t-2.80\t\n")
        << "\t UTF-8 1 d0 n1 m3 a2 o-1 i-1 ."
        << QStringList{"2024-03-01|-4.5|Pret A Manger|Lunch|2", "2024-03-02|-2.8|TfL||3"};
    // With no headings, the columns are told by what they hold, and the first line is already a
    // transaction.
    QTest::addRow("no header, told by the values")
        << QByteArray("25/01/2024,-12.50,TESCO\n26/01/2024,-3.00,BOOTS\n")
        << ", UTF-8 0 d0 n2 m-1 a1 o-1 i-1 ."
        << QStringList{"2024-01-25|-12.5|TESCO||1", "2024-01-26|-3|BOOTS||2"};
    QTest::addRow("quoted line break in a memo")
        << QByteArray("Date,Description,Amount,Memo\n25/01/2024,A,-1,\"two\nlines\"\n26/01/2024,B,-2,\n")
        << ", UTF-8 1 d0 n1 m3 a2 o-1 i-1 ."
        << QStringList{"2024-01-25|-1|A|two\nlines|2", "2024-01-26|-2|B||4"};
    // 01/02/2024 fits both orders. The 25 in the next row rules out day first, and the first row
    // becomes 2 January.
    QTest::addRow("month-day order found from one date")
        << QByteArray("Date,Description,Amount\n01/02/2024,A,-1\n01/25/2024,B,-2\n")
        << ", UTF-8 1 d0 n1 m-1 a2 o-1 i-1 ."
        << QStringList{"2024-01-02|-1|A||2", "2024-01-25|-2|B||3"};
}

void TestStatementReaders::readsCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shape);
    QFETCH(QStringList, lines);
    const CsvTable table = readCsvTable(bytes, QStringLiteral("export.csv"));
    const CsvGuess guess = guessCsvMapping(table);
    const CsvMapping &m = guess.mapping;
    const QString found = QStringLiteral("%1 %2 %3 d%4 n%5 m%6 a%7 o%8 i%9 ")
                              .arg(QChar(table.delimiter), encodingName(table.encoding))
                              .arg(m.headerRows)
                              .arg(m.date)
                              .arg(m.name)
                              .arg(m.memo)
                              .arg(m.amount)
                              .arg(m.paidOut)
                              .arg(m.paidIn)
                          + m.decimalMark;
    QCOMPARE(found, shape);
    // All rows here can be settled from the file alone. csvSaysWhatItCannotTell covers files where
    // the guess is unsure.
    QVERIFY(table.encodingSure);
    QVERIFY(guess.dateOrderSure);
    QVERIFY(guess.decimalMarkSure);
    // The guessed mapping goes into the reader unchanged, so the rows check both steps together.
    const StatementAccount account = readCsvStatement(table, m, QStringLiteral("export.csv"));
    QCOMPARE(account.format, QStringLiteral("CSV"));
    QStringList read;
    for (const StatementLine &line : account.lines)
        read << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(line.date.toString(Qt::ISODate), QString::number(line.amount), line.name, line.memo)
                    .arg(line.sourceLine);
    QCOMPARE(read, lines);
}

// In doubtful files something is still read or guessed, but the flag must say so, so that a caller
// can ask first.
void TestStatementReaders::csvSaysWhatItCannotTell_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("encodingSure");
    QTest::addColumn<bool>("dateOrderSure");

    QTest::addRow("both date orders fit") << QByteArray("Date,Description,Amount\n03/02/2024,A,-1\n04/05/2024,B,-2\n")
                                          << true << false;
    // One line is valid UTF-8 and the other is not, so no single encoding explains the whole file.
    QTest::addRow("utf-8 and windows-1252 mixed")
        << QByteArray("Date,Description,Amount\n25/01/2024,Caf\xC3\xA9,-1\n26/01/2024,Caf\xE9,-2\n") << false << true;
    // Byte 81 is invalid by itself in UTF-8 and has no character in Windows-1252, so neither
    // encoding fits.
    QTest::addRow("bytes windows-1252 leaves undefined")
        << QByteArray("Date,Description,Amount\n25/01/2024,A\x81,-1\n") << false << true;
}

void TestStatementReaders::csvSaysWhatItCannotTell()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, encodingSure);
    QFETCH(bool, dateOrderSure);
    const CsvTable table = readCsvTable(bytes, QStringLiteral("export.csv"));
    QCOMPARE(table.encodingSure, encodingSure);
    const CsvGuess guess = guessCsvMapping(table);
    QCOMPARE(guess.dateOrderSure, dateOrderSure);
    // An unknown order is refused even though a guess exists: the caller must pass on the guess,
    // or the user's answer, on purpose.
    if (!dateOrderSure) {
        CsvMapping unknown = guess.mapping;
        unknown.dateOrder = DateOrder::Unknown;
        QVERIFY_THROWS_EXCEPTION(DateOrderUnknown, readCsvStatement(table, unknown, QStringLiteral("export.csv")));
        // The guess itself reads: day first, as British banks write it.
        QCOMPARE(readCsvStatement(table, guess.mapping, QStringLiteral("export.csv")).lines[0].date, QDate(2024, 2, 3));
    }
}

void TestStatementReaders::refusesBrokenCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray header = "Date,Description,Amount\n";
    QTest::addRow("stray quote") << header + "25/01/2024,Joe \"The\" Cafe,-1\n"
                                 << "export.csv, line 2: a quote is out of place";
    QTest::addRow("cut short inside quotes") << header + "25/01/2024,A,-1\n26/01/2024,\"B"
                                             << "export.csv, line 3: the file ends inside a quoted field";
    QTest::addRow("three decimals") << header + "25/01/2024,A,-1.005\n"
                                    << "export.csv, line 2: the amount -1.005 has more than two decimals.";
    QTest::addRow("overflow") << header + "25/01/2024,A,99999999999999\n"
                              << "export.csv, line 2: the amount 99999999999999 is out of range.";
    QTest::addRow("date that does not exist") << header + "25/01/2024,A,-1\n30/02/2024,B,-1\n"
                                              << "export.csv, line 3: 30/02/2024 is not a date that exists.";
    QTest::addRow("no description") << header + "25/01/2024,,-1\n" << "export.csv, line 2: the row has no description.";
    QTest::addRow("no date") << header + ",A,-1\n" << "export.csv, line 2: the row has no date.";
    // The test below looks for "utf-8" in this row's name and then forces that encoding, so
    // renaming the row changes what it tests. Left to itself, the reader would take the byte for
    // Windows-1252.
    QTest::addRow("invalid utf-8 when told utf-8") << header + "25/01/2024,Caf\xE9,-1\n"
                                                   << "export.csv, line 2: the line is not valid UTF-8 text.";
    // 300 commas make 301 fields.
    QTest::addRow("too many columns") << QByteArray(300, ',') + "\n" << "export.csv, line 1: the row has more than 256";
    QTest::addRow("header only") << header << "export.csv: holds no transactions below its header.";
}

void TestStatementReaders::refusesBrokenCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const bool forceUtf8 = QByteArrayView(QTest::currentDataTag()).contains("utf-8");
    // Reading the table and reading the statement are in one block, because either step may be the
    // one that refuses.
    try {
        const CsvTable table = readCsvTable(bytes, QStringLiteral("export.csv"),
                                            forceUtf8 ? std::optional(TextEncoding::Utf8) : std::nullopt);
        // The columns are set by hand so that a broken row is refused for its own fault and not
        // because the guess went astray. headerRows keeps its default, and the expected messages
        // rely on the heading line being skipped.
        CsvMapping mapping;
        mapping.date = 0;
        mapping.name = 1;
        mapping.amount = 2;
        mapping.dateOrder = DateOrder::DayMonth;
        readCsvStatement(table, mapping, QStringLiteral("export.csv"));
        QFAIL("read");
    } catch (const StatementError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
}

void TestStatementReaders::refusesFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");  // grown to this size (sparse) when not 0
    QTest::addColumn<QString>("message");

    // The literal macro keeps the zero byte. A QByteArray made from a plain C string would end
    // there, and the file would lose part of its binary data.
    QTest::addRow("binary") << QByteArrayLiteral("Date,Description\n25/01/2024,A\n\x89PNG\x00\x01") << qint64(0)
                            << "upload.csv, line 3: holds binary data, not a bank statement.";
    // One byte above the limit. Only the size is large, since the file is grown without writing
    // its content.
    QTest::addRow("oversized") << QByteArray("Date,Description,Amount\n") << maxStatementBytes + 1
                               << "upload.csv: is larger than 64 MB";
    QTest::addRow("empty") << QByteArray() << qint64(0) << "upload.csv: is empty.";
}

void TestStatementReaders::refusesFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    // Removed with everything in it when the test ends, also when a check fails halfway.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("upload.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    if (size)
        QVERIFY(file.resize(size));
    // Closing writes out what is still buffered, so the reader finds the whole file on disk.
    file.close();
    try {
        // The path and the name to show are passed separately. The messages must use "upload.csv"
        // and not the temporary path.
        readStatementFile(path, QStringLiteral("upload.csv"));
        QFAIL("read");
    } catch (const StatementError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
    // A folder is no statement either.
    QVERIFY_THROWS_EXCEPTION(StatementError, readStatementFile(folder.path(), QStringLiteral("folder")));
}

// Runs without a GUI, which the readers do not need.
QTEST_GUILESS_MAIN(TestStatementReaders)
#include "tst_statementreaders.moc"
