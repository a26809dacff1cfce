#include "money/statementreaders.h"
#include "money/statementtext.h"

#include <QHash>
#include <QTemporaryFile>

#include <libofx/libofx.h>

#include <cstring>
#include <mutex>

namespace orbitra {

namespace {

using statementtext::checkCancel;

// How many transactions libofx is given at a time (see readOfxStatement).
constexpr qsizetype ofxPartSize = 1000;

// libofx answers 1 for a good file, for garbage and for one cut short alike, and tells of
// faults only on the console. So the file's shape is checked here first, where a fault can be
// named with its line: the <OFX> element closed, each <STMTTRN> with a date that exists and an
// amount read strictly. libofx then reads the structure (accounts, names, memos, FITIDs,
// character sets), and the two must agree on the number of transactions.
struct ScannedTransaction {
    qsizetype begin = 0;  // the bytes of its <STMTTRN> aggregate, closing tag included
    qsizetype end = 0;
    int line = 0;
    QDate date;
    double amount = 0;
    QByteArray fitid;  // as written, to check that libofx's n-th transaction is this one
};

// The text of an element (SGML leaves it unclosed): from after its tag to the next tag or line end.
QByteArrayView elementValue(QByteArrayView body, QByteArrayView upperBody, QByteArrayView tag, qsizetype *at)
{
    const qsizetype found = upperBody.indexOf(tag);
    if (found < 0)
        return {};
    *at = found;
    qsizetype begin = found + tag.size();
    qsizetype end = begin;
    while (end < body.size() && body[end] != '<' && body[end] != '\n' && body[end] != '\r')
        ++end;
    return body.sliced(begin, end - begin).trimmed();
}

QList<ScannedTransaction> scanOfx(const QByteArray &bytes, const QString &fileName, StatementCancel cancel)
{
    const QByteArray upper = bytes.toUpper();
    int line = 1;
    qsizetype counted = 0;
    auto lineAt = [&](qsizetype position) {
        if (position >= counted)
            line += int(QByteArrayView(bytes).sliced(counted, position - counted).count('\n'));
        else
            line -= int(QByteArrayView(bytes).sliced(position, counted - position).count('\n'));
        counted = position;
        return line;
    };
    const qsizetype open = upper.indexOf("<OFX>");
    if (open < 0)
        throw StatementError(fileName, 0, QStringLiteral("has no <OFX> element: it is not an OFX statement."));
    const qsizetype close = upper.lastIndexOf("</OFX>");
    if (close < open) {
        const int last = int(bytes.count('\n')) + (bytes.endsWith('\n') ? 0 : 1);
        throw StatementError(fileName, last,
                             QStringLiteral("the file ends before </OFX>: it may have been cut short."));
    }
    if (upper.indexOf("<INVSTMTMSGSRSV1>") >= 0)
        throw StatementError(fileName, lineAt(upper.indexOf("<INVSTMTMSGSRSV1>")),
                             QStringLiteral("investment statements are not read, only bank and credit-card ones."));

    QList<ScannedTransaction> found;
    static const QByteArray start = "<STMTTRN>";
    for (qsizetype at = upper.indexOf(start, open); at >= 0 && at < close; at = upper.indexOf(start, at + 1)) {
        if (found.size() % 4096 == 0)
            checkCancel(cancel);
        if (found.size() >= maxStatementLines)
            throw StatementError(fileName, lineAt(at),
                                 QStringLiteral("more than %L1 transactions, more than a bank statement holds.")
                                     .arg(maxStatementLines));
        ScannedTransaction transaction;
        transaction.line = lineAt(at);
        // Every search stays within this transaction, so that a file of unclosed ones costs
        // no more than a file of closed ones.
        const qsizetype next = upper.indexOf(start, at + 1);
        const qsizetype limit = next >= 0 && next < close ? next : close;
        const QByteArrayView span = QByteArrayView(upper).sliced(at, limit - at);
        qsizetype end = limit;
        transaction.begin = at;
        if (const qsizetype closing = span.indexOf("</STMTTRN>"); closing >= 0) {
            end = at + closing;
            transaction.end = end + qsizetype(strlen("</STMTTRN>"));
        } else {
            if (const qsizetype listEnd = span.indexOf("</BANKTRANLIST>"); listEnd >= 0)
                end = at + listEnd;
            transaction.end = end;
        }
        const QByteArrayView body = QByteArrayView(bytes).sliced(at, end - at);
        const QByteArrayView upperBody = QByteArrayView(upper).sliced(at, end - at);

        qsizetype where = 0;
        const QByteArrayView posted = elementValue(body, upperBody, "<DTPOSTED>", &where);
        if (posted.isEmpty())
            throw StatementError(fileName, transaction.line,
                                 QStringLiteral("the transaction has no date posted (DTPOSTED)."));
        // The day as the bank wrote it: a time zone after it would move it to another day.
        const DateReading reading = readStatementDate(QString::fromLatin1(posted.first(std::min<qsizetype>(8, posted.size()))));
        if (posted.size() < 8 || !reading.dayMonth)
            throw StatementError(fileName, lineAt(at + where),
                                 QStringLiteral("the date posted %1 does not exist.")
                                     .arg(QString::fromLatin1(posted.first(std::min<qsizetype>(posted.size(), 40)))));
        transaction.date = *reading.dayMonth;

        const QByteArrayView amount = elementValue(body, upperBody, "<TRNAMT>", &where);
        if (amount.isEmpty())
            throw StatementError(fileName, transaction.line, QStringLiteral("the transaction has no amount (TRNAMT)."));
        // OFX allows either decimal mark, and no thousands separator.
        const QString amountText = QString::fromLatin1(amount);
        const QChar mark = amountText.contains(u',') && !amountText.contains(u'.') ? u',' : u'.';
        QString error;
        const std::optional<double> value = readStatementAmount(amountText, mark, &error);
        if (!value)
            throw StatementError(fileName, lineAt(at + where), error);
        transaction.amount = *value;
        transaction.fitid = elementValue(body, upperBody, "<FITID>", &where).toByteArray();
        found.append(transaction);
    }
    return found;
}

struct OfxRead {
    struct Line {
        QString account;
        QString fitid;
        QString name;
        QString memo;
        QString type;
        bool investment = false;
    };
    QList<StatementAccount> accounts;
    QHash<QString, qsizetype> accountIndex;
    QList<Line> lines;
};

QString typeName(TransactionType type)
{
    static const char *const names[] = {"CREDIT", "DEBIT",   "INT",  "DIV",       "FEE",         "SRVCHG",
                                        "DEP",    "ATM",     "POS",  "XFER",      "CHECK",       "PAYMENT",
                                        "CASH",   "DIRECTDEP", "DIRECTDEBIT", "REPEATPMT", "OTHER"};
    const int index = int(type);
    return index >= 0 && index < int(std::size(names)) ? QString::fromLatin1(names[index]) : QString();
}

QString boundedText(const char *text, size_t capacity)
{
    // libofx's fixed buffers are NUL-terminated, but never trust a buffer to be.
    return QString::fromUtf8(text, qsizetype(strnlen(text, capacity))).trimmed();
}

int onAccount(const OfxAccountData data, void *context)
{
    auto *read = static_cast<OfxRead *>(context);
    const QString id = data.account_id_valid ? boundedText(data.account_id, sizeof data.account_id) : QString();
    if (read->accountIndex.contains(id))
        return 0;
    StatementAccount account;
    account.id = id;
    const QString number =
        data.account_number_valid ? boundedText(data.account_number, sizeof data.account_number) : QString();
    const QString kind = data.account_type_valid && data.account_type == OfxAccountData::OFX_CREDITCARD
                             ? QStringLiteral("Credit card")
                         : data.account_type_valid && data.account_type == OfxAccountData::OFX_SAVINGS
                             ? QStringLiteral("Savings account")
                             : QStringLiteral("Bank account");
    account.label = number.isEmpty() ? kind : kind + QStringLiteral(" ending ") + number.right(4);
    read->accountIndex.insert(id, read->accounts.size());
    read->accounts.append(account);
    return 0;
}

int onTransaction(const OfxTransactionData data, void *context)
{
    auto *read = static_cast<OfxRead *>(context);
    OfxRead::Line line;
    line.account = data.account_id_valid ? boundedText(data.account_id, sizeof data.account_id) : QString();
    if (data.fi_id_valid)
        line.fitid = boundedText(data.fi_id, sizeof data.fi_id);
    if (data.name_valid)
        line.name = boundedText(data.name, sizeof data.name);
    if (data.memo_valid)
        line.memo = boundedText(data.memo, sizeof data.memo);
    if (data.transactiontype_valid)
        line.type = typeName(data.transactiontype);
    line.investment = data.invtransactiontype_valid;
    read->lines.append(line);
    return 0;
}

// libofx keeps its message switches and its SGML parser's state in globals.
std::mutex &libofxLock()
{
    static std::mutex lock;
    return lock;
}

void runLibofx(const QString &path, OfxRead &read)
{
    const std::lock_guard<std::mutex> hold(libofxLock());
    // Its messages go to the console, and every fault is reported here instead.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = ofx_show_position = 0;
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_account_cb(context, onAccount, &read);
    ofx_set_transaction_cb(context, onTransaction, &read);
    const QByteArray local = QFile::encodeName(path);
    libofx_proc_file(context, local.constData(), OFX);
    libofx_free_context(context);
}

}  // namespace

QList<StatementAccount> readOfxStatement(const QByteArray &bytes, const QString &fileName, StatementCancel cancel,
                                         StatementProgress progress)
{
    if (bytes.size() > maxStatementBytes)
        throw StatementError(fileName, 0, QStringLiteral("is larger than %1 MB, more than a bank statement holds.")
                                              .arg(maxStatementBytes / (1024 * 1024)));
    const StatementFormat format = detectStatementFormat(bytes, fileName);
    if (format != StatementFormat::Ofx && format != StatementFormat::Qfx)
        throw StatementError(fileName, 1, QStringLiteral("has no OFX header: it is not an OFX statement."));
    const QList<ScannedTransaction> scanned = scanOfx(bytes, fileName, cancel);
    if (progress)
        progress(0.2);

    // libofx's time grows with the square of the transactions in one file (50,000 take 25 s
    // here, 1,000 a few milliseconds), so it is given the file in parts: each the whole file
    // less every <STMTTRN> outside one run of them. Every part names every account, and the
    // transactions come back in file order. It reads only from a file: a private copy, so
    // that the file read is the one checked.
    OfxRead read;
    const qsizetype parts = std::max<qsizetype>(1, (scanned.size() + ofxPartSize - 1) / ofxPartSize);
    for (qsizetype part = 0; part < parts; ++part) {
        checkCancel(cancel);
        const qsizetype first = part * ofxPartSize;
        const qsizetype last = std::min(scanned.size(), first + ofxPartSize);
        QByteArray partBytes;
        if (parts == 1) {
            partBytes = bytes;
        } else {
            partBytes.reserve(bytes.size() / parts * 2);
            qsizetype from = 0;
            for (qsizetype i = 0; i < scanned.size(); ++i) {
                if (i >= first && i < last)
                    continue;
                partBytes.append(QByteArrayView(bytes).sliced(from, scanned[i].begin - from));
                from = scanned[i].end;
            }
            partBytes.append(QByteArrayView(bytes).sliced(from));
        }
        QTemporaryFile copy;
        if (!copy.open() || copy.write(partBytes) != partBytes.size() || !copy.flush())
            throw StatementError(fileName, 0,
                                 QStringLiteral("cannot be copied for reading: %1.").arg(copy.errorString()));
        const qsizetype before = read.lines.size();
        runLibofx(copy.fileName(), read);
        if (read.lines.size() - before != last - first) {
            // The first transaction the two do not agree on; libofx may also find one where
            // the file has no <STMTTRN> to name.
            const qsizetype missing = std::min(read.lines.size() - before, last - first) + first;
            if (missing < scanned.size())
                throw StatementError(fileName, scanned[missing].line,
                                     QStringLiteral("the transaction here could not be read."));
            throw StatementError(fileName, 0, QStringLiteral("holds a transaction outside any <STMTTRN> element."));
        }
        if (progress)
            progress(0.2 + 0.75 * double(part + 1) / double(parts));
    }
    checkCancel(cancel);

    if (read.lines.size() != scanned.size()) {
        const qsizetype missing = std::min(read.lines.size(), scanned.size());
        const int line = missing < scanned.size() ? scanned[missing].line : 0;
        throw StatementError(fileName, line,
                             QStringLiteral("the transaction here could not be read (%1 of %2 were read).")
                                 .arg(read.lines.size())
                                 .arg(scanned.size()));
    }
    const QString formatText = formatName(format);
    for (StatementAccount &account : read.accounts)
        account.format = formatText;
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        const OfxRead::Line &found = read.lines[i];
        const int lineNumber = scanned[i].line;
        if (!scanned[i].fitid.isEmpty() && found.fitid.toUtf8() != scanned[i].fitid.trimmed())
            throw StatementError(fileName, lineNumber, QStringLiteral("the transaction here could not be read."));
        if (found.investment)
            throw StatementError(fileName, lineNumber,
                                 QStringLiteral("investment transactions are not read, only bank and credit-card ones."));
        const auto index = read.accountIndex.constFind(found.account);
        if (index == read.accountIndex.cend())
            throw StatementError(fileName, lineNumber, QStringLiteral("the transaction belongs to no account."));
        StatementLine line;
        line.transactionId = found.fitid;
        line.date = scanned[i].date;
        line.amount = scanned[i].amount;
        line.name = found.name.isEmpty() ? found.memo : found.name;
        line.memo = found.memo == line.name ? QString() : found.memo;
        line.type = found.type;
        line.sourceLine = lineNumber;
        if (line.name.isEmpty())
            throw StatementError(fileName, lineNumber, QStringLiteral("the transaction has neither a name nor a memo."));
        read.accounts[*index].lines.append(line);
    }
    QList<StatementAccount> accounts;
    for (StatementAccount &account : read.accounts) {
        if (!account.lines.isEmpty())
            accounts.append(std::move(account));
    }
    if (accounts.isEmpty())
        throw StatementError(fileName, 0, QStringLiteral("holds no bank or credit-card transactions."));
    if (progress)
        progress(1);
    return accounts;
}

}  // namespace orbitra
