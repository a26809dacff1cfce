// Times the Reports page over a household of 10,000 records per list:
//   - each report of the last 12 months (spending by category and month, money in and out,
//     one category over time, the records behind one bar) and the page model's whole
//     recompute, each beside one pass that sums every money movement of the same 12 months
//     (the least any of these reports must read); goal <= 3x;
//   - the Reports page's first open, to its first frame, beside the Money tab's first visit,
//     each the first thing a freshly started program does after its first frame (a process
//     each, median of the runs), with the peak memory of each process; goal < 2x. Needs an X server (tools/bench runs it under Xvfb);
//     without one only the figures are timed;
//   - each chart drawn once its data is ready: from its series rebuilt over the model's
//     figures of a newly chosen 12 months to the next swapped frame, beside a bare frame of
//     the same window (the page shown, nothing changed); goal one frame.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "core/appinit.h"
#include "core/payload.h"
#include "core/store.h"
#include "host/application.h"
#include "money/moneyreports.h"
#include "money/reportspagemodel.h"
#include "platform/deviceauthenticator.h"
#include "platform/memorysecurestore.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <QEventLoop>
#include <QGraphicsScene>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <utility>
#include <cstdio>
#include <vector>

using namespace orbitra;
using namespace bench;

namespace {

const DateTime today(QDate(2025, 3, 5), 12);
constexpr int recordsPerList = 10000;
constexpr int historyPerRecord = 12;

double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every money movement dated in the span, summed in one pass: the least a report reads.
double barePass(const StoreData &data, const MonthSpan &span)
{
    const qint64 first = span.first.toJulianDay();
    const qint64 end = span.month(span.count).toJulianDay();
    double sum = 0;
    const auto add = [&](const DateTime &date, double amount) {
        const qint64 day = date.date().toJulianDay();
        if (day >= first && day < end)
            sum += amount;
    };
    for (const Bill &bill : data.bills)
        for (const BillPayment &payment : bill.paymentHistory)
            add(payment.paidAt, payment.amount);
    for (const DailyExpense &expense : data.expenses)
        add(expense.date, expense.amount);
    for (const Vehicle &vehicle : data.vehicles)
        for (const ServiceEntry &entry : vehicle.serviceEntries)
            add(entry.date, entry.cost);
    for (const IncomeSource &source : data.incomeSources)
        for (const IncomeReceipt &receipt : source.receipts)
            add(receipt.receivedAt, receipt.amount);
    for (const SavingsGoal &goal : data.savingsGoals)
        for (const SavingsContribution &contribution : goal.contributions)
            add(contribution.date, contribution.amount);
    return sum;
}

void figures(int runs)
{
    LoadedStore loaded(today, encodePayload(generateHousehold(recordsPerList, historyPerRecord, 2025, today)));
    const StoreData &data = loaded.store.data();
    const MonthSpan span = reportMonths(ReportPeriod::Last12Months, today);
    std::printf("%d records per list, %d history entries per record, last 12 months, median of %d runs\n",
                recordsPerList, historyPerRecord, runs);
    volatile double keep = 0;
    const double bare = medianMs(runs, [&] { keep = barePass(data, span); });
    const CategorySpending spending = spendingByCategoryReport(data, span);
    const QString category = spending.categories.value(0);
    report("spending by category and month", medianMs(runs, [&] { sink = spendingByCategoryReport(data, span).categories.size(); }),
           "one summing pass", bare, 3);
    report("money in and out", medianMs(runs, [&] { sink = moneyFlowReport(data, span).size(); }), "one summing pass",
           bare, 3);
    report("a category over time", medianMs(runs, [&] { keep = categoryTrend(data, span, category).average; }),
           "one summing pass", bare, 3);
    report("records behind one bar", medianMs(runs, [&] {
               sink = recordsBehind(data, span.last(), MovementFigure::Spending, category).size();
           }), "one summing pass", bare, 3);
    ReportsPageModel model;
    model.setStore(&loaded.store);
    report("ReportsPageModel::recompute", medianMs(runs, [&] { model.recompute(); }), "one summing pass", bare, -1);
    (void)keep;
}

void chartFrames(QQuickWindow *window, QQuickItem *shell, int runs);

// In the child: the program over the household, and after its first frame either the Money
// tab's first visit or the Reports page's first open; prints the time to the next frame.
int runChild(QApplication &app, bool reports, bool charts)
{
    initLibrary();
    QQmlEngine engine;
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    MemoryPreferenceStore::holdHousehold(*prefs, encodePayload(generateHousehold(recordsPerList, historyPerRecord, 2025,
                                                                                  DateTime(QDate::currentDate(), 9))));
    OrbitraApplication application(&engine, std::move(prefs));
    application.useSecurityPlatform(std::make_unique<MemorySecureStore>(), std::make_unique<NoDeviceAuthenticator>());
    [](OrbitraApplication &orbitra, bool reports, bool charts) -> QCoro::Task<> {
        QQuickWindow *window = co_await orbitra.start();
        if (!window) {
            QCoreApplication::exit(1);
            co_return;
        }
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, reports, charts] {
            auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell"));
            if (!shell) {
                QCoreApplication::exit(1);
                return;
            }
            if (charts) {
                QMetaObject::invokeMethod(window, [window, shell] {
                    chartFrames(window, shell, 15);
                    QCoreApplication::exit(0);
                }, Qt::QueuedConnection);
                return;
            }
            const qint64 asked = nowNs();
            if (reports)
                QMetaObject::invokeMethod(shell, "openReports");
            else
                shell->setProperty("index", 1);
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [asked] {
                std::printf("shown %.3f %.1f\n", double(nowNs() - asked) / 1e6, peakRssMb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }, Qt::SingleShotConnection);
            window->update();
        }, Qt::SingleShotConnection);
        window->show();
    }(application, reports, charts);
    return app.exec();
}

