#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace orbitra::test {

// Generation g as about 1 MB of UTF-8 in which every part depends on g, so that a torn
// write or a mix of two generations cannot pass for a whole one.
inline QString crashPayload(quint64 generation)
{
    const QString unit = QStringLiteral("%1·ž€😀 ").arg(generation);
    QString text = QStringLiteral("generation %1 [").arg(generation);
    text.reserve(620'000);
    while (text.size() < 600'000)
        text += unit;
    text += QStringLiteral("] generation %1").arg(generation);
    return text;
}

// The generation the text claims at its start; whether the rest agrees is for the caller.
inline std::optional<quint64> claimedGeneration(const QString &text)
{
    static const QRegularExpression start(QStringLiteral("^generation (\\d+) \\["));
    const QRegularExpressionMatch match = start.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint64 generation = match.captured(1).toULongLong(&ok);
    return ok ? std::optional(generation) : std::nullopt;
}

}  // namespace orbitra::test
