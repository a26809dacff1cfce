#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace orbitra {

// The system's own way of proving who the user is, as an alternative to the app PIN.
// Both calls throw DeviceAuthenticationError when the facility itself fails.
class DeviceAuthenticator {
public:
    virtual ~DeviceAuthenticator() = default;

    virtual QCoro::Task<bool> isAvailable() = 0;
    // Asks the user to authenticate, saying why; answers whether they did (false when they
    // cancelled or failed).
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

class DeviceAuthenticationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// For a system without device authentication.
class NoDeviceAuthenticator final : public DeviceAuthenticator {
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};

}  // namespace orbitra
