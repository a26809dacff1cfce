// libFuzzer target over the notification schedule's reader, and its read-modify-write: the
// input is the schedule file, which the app and the notifier agent both read and rewrite.
//
// What counts as a finding:
// - any exception out of NotificationSchedule (it documents none: a file it cannot read is
//   set aside and the schedule starts again empty);
// - a sanitizer report;
// - entries() answering entries that are not soonest first, a repeated identifier, or entries
//   together with an error; dueAt answering an entry that is not due;
// - a file that could not be read not being set aside with its bytes, or a change failing;
// - a written schedule that does not read back (by this object or a fresh one) to what was
//   read plus the change; a scheduled entry missing; a change that changes nothing writing;
// - markDelivered keeping a delivered or day-old entry or dropping another, and a delivered
//   entry coming back when scheduled again.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_notification_schedule <file>

#include "fuzzsupport.h"

#include "platform/notificationschedule.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace orbitra;

constexpr char target[] = "fuzz_notification_schedule";
// A moment like the ones the app schedules (March 2025), in milliseconds.
constexpr qint64 now = 1'741'180'000'000;

std::string text(const QList<ScheduledNotification> &entries)
{
    std::string out;
    for (const ScheduledNotification &entry : entries) {
        out += std::to_string(entry.id) + " at " + std::to_string(entry.atMs) + " key " + fuzz::clipped(entry.key, 80)
               + " title " + fuzz::clipped(entry.title, 80) + " payload " + fuzz::clipped(entry.payload, 80) + "\n";
        if (out.size() > 4000)
            return out + "...\n";
    }
    return out.empty() ? std::string("(none)\n") : out;
}

struct Run {
    const uint8_t *data;
    size_t size;
    QString path;

    [[noreturn]] void fail(const char *what, const std::string &detail) const
    {
        fuzz::fail(target, what,
                   detail + "\ninput: " + fuzz::clipped(std::string_view(reinterpret_cast<const char *>(data), size)));
    }

    template <typename Call>
    auto guarded(const char *name, Call call) const
    {
        try {
            return call();
        } catch (const std::exception &error) {
            fail("NotificationSchedule threw", std::string(name) + ": " + error.what());
        } catch (...) {
            fail("NotificationSchedule threw", std::string(name) + ": not a std::exception");
        }
    }

    QList<ScheduledNotification> entries(const NotificationSchedule &schedule, QString *error) const
    {
        return guarded("entries", [&] { return schedule.entries(error); });
    }

    void checkWellFormed(const QList<ScheduledNotification> &entries, const QString &error) const
    {
        if (!error.isEmpty() && !entries.isEmpty())
            fail("entries() answered entries and an error", fuzz::clipped(error) + "\n" + text(entries));
        QSet<quint32> ids;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const ScheduledNotification &entry = entries[i];
            if (entry.id > 0x7FFFFFFF || ids.contains(entry.id))
                fail("entries() answered an identifier out of range or twice", text(entries));
            ids.insert(entry.id);
            if (i > 0) {
                const ScheduledNotification &before = entries[i - 1];
                if (before.atMs > entry.atMs || (before.atMs == entry.atMs && before.id > entry.id))
                    fail("entries() are not soonest first", text(entries));
            }
        }
        const QList<ScheduledNotification> due = NotificationSchedule::dueAt(entries, now);
        for (const ScheduledNotification &entry : due) {
            if (entry.atMs > now || entry.atMs < now - NotificationSchedule::missedWindowMs || !entries.contains(entry))
                fail("dueAt answered an entry that is not due", text(due));
        }
        const qsizetype dueCount = std::count_if(entries.begin(), entries.end(), [](const ScheduledNotification &e) {
            return e.atMs <= now && e.atMs >= now - NotificationSchedule::missedWindowMs;
        });
        if (due.size() != dueCount)
            fail("dueAt left out an entry that is due", text(entries) + "due:\n" + text(due));
    }

    // What this object and a fresh reader of the file see must be the same, and readable.
    QList<ScheduledNotification> readBack(const NotificationSchedule &schedule, const char *after) const
    {
        QString error;
        const QList<ScheduledNotification> list = entries(schedule, &error);
        if (!error.isEmpty())
            fail("the schedule cannot read what it wrote", std::string(after) + ": " + fuzz::clipped(error));
        checkWellFormed(list, error);
        NotificationSchedule fresh(path);
        QString freshError;
        const QList<ScheduledNotification> again = entries(fresh, &freshError);
        if (!freshError.isEmpty() || again != list)
            fail("a fresh reader sees another schedule than the writer",
                 std::string(after) + "\nwriter:\n" + text(list) + "fresh reader:\n" + text(again) + fuzz::clipped(freshError));
        return list;
    }

    void apply(NotificationSchedule &schedule, const QList<ScheduleChange> &changes, const char *what) const
    {
        const QString error = guarded("apply", [&] { return schedule.apply(changes); });
        if (!error.isEmpty())
            fail("apply failed", std::string(what) + ": " + fuzz::clipped(error));
    }
};

