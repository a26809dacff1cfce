#pragma once

#include "platform/deviceauthenticator.h"
#include "platform/memorysecurestore.h"

#include <QStringList>

namespace orbitra::test {

// An in-memory secure store that records each access and can be made to fail.
class FakeSecureStore final : public MemorySecureStore {
public:
    QStringList log;          // "read key", "write key=value", "remove key"
    bool failReads = false;
    bool slowReads = false;    // each read waits, then gives up as the real store does after its timeout
    bool locked = false;       // answers every read with nothing, as a locked gnome-keyring does
    int failWritesFrom = -1;  // the index (0-based) of the first write or removal that fails

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    void changing(const QString &what);
    int m_changes = 0;
};

// Device authentication that answers as told and counts the prompts.
class FakeDeviceAuthenticator final : public DeviceAuthenticator {
public:
    bool available = true;
    bool failCheck = false;    // isAvailable throws
    bool answer = true;
    bool failPrompt = false;   // authenticate throws
    int prompts = 0;
    QString lastReason;

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> authenticate(QString reason) override;
};

}  // namespace orbitra::test
