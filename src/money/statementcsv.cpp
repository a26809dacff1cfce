/*
 * Turns a bank's CSV export into a StatementAccount in three steps that the caller joins up. The
 * bytes are first split and decoded into a CsvTable of text cells, each row with the file line it
 * starts on. A mapping of columns, header rows, decimal mark and date order is then guessed from
 * the header names and, where those do not tell, from the values. The last step applies a mapping,
 * guessed or changed by the caller, and stops with a StatementError at the first row it cannot
 * read. The parser's callbacks work on one CsvContext, which also carries their first fault back
 * to the reading loop.
 */
#include "money/statementreaders.h"
#include "money/statementtext.h"

#include <QHash>
#include <QScopeGuard>

#include <csv.h>

#include <array>

namespace orbitra {

namespace {

using namespace statementtext;

// The delimiter the first lines agree on most: the one that splits the most of them into the
// same number of fields (more than one), counted outside quotes.
char findDelimiter(QByteArrayView bytes)
{
    constexpr std::array<char, 3> candidates = {',', ';', '\t'};
    // For each candidate, how often it occurs in each line. A doubled quote inside a quoted field
    // flips the state twice and so changes nothing.
    std::array<QList<int>, 3> counts;
    QList<int> lineCounts(3, 0);
    bool quoted = false;
    int lines = 0;
    for (qsizetype i = 0; i < bytes.size() && lines < 40; ++i) {
        const char c = bytes[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '\n') {
            for (int k = 0; k < 3; ++k)
                counts[k].append(lineCounts[k]);
            lineCounts.fill(0);
            ++lines;
        } else if (!quoted) {
            for (int k = 0; k < 3; ++k)
                lineCounts[k] += c == candidates[k];
        }
    }
    // The sample ended before 40 line breaks, so the last line has not been counted yet. After a
    // closing line break this adds only zeros, which the scoring skips.
    if (lines < 40) {
        for (int k = 0; k < 3; ++k)
            counts[k].append(lineCounts[k]);
    }
    char best = ',';
    int bestScore = 0;
    int bestWidth = 0;
    for (int k = 0; k < 3; ++k) {
        // Maps a number of delimiters per line to the lines that have it. For "Date;Amount" above
        // "01/02/2028;12,50", the semicolon scores 2 lines at width 1 and the comma 1 line, so the
        // semicolon wins.
        QHash<int, int> seen;
        for (const int count : counts[k]) {
            if (count > 0)
                ++seen[count];
        }
        int width = 0;
        int score = 0;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            if (it.value() > score || (it.value() == score && it.key() > width)) {
                score = it.value();
                width = it.key();
            }
        }
        // Equal scores go to the wider split, and a full tie to the earlier candidate, so the
        // comma stands when nothing separates them.
        if (score > bestScore || (score == bestScore && width > bestWidth)) {
            best = candidates[k];
            bestScore = score;
            bestWidth = width;
        }
    }
    return best;
}

// What the parser's callbacks share with readCsvTable. `line` is the 1-based line being fed,
// `rowStart` the line on which the current row began, and `ended` tells the loop that the fed line
// closed a row. Once `fault` is set, the callbacks ignore further input.
struct CsvContext {
    CsvTable *table = nullptr;
    QStringList row;
    int line = 0;
    int rowStart = 0;
    bool ended = false;
    QString fault;
    int faultLine = 0;
};

// Called by libcsv for each finished field. A fault is stored rather than thrown, because the
// caller is C code; readCsvTable throws it after the parser has returned.
void onField(void *field, size_t size, void *data)
{
    auto *context = static_cast<CsvContext *>(data);
    if (!context->fault.isEmpty())
        return;
    if (context->row.size() >= maxStatementColumns) {
        context->fault = QStringLiteral("the row has more than %1 columns.").arg(maxStatementColumns);
        context->faultLine = context->rowStart;
        return;
    }
    QString text;
    const QByteArrayView bytes(static_cast<const char *>(field), qsizetype(size));
    // Decoding comes after the split, one field at a time, so a bad byte sequence can be reported
    // with the line being read.
    if (!decode(bytes, context->table->encoding, text)) {
        context->fault = QStringLiteral("the line is not valid UTF-8 text.");
        context->faultLine = context->line;
        return;
    }
    context->row.append(text.trimmed());
}

// Called by libcsv at the end of each row; moves the collected fields into the table. `rows` and
// `lines` grow together, so the same index gives a row and its place in the file.
void onRow(int, void *data)
{
    auto *context = static_cast<CsvContext *>(data);
    // Set even after a fault, since it describes the parser's position and not whether the row was
    // kept.
    context->ended = true;
    if (!context->fault.isEmpty())
        return;
    CsvTable &table = *context->table;
    // Tested before the append, so the table can hold maxStatementLines + 1 rows, which leaves
    // room for a header above a full statement.
    if (table.rows.size() > maxStatementLines) {
        context->fault = QStringLiteral("more than %L1 rows, more than a bank statement holds.").arg(maxStatementLines);
        context->faultLine = context->rowStart;
        return;
    }
    // The widest row sets the column count. Shorter rows are kept as they are, which is why later
    // reads go through cell().
    table.columns = std::max(table.columns, int(context->row.size()));
    table.rows.append(std::move(context->row));
    table.lines.append(context->rowStart);
    context->row = {};
}

// Replaces libcsv's own test, which also counts a tab as space. Tabs left around a field in a
// comma file are removed by the trimming in onField.
int onlySpace(unsigned char c) { return c == ' ' ? 1 : 0; }

// Header names of English banks' exports, lower case.
enum class Role { Date, Name, Memo, Amount, PaidOut, PaidIn };
// Matches the whole header after tidying it: "Posted_Date:" becomes "posted date" and gives
// Role::Date. Only one closing colon or point is dropped, and an unlisted name such as "Balance"
// gives nothing.
std::optional<Role> roleNamed(const QString &header)
{
    static const QHash<QString, Role> names = {
        {QStringLiteral("date"), Role::Date},
        {QStringLiteral("transaction date"), Role::Date},
        {QStringLiteral("posting date"), Role::Date},
        {QStringLiteral("posted date"), Role::Date},
        {QStringLiteral("date posted"), Role::Date},
        {QStringLiteral("value date"), Role::Date},
        {QStringLiteral("completed date"), Role::Date},
        {QStringLiteral("description"), Role::Name},
        {QStringLiteral("transaction description"), Role::Name},
        {QStringLiteral("transaction details"), Role::Name},
        {QStringLiteral("details"), Role::Name},
        {QStringLiteral("payee"), Role::Name},
        {QStringLiteral("name"), Role::Name},
        {QStringLiteral("merchant"), Role::Name},
        {QStringLiteral("narrative"), Role::Name},
        {QStringLiteral("memo"), Role::Memo},
        {QStringLiteral("reference"), Role::Memo},
        {QStringLiteral("notes"), Role::Memo},
        {QStringLiteral("amount"), Role::Amount},
        {QStringLiteral("value"), Role::Amount},
        {QStringLiteral("amount (gbp)"), Role::Amount},
        {QStringLiteral("amount(gbp)"), Role::Amount},
        {QStringLiteral("paid out"), Role::PaidOut},
        {QStringLiteral("money out"), Role::PaidOut},
        {QStringLiteral("debit"), Role::PaidOut},
        {QStringLiteral("debit amount"), Role::PaidOut},
        {QStringLiteral("withdrawals"), Role::PaidOut},
        {QStringLiteral("paid in"), Role::PaidIn},
        {QStringLiteral("money in"), Role::PaidIn},
        {QStringLiteral("credit"), Role::PaidIn},
        {QStringLiteral("credit amount"), Role::PaidIn},
        {QStringLiteral("deposits"), Role::PaidIn},
    };
    QString key = header.trimmed().toLower();
    key.replace(u'_', u' ');
    if (key.endsWith(u':') || key.endsWith(u'.'))
        key.chop(1);
    const auto found = names.constFind(key);
    return found == names.cend() ? std::nullopt : std::optional<Role>(*found);
}

// Returns a reference into the mapping, so that the caller can test a column and set it in one
// place. A negative column means that the role is not assigned.
int &slot(CsvMapping &mapping, Role role)
{
    switch (role) {
    case Role::Date: return mapping.date;
    case Role::Name: return mapping.name;
    case Role::Memo: return mapping.memo;
    case Role::Amount: return mapping.amount;
    case Role::PaidOut: return mapping.paidOut;
    case Role::PaidIn: break;
    }
    return mapping.paidIn;
}

// Gives an empty string for an unassigned column and for a row too short to reach it, so callers
// treat both like a blank cell.
QString cell(const QStringList &row, int column)
{
    return column >= 0 && column < row.size() ? row[column] : QString();
}

// A reading in either order is enough here; which order the file uses is settled later from all
// its dates.
bool isDate(const QString &text)
{
    const DateReading reading = readStatementDate(text);
    return reading.dayMonth || reading.monthDay;
}

}  // namespace

