// Times the notification plan over a generated household at two sizes: a few hundred records,
// and 10,000 records of each kind. Figures: a whole syncNotifications run, which writes the
// schedule file (read under its lock, changed, written atomically), beside computing the same
// list of notifications alone in the same run; and a run that finds the schedule already
// up to date (read and compared, nothing written). Goal: the run within 2x of the bare list,
// with one schedule write per run.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "core/appinit.h"
#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "notifications/notificationplan.h"
#include "notifications/notificationservice.h"
#include "platform/desktopnotifications.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orbitra;
using namespace bench;

namespace {

void run(int recordsPerList, int runs, const QString &folder)
{
    const DateTime today(QDate(2025, 3, 5), 12);
    ManualClock clock(today);
    MemoryPreferenceStore prefs;
    MemoryPreferenceStore::holdHousehold(prefs, encodePayload(generateHousehold(recordsPerList, 3, 2025, today)));
    prefs.values.insert(QString::fromLatin1(prefkeys::notificationsEnabled), true);
    const QString path = folder + QStringLiteral("/notifications-%1.json").arg(recordsPerList);
    DesktopNotificationFacility facility(path, QDBusConnection(QString()));
    OrbitraNotificationService notifications(&facility, &clock);
    OrbitraStore store(&notifications, &prefs, &clock);
    QCoro::waitFor(notifications.initialize());
    QCoro::waitFor(store.load());

    const qint64 now = clock.nowUsecSinceEpoch();
    const double bare = medianMs(runs, [&] {
        NotificationBatch batch;
        planNotifications(store.data(), now, batch);
        sink = batch.steps().size();
    });
    NotificationBatch counted;
    planNotifications(store.data(), now, counted);

    const int writesBefore = facility.scheduleWrites();
    // Each run starts without the file, so that every run writes all of it.
    const double fresh = medianMs(runs, [&] {
        QFile::remove(path);
        QCoro::waitFor(store.syncNotifications());
    });
    const int writes = facility.scheduleWrites() - writesBefore;
    const double unchanged = medianMs(runs, [&] { QCoro::waitFor(store.syncNotifications()); });

    std::printf("\n%d records of each kind, %lld notifications planned, schedule file %.1f MB, median of %d runs\n",
                recordsPerList, qint64(counted.steps().size()), double(QFileInfo(path).size()) / (1 << 20), runs);
    std::printf("schedule writes: %.2f per run that changes it, %d in %d runs that found it up to date\n",
                double(writes) / runs, facility.scheduleWrites() - writesBefore - writes, runs);
    report("syncNotifications (writes file)", fresh, "the list of notifications", bare, 2);
    report("syncNotifications (up to date)", unchanged, "the list of notifications", bare, 2);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initLibrary();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::printf("bench_notifications: zone %s\n", QTimeZone::systemTimeZoneId().constData());
    run(60, 31, folder.path());
    run(10000, 7, folder.path());
    return 0;
}
