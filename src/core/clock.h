#pragma once

#include "core/datetime.h"

namespace orbitra {

// Every read of "now" goes through a Clock so that tests can fix the moment.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowUsecSinceEpoch() const = 0;
    DateTime now() const { return DateTime::fromUsecSinceEpoch(nowUsecSinceEpoch()); }
};

class SystemClock final : public Clock {
public:
    qint64 nowUsecSinceEpoch() const override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 usecSinceEpoch = 0) : m_usec(usecSinceEpoch) {}
    explicit ManualClock(const DateTime &now) : m_usec(now.toUsecSinceEpoch()) {}
    qint64 nowUsecSinceEpoch() const override { return m_usec; }
    void set(qint64 usecSinceEpoch) { m_usec = usecSinceEpoch; }
    void set(const DateTime &now) { m_usec = now.toUsecSinceEpoch(); }
    void advance(qint64 usec) { m_usec += usec; }

private:
    qint64 m_usec;
};

// The clock read by newId and by record readers that mint identifiers. The system clock
// unless a test or tool installs another; the caller keeps ownership.
const Clock &appClock();
void setAppClock(const Clock *clock);  // nullptr restores the system clock

}  // namespace orbitra