CsvTable readCsvTable(const QByteArray &bytes, const QString &fileName, std::optional<TextEncoding> encoding,
                      StatementCancel cancel, StatementProgress progress)
{
    if (bytes.size() > maxStatementBytes)
        throw StatementError(fileName, 0, QStringLiteral("is larger than %1 MB, more than a bank statement holds.")
                                              .arg(maxStatementBytes / (1024 * 1024)));
    CsvTable table;
    if (encoding) {
        table.encoding = *encoding;
    } else {
        const EncodingGuess guess = guessEncoding(bytes);
        table.encoding = guess.encoding;
        table.encodingSure = guess.sure;
    }
    // The byte-order mark must go before parsing. Left in, it would become part of the first
    // header, which would then match no known name, and a quote after it would not open the field.
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    table.delimiter = findDelimiter(rest.first(std::min<qsizetype>(rest.size(), 64 * 1024)));

    csv_parser parser;
    // CSV_STRICT makes a misplaced quote an error. CSV_STRICT_FINI, which works only beside it,
    // makes csv_fini fail on an unclosed quote instead of accepting the rest of the file as one
    // field.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw StatementError(fileName, 0, QStringLiteral("cannot be read: out of memory."));
    const auto release = qScopeGuard([&] { csv_free(&parser); });
    csv_set_delim(&parser, static_cast<unsigned char>(table.delimiter));
    // A tab is a delimiter here, not space around a field.
    csv_set_space_func(&parser, onlySpace);

    CsvContext context;
    context.table = &table;
    bool inRow = false;
    const qsizetype total = rest.size();
    // Feeds one physical line at a time so that the callbacks know their line number. The parser
    // keeps its state between calls, so a quoted field may still run over several lines.
    while (!rest.isEmpty() && context.fault.isEmpty()) {
        ++context.line;
        if (context.line % 4096 == 0) {
            checkCancel(cancel);
            if (progress)
                progress(double(total - rest.size()) / double(std::max<qsizetype>(total, 1)));
        }
        const qsizetype end = rest.indexOf('\n');
        // The line break is passed on with the line, because it is what ends the row for the
        // parser.
        const QByteArrayView line = end < 0 ? rest : rest.first(end + 1);
        rest = rest.sliced(line.size());
        if (!inRow)
            context.rowStart = context.line;
        context.ended = false;
        if (csv_parse(&parser, line.data(), size_t(line.size()), onField, onRow, &context) != size_t(line.size())) {
            context.fault = csv_error(&parser) == CSV_EPARSE
                                ? QStringLiteral("a quote is out of place (a field's quotes must enclose all of it).")
                                : QStringLiteral("cannot be read: out of memory.");
            context.faultLine = context.line;
            break;
        }
        // A blank line leaves `inRow` alone: between rows it must not become the start of the next
        // one, and inside quotes the row is still open.
        if (context.ended)
            inRow = false;
        else if (!line.trimmed().isEmpty())
            inRow = true;
    }
    // Also delivers a last row that has no line break after it. That runs the callbacks once more,
    // so the fault is tested again below.
    if (context.fault.isEmpty() && csv_fini(&parser, onField, onRow, &context) != 0) {
        context.fault = QStringLiteral("the file ends inside a quoted field: it may have been cut short.");
        context.faultLine = context.rowStart;
    }
    if (!context.fault.isEmpty())
        throw StatementError(fileName, context.faultLine, context.fault);
    if (table.rows.isEmpty())
        throw StatementError(fileName, 0, QStringLiteral("holds no rows."));
    if (progress)
        progress(1);
    return table;
}

