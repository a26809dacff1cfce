// libFuzzer target over the CSV reader: libcsv's splitting as the reader drives it (one line
// at a time, so that rows know their line), the delimiter and encoding found, the guess of
// the columns from headers and values, and the reading of the rows under that guess.
//
// What counts as a finding: an exception other than StatementError or DateOrderUnknown; rows
// whose lines are out of order or outside the file, or wider than the table says; a guess
// that names a column outside the table; a refusal that does not name the file or names a
// line outside it; an account handed on that breaks a promise of statementchecks.h; a
// sanitizer report.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_statement_csv <file>

#include "statementchecks.h"

namespace {
constexpr char target[] = "fuzz_statement_csv";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orbitra;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = QStringLiteral("export.csv");
    const int lines = fuzz::lineCount(bytes);
    try {
        const CsvTable table = readCsvTable(bytes, file);
        int previous = 0;
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            if (table.rows[r].size() > table.columns || table.lines[r] < previous || table.lines[r] < 1
                || table.lines[r] > lines)
                fuzz::fail(target, "a row out of order, outside the file or wider than the table",
                           "row " + std::to_string(r) + " line " + std::to_string(table.lines[r]));
            previous = table.lines[r];
        }
        const CsvGuess guess = guessCsvMapping(table);
        const CsvMapping &m = guess.mapping;
        for (const int column : {m.date, m.name, m.memo, m.amount, m.paidOut, m.paidIn}) {
            if (column < -1 || column >= table.columns)
                fuzz::fail(target, "the guess names a column outside the table", std::to_string(column));
        }
        if (m.headerRows < 0 || m.headerRows > table.rows.size())
            fuzz::fail(target, "the guess has more header rows than rows", std::to_string(m.headerRows));
        if (csvMappingProblem(m, table.columns).isEmpty()) {
            try {
                fuzz::checkAccount(target, readCsvStatement(table, m, file), lines);
            } catch (const DateOrderUnknown &) {
            }
        }
    } catch (const StatementError &error) {
        fuzz::checkRefusal(target, error, file, lines);
    }
    return 0;
}
