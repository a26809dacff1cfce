#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orbitra {

// The per-user secure key-value store, whose values the system keeps encrypted for the
// user's account. Every access is awaited; one that fails or does not finish in time throws
// SecureStoreError. Keys and values are taken by value: they outlive the caller's statement.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // None when the entry is absent.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an absent entry is not a failure.
    virtual QCoro::Task<> remove(QString key) = 0;
};

class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orbitra
