#pragma once

// What the benchmark programs share: a store loaded from generated records, the median of
// timed runs, the line that sets a figure beside its baseline and goal, and the least any
// calendar list must do.

#include "core/clock.h"
#include "core/store.h"
#include "memorypreferences.h"
#include "notifications/notificationservice.h"

#include <QCoroTask>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace bench {

constexpr double frameMs = 1000.0 / 60;

inline volatile qint64 sink = 0;  // keeps the bare passes from being optimised away

// A store over memory preferences holding `payload`, loaded, with its clock fixed at `now`
// and services that schedule nothing.
struct LoadedStore {
    orbitra::ManualClock clock;
    orbitra::MemoryPreferenceStore prefs;
    orbitra::OrbitraNotificationService notifications;
    orbitra::OrbitraStore store{&notifications, &prefs, &clock};

    LoadedStore(const orbitra::DateTime &now, const std::string &payload) : clock(now)
    {
        orbitra::MemoryPreferenceStore::holdHousehold(prefs, payload);
        QCoro::waitFor(store.load());
    }
};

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

// goalRatio above 0: met within that ratio of the baseline; 0: met within one 60 Hz frame;
// below 0: no goal at this size.
inline void report(const char *what, double ms, const char *baselineWhat, double baselineMs, double goalRatio)
{
    const double ratio = baselineMs > 0 ? ms / baselineMs : 0.0;
    std::printf("%-34s %9.3f ms   %-30s %9.3f ms   ratio %5.2fx   ", what, ms, baselineWhat, baselineMs, ratio);
    if (goalRatio < 0)
        std::printf("(no goal at this size)\n");
    else if (goalRatio > 0)
        std::printf("goal %gx: %s\n", goalRatio, ratio <= goalRatio ? "met" : "MISSED");
    else
        std::printf("goal one frame (%.1f ms): %s\n", frameMs, ms <= frameMs ? "met" : "MISSED");
}

// What any list of the calendar must at least do: take each dated record's date and title
// once and put them in time order.
inline qint64 calendarBarePass(const orbitra::OrbitraStore &store)
{
    using namespace orbitra;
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

}  // namespace bench
