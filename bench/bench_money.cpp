// Times what the Money tab recomputes on every store change, over a large household, each
// figure beside a bare pass over the same records measured in the same run:
//   - the page model's full recompute, against one pass that sums every money record and
//     history entry of the month (the least any screen of these figures must read);
//   - moneyActivities(14), against one pass that reads the date of every money movement;
//   - the category limits' figures (13 limits), the note of their warnings that runs before
//     every save, and the 90-day cash-flow forecast, each against the same one summing pass;
//   - a keystroke in the filter of the whole list of expenses (10,000 rows), against one pass
//     of the same substring test over the same rows' texts held in a plain list;
//   - the money CSV's UTF-8 bytes for about 100,000 rows, against writing the same bytes to a
//     file (and, for reference, appending the same rows into one text).
// Nothing here passes or fails on time; the ratios tell where the program stands.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "core/appinit.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/listquery.h"
#include "core/payload.h"
#include "core/store.h"
#include "money/budgetmodels.h"
#include "money/cashflowforecast.h"
#include "money/categorybudgets.h"
#include "money/moneyactivity.h"
#include "money/moneyeditors.h"
#include "money/moneypagemodel.h"
#include "notifications/notificationservice.h"
#include "platform/preferencestore.h"
#include "security/securityservice.h"

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QSaveFile>
#include <QCoreApplication>
#include <QCoroTask>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orbitra;
using bench::LoadedStore;

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

