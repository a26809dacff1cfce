#pragma once

#include "core/records.h"

#include <QVariant>

#include <optional>

namespace orbitra {

// A document record crossing to QML and back: screens and dialogs hand it on as an opaque value.
inline QVariant documentValue(const OrbitraDocument &document)
{
    return QVariant::fromValue(document);
}

inline std::optional<OrbitraDocument> documentFrom(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<OrbitraDocument>())
        return std::nullopt;
    return value.value<OrbitraDocument>();
}

}  // namespace orbitra
