#pragma once

// What every statement reader promises of what it hands on, checked by the statement fuzz
// targets: a date that exists, an amount in range with at most two decimals, a name, and
// the line it came from.

#include "fuzzsupport.h"

#include "money/statementreaders.h"

#include <cmath>
#include <string>

namespace fuzz {

inline void checkAccount(const char *target, const StatementAccount &account, int lines)
{
    if (account.lines.isEmpty())
        fail(target, "an account without lines was handed on", clipped(account.label));
    int previous = 0;
    for (const StatementLine &line : account.lines) {
        const std::string where = "line " + std::to_string(line.sourceLine) + " name " + clipped(line.name, 80);
        if (!line.date.isValid())
            fail(target, "a line without a valid date", where);
        if (!std::isfinite(line.amount) || std::abs(line.amount) >= 1e12)
            fail(target, "an amount out of range", where + " amount " + std::to_string(line.amount));
        const double cents = line.amount * 100;
        if (std::abs(cents - std::round(cents)) > 1e-6 * std::max(1.0, std::abs(cents)))
            fail(target, "an amount with more than two decimals", where + " amount " + std::to_string(line.amount));
        if (line.name.isEmpty())
            fail(target, "a line without a name", where);
        if (line.sourceLine < 1 || line.sourceLine > lines || line.sourceLine < previous)
            fail(target, "a line's source line is outside the file or out of order",
                 where + " of " + std::to_string(lines));
        previous = line.sourceLine;
    }
}

// 1 + the number of line feeds: the last line a message may name.
inline int lineCount(const QByteArray &bytes)
{
    return int(bytes.count('\n')) + 1;
}

// A refusal names the file (and, with a line, one inside it).
inline void checkRefusal(const char *target, const orbitra::StatementError &error, const QString &file, int lines)
{
    const QString message = error.message();
    if (!message.startsWith(file))
        fail(target, "a refusal that does not name the file", clipped(message));
    const QString prefix = file + QStringLiteral(", line ");
    if (message.startsWith(prefix)) {
        const int line = message.mid(prefix.size()).section(u':', 0, 0).toInt();
        if (line < 1 || line > lines)
            fail(target, "a refusal names a line outside the file", clipped(message));
    }
}

}  // namespace fuzz
