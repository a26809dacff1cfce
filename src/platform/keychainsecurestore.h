#pragma once

#include "platform/securestore.h"

#include <chrono>

namespace orbitra {

// The secure store over the desktop's Secret Service (QtKeychain), one entry per key under
// the service name "Orbitra". A service that is missing fails at once; one that is locked or
// asks the user for a password may never answer, so every job is given up after `timeout`
// (the job itself is left to finish and delete itself).
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Orbitra"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

}  // namespace orbitra
