// libFuzzer target over the OFX/QFX reader: the format detector, the reader's own checks of
// the file's shape (the <OFX> element closed, each <STMTTRN>'s date and amount) and the
// conversion of what libofx hands back. libofx itself is the system's build, not instrumented:
// its own faults show here only as crashes or as memory errors in what it gives us.
//
// What counts as a finding: an exception other than StatementError; a refusal that does not
// name the file, or names a line outside it; an account handed on that breaks a promise of
// statementchecks.h; a sanitizer report.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_statement_ofx <file>

#include "statementchecks.h"

namespace {
constexpr char target[] = "fuzz_statement_ofx";
}

// libofx 0.10.9 leaks some of what it builds for certain malformed files: its own fault, not
// one of ours, and bounded by the file. Leaks from anywhere else still count.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libofx.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orbitra;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString file = QStringLiteral("bank.ofx");
    (void)detectStatementFormat(bytes, file);
    const int lines = fuzz::lineCount(bytes);
    try {
        for (const StatementAccount &account : readOfxStatement(bytes, file))
            fuzz::checkAccount(target, account, lines);
    } catch (const StatementError &error) {
        fuzz::checkRefusal(target, error, file, lines);
    }
    return 0;
}
