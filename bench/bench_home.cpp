// Times the Home screen's full recompute over a generated household at two sizes: a few
// hundred records, and 10,000 records of each kind, beside a bare pass over the same records
// in the same run (their dates and titles put in time order, which the screen's lists need
// at least). Goal: within one 60 Hz frame (16.7 ms) at household size; the larger size is
// printed to show how it grows.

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

namespace {

constexpr double frameMs = 1000.0 / 60;

template <typename Body>
double medianMs(int runs, Body body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// goalRatio 0 means the goal is one frame rather than a ratio; below 0, no goal is set.
void report(const char *what, double ms, const char *baselineWhat, double baselineMs, double goalRatio)
{
    const double ratio = baselineMs > 0 ? ms / baselineMs : 0.0;
    const bool met = goalRatio > 0 ? ratio <= goalRatio : ms <= frameMs;
    char goal[48];
    if (goalRatio < 0) {
        std::printf("%-30s %9.3f ms   %-30s %9.3f ms   ratio %5.2fx   (no goal at this size)\n", what, ms, baselineWhat,
                    baselineMs, ratio);
        return;
    }
    if (goalRatio > 0)
        std::snprintf(goal, sizeof goal, "goal %.0fx", goalRatio);
    else
        std::snprintf(goal, sizeof goal, "goal one frame (%.1f ms)", frameMs);
    std::printf("%-30s %9.3f ms   %-30s %9.3f ms   ratio %5.2fx   %s: %s\n", what, ms, baselineWhat, baselineMs, ratio,
                goal, met ? "met" : "MISSED");
}

volatile qint64 sink = 0;  // keeps the bare passes from being optimised away

// What any list of the calendar must at least do: take each dated record's date and title
// once and put them in time order.
qint64 barePass(const OrbitraStore &store)
{
    std::vector<std::pair<DateTime, QString>> dated;
    for (const OrbitraReminder &r : store.reminders()) {
        if (!r.done)
            dated.emplace_back(r.when, r.title);
    }
    for (const Bill &b : store.bills()) {
        if (!b.paid)
            dated.emplace_back(b.dueDate, b.name);
    }
    for (const IncomeSource &i : store.incomeSources()) {
        if (i.active)
            dated.emplace_back(i.nextDate, i.name);
    }
    for (const Vehicle &v : store.vehicles()) {
        for (const std::optional<DateTime> *date : {&v.motDue, &v.taxDue, &v.insuranceDue, &v.serviceDue}) {
            if (*date)
                dated.emplace_back(**date, v.name);
        }
    }
    for (const OrbitraDocument &d : store.documents()) {
        if (d.expiryDate)
            dated.emplace_back(*d.expiryDate, d.name);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return qint64(dated.size());
}

void run(int recordsPerList, int runs, bool household)
{
    const DateTime today(QDate(2025, 3, 5), 12);
    ManualClock clock(today);
    MemoryPreferenceStore prefs;
    MemoryPreferenceStore::holdHousehold(prefs, encodePayload(generateHousehold(recordsPerList, 3, 2025, today)));
    OrbitraNotificationService notifications;
    OrbitraSecurityService security;
    OrbitraStore store(&notifications, &security, &prefs, &clock);
    QCoro::waitFor(store.load());

    const qsizetype records = store.reminders().size() + store.bills().size() + store.incomeSources().size()
                              + store.vehicles().size() + store.documents().size() + store.expenses().size()
                              + store.savingsGoals().size();
    std::printf("\n%lld records (%d of each kind), median of %d runs\n", qint64(records), recordsPerList, runs);
    const double bare = medianMs(runs, [&] { sink = barePass(store); });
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
    return 0;
}
