#pragma once

// What the benchmark programs share: a store loaded from generated records, the median of
// timed runs, the line that sets a figure beside its baseline and goal, and the least any
// calendar list must do.

#include "core/clock.h"
#include "core/store.h"
#include "memorypreferences.h"
#include "householdgenerator.h"
#include "money/moneyoperations.h"
#include "notifications/notificationservice.h"
#include "platform/filepreferencestore.h"

#include <QTemporaryDir>

#include <QCoroTask>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <memory>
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

// The same over the real preference file in a folder of its own: a save hands the payload to
// the file's writer thread, as in the program, so that a change is timed as the user meets it.
struct FileStore {
    QTemporaryDir folder;
    orbitra::ManualClock clock;
    std::unique_ptr<orbitra::FilePreferenceStore> prefs;
    orbitra::OrbitraNotificationService notifications;
    std::unique_ptr<orbitra::OrbitraStore> store;

    FileStore(const orbitra::DateTime &now, const std::string &payload) : clock(now)
    {
        const QString path = folder.filePath(QStringLiteral("preferences.dat"));
        {
            orbitra::FilePreferenceStore writing(path);
            QCoro::waitFor(writing.open());
            QCoro::waitFor(writing.setFlag(QString::fromLatin1(orbitra::prefkeys::onboardingComplete), true));
            QCoro::waitFor(writing.setText(QString::fromLatin1(orbitra::prefkeys::data), QString::fromStdString(payload)));
        }
        prefs = std::make_unique<orbitra::FilePreferenceStore>(path);
        store = std::make_unique<orbitra::OrbitraStore>(&notifications, prefs.get(), &clock);
        QCoro::waitFor(store->load());
    }
};

// The time from starting a change through the store's commit step to the end of its
// announcement, when every screen following the store has rebuilt; the save it queued is
// waited for afterwards, outside the time. The median of `runs` changes; change(i) makes the
// i-th.
template <typename Change>
double announcedMs(orbitra::OrbitraStore &store, int runs, Change change)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        std::chrono::steady_clock::time_point end{};
        const QMetaObject::Connection last = QObject::connect(
            &store, &orbitra::OrbitraStore::changed, &store, [&end] { end = std::chrono::steady_clock::now(); });
        const auto start = std::chrono::steady_clock::now();
        auto changing = change(i);
        QObject::disconnect(last);
        QCoro::waitFor(std::move(changing));
        if (end == std::chrono::steady_clock::time_point{})
            end = std::chrono::steady_clock::now();  // announced only after a wait
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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

// A figure against a goal in milliseconds.
inline void reportWithin(const char *what, double ms, const char *baselineWhat, double baselineMs, double goalMs)
{
    const double ratio = baselineMs > 0 ? ms / baselineMs : 0.0;
    std::printf("%-34s %9.3f ms   %-30s %9.3f ms   ratio %5.2fx   goal %.1f ms: %s\n", what, ms, baselineWhat,
                baselineMs, ratio, goalMs, ms <= goalMs ? "met" : "MISSED");
}

// A screen's model over a household of perList records per list in the real preference file,
// timed from each kind of change to the end of its announcement (the model updated), beside
// the model's full recompute in the same run. Goals: one 60 Hz frame at household size (up
// to a hundred per list), 100 ms at 10,000 per list.
template <typename Model>
void changeFigures(const char *screen, int perList, int history, int runs)
{
    using namespace orbitra;
    const DateTime today(QDate(2025, 3, 5), 12);
    FileStore held(today, encodePayload(generateHousehold(perList, history, 2025, today)));
    OrbitraStore &store = *held.store;
    Model model;
    model.setStore(&store);
    const double full = medianMs(runs, [&] { model.recompute(); });
    std::printf("%s after one change, %d per list, %d history entries each, median of %d changes:\n", screen, perList,
                history, runs);
    const double goal = perList > 100 ? 100 : frameMs;

    QStringList unpaid;
    for (const Bill &bill : store.bills()) {
        if (!bill.paid && bill.recurring())
            unpaid.append(bill.id);
    }
    const QString reminder = store.reminders().first().id;
    const auto line = [&](const char *what, double ms) { reportWithin(what, ms, "the full recompute", full, goal); };
    line("  a bill paid and advanced", announcedMs(store, runs, [&](int i) {
             return toggleBill(store, unpaid.value(i % std::max<qsizetype>(1, unpaid.size())));
         }));
    line("  an expense added", announcedMs(store, runs, [&](int i) {
             return store.appendRecord(DailyExpense{.id = QStringLiteral("bench-%1").arg(i),
                                                    .description = QStringLiteral("Coffee"),
                                                    .amount = 3.2,
                                                    .date = today,
                                                    .category = QStringLiteral("Eating out"),
                                                    .notes = {},
                                                    .extra = {}},
                                       Replan::No);
         }));
    line("  a calendar item moved", announcedMs(store, runs, [&](int i) {
             return store.changeRecord<OrbitraReminder>(
                 reminder,
                 [i](const OrbitraReminder &r) -> std::optional<OrbitraReminder> {
                     OrbitraReminder moved = r;
                     moved.when = r.when.addElapsedUsecs((i % 2 ? 3600 : -3600) * DateTime::usecPerSecond);
                     return moved;
                 },
                 Replan::No);
         }));
    line("  the theme switched", announcedMs(store, runs, [&](int i) { return store.setDarkMode(i % 2 == 0); }));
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
