/*
 * Supplies the current time from the system clock or from an installed replacement.
 */
#include "core/clock.h"

#include <chrono>

namespace orbitra {

qint64 SystemClock::nowUsecSinceEpoch() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
const SystemClock systemClock;
// Null selects systemClock. The pointer is borrowed, so an installed clock must outlive its use.
const Clock *installedClock = nullptr;
}  // namespace

const Clock &appClock()
{
    return installedClock ? *installedClock : systemClock;
}

void setAppClock(const Clock *clock)
{
    installedClock = clock;
}

}  // namespace orbitra
