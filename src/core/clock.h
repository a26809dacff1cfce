#pragma once

#include "core/datetime.h"

#include <QString>

namespace orbitra {

// Every read of "now" goes through a Clock so that tests can fix the moment.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowUsecSinceEpoch() const = 0;
    DateTime now() const { return DateTime::fromUsecSinceEpoch(nowUsecSinceEpoch()); }
    // Time since the machine started, suspend included; setting the wall clock does not move
    // it. For waits that changing the date must not shorten. The system's unless overridden.
    virtual qint64 sinceBootUsec() const;
    // Tells this boot from the others, so that a reading of sinceBootUsec kept on disk is only
    // compared within its own boot; empty where the system does not say.
    virtual QString bootId() const;
};

class SystemClock final : public Clock {
public:
    qint64 nowUsecSinceEpoch() const override;
};

// A clock that only moves when told to. advance() is time passing (both clocks move); set()
// sets the wall clock alone, as a user or a time server does; reboot() starts a new boot.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 usecSinceEpoch = 0) : m_usec(usecSinceEpoch) {}
    explicit ManualClock(const DateTime &now) : m_usec(now.toUsecSinceEpoch()) {}
    qint64 nowUsecSinceEpoch() const override { return m_usec; }
    qint64 sinceBootUsec() const override { return m_sinceBoot; }
    QString bootId() const override { return QStringLiteral("boot-%1").arg(m_boot); }
    void set(qint64 usecSinceEpoch) { m_usec = usecSinceEpoch; }
    void set(const DateTime &now) { m_usec = now.toUsecSinceEpoch(); }
    void advance(qint64 usec)
    {
        m_usec += usec;
        m_sinceBoot += usec;
    }
    void reboot()
    {
        ++m_boot;
        m_sinceBoot = 0;
    }

private:
    qint64 m_usec;
    qint64 m_sinceBoot = qint64(3600) * 1'000'000;
    int m_boot = 1;
};

// The clock read by newId and by record readers that mint identifiers. The system clock
// unless a test or tool installs another; the caller keeps ownership.
const Clock &appClock();
void setAppClock(const Clock *clock);  // nullptr restores the system clock

}  // namespace orbitra