template <typename Body>
double medianMs(int runs, Body body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = SteadyClock::now();
        body();
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// The month's sums in one pass over every money record and history entry.
double bareMonthPass(const StoreData &data, const DateTime &now)
{
    double sum = 0;
    for (const Bill &bill : data.bills) {
        for (const BillPayment &payment : bill.paymentHistory) {
            if (sameMonth(payment.paidAt, now))
                sum += payment.amount;
        }
    }
    for (const IncomeSource &source : data.incomeSources) {
        for (const IncomeReceipt &receipt : source.receipts) {
            if (sameMonth(receipt.receivedAt, now))
                sum += receipt.amount;
        }
    }
    for (const SavingsGoal &goal : data.savingsGoals) {
        for (const SavingsContribution &contribution : goal.contributions) {
            if (sameMonth(contribution.date, now))
                sum += contribution.amount;
        }
    }
    for (const Vehicle &vehicle : data.vehicles) {
        for (const ServiceEntry &entry : vehicle.serviceEntries) {
            if (sameMonth(entry.date, now))
                sum += entry.cost;
        }
    }
    for (const DailyExpense &expense : data.expenses) {
        if (sameMonth(expense.date, now))
            sum += expense.amount;
    }
    return sum;
}

// The newest date of every money movement, in one pass.
DateTime bareNewestPass(const StoreData &data)
{
    DateTime newest;
    const auto see = [&](const DateTime &date) {
        if (newest.isNull() || date > newest)
            newest = date;
    };
    for (const Bill &bill : data.bills) {
        for (const BillPayment &payment : bill.paymentHistory)
            see(payment.paidAt);
    }
    for (const DailyExpense &expense : data.expenses)
        see(expense.date);
    for (const Vehicle &vehicle : data.vehicles) {
        for (const ServiceEntry &entry : vehicle.serviceEntries)
            see(entry.date);
    }
    for (const IncomeSource &source : data.incomeSources) {
        for (const IncomeReceipt &receipt : source.receipts)
            see(receipt.receivedAt);
    }
    for (const SavingsGoal &goal : data.savingsGoals) {
        for (const SavingsContribution &contribution : goal.contributions)
            see(contribution.date);
    }
    return newest;
}

void line(const char *name, double ms, const char *baseline, double baseMs, double goalRatio)
{
    std::printf("%-26s %9.2f ms   %-32s %9.2f ms   ratio %6.2f", name, ms, baseline, baseMs,
                baseMs > 0 ? ms / baseMs : 0.0);
    if (goalRatio > 0)
        std::printf("   goal <= %.1f", goalRatio);
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initLibrary();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the Money tab's recompute, its activity list and the CSV."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("records"), QStringLiteral("Records of each kind."), QStringLiteral("n"),
                      QStringLiteral("10000")});
    parser.addOption({QStringLiteral("history"), QStringLiteral("History entries per record (36 = three years "
                                                                "of monthly payments)."),
                      QStringLiteral("n"), QStringLiteral("36")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each figure; the median is shown."),
                      QStringLiteral("n"), QStringLiteral("9")});
    parser.process(app);
    const int records = std::max(0, parser.value(QStringLiteral("records")).toInt());
    const int history = std::max(0, parser.value(QStringLiteral("history")).toInt());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    const DateTime today(QDate(2025, 3, 5), 10, 30);
    const StoreData data = generateHousehold(records, history, 2025, today);
    LoadedStore loaded(today, encodePayload(data));
    setAppClock(&loaded.clock);
    OrbitraStore &store = loaded.store;
    const ManualClock &clock = loaded.clock;

    qsizetype movements = 0;
    for (const Bill &bill : data.bills)
        movements += bill.paymentHistory.size();
    for (const IncomeSource &source : data.incomeSources)
        movements += source.receipts.size();
    for (const SavingsGoal &goal : data.savingsGoals)
        movements += goal.contributions.size();
    for (const Vehicle &vehicle : data.vehicles)
        movements += vehicle.serviceEntries.size();
    movements += data.expenses.size();
    std::printf("bench_money: %d records of each kind, %d history entries each, %lld money movements, median of %d runs\n",
                records, history, static_cast<long long>(movements), runs);

    // Page recompute: every figure, sort and list of the Money tab.
    MoneyPageModel model;
    model.setStore(&store);
    volatile double sink = 0;
    const double bare = medianMs(runs, [&] { sink = sink + bareMonthPass(store.data(), clock.now()); });
    const double recompute = medianMs(runs, [&] { model.recompute(); });
    line("page recompute", recompute, "one pass summing the month", bare, 3.0);
    std::printf("%-26s %9.2f ms   (a frame at 60 Hz is 16.7 ms)\n", "", recompute);
    // What drawing the first rows adds: the texts of the rows a screen shows at once.
    const double firstRows = medianMs(runs, [&] {
        model.recompute();
        for (MoneyRowsModel *rows : {model.upcomingBills(), model.incomes(), model.goals()}) {
            for (int i = 0; i < std::min(rows->count(), 20); ++i)
                sink = sink + rows->row(i).title.size();
        }
    });
    line("recompute + 60 rows' texts", firstRows, "one pass summing the month", bare, 3.0);

    // A keystroke in the whole list's filter: the rows' texts are made when the filter first
    // needs them, then each keystroke tests them again and announces the change. Alternating
    // two filters so that every run changes the rows shown.
    {
        ListQuery query;
        query.setSource(model.expenses());
        query.setFilterText(QStringLiteral("gro"));
        QStringList texts;
        for (int i = 0; i < model.expenses()->count(); ++i)
            texts.append(model.expenses()->searchText(i).toCaseFolded());
        int flip = 0;
        const double keystroke = medianMs(runs, [&] {
            query.setFilterText((++flip % 2) ? QStringLiteral("groc") : QStringLiteral("gro"));
            sink = sink + query.count();
        });
        const QString needle = QStringLiteral("groc");
        const double scan = medianMs(runs, [&] {
            int kept = 0;
            for (const QString &text : texts)
                kept += text.contains(needle) ? 1 : 0;
            sink = sink + kept;
        });
        char label[64];
        std::snprintf(label, sizeof label, "filter keystroke %d rows", int(texts.size()));
        line(label, keystroke, "the same test over a list", scan, 3.0);
    }

    const double newest = medianMs(runs, [&] { sink = sink + bareNewestPass(store.data()).date().day(); });
    const double activities = medianMs(runs, [&] { sink = sink + moneyActivities(store.data(), 14).size(); });
    line("moneyActivities(14)", activities, "one pass reading every date", newest, 3.0);

    // A limit on every spending category: what the Money page's bars, Home's line and the
    // note before each save read, and the forecast that the Money page's card makes.
    {
        StoreData limited = store.data();
        for (const QString &category : moneyCategories())
            limited.categoryBudgets.append({.category = category, .limit = 100, .warned80At = {}, .warned100At = {}});
        const DateTime now = clock.now();
        const double figures = medianMs(runs, [&] { sink = sink + categoryBudgetFigures(limited, now).size(); });
        line("category budget figures", figures, "one pass summing the month", bare, 3.0);
        const double noting = medianMs(runs, [&] {
            StoreData copy = limited;
            sink = sink + (noteCategoryBudgetWarnings(copy, now) ? 1 : 0);
        });
        line("note of budget warnings", noting, "one pass summing the month", bare, 3.0);
        const double forecast = medianMs(runs, [&] { sink = sink + cashFlowForecast(limited, now, 90).lowest; });
        line("cash-flow forecast 90 days", forecast, "one pass summing the month", bare, 3.0);
        const double card = medianMs(runs, [&] { sink = sink + cashFlowForecast(limited, now, 30).lowest; });
        line("cash-flow forecast 30 days", card, "one pass summing the month", bare, 3.0);
    }
    // The forecast's view model as the full view makes it (90 days: the line's balances and
    // a row of texts per bill and payday), and as the Money page's card makes it.
    {
        CashFlowForecastModel full;
        full.setDays(90);
        full.setStore(&store);
        const double view = medianMs(runs, [&] { full.recompute(); });
        line("forecast view model 90 d", view, "one pass summing the month", bare, 3.0);
        const double shown = medianMs(runs, [&] {
            full.recompute();
            for (int i = 0; i < std::min(full.events().count(), 20); ++i)
                sink = sink + full.events().row(i).name.size();
        });
        line("the same + 20 rows' texts", shown, "one pass summing the month", bare, 3.0);
        std::printf("%-26s %9lld events\n", "", static_cast<long long>(full.events().count()));
        CashFlowForecastModel summary;
        summary.setSummaryOnly(true);
        summary.setStore(&store);
        const double cardModel = medianMs(runs, [&] { summary.recompute(); });
        line("forecast card model 30 d", cardModel, "one pass summing the month", bare, 3.0);
    }

    // CSV over a household of about 100,000 movements, so that every movement is a row (the
    // CSV stops at the newest 100,000). Beside it: writing the same bytes to a file, which is
    // what the export does next, and appending the same rows into one text.
    const StoreData csvData = generateHousehold(records, 2, 2025, today);
    LoadedStore csvLoaded(today, encodePayload(csvData));
    const OrbitraStore &csvStore = csvLoaded.store;
    // The export hands the dialog moneyCsvUtf8(): the bytes of the file.
    QByteArray bytes;
    const double csvMs = medianMs(runs, [&] { bytes = moneyCsvUtf8(csvStore.data()); });
    const QString csv = QString::fromUtf8(bytes);
    QTemporaryDir folder;
    const double writeMs = medianMs(runs, [&] {
        QSaveFile file(folder.filePath(QStringLiteral("money.csv")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            std::fprintf(stderr, "bench_money: cannot write the CSV file\n");
    });
    const QStringList rows = csv.split(QStringLiteral("\r\n"));
    QString copy;
    const double copyMs = medianMs(runs, [&] {
        copy = QString();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i)
                copy += QStringLiteral("\r\n");
            copy += rows[i];
        }
    });
    if (copy != csv)
        std::fprintf(stderr, "bench_money: the copied rows differ from the CSV\n");
    char label[64];
    std::snprintf(label, sizeof label, "moneyCsvUtf8() %lld rows", static_cast<long long>(rows.size() - 1));
    line(label, csvMs, "writing the same bytes to a file", writeMs, 3.0);
    line("", csvMs, "appending the same rows", copyMs, 0);
    std::printf("%-26s %9.2f MB of UTF-8\n", "", double(bytes.size()) / 1e6);
    return sink < 0 ? 1 : 0;
}
