/*
 * Turns the text of a QIF file into statement accounts in one pass over its lines. Lines starting
 * with "!" choose the section, and the section decides how the lines after it are read. In a bank
 * or card section the fields gather in one pending transaction until "^" closes it and it joins
 * the newest account. Dates are held aside as written, because whether day or month comes first is
 * settled once for the whole file, after the last line. Faults are thrown as StatementError, with
 * the line number where there is one to name.
 */
#include "money/statementreaders.h"
#include "money/statementtext.h"

namespace orbitra {

namespace {

using namespace statementtext;

// How a line that is not a header is read. None holds only until the first section header; in
// Skipped, lines are dropped until another header changes the section.
enum class Section { None, Transactions, AccountList, Skipped };

// Lists with no transactions in them, which a bank's export may carry along.
bool isListSection(const QString &type)
{
    // Lower case and compared whole, because the caller lowers the header before asking.
    static const QStringList lists = {QStringLiteral("cat"),    QStringLiteral("class"),
                                      QStringLiteral("memorized"), QStringLiteral("prices"),
                                      QStringLiteral("security"), QStringLiteral("invitem"),
                                      QStringLiteral("template")};
    return lists.contains(type);
}

// The fields of the open transaction, still as text. Date and amount keep their own line numbers,
// so that a fault in one is reported at that field and not at the start of the transaction.
struct Pending {
    int line = 0;  // where the transaction starts; 0 while none is open
    QString date;
    int dateLine = 0;
    QString amount;
    int amountLine = 0;
    QString payee;
    QString memo;
    QString number;
};

}  // namespace

QList<StatementAccount> readQifStatement(const QByteArray &bytes, const QString &fileName, DateOrder order,
                                         StatementCancel cancel, StatementProgress progress)
{
    if (bytes.size() > maxStatementBytes)
        throw StatementError(fileName, 0, QStringLiteral("is larger than %1 MB, more than a bank statement holds.")
                                              .arg(maxStatementBytes / (1024 * 1024)));
    // Guessed once from all the bytes, so that every line is decoded the same way.
    const EncodingGuess encoding = guessEncoding(bytes);
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);

    QList<StatementAccount> accounts;
    QList<DatedValue> dates;  // one per line of every account, in order
    Section section = Section::None;
    QString accountName;      // from the !Account list, for the section that follows
    QString listedName;
    Pending pending;
    int lineNumber = 0;
    int read = 0;

    // Checks and stores the pending transaction. It needs an account in the list, which holds
    // because it runs only in the Transactions section, entered right after an account is
    // appended.
    auto finish = [&] {
        StatementLine line;
        line.sourceLine = pending.line;
        if (pending.date.isEmpty())
            throw StatementError(fileName, pending.line, QStringLiteral("the transaction has no date (D)."));
        if (pending.amount.isEmpty())
            throw StatementError(fileName, pending.line, QStringLiteral("the transaction has no amount (T)."));
        QString error;
        const std::optional<double> amount = readStatementAmount(pending.amount, u'.', &error);
        if (!amount)
            throw StatementError(fileName, pending.amountLine, error);
        line.amount = *amount;
        // A memo standing in for a missing payee becomes the name, and the memo is then left empty
        // so that the text is not held twice.
        line.name = pending.payee.isEmpty() ? pending.memo : pending.payee;
        line.memo = pending.payee.isEmpty() ? QString() : pending.memo;
        if (line.name.isEmpty())
            throw StatementError(fileName, pending.line, QStringLiteral("the transaction has neither a payee nor a memo."));
        line.type = pending.number;
        // Must grow in step with the account's lines: the loop at the end pairs dates and lines by
        // position alone.
        dates.append({readStatementDate(pending.date), pending.date, pending.dateLine});
        accounts.last().lines.append(line);
        // Counts across all accounts; exactly maxStatementLines transactions still pass, and the
        // next one throws.
        if (++read > maxStatementLines)
            throw StatementError(fileName, pending.line,
                                 QStringLiteral("more than %L1 transactions, more than a bank statement holds.")
                                     .arg(maxStatementLines));
        // Sets the line back to 0, which is what marks that no transaction is open.
        pending = {};
    };

