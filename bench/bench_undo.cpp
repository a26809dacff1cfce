// Times undo and redo over a large household, each beside the change it reverses, measured
// in the same run on the same store (each goes through the store's commit step; the text of
// the save is made on the preference store's writer, so neither figure waits for it); and
// the memory the history holds after 1,000 changes, against the memory of the loaded records.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "calendar/reminderoperations.h"
#include "core/appinit.h"
#include "core/clock.h"
#include "core/payload.h"
#include "core/store.h"
#include "core/undohistory.h"
#include "money/moneyoperations.h"
#include "notifications/notificationservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <malloc.h>

using namespace orbitra;

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Heap bytes in use, mapped blocks included: what the program holds, free of how much of
// its freed memory the allocator keeps mapped.
double heapMb()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1e6;
}

// QCoro::waitFor never returns when the task throws, so failures are caught in here.
QCoro::Task<QString> errorOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

void finish(QCoro::Task<> task, const char *what)
{
    const QString error = QCoro::waitFor(errorOf(std::move(task)));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_undo: %s failed: %s\n", what, qPrintable(error));
        std::exit(1);
    }
}

double timed(QCoro::Task<> task, const char *what)
{
    const auto start = SteadyClock::now();
    finish(std::move(task), what);
    return msSince(start);
}

// The change of run `i`, made through the feature's own operation.
using Change = std::function<QCoro::Task<>(OrbitraStore &, int)>;

QCoro::Task<> deleteExpenseAt(OrbitraStore &store, int i)
{
    const QString id = store.expenses().at(i % store.expenses().size()).id;
    QCoro::Task<> deleting = deleteExpense(store, id);
    co_await std::move(deleting);
}

QCoro::Task<> editExpenseAt(OrbitraStore &store, int i)
{
    DailyExpense expense = store.expenses().at(i % store.expenses().size());
    expense.amount += 1;
    QCoro::Task<> saving = upsertExpense(store, std::move(expense));
    co_await std::move(saving);
}

QCoro::Task<> renameBillAt(OrbitraStore &store, int i)
{
    Bill bill = store.bills().at(i % store.bills().size());
    bill.name += QStringLiteral(" (renamed)");
    QCoro::Task<> saving = upsertBill(store, std::move(bill));
    co_await std::move(saving);
}

QCoro::Task<> deleteReminderAt(OrbitraStore &store, int i)
{
    const QString id = store.reminders().at(i % store.reminders().size()).id;
    QCoro::Task<> deleting = deleteReminder(store, id);
    co_await std::move(deleting);
}

struct Case {
    const char *name;
    Change change;
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initLibrary();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times undo and redo beside the change, and the history's memory."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("records"), QStringLiteral("Records of each kind."), QStringLiteral("n"),
                      QStringLiteral("10000")});
    parser.addOption({QStringLiteral("history"), QStringLiteral("History entries per record."), QStringLiteral("n"),
                      QStringLiteral("12")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each figure; the median is shown."),
                      QStringLiteral("n"), QStringLiteral("9")});
    parser.addOption({QStringLiteral("changes"), QStringLiteral("Changes the history holds for its memory figure."),
                      QStringLiteral("n"), QStringLiteral("1000")});
    parser.process(app);
    const int records = std::max(1, parser.value(QStringLiteral("records")).toInt());
    const int history = std::max(0, parser.value(QStringLiteral("history")).toInt());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const int changes = std::max(1, parser.value(QStringLiteral("changes")).toInt());

    const DateTime today(QDate(2025, 3, 5), 10, 30);
    ManualClock clock(today);
    setAppClock(&clock);
    MemoryPreferenceStore prefs;
    OrbitraNotificationService notifications;
    {
        const std::string payload = encodePayload(generateHousehold(records, history, 2025, today));
        MemoryPreferenceStore::holdHousehold(prefs, payload);
    }
    OrbitraStore store(&notifications, &prefs, &clock);
    const double beforeLoad = heapMb();
    finish(store.load(), "load");
    const double loadedMb = heapMb() - beforeLoad;
    UndoHistory &steps = UndoHistory::of(store);

    std::printf("bench_undo: %d records of each kind, %d history entries each, median of %d runs\n", records,
                history, runs);

    // For scale: what the save that follows every change (and every undo) costs on its own.
    const double saveMs = timed(store.save(), "save");
    std::printf("stage  %-40s %9.3f ms   (%zu bytes stored)\n", "one save of the whole household", saveMs,
                size_t(prefs.utf8Text(QStringLiteral("orbitra_data_v1")).value_or(QByteArray()).size()));

    const std::vector<Case> cases = {
        {"expense deleted", deleteExpenseAt},
        {"expense edited", editExpenseAt},
        {"bill renamed", renameBillAt},
        {"reminder deleted", deleteReminderAt},
    };
    for (const Case &each : cases) {
        std::vector<double> changed, undone, redone;
        for (int i = 0; i < runs; ++i) {
            changed.push_back(timed(each.change(store, i * 97), "change"));
            undone.push_back(timed(steps.undoLast(), "undo"));
            redone.push_back(timed(steps.redoLast(), "redo"));
        }
        const double change = median(changed);
        const QByteArray undoWhat = QByteArray("undo: ") + each.name;
        const QByteArray redoWhat = QByteArray("redo: ") + each.name;
        const QByteArray baseline = QByteArray("the change: ") + each.name;
        bench::report(undoWhat.constData(), median(undone), baseline.constData(), change, 1.2);
        bench::report(redoWhat.constData(), median(redone), baseline.constData(), change, 1.2);
        std::fflush(stdout);
    }

    // The history's own memory: what it holds after `changes` changes, against the same
    // store once the history has let them go.
    steps.clear();
    for (int i = 0; i < changes; ++i)
        finish(cases[size_t(i) % cases.size()].change(store, i * 13), "change");
    const double withHistory = heapMb();
    const qsizetype depth = steps.depth();
    steps.clear();
    const double historyMb = withHistory - heapMb();
    const double ratio = loadedMb > 0 ? historyMb / loadedMb : 0;
    std::printf("memory %-27s %9.2f MB   %-30s %9.2f MB   ratio %5.3f   goal <= 0.10: %s\n",
                QByteArray("history of " + QByteArray::number(depth) + " changes").constData(), historyMb,
                "the loaded records", loadedMb, ratio, ratio <= 0.10 ? "met" : "MISSED");
    return 0;
}
