// The way from a chosen file to one statement account: the questions asked on the way, what
// is remembered, and what the user is told, over a fake file dialog and preference store.

#include "fakes/fakefiledialogs.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"
#include "money/statementimportflow.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orbitra;
using Reply = test::FakeFileDialogs::Reply;

namespace {

// One importer with everything it needs around it. The order of the members matters: the spies are
// built from importer's address, installed from that of dialogs, and page from window, so each
// must stay below what it uses. Destruction then runs the other way.
struct ImportFixture {
    test::StoreFixture store;
    test::FakeFileDialogs dialogs;
    test::ScopedFileDialogs installed{&dialogs};
    QTemporaryDir folder;
    QQuickWindow window;
    // The window's content item owns the page; the QPointer only watches it and turns null if the
    // page goes first.
    QPointer<QQuickItem> page = new QQuickItem(window.contentItem());
    StatementImport importer;
    QSignalSpy messages{&importer, &StatementImport::message};
    QSignalSpy read{&importer, &StatementImport::statementRead};
    QSignalSpy mapping{&importer, &StatementImport::mappingNeeded};
    QSignalSpy accounts{&importer, &StatementImport::accountNeeded};
    QSignalSpy dateOrders{&importer, &StatementImport::dateOrderNeeded};

    ImportFixture()
    {
        store.load();
        // Set by name, as a QML binding would do it. A misspelt name would not fail to compile but
        // only create a dynamic property, leaving the importer without its store.
        importer.setProperty("store", QVariant::fromValue(&store.store));
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A failure ends the whole program, because QVERIFY cannot be used in a function that
        // returns a value.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Chooses the file in the open-file dialog and waits until the import asks or ends.
    void choose(const QString &path)
    {
        // Counts the questions asked so far, so that a second file in the same fixture waits for a
        // new question instead of being satisfied by the old one. An import that ends without
        // asking is caught by busy() turning false.
        const qsizetype asked = mapping.size() + accounts.size() + dateOrders.size();
        dialogs.openReplies.append(Reply::choose(path));
        importer.start(page);
        QTRY_VERIFY_WITH_TIMEOUT(
            !importer.reading() && (!importer.busy() || mapping.size() + accounts.size() + dateOrders.size() > asked),
            5000);
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &arguments : messages)
            texts.append(arguments.at(0).toString());
        return texts;
    }
    // The account from the latest statementRead. There must have been one, so tests check or wait
    // for read's size before calling this.
    StatementAccount account() const { return read.constLast().at(0).value<StatementAccount>(); }
};

const QByteArray twoAccountOfx = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102

<OFX>
<BANKMSGSRSV1>
<STMTTRNRS><TRNUID>1<STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID>400000<ACCTID>12345678<ACCTTYPE>CHECKING</BANKACCTFROM>
<BANKTRANLIST><DTSTART>20240101<DTEND>20240131
<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240115<TRNAMT>-12.50<FITID>A1<NAME>TESCO</STMTTRN>
<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240116<TRNAMT>-2.50<FITID>A2<NAME>BOOTS</STMTTRN>
</BANKTRANLIST></STMTRS></STMTTRNRS>
<STMTTRNRS><TRNUID>2<STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID>400000<ACCTID>99990000<ACCTTYPE>SAVINGS</BANKACCTFROM>
<BANKTRANLIST><DTSTART>20240101<DTEND>20240131
<STMTTRN><TRNTYPE>XFER<DTPOSTED>20240102<TRNAMT>250.00<FITID>S1<NAME>FROM CURRENT</STMTTRN>
</BANKTRANLIST></STMTRS></STMTTRNRS>
</BANKMSGSRSV1>
</OFX>
)";

// The Note texts are longer than the Shop names, which is what leads the first guess to the wrong
// description column.
const QByteArray unnamedCsv = "When,Amount,Shop,Note\n"
                              "25/01/2024,-12.50,TESCO,Weekly groceries and more\n"
                              "26/01/2024,-3.00,BOOTS,Plasters for the first aid box\n";

}  // namespace

class TestStatementImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::initTestSupport();
        // QSignalSpy stores signal arguments as QVariant, so the type has to be registered before
        // account() can get it back out.
        qRegisterMetaType<StatementAccount>();
    }

    void severalAccountsAskWhichOne()
    {
        ImportFixture f;
        f.choose(f.write(QStringLiteral("both.ofx"), twoAccountOfx));
        QCOMPARE(f.dialogs.openCalls.constFirst().allowedExtensions,
                 (QStringList{"ofx", "qfx", "qif", "csv", "txt"}));
        QCOMPARE(f.accounts.size(), 1);
        // A label shows the last four digits of the account number, 12345678 giving 5678, and a
        // count that switches between singular and plural.
        QCOMPARE(f.importer.accountLabels(),
                 (QStringList{"Bank account ending 5678 (2 transactions)",
                              "Savings account ending 0000 (1 transaction)"}));
        QVERIFY(f.read.isEmpty());
        // The argument is the index into accountLabels(), so 1 is the savings account. It was read
        // along with the other, and the answer hands it on at once, without waiting.
        f.importer.chooseAccount(1);
        QCOMPARE(f.read.size(), 1);
        QCOMPARE(f.account().lines.constFirst().transactionId, QStringLiteral("S1"));
        QCOMPARE(f.read.constLast().at(1).toString(), QStringLiteral("both.ofx"));
        QCOMPARE(f.messageTexts(), QStringList{"Read 1 transaction from both.ofx."});
        QVERIFY(!f.importer.busy());
    }

    void qifWithBothDateOrdersAsksWhichOne_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QDate>("second");
        QTest::addRow("day first") << 0 << QDate(2024, 5, 4);
        QTest::addRow("month first") << 1 << QDate(2024, 4, 5);
    }

    void qifWithBothDateOrdersAsksWhichOne()
    {
        QFETCH(int, answer);
        QFETCH(QDate, second);
        ImportFixture f;
        // Neither date settles the order, as no number in the day and month places is above 12.
        // 04/05/2024 is 4 May with the day first and 5 April with the month first.
        f.choose(f.write(QStringLiteral("money.qif"), "!Type:Bank\nD03/02/2024\nT-1\nPA\n^\nD04/05/2024\nT-2\nPB\n^\n"));
        QCOMPARE(f.dateOrders.size(), 1);
        QVERIFY(f.dateOrders.constFirst().at(0).toString().contains(QStringLiteral("money.qif")));
        f.importer.chooseDateOrder(answer);
        QTRY_COMPARE(f.read.size(), 1);
        QCOMPARE(f.account().lines[1].date, second);
        QCOMPARE(f.messageTexts(), QStringList{"Read 2 transactions from money.qif."});
    }

    void csvColumnsAreChosenAndRememberedForTheSameHeader()
    {
        ImportFixture f;
        f.choose(f.write(QStringLiteral("jan.csv"), unnamedCsv));
        QCOMPARE(f.mapping.size(), 1);
        QCOMPARE(f.importer.columnTitles(), (QStringList{"When", "Amount", "Shop", "Note"}));
        // The heading line is not counted among the preview rows.
        QCOMPARE(f.importer.previewRows().size(), 2);
        // Guessed from the values: the longest text is taken for the description.
        QCOMPARE(f.importer.columnRoles(), (QVariantList{1, 4, 0, 2}));
        f.importer.setColumnRole(2, 2);  // the shop is the description
        f.importer.setColumnRole(3, 3);  // and the note the memo
        QCOMPARE(f.importer.columnRoles(), (QVariantList{1, 4, 2, 3}));
        f.importer.acceptMapping();
        QTRY_COMPARE(f.read.size(), 1);
        QCOMPARE(f.account().lines[0].name, QStringLiteral("TESCO"));
        QCOMPARE(f.account().lines[0].memo, QStringLiteral("Weekly groceries and more"));
        QCOMPARE(f.messageTexts(), QStringList{"Read 2 transactions from jan.csv."});
        // The mapping may reach the preferences after the statement has been handed on, so the
        // test waits for it before the next file looks it up.
        QTRY_VERIFY(f.store.prefs.text(StatementImport::mappingsKey()).has_value());

        // Next month's export from the same bank.
        f.choose(f.write(QStringLiteral("feb.csv"), QByteArray(unnamedCsv).replace("/01/", "/02/")));
        // A remembered mapping is filled in but not applied unasked: the question comes a second
        // time, with the earlier answers in place.
        QCOMPARE(f.mapping.size(), 2);
        QCOMPARE(f.importer.columnRoles(), (QVariantList{1, 4, 2, 3}));
        QVERIFY(f.importer.mappingNote().contains(QStringLiteral("last time")));

        // Another bank's header is guessed afresh.
        f.importer.cancel();
        // The cancel() before this is needed because feb.csv is still waiting for its mapping to
        // be accepted, and one importer handles one file at a time.
        f.choose(f.write(QStringLiteral("other.csv"), "Date,Description,Amount\n25/01/2024,A,-1\n"));
        QCOMPARE(f.importer.columnRoles(), (QVariantList{1, 2, 4}));
        QVERIFY(!f.importer.mappingNote().contains(QStringLiteral("last time")));
    }

    void unreadableRememberedMappingsAreGuessedAgain()
    {
        ImportFixture f;
        // waitFor makes sure the broken text is stored before the import reads it. The import must
        // then go on with plain guesses and neither stop nor report an error.
        QCoro::waitFor(f.store.prefs.setText(StatementImport::mappingsKey(), QStringLiteral("{not json")));
        f.choose(f.write(QStringLiteral("jan.csv"), unnamedCsv));
        QCOMPARE(f.importer.columnRoles(), (QVariantList{1, 4, 0, 2}));
        f.importer.acceptMapping();
        QTRY_COMPARE(f.read.size(), 1);
    }

    void aLineTheMappingCannotReadIsSaidOnTheScreen()
    {
        ImportFixture f;
        f.choose(f.write(QStringLiteral("bad.csv"), "Date,Description,Amount\n25/01/2024,A,-1\n26/01/2024,B,12.3456\n"));
        f.importer.acceptMapping();
        QTRY_VERIFY(!f.importer.mappingProblem().isEmpty());
        QCOMPARE(f.importer.mappingProblem(),
                 QStringLiteral("bad.csv, line 3: the amount 12.3456 has more than two decimals."));
        QVERIFY(f.read.isEmpty());
        QVERIFY(f.importer.busy());
        // Choosing anything again clears it.
        f.importer.setDecimalMark(1);
        QCOMPARE(f.importer.mappingProblem(), QString());
    }

    void unsureCsvAsksItsEncodingAndDateOrder()
    {
        ImportFixture f;
        // The same word in two encodings: C3 A9 is é in UTF-8, while a lone E9 is é in
        // Windows-1252 and not valid UTF-8. No single choice reads both lines as meant. The dates
        // fit either order too.
        f.choose(f.write(QStringLiteral("mixed.csv"),
                         "Date,Description,Amount\n03/02/2024,Caf\xC3\xA9,-1\n04/05/2024,Caf\xE9,-2\n"));
        QVERIFY(f.importer.askEncoding());
        QVERIFY(f.importer.askDateOrder());
        QVERIFY(!f.importer.askDecimalMark());
        QCOMPARE(f.importer.encoding(), int(TextEncoding::Windows1252));
        QCOMPARE(f.importer.previewRows().at(1).toStringList().at(1), QStringLiteral("Café"));
        f.importer.setEncoding(int(TextEncoding::Utf8));
        QTRY_VERIFY(!f.importer.mappingProblem().isEmpty());
        QVERIFY2(f.importer.mappingProblem().startsWith(QStringLiteral("mixed.csv, line 3: the line is not valid UTF-8")),
                 qPrintable(f.importer.mappingProblem()));
        QCOMPARE(f.importer.encoding(), int(TextEncoding::Windows1252));
        f.importer.setDateOrder(1);
        f.importer.acceptMapping();
        QTRY_COMPARE(f.read.size(), 1);
        // 03/02/2024 with the month first is 2 March; with the day first it would have been 3
        // February.
        QCOMPARE(f.account().lines[0].date, QDate(2024, 3, 2));
    }

    void refusedFilesSayWhyAndHandNothingOn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addRow("binary") << QByteArrayLiteral("\x89PNG\r\n\x1a\n\x00\x00") << "photo.csv, line 3: holds binary data";
        QTest::addRow("cut short ofx") << twoAccountOfx.first(200) << "photo.csv, line 8: the file ends before </OFX>";
    }

    void refusedFilesSayWhyAndHandNothingOn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ImportFixture f;
        f.choose(f.write(QStringLiteral("photo.csv"), bytes));
        QVERIFY(!f.importer.busy());
        QVERIFY(f.read.isEmpty());
        QVERIFY(f.mapping.isEmpty());
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messageTexts().constFirst().startsWith(message), qPrintable(f.messageTexts().constFirst()));
    }

    void cancellingTheReadingHandsNothingOn()
    {
        ImportFixture f;
        QByteArray bytes = "Date,Description,Amount\n";
        // Enough lines to keep the reading going until cancel() is called; with a small file the
        // check on reading() could come too late.
        for (int i = 0; i < 50000; ++i)
            bytes += "25/01/2024,Coffee shop,-2.50\n";
        const QString path = f.write(QStringLiteral("big.csv"), bytes);
        f.importer.readFile(path, f.page);
        QVERIFY(f.importer.reading());
        f.importer.cancel();
        QTRY_VERIFY(!f.importer.busy());
        QVERIFY(f.mapping.isEmpty());
        QVERIFY(f.read.isEmpty());
        QVERIFY(f.messages.isEmpty());
    }

    void cancellingWhileTheColumnsAreReadEndsTheImport()
    {
        ImportFixture f;
        QByteArray bytes = "Date,Description,Amount\n";
        for (int i = 0; i < 50000; ++i)
            bytes += "25/01/2024,Coffee shop,-2.50\n";
        f.choose(f.write(QStringLiteral("big.csv"), bytes));
        QCOMPARE(f.mapping.size(), 1);
        // Created after the question was asked, so it counts only what follows: accepting and then
        // cancelling must close the mapping once, not twice.
        QSignalSpy closed(&f.importer, &StatementImport::mappingClosed);
        f.importer.acceptMapping();
        QVERIFY(f.importer.reading());
        f.importer.cancel();
        QTRY_VERIFY(!f.importer.busy());
        QCOMPARE(closed.size(), 1);
        QVERIFY(f.read.isEmpty());
        // And the next import can start.
        f.choose(f.write(QStringLiteral("small.csv"), unnamedCsv));
        QCOMPARE(f.mapping.size(), 2);
    }

    void aCancelledDialogOrAHiddenPageEndsQuietly()
    {
        ImportFixture f;
        f.dialogs.openReplies.append(Reply::cancel());
        f.importer.start(f.page);
        QTRY_VERIFY(!f.importer.busy());

        f.dialogs.openReplies.append(Reply::choose(f.write(QStringLiteral("a.csv"), unnamedCsv)));
        // Hides the page while the dialog is open. A file is still chosen, but its import must end
        // without a question or a message, since the page that would show them is gone.
        f.dialogs.whileOpen = [&] { f.page->setVisible(false); };
        f.importer.start(f.page);
        QTRY_VERIFY(!f.importer.busy());
        QVERIFY(f.mapping.isEmpty());
        QVERIFY(f.messages.isEmpty());
    }
};

QTEST_MAIN(TestStatementImport)
#include "tst_statementimportflow.moc"
