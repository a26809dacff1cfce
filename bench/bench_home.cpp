// Times the Home screen's full recompute over a generated household at two sizes: a few
// hundred records, and 10,000 records of each kind, beside a bare pass over the same records
// in the same run (their dates and titles put in time order, which the screen's lists need
// at least). Goal: within one 60 Hz frame (16.7 ms) at household size; the larger size is
// printed to show how it grows.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "calendar/calendarentries.h"
#include "home/homepagemodel.h"
#include "core/appinit.h"
#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "notifications/notificationservice.h"
#include "security/securityservice.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orbitra;
using namespace bench;

namespace {

void run(int recordsPerList, int runs, bool household)
{
    const DateTime today(QDate(2025, 3, 5), 12);
    LoadedStore loaded(today, encodePayload(generateHousehold(recordsPerList, 3, 2025, today)));
    OrbitraStore &store = loaded.store;

    const qsizetype records = store.reminders().size() + store.bills().size() + store.incomeSources().size()
                              + store.vehicles().size() + store.documents().size() + store.expenses().size()
                              + store.savingsGoals().size();
    std::printf("\n%lld records (%d of each kind), median of %d runs\n", qint64(records), recordsPerList, runs);
    const double bare = medianMs(runs, [&] { sink = calendarBarePass(store); });
    HomePageModel model;
    model.setStore(&store);
    const double home = medianMs(runs, [&] { model.recompute(); });
    report("HomePageModel::recompute", home, "bare sort of dates and titles", bare, household ? 0 : -1);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initLibrary();
    std::printf("bench_home\n");
    run(60, 31, true);
    run(10000, 7, false);
    std::printf("\n");
    changeFigures<HomePageModel>("Home", 50, 3, 15);
    changeFigures<HomePageModel>("Home", 10000, 3, 7);
    return 0;
}
