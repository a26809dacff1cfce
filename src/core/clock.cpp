/*
 * Reads wall time, time since boot and the boot's identity from the system, and holds the one
 * clock that appClock hands out.
 */
#include "core/clock.h"

#include <QFile>

#include <chrono>

#ifdef Q_OS_LINUX
#include <time.h>
#endif

namespace orbitra {

qint64 SystemClock::nowUsecSinceEpoch() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 Clock::sinceBootUsec() const
{
#ifdef Q_OS_LINUX
    timespec ts {};
    // Unlike steady_clock on Linux, CLOCK_BOOTTIME counts suspend. 2 s and 5000 ns give 2000005.
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
#endif
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

QString Clock::bootId() const
{
#ifdef Q_OS_LINUX
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromLatin1(file.readLine(64).trimmed());
#endif
    return {};
}

namespace {
const SystemClock systemClock;
// Not owned: an installed clock must outlive its use here, until setAppClock replaces it.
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
