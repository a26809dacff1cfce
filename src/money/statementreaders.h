#pragma once

#include "money/statement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

namespace orbitra {

// Readers of the statements banks export: OFX/QFX (through libofx), QIF and CSV (through
// libcsv). Each is strict: a file it cannot read whole is refused with a StatementError that
// names the file and the first line (or element) at fault, and nothing of it is handed on.
// A line whose date does not exist, whose amount is not a number, has more than two decimals
// or is out of range, or that has no name at all is refused the same way: a statement with a
// line the reader had to guess at would be matched against the household's records as if it
// were right. All of them run off the UI thread and touch no shared state but libofx's.

inline constexpr qint64 maxStatementBytes = 64LL * 1024 * 1024;
inline constexpr int maxStatementLines = 1'000'000;
// A CSV row wider than this is not a bank's export (and would cost memory per empty cell).
inline constexpr int maxStatementColumns = 256;

class StatementError : public std::runtime_error {
public:
    // "<file>, line 12: the date 31/02/2024 does not exist." (no line: "<file>: …").
    StatementError(const QString &file, int line, const QString &fault);
    QString message() const { return QString::fromUtf8(what()); }
};

// Set from another thread to stop a reader between lines; it then throws StatementCancelled.
using StatementCancel = const std::atomic_bool *;
class StatementCancelled : public std::runtime_error {
public:
    StatementCancelled() : std::runtime_error("cancelled") {}
};
// How far a reader is, 0 to 1; called now and then from the reader's thread.
using StatementProgress = std::function<void(double)>;

enum class StatementFormat { Ofx, Qfx, Qif, Csv };
QString formatName(StatementFormat format);  // "OFX", "QFX", "QIF", "CSV"

// By content: an OFX header or an <OFX> element (QFX when it names Intuit's INTU.BID or the
// file ends in .qfx), a "!Type:" or "!Account" line, else CSV. fileName only tells QFX from OFX.
StatementFormat detectStatementFormat(QByteArrayView bytes, const QString &fileName);

// Reads the file at path whole, refusing what is not a regular file, what is larger than
// maxStatementBytes, an empty file and binary data (a NUL byte anywhere). fileName names it
// in messages.
QByteArray readStatementFile(const QString &path, const QString &fileName);

// How a numeric date's first two fields are read: day then month (15/01/2024), or month then
// day (01/15/2024). Year-first and named-month dates need neither.
enum class DateOrder { Unknown, DayMonth, MonthDay };
// Thrown when every date of the file fits both orders: the caller asks, then reads again.
class DateOrderUnknown : public std::runtime_error {
public:
    DateOrderUnknown() : std::runtime_error("both date orders fit") {}
};

// OFX 1.x (SGML), 2.x (XML) and QFX: one account per statement in the file, in file order,
// with each transaction's FITID, date posted, amount, name (or memo when there is no name),
// memo and TRNTYPE; sourceLine is the line of its <STMTTRN>.
QList<StatementAccount> readOfxStatement(const QByteArray &bytes, const QString &fileName,
                                         StatementCancel cancel = nullptr, StatementProgress progress = {});

// QIF bank and credit-card sections (several with !Account headers become several accounts).
// With DateOrder::Unknown the order comes from the file as a whole, or DateOrderUnknown is
// thrown when both fit every date. Two-digit years: "'" years are 2000 and later; "/" years
// 00 to 68 are 2000s, 69 to 99 1900s.
QList<StatementAccount> readQifStatement(const QByteArray &bytes, const QString &fileName,
                                         DateOrder order = DateOrder::Unknown, StatementCancel cancel = nullptr,
                                         StatementProgress progress = {});

// ----- CSV -----

enum class TextEncoding { Utf8, Windows1252, Latin1 };
QString encodingName(TextEncoding encoding);  // "UTF-8", "Windows-1252", "ISO-8859-1"

// A CSV file as cells, before any column means anything.
struct CsvTable {
    QList<QStringList> rows;
    QList<int> lines;  // each row's first line in the file
    int columns = 0;   // the widest row
    char delimiter = ',';
    TextEncoding encoding = TextEncoding::Utf8;
    // False when the bytes could be several encodings (the caller should ask).
    bool encodingSure = true;
};
// Splits the bytes (RFC 4180; the delimiter among , ; and tab found from the first lines),
// decoding them as encoding, or as found when none is given: UTF-8 (with or without BOM) when
// valid, else Windows-1252, or ISO-8859-1 when bytes appear that Windows-1252 does not define.
CsvTable readCsvTable(const QByteArray &bytes, const QString &fileName,
                      std::optional<TextEncoding> encoding = std::nullopt, StatementCancel cancel = nullptr,
                      StatementProgress progress = {});

// Which column means what (-1: none), and how its values are written.
struct CsvMapping {
    int headerRows = 1;  // rows before the first transaction (a header and any preamble)
    int date = -1;
    int name = -1;
    int memo = -1;
    int amount = -1;     // one signed column; or else
    int paidOut = -1;    // money out as a positive figure
    int paidIn = -1;
    DateOrder dateOrder = DateOrder::Unknown;
    QChar decimalMark = u'.';

    friend bool operator==(const CsvMapping &, const CsvMapping &) = default;
};
// A guess, and what it could not tell.
struct CsvGuess {
    CsvMapping mapping;
    bool dateOrderSure = true;    // false when both orders fit every date
    bool decimalMarkSure = true;  // false when every amount fits both marks
};
// From the header names (English bank exports) and then from the values.
CsvGuess guessCsvMapping(const CsvTable &table);
// The header row a remembered mapping is kept for: the cells of the last header row, joined.
QString csvHeaderKey(const CsvTable &table, int headerRows);
// Why the mapping cannot be applied at all (no date column, no amount…), or empty.
QString csvMappingProblem(const CsvMapping &mapping, int columns);

// The transactions under mapping. With DateOrder::Unknown the order is found from the date
// column as a whole (DateOrderUnknown when both fit).
StatementAccount readCsvStatement(const CsvTable &table, const CsvMapping &mapping, const QString &fileName,
                                  StatementCancel cancel = nullptr);

// ----- Values, shared by the readers (exposed for tests and fuzzing) -----

// A numeric or named-month date written in one of the forms banks use. Answers the date in
// each order where it exists (both the same for year-first and named-month dates).
struct DateReading {
    std::optional<QDate> dayMonth;
    std::optional<QDate> monthDay;
    bool numericOrder = false;  // the first two fields are both numbers (the order matters)
};
DateReading readStatementDate(QStringView text);
// Amount in the decimal mark given: optional sign or brackets, currency sign, the other mark
// as thousands separator, at most two decimals. Answers why not in error.
std::optional<double> readStatementAmount(QStringView text, QChar decimalMark, QString *error);

}  // namespace orbitra
