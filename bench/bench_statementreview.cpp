// Times the bank statement review over a large household, each figure beside a baseline
// measured in the same run:
//   - matching 50,000 statement lines against 10,000 records per list, against one bare
//     pass over the same lines that makes each payee key and looks it up in one hash (the
//     least any matching must do per line), with and without the bank's ids;
//   - applying the whole statement as one change of the records (the import's edit),
//     against appending one plain expense per line to the same household;
//   - scrolling the review's list of all 50,000 lines (the longest frame while it scrolls
//     by a page at a time), against a bare ListView of the same row count whose delegate is
//     one Text;
//   - the peak RSS of the whole run, beside the RSS once the household was loaded.
// Nothing here passes or fails on time; the ratios tell where the program stands.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "statementgenerator.h"

#include "core/appinit.h"
#include "core/payload.h"
#include "core/store.h"
#include "money/statementimport.h"
#include "money/statementmatch.h"
#include "money/statementreview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace orbitra;

namespace {

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double rssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The least a match must do per line: its payee key, and one lookup by it.
qint64 barePass(const StatementAccount &account)
{
    QSet<QString> keys;
    qint64 cents = 0;
    for (const StatementLine &line : account.lines) {
        keys.insert(payeeKey(line.name));
        cents += qint64(line.amount * 100);
    }
    return cents + keys.size();
}

// The longest frame while the list scrolls from top to bottom a page at a time: each step
// moves the view and draws it at once (polish, sync and render, as grabWindow does).
double longestFrameMs(QQuickWindow &window, QQuickItem *list)
{
    double longest = 0;
    const double page = list->height();
    const double end = list->property("contentHeight").toDouble() - page;
    for (int step = 0; step < 120; ++step) {
        const double y = std::min(end, step * page * 7.3);  // far jumps: new rows each time
        QElapsedTimer timer;
        timer.start();
        list->setProperty("contentY", y);
        window.grabWindow();
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
    }
    return longest;
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    initLibrary();
    const int runs = 5;
    const DateTime today(QDate(2025, 3, 5), 12);

    const std::string payload = encodePayload(generateHousehold(10000, 6, 11, today));
    bench::LoadedStore loaded(today, payload);
    const double loadedMb = rssMb();
    const StoreData &data = loaded.store.data();
    std::printf("household: 10,000 records per list; statement: 50,000 lines\n");

    // Near-linear: a tenth of the lines costs about a tenth, once the indexes are made.
    {
        const StatementAccount few = generateStatement(data, 5000, 3, today, true);
        const StatementAccount none = generateStatement(data, 0, 3, today, true);
        const double fewMs = bench::medianMs(runs, [&] { bench::sink = matchStatement(data, few).lines.size(); });
        const double indexMs = bench::medianMs(runs, [&] { bench::sink = matchStatement(data, none).lines.size(); });
        bench::report("match 5,000 lines, with ids", fewMs, "the indexes alone (0 lines)", indexMs, -1);
    }
    for (const bool ids : {true, false}) {
        const StatementAccount statement = generateStatement(data, 50000, 3, today, ids);
        const double bare = bench::medianMs(runs, [&] { bench::sink = barePass(statement); });
        StatementMatch kept;
        const double matching = bench::medianMs(runs, [&] { kept = matchStatement(data, statement); });
        // No ratio goal: the baseline does one step of the many a line needs; what matters is
        // that the cost per line stays flat (see the 5,000 lines above) and off the GUI thread.
        bench::report(ids ? "match, with ids" : "match, without ids", matching, "payee key + hash per line", bare, -1);
        std::printf("  %.2f us per line\n", matching * 1000 / 50000);
        if (!ids)
            continue;
        int counts[5] = {};
        for (const MatchedLine &line : kept.lines)
            ++counts[int(line.fate)];
        std::printf("  fates: %d new expenses, %d bills paid, %d incomes, %d one-off, %d skipped\n", counts[0], counts[1],
                    counts[2], counts[3], counts[4]);
        // The least an import must do: one expense built and appended per line.
        const double copying = bench::medianMs(runs, [&] {
            StoreData copy = data;
            for (const MatchedLine &line : kept.lines)
                copy.expenses.append({QString::number(line.line.sourceLine), line.line.name, -line.line.amount,
                                      DateTime(line.line.date), QStringLiteral("Other"), {}, {line.originId, kept.account}});
            bench::sink = copy.expenses.size();
        });
        const double applying = bench::medianMs(runs, [&] {
            StoreData copy = data;
            bench::sink = applyStatement(copy, kept, loaded.clock);
        });
        bench::report("apply the import's edit", applying, "append an expense per line", copying, -1);
    }

    // Scrolling: the review's own dialog over the 50,000 lines, and a bare ListView.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(900, 800);
    window.show();
    QQmlComponent dialogs(&engine);
    dialogs.setData("import QtQuick\nimport Orbitra\nItem { id: host; anchors.fill: parent\n"
                    "  function open(store, account) { return StatementDialogs.showReview(host, store, account) } }",
                    QUrl(QStringLiteral("qrc:/bench/host.qml")));
    auto *host = qobject_cast<QQuickItem *>(dialogs.create());
    if (!host) {
        std::fprintf(stderr, "bench_statementreview: %s\n", qPrintable(dialogs.errorString()));
        return 1;
    }
    host->setParentItem(window.contentItem());
    const StatementAccount statement = generateStatement(data, 50000, 3, today, true);
    QVariant opened;
    QMetaObject::invokeMethod(host, "open", Q_RETURN_ARG(QVariant, opened),
                              Q_ARG(QVariant, QVariant::fromValue(&loaded.store)),
                              Q_ARG(QVariant, QVariant::fromValue(statement)));
    auto *dialog = opened.value<QObject *>();
    auto *review = dialog ? dialog->property("review").value<StatementReview *>() : nullptr;
    if (!review) {
        std::fprintf(stderr, "bench_statementreview: the review did not open\n");
        return 1;
    }
    QElapsedTimer matchedIn;
    matchedIn.start();
    while (review->busy() && matchedIn.elapsed() < 120000)
        waitMs(5);
    const double matchedMs = double(matchedIn.nsecsElapsed()) / 1e6;
    waitMs(300);
    auto *list = dialog->findChild<QQuickItem *>(QStringLiteral("reviewList"));
    QQmlComponent bareComponent(&engine);
    bareComponent.setData("import QtQuick\nListView { width: 700; height: 560; clip: true\n"
                          "  delegate: Text { width: 700; height: 64; text: model.name || \"\" } }",
                          QUrl(QStringLiteral("qrc:/bench/bare.qml")));
    auto *bareList = qobject_cast<QQuickItem *>(bareComponent.create());
    if (!list || !bareList) {
        std::fprintf(stderr, "bench_statementreview: no list to scroll\n");
        return 1;
    }
    std::vector<double> reviewFrames, bareFrames;
    for (int run = 0; run < runs; ++run) {
        list->setProperty("contentY", 0);
        reviewFrames.push_back(longestFrameMs(window, list));
    }
    QMetaObject::invokeMethod(dialog, "close");
    waitMs(300);
    // The same rows, from a review of its own: the dialog's went with it.
    StatementReview rowsOnly;
    rowsOnly.setStore(&loaded.store);
    rowsOnly.setAccount(statement);
    while (rowsOnly.busy())
        waitMs(5);
    bareList->setProperty("model", QVariant::fromValue(static_cast<QObject *>(rowsOnly.rows())));
    bareList->setParentItem(window.contentItem());
    for (int run = 0; run < runs; ++run) {
        bareList->setProperty("contentY", 0);
        bareFrames.push_back(longestFrameMs(window, bareList));
    }
    std::sort(reviewFrames.begin(), reviewFrames.end());
    std::sort(bareFrames.begin(), bareFrames.end());
    std::printf("review opened and matched in %.1f ms (off the GUI thread)\n", matchedMs);
    // Goal: no frame over twice a bare list's longest.
    bench::report("review list, longest frame", reviewFrames[reviewFrames.size() / 2], "bare ListView, longest",
                  bareFrames[bareFrames.size() / 2], 2);
    std::printf("%-34s %9.1f MB   %-30s %9.1f MB\n", "peak RSS, whole run", peakMb(), "RSS, household loaded", loadedMb);
    return 0;
}