    while (!rest.isEmpty()) {
        ++lineNumber;
        if (lineNumber % 4096 == 0) {
            checkCancel(cancel);
            if (progress)
                progress(double(bytes.size() - rest.size()) / double(bytes.size()));
        }
        qsizetype end = rest.indexOf('\n');
        QByteArrayView raw = end < 0 ? rest : rest.first(end);
        // A last line without a line break takes all that remains and ends the loop.
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        QString text;
        if (!decode(raw, encoding.encoding, text))
            throw StatementError(fileName, lineNumber, QStringLiteral("the line is not valid UTF-8 text."));
        if (text.trimmed().isEmpty())
            continue;

        if (text.startsWith(u'!')) {
            if (pending.line)
                throw StatementError(fileName, pending.line,
                                     QStringLiteral("the transaction that starts here has no closing ^."));
            const QString header = text.trimmed().toLower();
            // These switches leave the section as it was, so the lines after them are read as
            // before.
            if (header.startsWith(QLatin1String("!option:")) || header.startsWith(QLatin1String("!clear:")))
                continue;
            if (header == QLatin1String("!account")) {
                section = Section::AccountList;
                continue;
            }
            if (!header.startsWith(QLatin1String("!type:")))
                throw StatementError(fileName, lineNumber,
                                     QStringLiteral("%1 is not a QIF section header.").arg(text.trimmed().left(40)));
            // Six is the length of "!type:", so "!Type:CCard" gives "ccard".
            const QString type = header.sliced(6).trimmed();
            if (type == QLatin1String("bank") || type == QLatin1String("ccard")) {
                // Every bank or card header starts its own account, even when the kind or name
                // repeats.
                StatementAccount account;
                account.format = QStringLiteral("QIF");
                account.id = accountName;
                const QString kind = type == QLatin1String("bank") ? QStringLiteral("Bank account")
                                                                   : QStringLiteral("Credit card");
                account.label = accountName.isEmpty() ? kind : accountName;
                accounts.append(account);
                // A name serves one section; a later one without its own list entry gets the
                // general label.
                accountName.clear();
                section = Section::Transactions;
            } else if (isListSection(type)) {
                section = Section::Skipped;
            } else {
                throw StatementError(fileName, lineNumber,
                                     QStringLiteral("a %1 section is not read: only bank and credit-card sections are.")
                                         .arg(text.trimmed().left(40)));
            }
            continue;
        }

        switch (section) {
        case Section::None:
            throw StatementError(fileName, lineNumber, QStringLiteral("the file does not start with a !Type: line."));
        case Section::Skipped:
            continue;
        case Section::AccountList:
            if (text.startsWith(u'N'))
                listedName = text.sliced(1).trimmed();
            else if (text.startsWith(u'^')) {
                // Each closed entry replaces the one before, so after a list of Joint and then
                // Savings the next section is named Savings.
                accountName = listedName;
                listedName.clear();
            }
            continue;
        case Section::Transactions:
            break;
        }

        const QChar field = text.front();
        const QString value = text.sliced(1).trimmed();
        if (field == u'^') {
            // A "^" with nothing open is passed over.
            if (pending.line)
                finish();
            continue;
        }
        // Any field opens a transaction, even one whose content is ignored below, so a block must
        // still have a date and an amount when "^" comes.
        if (!pending.line)
            pending.line = lineNumber;
        switch (field.unicode()) {
        case 'D':
            pending.date = value;
            pending.dateLine = lineNumber;
            break;
        case 'T':
            // Set without a check, so T also replaces a U that came before it.
            pending.amount = value;
            pending.amountLine = lineNumber;
            break;
        case 'U':
            // The same amount, sometimes more precisely: T wins when both are there.
            if (pending.amount.isEmpty()) {
                pending.amount = value;
                pending.amountLine = lineNumber;
            }
            break;
        case 'P': pending.payee = value; break;
        case 'M': pending.memo = value; break;
        case 'N': pending.number = value; break;
        default:
            // The category (L), cleared status, address lines and splits: the review finds
            // its own categories.
            break;
        }
    }
    if (pending.line)
        throw StatementError(fileName, pending.line,
                             QStringLiteral("the transaction that starts here has no closing ^: the file may have "
                                            "been cut short."));

    const DateOrder found = resolveDateOrder(dates, order, fileName);
    qsizetype next = 0;
    QList<StatementAccount> withLines;
    for (StatementAccount &account : accounts) {
        // Walks accounts and lines in the order they were stored: after an account of two lines,
        // the next account's first line takes dates[2].
        for (StatementLine &line : account.lines)
            line.date = dateIn(dates[next++].reading, found);
        if (!account.lines.isEmpty())
            withLines.append(std::move(account));
    }
    if (withLines.isEmpty())
        throw StatementError(fileName, 0, QStringLiteral("holds no bank or credit-card transactions."));
    if (progress)
        progress(1);
    return withLines;
}

}  // namespace orbitra