// Works from the surest evidence to the weakest: header names first, then the values of up to 200
// rows. A role that neither settles stays negative, and csvMappingProblem reports it if it is
// needed.
CsvGuess guessCsvMapping(const CsvTable &table)
{
    CsvGuess guess;
    CsvMapping &mapping = guess.mapping;
    // The header is the first of the first rows that names a date column; a preamble (the
    // account's name, a balance) may come before it.
    mapping.headerRows = 0;
    const int searched = std::min<int>(int(table.rows.size()), 12);
    for (int r = 0; r < searched && mapping.headerRows == 0; ++r) {
        const QStringList &row = table.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            if (roleNamed(row[c]) == Role::Date) {
                // Counts the preamble as well: a header in the fourth row gives 4, which is also
                // the index of the first row of data.
                mapping.headerRows = r + 1;
                break;
            }
        }
    }
    if (mapping.headerRows > 0) {
        const QStringList &header = table.rows[mapping.headerRows - 1];
        for (int c = 0; c < header.size(); ++c) {
            if (const std::optional<Role> role = roleNamed(header[c])) {
                int &column = slot(mapping, *role);
                // The first column with a role keeps it. With "Transaction Date" before "Value
                // Date", the transaction date is used.
                if (column < 0)
                    column = c;
            }
        }
    }

    // A first row of words above rows that hold dates is a header the names did not tell.
    if (mapping.headerRows == 0 && table.rows.size() > 1) {
        // Amounts are tried with both decimal marks, since the file's own mark is not known yet.
        const auto anyDateOrAmount = [](const QStringList &row) {
            return std::any_of(row.cbegin(), row.cend(), [](const QString &value) {
                return isDate(value) || readStatementAmount(value, u'.', nullptr) || readStatementAmount(value, u',', nullptr);
            });
        };
        const auto anyDate = [](const QStringList &row) { return std::any_of(row.cbegin(), row.cend(), isDate); };
        if (!anyDateOrAmount(table.rows[0]) && anyDate(table.rows[1]))
            mapping.headerRows = 1;
    }

    // Some banks put the description in a column they call the memo.
    if (mapping.name < 0 && mapping.memo >= 0)
        std::swap(mapping.name, mapping.memo);

    // From the values of the first rows after the header, for what the names did not tell.
    const int first = mapping.headerRows;
    const int last = std::min<int>(int(table.rows.size()), first + 200);
    // True when every filled cell in the sample passes the test and there is at least one. Without
    // `any`, an empty column would pass for a date or an amount.
    auto allOf = [&](int column, auto test) {
        bool any = false;
        for (int r = first; r < last; ++r) {
            const QString value = cell(table.rows[r], column);
            if (value.isEmpty())
                continue;
            if (!test(value))
                return false;
            any = true;
        }
        return any;
    };
    auto taken = [&](int column) {
        return column == mapping.date || column == mapping.name || column == mapping.memo || column == mapping.amount
               || column == mapping.paidOut || column == mapping.paidIn;
    };
    auto amountIn = [](QChar mark) {
        return [mark](const QString &value) { return readStatementAmount(value, mark, nullptr).has_value(); };
    };
    // Dates are ruled out first, so that a second date column is not taken for the amount even if
    // its figures also read as a number.
    auto isAmount = [&](const QString &value) {
        return !isDate(value) && (amountIn(u'.')(value) || amountIn(u',')(value));
    };
    // No taken() test is needed: names are used only from a header that has a date column, so with
    // no date set no other role is set either.
    if (mapping.date < 0) {
        for (int c = 0; c < table.columns && mapping.date < 0; ++c) {
            if (allOf(c, isDate))
                mapping.date = c;
        }
    }
    // Takes the leftmost column of amounts, so a running balance to its right is passed over. A
    // header that named even one of the three roles is left as it is.
    if (mapping.amount < 0 && mapping.paidOut < 0 && mapping.paidIn < 0) {
        for (int c = 0; c < table.columns && mapping.amount < 0; ++c) {
            if (!taken(c) && allOf(c, isAmount))
                mapping.amount = c;
        }
    }
    if (mapping.name < 0) {
        // The column with the most text that is neither a date nor an amount.
        qsizetype most = 0;
        for (int c = 0; c < table.columns; ++c) {
            if (taken(c))
                continue;
            // Sums the characters over the sample: "CARD" twice gives 8, "Corner Shop" and
            // "Bakery" give 17, so the payees win. Equal sums keep the column further left.
            qsizetype length = 0;
            for (int r = first; r < last; ++r) {
                const QString value = cell(table.rows[r], c);
                if (!value.isEmpty() && !isDate(value) && !isAmount(value))
                    length += value.size();
            }
            if (length > most) {
                most = length;
                mapping.name = c;
            }
        }
    }

    // The decimal mark that reads every amount; the delimiter breaks a tie (";" goes with ",").
    bool point = true;
    bool comma = true;
    bool anyAmount = false;
    // Both flags start true and drop at the first value that their mark cannot read. Columns not
    // in use are skipped.
    for (const int column : {mapping.amount, mapping.paidOut, mapping.paidIn}) {
        if (column < 0)
            continue;
        for (int r = first; r < last; ++r) {
            const QString value = cell(table.rows[r], column);
            if (value.isEmpty())
                continue;
            anyAmount = true;
            point = point && amountIn(u'.')(value);
            comma = comma && amountIn(u',')(value);
        }
    }
    mapping.decimalMark = (comma && !point) || (comma && point && table.delimiter == ';') ? u',' : u'.';
    // False only when there are amounts and neither mark reads them all. The mark is then a point,
    // as the fallback above.
    guess.decimalMarkSure = !anyAmount || point != comma || (point && comma);

    if (mapping.date >= 0) {
        QList<DatedValue> dates;
        // Goes through all rows, not just the sample, because a single date such as 25/04 far down
        // can show the order that 03/04 leaves open.
        for (int r = first; r < table.rows.size(); ++r) {
            const QString value = cell(table.rows[r], mapping.date);
            if (!value.isEmpty())
                dates.append({readStatementDate(value), value, table.lines[r]});
        }
        try {
            mapping.dateOrder = resolveDateOrder(dates, DateOrder::Unknown, QString());
        } catch (const DateOrderUnknown &) {
            // British banks write the day first.
            mapping.dateOrder = DateOrder::DayMonth;
            guess.dateOrderSure = false;
        } catch (const StatementError &) {
            // Left to the reading, which names the line.
            mapping.dateOrder = DateOrder::Unknown;
        }
    }
    return guess;
}

