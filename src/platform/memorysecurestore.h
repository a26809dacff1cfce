#pragma once

#include "platform/securestore.h"

#include <QHash>

namespace orbitra {

// A secure store that lives in memory only, for tools and tests that must never read or
// write the user's own keyring.
class MemorySecureStore : public SecureStore {
public:
    QHash<QString, QString> values;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto found = values.constFind(key);
        co_return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
};

}  // namespace orbitra