// Asks the window for a frame and waits for it to be swapped; the time from start to the swap.
double untilSwapped(QQuickWindow *window, qint64 start)
{
    QEventLoop loop;
    std::atomic<qint64> swapped{0};
    // The render thread swaps: note the time there, and end the wait on this thread.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        swapped = nowNs();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    }, Qt::DirectConnection);
    window->update();
    loop.exec();
    QObject::disconnect(connection);
    return double(swapped - start) / 1e6;
}

// From start, through change, to the swap of the first frame that holds the chart's new
// picture. Qt Charts paints its scene into an image in a queued step once the scene announces
// its change; the frame asked for after that step is the one that shows it, with the bars the
// same rebuild handed to the scene graph beneath it.
double untilChartSwapped(QQuickWindow *window, QGraphicsScene *scene, qint64 start, const std::function<void()> &change)
{
    QEventLoop loop;
    std::atomic<qint64> swapped{0};
    QMetaObject::Connection frame;
    bool painted = false;
    const auto announced = QObject::connect(scene, &QGraphicsScene::changed, &loop, [&] {
        if (std::exchange(painted, true))
            return;
        QMetaObject::invokeMethod(&loop, [&] {
            frame = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                swapped = nowNs();
                QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
            }, Qt::DirectConnection);
            window->update();
        }, Qt::QueuedConnection);
    });
    change();
    loop.exec();
    QObject::disconnect(announced);
    QObject::disconnect(frame);
    return double(swapped - start) / 1e6;
}

// In the child: the Reports page open over the household; each chart's rebuild to its frame.
void chartFrames(QQuickWindow *window, QQuickItem *shell, int runs)
{
    QMetaObject::invokeMethod(shell, "openReports");
    QQuickItem *page = nullptr;
    for (int wait = 0; wait < 200 && !page; ++wait) {
        untilSwapped(window, nowNs());
        page = shell->property("reportsPage").value<QQuickItem *>();
    }
    QObject *model = page ? page->property("model").value<QObject *>() : nullptr;
    if (!model) {
        std::fprintf(stderr, "bench_reports: the Reports page did not open\n");
        std::exit(1);
    }
    const int periods[] = {3, 5};  // the last 12 months and last year: the same count of months
    std::vector<double> bare;
    for (int run = 0; run < runs; ++run)
        bare.push_back(untilSwapped(window, nowNs()));
    std::sort(bare.begin(), bare.end());
    const double bareMs = bare[bare.size() / 2];
    const char *charts[][2] = {{"spendingChart", "spending chart drawn"},
                               {"flowChart", "money in and out chart drawn"},
                               {"trendChart", "category chart drawn"}};
    for (const auto &[name, what] : charts) {
        QObject *chart = page->findChild<QObject *>(QLatin1String(name));
        auto *scene = chart ? chart->findChild<QGraphicsScene *>() : nullptr;
        if (!scene) {
            std::fprintf(stderr, "bench_reports: no %s on the page\n", name);
            std::exit(1);
        }
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            model->setProperty("period", periods[run % 2]);  // new figures; the page redraws
            untilSwapped(window, nowNs());
            const qint64 start = nowNs();
            times.push_back(untilChartSwapped(window, scene, start, [chart] { QMetaObject::invokeMethod(chart, "rebuild"); }));
        }
        std::sort(times.begin(), times.end());
        report(what, times[times.size() / 2], "a bare frame", bareMs, 0);
    }
    std::vector<double> whole;
    for (int run = 0; run < runs; ++run) {
        untilSwapped(window, nowNs());
        const qint64 start = nowNs();
        model->setProperty("period", periods[run % 2]);
        whole.push_back(untilSwapped(window, start));
    }
    std::sort(whole.begin(), whole.end());
    report("period change, to its frame", whole[whole.size() / 2], "a bare frame", bareMs, -1);
    std::fflush(stdout);
}

struct Shown {
    double ms = 0;
    double rssMb = 0;  // the process's peak once shown
};

Shown firstShown(const QString &mode, int runs)
{
    std::vector<double> times;
    std::vector<double> memory;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_reports: the %s child failed: %s\n", qPrintable(mode),
                         child.readAllStandardError().constData());
            std::exit(1);
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        times.push_back(words.value(1).toDouble());
        memory.push_back(words.value(2).toDouble());
    }
    std::sort(times.begin(), times.end());
    std::sort(memory.begin(), memory.end());
    return {times[times.size() / 2], memory[memory.size() / 2]};
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return runChild(app, QByteArray(argv[2]) == "reports", QByteArray(argv[2]) == "charts");
    }
    QApplication app(argc, argv);
    initLibrary();
    std::printf("bench_reports\n");
    figures(9);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("(no X server: the page's first open is not timed)\n");
        return 0;
    }
    const int runs = 5;
    const Shown money = firstShown(QStringLiteral("money"), runs);
    const Shown reports = firstShown(QStringLiteral("reports"), runs);
    report("Reports page, first open", reports.ms, "Money tab, first visit", money.ms, 2);
    std::printf("peak RSS once shown: Reports page %.1f MB, Money tab %.1f MB   ratio %.2fx\n", reports.rssMb,
                money.rssMb, money.rssMb > 0 ? reports.rssMb / money.rssMb : 0.0);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("charts")});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_reports: the charts child failed: %s\n", child.readAllStandardError().constData());
        return 1;
    }
    std::printf("%s", child.readAllStandardOutput().constData());
    return 0;
}