// Identifies a layout by its last header row; preamble rows above it do not count. The separator
// is a control character, so the columns "Date" and "Amount" give a different key from one column
// "Date Amount". Empty when there is no such row.
QString csvHeaderKey(const CsvTable &table, int headerRows)
{
    if (headerRows <= 0 || headerRows > table.rows.size())
        return {};
    return table.rows[headerRows - 1].join(QChar(0x1F));
}

// Returns the first problem as a sentence for the user, or an empty string when the mapping can be
// used. Date order is not tested here.
QString csvMappingProblem(const CsvMapping &mapping, int columns)
{
    // Negative columns pass this test, as they mean "not chosen"; whether one is required is
    // decided below.
    for (const int column : {mapping.date, mapping.name, mapping.memo, mapping.amount, mapping.paidOut, mapping.paidIn}) {
        if (column >= columns)
            return QStringLiteral("A chosen column is not in the file.");
    }
    if (mapping.date < 0)
        return QStringLiteral("Choose the column that holds the date.");
    if (mapping.name < 0)
        return QStringLiteral("Choose the column that holds the description.");
    // One column of the pair is enough, for an export that lists only payments or only receipts.
    if (mapping.amount < 0 && mapping.paidOut < 0 && mapping.paidIn < 0)
        return QStringLiteral("Choose the amount column, or the paid-out and paid-in columns.");
    if (mapping.amount >= 0 && (mapping.paidOut >= 0 || mapping.paidIn >= 0))
        return QStringLiteral("Choose one amount column, or paid-out and paid-in columns, not both.");
    // The reading starts at this row index, so a negative number would reach before the first row.
    if (mapping.headerRows < 0)
        return QStringLiteral("The number of header rows cannot be negative.");
    if (mapping.decimalMark != u'.' && mapping.decimalMark != u',')
        return QStringLiteral("The decimal mark is a point or a comma.");
    return {};
}

