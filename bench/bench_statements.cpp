// The bank statement readers over a generated 50,000-transaction statement of each kind,
// each beside the bare library pass over the same bytes (libofx alone with callbacks that do
// nothing, libcsv alone, a split into lines for QIF, which has no library) and the file's
// read; then each kind read and matched against a household of 10,000 records per list,
// beside the reader alone on the same file (goal: within 3x); then the peak memory of an
// import (read and matched against that household) in a process of its own, beside the
// household and the file's bytes alone (goal: within 2x).
//
//   build/bench/bench_statements [--runs N] [--transactions N]

#include "benchsupport.h"
#include "householdgenerator.h"

#include "money/statementmatch.h"
#include "money/statementreaders.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csv.h>
#include <libofx/libofx.h>

#include <cstdio>

namespace {

using namespace orbitra;

// The accented name makes the files differ in encoding: makeOfx writes it as one Latin-1 byte,
// which its header's 1252 charset reads the same way, while makeQif and makeCsv write two UTF-8
// bytes.
const QStringList payees = {"TESCO STORES 2041", "SAINSBURYS S/MKT", "COSTA COFFEE", "TFL TRAVEL CH",
                            "AMAZON.CO.UK*2X4", "Caf\u00e9 Rouge",   "COUNCIL TAX",  "ACME LTD SALARY"};

// Runs from -0.01 to -200.00 and is never zero or positive, which makeCsv relies on when it cuts
// off the sign. For i = 1: 37 / 100 = 0.37, negated, less 0.01, gives "-0.38".
QString amountText(int i) { return QString::number(-((i * 37) % 20000) / 100.0 - 0.01, 'f', 2); }
// Thirty transactions share a day, so a run of 50,000 ends on day 1666, 24 July 2024. Dates stay
// within the end date in makeOfx's header up to 120,540 transactions.
QDate dateOf(int i) { return QDate(2020, 1, 1).addDays(i / 30); }

// Builds the SGML form of OFX, where single values have no closing tag and only the enclosing
// groups are closed. The running number in FITID gives every transaction its own id.
QByteArray makeOfx(int count)
{
    QByteArray out = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                     "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1\n"
                     "<STMTRS><CURDEF>GBP<BANKACCTFROM><BANKID>400000<ACCTID>12345678<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                     "<BANKTRANLIST><DTSTART>20200101<DTEND>20301231\n";
    // A record takes at most about 128 bytes at the default count, so 150 each also covers the
    // header and the buffer does not regrow while appending.
    out.reserve(count * 150);
    for (int i = 0; i < count; ++i) {
        out += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>" + dateOf(i).toString(QStringLiteral("yyyyMMdd")).toLatin1()
               + "\n<TRNAMT>" + amountText(i).toLatin1() + "\n<FITID>T" + QByteArray::number(i) + "\n<NAME>"
               + payees[i % payees.size()].toLatin1() + "\n<MEMO>CARD PAYMENT\n</STMTTRN>\n";
    }
    out += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
    return out;
}

// Each transaction is six lines, the last a lone ^ that ends the record. Dates are written day
// first, and the amount keeps its minus sign.
QByteArray makeQif(int count)
{
    QByteArray out = "!Type:Bank\n";
    out.reserve(count * 70);
    for (int i = 0; i < count; ++i) {
        out += "D" + dateOf(i).toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "\nT" + amountText(i).toLatin1()
               + "\nP" + payees[i % payees.size()].toUtf8() + "\nMCard payment\nLGroceries\n^\n";
    }
    return out;
}

QByteArray makeCsv(int count)
{
    QByteArray out = "Date,Transaction type,Description,Paid out,Paid in,Balance\n";
    out.reserve(count * 70);
    for (int i = 0; i < count; ++i) {
        // The amount goes under "Paid out", so the column carries the direction and mid(1) drops
        // the minus: i = 1 gives 0.38 there and an empty "Paid in". The payee is quoted, which
        // takes the parser through its quote handling.
        out += dateOf(i).toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + ",Card payment,\""
               + payees[i % payees.size()].toUtf8() + "\"," + amountText(i).mid(1).toLatin1() + ",,1000.00\n";
    }
    return out;
}

// A short write counts as a failure and ends the program, so no later figure is measured on a
// truncated file. The file closes on return, before anything reads it back.
QString write(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray plainRead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

int noTransaction(const OfxTransactionData, void *) { return 0; }
void noField(void *, size_t, void *) { bench::sink = bench::sink + 1; }
void noRow(int, void *) { bench::sink = bench::sink + 1; }

qint64 libofxAlone(const QString &path)
{
    // These are libofx's process-wide switches, so its messages stay off for the rest of the run
    // and printing them does not count in the timing.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    // A new context per call keeps one run's parsing state out of the next. libofx opens the path
    // itself, so this baseline includes reading the file.
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_transaction_cb(context, noTransaction, nullptr);
    libofx_proc_file(context, QFile::encodeName(path).constData(), OFX);
    libofx_free_context(context);
    return 0;
}

qint64 libcsvAlone(const QByteArray &bytes)
{
    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    csv_parse(&parser, bytes.constData(), size_t(bytes.size()), noField, noRow, nullptr);
    // Must follow the last csv_parse and precede csv_free: it ends a final row that has no newline
    // and, with CSV_STRICT_FINI, rejects a quote left open.
    csv_fini(&parser, noField, noRow, nullptr);
    csv_free(&parser);
    return 0;
}

// Finds the newlines without copying any line. For makeQif's output that is one header line plus
// six per transaction, so 300,001 for 50,000 transactions.
qint64 linesAlone(const QByteArray &bytes)
{
    qint64 lines = 0;
    for (qsizetype at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1))
        ++lines;
    return lines;
}

// The kernel's high-water mark of resident memory in kB, or -1 if it cannot be read. It does not
// fall when memory is freed, so a second reading in the same process is at least the first.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// In a process of its own, as an import runs: the peak with the household loaded and the
// file's bytes read, then after reading and matching every account of the file.
int measurePeak(const QString &kind, const QString &path)
{
    const StoreData household = generateHousehold(10000, 6, 11, DateTime(QDate(2025, 3, 5), 12));
    const QByteArray bytes = readStatementFile(path, kind);
    // Taken only after the household and the bytes are both in memory, so they belong to the
    // baseline. Any passing peak from generating the household is in it too.
    const qint64 before = peakKb();
    QList<StatementAccount> accounts;
    if (kind == QLatin1String("ofx")) {
        accounts = readOfxStatement(bytes, kind);
    } else if (kind == QLatin1String("qif")) {
        accounts = readQifStatement(bytes, kind);
    } else {
        // The table is gone before matching starts, but the memory it took still shows in the
        // high-water mark.
        const CsvTable table = readCsvTable(bytes, kind);
        accounts = {readCsvStatement(table, guessCsvMapping(table).mapping, kind)};
    }
    qint64 lines = 0;
    for (const StatementAccount &account : accounts)
        lines += matchStatement(household, account).lines.size();
    // main splits this line at single spaces and takes the figures by position, so nothing else
    // may go to standard output in this mode. The second peak is read here, after all matching,
    // with the accounts still held.
    std::printf("%lld %lld %lld\n", static_cast<long long>(before), static_cast<long long>(peakKb()),
                static_cast<long long>(lines));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Checked before anything else, so a child process started by the loop at the end measures and
    // leaves without writing statements or running the timings.
    if (args.size() == 4 && args[1] == QLatin1String("--peak"))
        return measurePeak(args[2], args[3]);
    const int runs = args.contains(QStringLiteral("--runs")) ? args.value(args.indexOf(QStringLiteral("--runs")) + 1).toInt() : 5;
    const int count = args.contains(QStringLiteral("--transactions"))
                          ? args.value(args.indexOf(QStringLiteral("--transactions")) + 1).toInt()
                          : 50000;

    // Deletes its files when main returns, so it has to outlive the child processes, which open
    // the statements by path.
    QTemporaryDir folder;
    const QString ofx = write(folder, QStringLiteral("bank.ofx"), makeOfx(count));
    const QString qif = write(folder, QStringLiteral("bank.qif"), makeQif(count));
    const QString csv = write(folder, QStringLiteral("bank.csv"), makeCsv(count));
    std::printf("%d transactions per statement, median of %d runs\n", count, runs);
    for (const QString &path : {ofx, qif, csv})
        std::printf("  %s: %.1f MB\n", qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size() / 1048576.0);

    // Loaded once up front, so the readers below are timed on bytes in memory and not on the disk.
    const QByteArray ofxBytes = plainRead(ofx);
    const QByteArray qifBytes = plainRead(qif);
    const QByteArray csvBytes = plainRead(csv);

    // Both reads use the same CSV file, which has already been read once above, so neither pays
    // for a first access.
    const double plain = bench::medianMs(runs, [&] { bench::sink = bench::sink + plainRead(csv).size(); });
    const double bounded = bench::medianMs(runs, [&] { bench::sink = bench::sink + readStatementFile(csv, QStringLiteral("bank.csv")).size(); });
    bench::report("read with the bounds' checks", bounded, "QFile::readAll", plain, -1);

    const double ofxAlone = bench::medianMs(runs, [&] { bench::sink = bench::sink + libofxAlone(ofx); });
    const double ofxReader = bench::medianMs(runs, [&] { bench::sink = bench::sink + readOfxStatement(ofxBytes, QStringLiteral("bank.ofx")).size(); });
    bench::report("OFX reader", ofxReader, "libofx alone", ofxAlone, -1);

    const double qifAlone = bench::medianMs(runs, [&] { bench::sink = bench::sink + linesAlone(qifBytes); });
    const double qifReader = bench::medianMs(runs, [&] { bench::sink = bench::sink + readQifStatement(qifBytes, QStringLiteral("bank.qif")).size(); });
    bench::report("QIF reader", qifReader, "split into lines", qifAlone, -1);

    const double csvAlone = bench::medianMs(runs, [&] { bench::sink = bench::sink + libcsvAlone(csvBytes); });
    // Declared outside the timed lambda so that the last run's table survives for guessing the
    // mapping and for timing the second step.
    CsvTable table;
    const double csvTable = bench::medianMs(runs, [&] { table = readCsvTable(csvBytes, QStringLiteral("bank.csv")); });
    bench::report("CSV into cells", csvTable, "libcsv alone", csvAlone, -1);
    // Guessed once and untimed, so the mapping's cost is in neither the reader's figure nor the
    // read and match figure.
    const CsvMapping mapping = guessCsvMapping(table).mapping;
    const double csvRows = bench::medianMs(runs, [&] { bench::sink = bench::sink + readCsvStatement(table, mapping, QStringLiteral("bank.csv")).lines.size(); });
    bench::report("CSV cells into transactions", csvRows, "libcsv alone", csvAlone, -1);

    {
        const StoreData household = generateHousehold(10000, 6, 11, DateTime(QDate(2025, 3, 5), 12));
        // The household is made once, outside the timings, and only referred to here. Returning
        // the line count gives the sink a result that depends on every match.
        const auto matchAll = [&](const QList<StatementAccount> &accounts) {
            qsizetype lines = 0;
            for (const StatementAccount &account : accounts)
                lines += matchStatement(household, account).lines.size();
            return lines;
        };
        // Reading happens inside the timed lambda, so the ratio to the reader alone shows what
        // matching adds: a reader of 100 ms may take up to 300 ms with matching and still meet the
        // goal of 3.
        const double ofxMatched = bench::medianMs(runs, [&] { bench::sink = bench::sink + matchAll(readOfxStatement(ofxBytes, QStringLiteral("bank.ofx"))); });
        bench::report("OFX read + match (10,000/list)", ofxMatched, "OFX reader alone", ofxReader, 3);
        const double qifMatched = bench::medianMs(runs, [&] { bench::sink = bench::sink + matchAll(readQifStatement(qifBytes, QStringLiteral("bank.qif"))); });
        bench::report("QIF read + match (10,000/list)", qifMatched, "QIF reader alone", qifReader, 3);
        // CSV is read in two steps timed apart, so the baseline is the sum of their medians,
        // matching the two calls inside the lambda below.
        const double csvReader = csvTable + csvRows;
        const double csvMatched = bench::medianMs(runs, [&] {
            const CsvTable cells = readCsvTable(csvBytes, QStringLiteral("bank.csv"));
            bench::sink = bench::sink + matchAll({readCsvStatement(cells, mapping, QStringLiteral("bank.csv"))});
        });
        bench::report("CSV read + match (10,000/list)", csvMatched, "CSV reader alone", csvReader, 3);
    }

    std::printf("peak memory (VmHWM) of an import in its own process: read and matched against 10,000 per list,\n"
                "beside the process with the household loaded and the file's bytes read (goal: within 2x):\n");
    for (const auto &[kind, path, size] : {std::tuple{QStringLiteral("ofx"), ofx, ofxBytes.size()},
                                           std::tuple{QStringLiteral("qif"), qif, qifBytes.size()},
                                           std::tuple{QStringLiteral("csv"), csv, csvBytes.size()}}) {
        // Each kind gets a fresh process because the high-water mark never drops: in a shared one,
        // the largest import so far would hide the smaller ones after it.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), kind, path});
        // Waits up to five minutes. A child that fails to start, runs over or exits with an error
        // ends the benchmark with 1, whereas a missed goal is only printed.
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the %s peak measurement failed\n", qPrintable(kind));
            return 1;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        // The figures arrive in kB, so 1024 turns them into MB. A child going from 100 MB to 180
        // MB prints 1.80x and meets the goal, as does exactly 2.
        const double before = figures.value(0).toDouble() / 1024;
        const double after = figures.value(1).toDouble() / 1024;
        const double ratio = before > 0 ? after / before : 0;
        std::printf("  %-4s %7.1f MB -> %7.1f MB (%s transactions of a %.1f MB file)   ratio %5.2fx   goal 2x: %s\n",
                    qPrintable(kind), before, after, figures.value(2).constData(), size / 1048576.0, ratio,
                    ratio <= 2 ? "met" : "MISSED");
    }
    return 0;
}
