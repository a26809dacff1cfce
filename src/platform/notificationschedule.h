#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

namespace orbitra {

// One notification waiting for its moment.
struct ScheduledNotification {
    quint32 id = 0;
    QString key;
    QString title;
    QString body;
    QString payload;
    qint64 atMs = 0;  // the moment, milliseconds since the Unix epoch

    friend bool operator==(const ScheduledNotification &, const ScheduledNotification &) = default;
};

// One step of a change to the schedule; steps apply in order.
struct ScheduleChange {
    enum Kind { Schedule, Cancel, CancelRecord, CancelAll };
    Kind kind = Schedule;
    // Schedule: the whole entry; Cancel: entry.id; CancelRecord: entry.payload, the record's
    // kind and id, which removes every entry of that record whatever its key.
    ScheduledNotification entry;
};

// (identifier, moment) of notifications that were shown.
using ShownMoments = QSet<std::pair<quint32, qint64>>;

// What a deliverer needs from the schedule at a moment, without the rest of it.
struct UpcomingNotifications {
    QList<ScheduledNotification> due;  // due and not yet shown, soonest first
    bool moreDue = false;              // more were due than the limit let in
    qint64 nextMs = 0;                 // the soonest moment after now; 0 when there is none
    bool stale = false;                // holds entries more than a day past their moment
};

// The notifications scheduled for later, in a file of their own (JSON), shared by the app and
// the notifier agent. Every change is read-modify-write under an advisory lock on a file
// beside it, so neither process undoes the other's; the file is replaced atomically, so a
// reader never sees half of it. Content that cannot be read is set aside (kept, with the time
// in its name) and the schedule starts again empty; the next plan run fills it again. What is
// not a regular file at either path (a folder, a named pipe, a device) is refused unopened and
// left where it is: opening a pipe would wait for a writer for ever.
//
// Entries that were shown stay known for a day as (id, moment) pairs, so that a plan computed
// just before a moment and written just after it cannot bring a shown notification back.
//
// Blocking file work: the app calls it off the UI thread.
class NotificationSchedule {
public:
    static constexpr qint64 missedWindowMs = 24LL * 3600 * 1000;

    explicit NotificationSchedule(QString path);
    ~NotificationSchedule();
    Q_DISABLE_COPY_MOVE(NotificationSchedule)
    // notifications.json beside the preferences.
    static QString defaultPath();
    QString path() const { return m_path; }

    // Applies the steps with at most one write (none when nothing changed). An entry whose
    // (id, moment) was already shown is not scheduled again. Answers why it failed, or empty.
    QString apply(QList<ScheduleChange> changes);
    // The entries, soonest first. error receives why the file could not be read, if it could not.
    QList<ScheduledNotification> entries(QString *error = nullptr) const;
    // The entries due at nowMs (as dueAt) other than those in skip, at most limit of them, and
    // the next moment. Reads the file as a stream, keeping only those: a deliverer waits all
    // day and should not hold the whole schedule.
    UpcomingNotifications upcoming(qint64 nowMs, const ShownMoments &skip = {}, int limit = 256,
                                   QString *error = nullptr) const;
    // Removes the entries with these identifiers and moments, remembering them as shown, and
    // drops entries more than a day past their moment; at most one write, none when nothing
    // changes. Streams the file through, so it holds no more of it than upcoming() does.
    QString markDelivered(const QList<ScheduledNotification> &shown, qint64 nowMs);
    // Entries whose moment has come: due and within a day of their moment.
    static QList<ScheduledNotification> dueAt(const QList<ScheduledNotification> &entries, qint64 nowMs);

    // How many times the file was written by this object.
    int writeCount() const { return m_writes; }

    struct Cache;

private:
    QString m_path;
    int m_writes = 0;
    // What this object last read or wrote, used again while the file is still that one.
    std::unique_ptr<Cache> m_cache;
};

}  // namespace orbitra