quint32 unusedId(const QList<ScheduledNotification> &entries, quint32 from)
{
    QSet<quint32> ids;
    for (const ScheduledNotification &entry : entries)
        ids.insert(entry.id);
    while (ids.contains(from))
        ++from;
    return from;
}

// Texts as the file keeps them: UTF-8, so that a lone surrogate comes back as U+FFFD.
ScheduledNotification normalised(ScheduledNotification entry)
{
    for (QString *text : {&entry.key, &entry.title, &entry.body, &entry.payload})
        *text = QString::fromUtf8(text->toUtf8());
    return entry;
}

QList<ScheduledNotification> without(QList<ScheduledNotification> list, quint32 id)
{
    list.removeIf([id](const ScheduledNotification &entry) { return entry.id == id; });
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::clearPrivateFolder();
    const Run run{data, size, fuzz::privateFolder() + QStringLiteral("/notifications.json")};
    fuzz::writeFile(run.path, data, size);

    NotificationSchedule schedule(run.path);
    QString readError;
    const QList<ScheduledNotification> before = run.entries(schedule, &readError);
    run.checkWellFormed(before, readError);

    // A change whose texts come from the input itself, read as UTF-16 so that they may hold
    // lone surrogates and every character that needs escaping.
    QString texts(qsizetype(std::min<size_t>(size, 64) / 2), Qt::Uninitialized);
    std::memcpy(texts.data(), data, size_t(texts.size()) * sizeof(QChar));
    ScheduledNotification added{unusedId(before, 1), QStringLiteral("fuzz-key"), texts, texts.left(5),
                                QStringLiteral("bill:fuzz"), now};
    run.apply(schedule, {{ScheduleChange::Schedule, added}}, "scheduling a new entry");

    if (!readError.isEmpty()) {
        // The unreadable file is kept beside, whole.
        const QStringList aside = QDir(fuzz::privateFolder()).entryList({QStringLiteral("notifications.json.unreadable-*")});
        if (aside.size() != 1 || fuzz::readFile(fuzz::privateFolder() + QLatin1Char('/') + aside.value(0))
                                     != QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)))
            run.fail("an unreadable schedule was not set aside with its bytes",
                     "error: " + fuzz::clipped(readError) + "\nset aside: " + fuzz::clipped(aside.join(QLatin1Char(' '))));
    }

    QList<ScheduledNotification> after = run.readBack(schedule, "after scheduling a new entry");
    if (!after.contains(normalised(added))) {
        // Only a shown (identifier, moment) is refused, and one identifier has one shown moment.
        ++added.atMs;
        run.apply(schedule, {{ScheduleChange::Schedule, added}}, "scheduling a new entry a moment later");
        after = run.readBack(schedule, "after scheduling a new entry a moment later");
        if (!after.contains(normalised(added)))
            run.fail("a scheduled entry is not in the schedule", "scheduled:\n" + text({added}) + "schedule:\n" + text(after));
    }
    if (without(after, added.id) != without(before, added.id))
        run.fail("scheduling one entry changed others", "before:\n" + text(before) + "after:\n" + text(after));

    // A change that changes nothing writes nothing.
    const int writes = schedule.writeCount();
    run.apply(schedule, {{ScheduleChange::Cancel, {unusedId(after, added.id + 1), {}, {}, {}, {}, 0}}},
              "cancelling an entry that is not there");
    if (schedule.writeCount() != writes)
        run.fail("cancelling an entry that is not there wrote the file", text(after));

    // Delivered: gone, with everything more than a day old; the rest stays.
    const ScheduledNotification delivered = normalised(added);
    const QString deliveryError = run.guarded("markDelivered", [&] { return schedule.markDelivered({delivered}, now); });
    if (!deliveryError.isEmpty())
        run.fail("markDelivered failed", fuzz::clipped(deliveryError));
    const QList<ScheduledNotification> kept = run.readBack(schedule, "after markDelivered");
    QList<ScheduledNotification> expected = without(after, delivered.id);
    expected.removeIf([](const ScheduledNotification &entry) { return entry.atMs < now - NotificationSchedule::missedWindowMs; });
    if (kept != expected)
        run.fail("markDelivered kept or dropped the wrong entries", "before:\n" + text(after) + "after:\n" + text(kept));

    // Shown once, never again.
    const int writesBefore = schedule.writeCount();
    run.apply(schedule, {{ScheduleChange::Schedule, delivered}}, "scheduling a delivered entry again");
    if (run.readBack(schedule, "after scheduling a delivered entry again") != kept || schedule.writeCount() != writesBefore)
        run.fail("a delivered entry came back when scheduled again", text({delivered}));
    return 0;
}