// Reads every row below the header or throws; no partial account is returned. Dates are filled in
// last, because their order is decided over the whole file.
StatementAccount readCsvStatement(const CsvTable &table, const CsvMapping &mapping, const QString &fileName,
                                  StatementCancel cancel)
{
    if (const QString problem = csvMappingProblem(mapping, table.columns); !problem.isEmpty())
        throw StatementError(fileName, 0, problem);
    StatementAccount account;
    account.format = QStringLiteral("CSV");
    account.label = fileName;
    QList<DatedValue> dates;
    for (qsizetype r = mapping.headerRows; r < table.rows.size(); ++r) {
        if (r % 4096 == 0)
            checkCancel(cancel);
        const QStringList &row = table.rows[r];
        const int line = table.lines[r];
        // Rows of nothing but delimiters, such as ",,,", are skipped before a date or a line is
        // added, so the two lists stay in step.
        if (std::all_of(row.cbegin(), row.cend(), [](const QString &value) { return value.isEmpty(); }))
            continue;
        // The bank's id and the transaction type stay empty, since the mapping has no column for
        // them.
        StatementLine statementLine;
        statementLine.sourceLine = line;
        const QString date = cell(row, mapping.date);
        if (date.isEmpty())
            throw StatementError(fileName, line, QStringLiteral("the row has no date."));
        // `dates` and `account.lines` must match index by index. From here to the append of the
        // line, a row is either completed or ends the reading with an error.
        dates.append({readStatementDate(date), date, line});

        QString error;
        if (mapping.amount >= 0) {
            // A single amount column keeps the sign the bank wrote, with no correction.
            const std::optional<double> amount = readStatementAmount(cell(row, mapping.amount), mapping.decimalMark, &error);
            if (!amount)
                throw StatementError(fileName, line, error);
            statementLine.amount = *amount;
        } else {
            const QString out = cell(row, mapping.paidOut);
            const QString in = cell(row, mapping.paidIn);
            if (out.isEmpty() && in.isEmpty())
                throw StatementError(fileName, line, QStringLiteral("the row has neither a paid-out nor a paid-in amount."));
            // Paid in counts up and paid out counts down: 100 in and 30 out give 70. With only an
            // out figure, both "12.50" and "-12.50" give -12.50.
            double amount = 0;
            if (!in.isEmpty()) {
                const std::optional<double> value = readStatementAmount(in, mapping.decimalMark, &error);
                if (!value)
                    throw StatementError(fileName, line, error);
                amount += *value;
            }
            if (!out.isEmpty()) {
                const std::optional<double> value = readStatementAmount(out, mapping.decimalMark, &error);
                if (!value)
                    throw StatementError(fileName, line, error);
                // Some banks write money out as a negative figure, most as a positive one.
                amount -= std::abs(*value);
            }
            statementLine.amount = amount;
        }
        const QString name = cell(row, mapping.name);
        const QString memo = cell(row, mapping.memo);
        // A row without a name takes its memo instead, and the memo is then cleared so that the
        // same text does not appear twice.
        statementLine.name = name.isEmpty() ? memo : name;
        statementLine.memo = name.isEmpty() ? QString() : memo;
        if (statementLine.name.isEmpty())
            throw StatementError(fileName, line, QStringLiteral("the row has no description."));
        account.lines.append(statementLine);
    }
    // Also reached when the header rows cover the whole table, as the loop then never runs.
    if (account.lines.isEmpty())
        throw StatementError(fileName, 0, QStringLiteral("holds no transactions below its header."));
    const DateOrder order = resolveDateOrder(dates, mapping.dateOrder, fileName);
    // Picks one reading for each date by the common order: with the day first, 03/04/2028 is 3
    // April.
    for (qsizetype i = 0; i < account.lines.size(); ++i)
        account.lines[i].date = dateIn(dates[i].reading, order);
    return account;
}

}  // namespace orbitra
