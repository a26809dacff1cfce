// libFuzzer target over the QIF reader: sections, fields, the date order found from the
// whole file, two-digit and apostrophe years, amounts, encodings.
//
// What counts as a finding: an exception other than StatementError or (with no order given)
// DateOrderUnknown; DateOrderUnknown when an order is given; a refusal that does not name the
// file or names a line outside it; an account handed on that breaks a promise of
// statementchecks.h; a sanitizer report.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_statement_qif <file>

#include "statementchecks.h"

namespace {
constexpr char target[] = "fuzz_statement_qif";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orbitra;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = QStringLiteral("money.qif");
    const int lines = fuzz::lineCount(bytes);
    for (const DateOrder order : {DateOrder::Unknown, DateOrder::DayMonth, DateOrder::MonthDay}) {
        try {
            for (const StatementAccount &account : readQifStatement(bytes, file, order))
                fuzz::checkAccount(target, account, lines);
        } catch (const StatementError &error) {
            fuzz::checkRefusal(target, error, file, lines);
        } catch (const DateOrderUnknown &) {
            if (order != DateOrder::Unknown)
                fuzz::fail(target, "the date order was asked for though it was given", "");
        }
    }
    return 0;
}
