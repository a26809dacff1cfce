#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace orbitra {

// Stored formats fix their key order and want shortest round-trip doubles.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

inline QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace orbitra
