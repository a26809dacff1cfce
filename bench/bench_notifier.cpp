// Peak memory of the notifier agent's look at the schedule: the due entries and the next
// moment read, the shown ones taken out (upcoming() then markDelivered(), the file work of one
// pass of the deliverer), over a generated schedule of 1.5 million entries beside the same
// look at an empty schedule, in the same run. Each figure is taken in a fresh process of this
// program (peak resident size, VmHWM), which is built from the schedule's sources alone, not
// the app library, so that its baseline is no larger than the agent's. Goal: the large
// schedule within 2x of the empty one. Also shown, without a goal: the app's whole read
// (entries()), which holds every entry.

#include "platform/notificationschedule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace orbitra;

namespace {

constexpr qint64 hourMs = 3600 * 1000;
constexpr int largeEntries = 1'500'000;

qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A schedule as the app writes it: soonest first, a household's texts, a few entries due now
// and a few too old, the rest over the coming year.
bool writeSchedule(const QString &path, int count, qint64 nowMs)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out = R"({"format":"orbitra-notifications","version":1,"entries":[)";
    for (int i = 0; i < count; ++i) {
        qint64 at = nowMs + qint64(i) * 21'000;  // a year across 1.5 million
        if (i < 20)
            at = nowMs - 30 * hourMs + i;  // too old to be shown
        else if (i < 120)
            at = nowMs - hourMs + i;  // due now
        out += i == 0 ? "\n" : ",\n";
        out += QStringLiteral(R"({"id":%1,"key":"bill:0b6f3c1e-%1:7","title":"Council tax %1 is due soon",)"
                              R"("body":"£145.00 is due in 7 days.","payload":"bill:0b6f3c1e-%1","at":%2})")
                       .arg(i + 1)
                       .arg(at)
                       .toUtf8();
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                return false;
            out.clear();
        }
    }
    out += "],\"shown\":[]}\n";
    return file.write(out) == out.size() && file.flush();
}

// In the child: one look, then its figures on one line.
int look(const QString &mode, const QString &path)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    NotificationSchedule schedule(path);
    QString error;
    qint64 count = 0;
    const auto start = std::chrono::steady_clock::now();
    if (mode == QLatin1String("deliver")) {
        const UpcomingNotifications upcoming = schedule.upcoming(now, {}, 100, &error);
        count = upcoming.due.size();
        if (error.isEmpty() && (!upcoming.due.isEmpty() || upcoming.stale))
            error = schedule.markDelivered(upcoming.due, now);
    } else {
        count = schedule.entries(&error).size();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_notifier: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld %lld %.1f\n", peakKb(), count, ms);
    return 0;
}

struct Figure {
    qint64 peakKb = -1;
    qint64 count = 0;
    double ms = 0;
};

Figure measure(const QString &mode, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--look"), mode, path});
    Figure figure;
    if (!child.waitForFinished(300'000) || child.exitCode() != 0)
        return figure;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 3)
        figure = {fields[0].toLongLong(), fields[1].toLongLong(), fields[2].toDouble()};
    return figure;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--look"))
        return look(args[2], args[3]);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString empty = folder.filePath(QStringLiteral("empty/notifications.json"));
    const QString large = folder.filePath(QStringLiteral("large/notifications.json"));
    if (!QDir().mkpath(QFileInfo(empty).absolutePath()) || !QDir().mkpath(QFileInfo(large).absolutePath())
        || !writeSchedule(empty, 0, now) || !writeSchedule(large, largeEntries, now)) {
        std::fprintf(stderr, "bench_notifier: cannot write the schedules\n");
        return 1;
    }
    const double megabytes = double(QFileInfo(large).size()) / (1 << 20);

    const Figure baseline = measure(QStringLiteral("deliver"), empty);
    const Figure delivering = measure(QStringLiteral("deliver"), large);
    const Figure whole = measure(QStringLiteral("whole"), large);
    if (baseline.peakKb <= 0 || delivering.peakKb <= 0 || whole.peakKb <= 0) {
        std::fprintf(stderr, "bench_notifier: a measuring process failed\n");
        return 1;
    }
    const double ratio = double(delivering.peakKb) / double(baseline.peakKb);
    std::printf("\nschedule of %d entries, %.1f MB; peak resident size of a fresh process\n", largeEntries, megabytes);
    std::printf("%-44s %8.1f MB  %8.0f ms\n", "agent's look, empty schedule (baseline)", baseline.peakKb / 1024.0,
                baseline.ms);
    std::printf("%-44s %8.1f MB  %8.0f ms   %lld due shown and taken out   ratio %4.2fx   goal 2x: %s\n",
                "agent's look, large schedule", delivering.peakKb / 1024.0, delivering.ms, delivering.count, ratio,
                ratio <= 2 ? "met" : "MISSED");
    std::printf("%-44s %8.1f MB  %8.0f ms   %lld entries   (no goal: the app rewrites it whole)\n",
                "app's whole read, large schedule", whole.peakKb / 1024.0, whole.ms, whole.count);
    return 0;
}
