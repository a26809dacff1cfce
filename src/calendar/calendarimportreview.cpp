/*
 * Takes a calendar file from choice to added items. A path or bytes go to run, which reads and
 * plans them on a worker thread and then stores the plan and rebuilds the shown rows from it.
 * Ticks change the plan first and then the shown row, so the plan remains the source for the
 * counts and for what addAll hands to the store. Each coroutine that waits checks that the object
 * still exists before touching it again, and run also checks that no later file has taken over.
 */
#include "calendar/calendarimportreview.h"

#include "calendar/calendarentries.h"
#include "core/background.h"
#include "core/format.h"
#include "core/repeatrule.h"
#include "core/store.h"
#include "platform/filedialogs.h"
#include "platform/regularfile.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

namespace orbitra {

namespace {

// Either a plan or an error: when the error is set, the plan is left empty.
struct Planned {
    CalendarImportPlan plan;
    QString error;
};

// Off the GUI thread. libical keeps its error state in one global, so one file at a time.
Planned readAndPlan(const QString &path, QByteArray bytes, const StoreData &data, const QTimeZone &zone)
{
    // An empty path means the caller supplied the bytes directly, so there is no file to open.
    if (!path.isEmpty()) {
        QFile file;
        if (const QString refused = openRegularFile(path, file); !refused.isEmpty())
            return {{}, refused};
        // One byte past the limit is enough for the reader to refuse the file as too large.
        bytes = file.read(calendarFileByteLimit + 1);
        // A failed read can still return some bytes; without this check a cut-off file would go on
        // to the reader.
        if (file.error() != QFileDevice::NoError)
            return {{}, file.errorString()};
    }
    // Static, so all calls share it, whichever object started them.
    static QMutex reading;
    CalendarFileRead read;
    {
        // The lock ends with this block: planning works only on its own arguments and need not
        // hold up another file.
        const QMutexLocker lock(&reading);
        read = readCalendarFile(bytes, zone);
    }
    if (!read.error.isEmpty())
        return {{}, read.error};
    return {planCalendarImport(read, data, zone), {}};
}

QString dayText(QDate day, const QString &pattern = QStringLiteral("d MMM yyyy"))
{
    return appLocale().toString(day, pattern);
}

}  // namespace

CalendarImportReview::CalendarImportReview(QObject *parent) : QObject(parent) {}

void CalendarImportReview::setStore(OrbitraStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

// Gives text such as "12 new · 3 already in your calendar · 1 left out". The numbers come from the
// plan, so changing ticks does not alter them.
QString CalendarImportReview::summary() const
{
    QStringList parts;
    parts.append(QStringLiteral("%1 new").arg(m_plan.newCount));
    parts.append(QStringLiteral("%1 already in your calendar").arg(m_plan.alreadyCount));
    if (!m_plan.skipped.isEmpty())
        parts.append(QStringLiteral("%1 left out").arg(m_plan.skipped.size()));
    return parts.join(QStringLiteral(" · "));
}

QString CalendarImportReview::dateRange() const
{
    if (!m_plan.firstDay)
        return {};
    const QDate first = *m_plan.firstDay;
    // Needs no check of its own, as the planner sets the first and last day together.
    const QDate last = *m_plan.lastDay;
    if (first == last)
        return dayText(first);
    // Within one year the year is written once, as in "3 May – 9 Jun 2024"; across years both
    // dates have it.
    if (first.year() == last.year())
        return dayText(first, QStringLiteral("d MMM")) + QStringLiteral(" – ") + dayText(last);
    return dayText(first) + QStringLiteral(" – ") + dayText(last);
}

int CalendarImportReview::addCount() const
{
    return int(std::ranges::count_if(m_plan.rows, [](const CalendarImportRow &row) { return row.included; }));
}

QString CalendarImportReview::addText() const
{
    const int count = addCount();
    return count == 1 ? QStringLiteral("Add 1 item") : QStringLiteral("Add %1 items").arg(count);
}

void CalendarImportReview::chooseFile()
{
    runInBackground(choose(), QStringLiteral("calendar import"));
}

QCoro::Task<> CalendarImportReview::choose()
{
    // The object may be destroyed while the dialog is open, so members and signals are used only
    // after testing this pointer.
    const QPointer<CalendarImportReview> self(this);
    std::optional<ChosenFile> chosen;
    try {
        QCoro::Task<std::optional<ChosenFile>> asking
                = fileDialogs()->chooseFileToOpen(QStringLiteral("Choose a calendar file"), {QStringLiteral("ics")});
        chosen = co_await std::move(asking);
    } catch (const FileDialogError &error) {
        if (self)
            emit self->failed(QStringLiteral("Could not import calendar: ") + error.description());
        co_return;
    }
    // Ending without a file is not an error, so nothing is emitted.
    if (!self || !chosen || chosen->path.isEmpty())
        co_return;
    loadFile(chosen->path, chosen->name);
}

void CalendarImportReview::loadFile(const QString &path, const QString &name)
{
    runInBackground(run(path, {}, name), QStringLiteral("calendar import"));
}

void CalendarImportReview::loadBytes(QByteArray bytes, const QString &name)
{
    runInBackground(run({}, std::move(bytes), name), QStringLiteral("calendar import"));
}

QCoro::Task<> CalendarImportReview::run(QString path, QByteArray bytes, QString name)
{
    const QPointer<CalendarImportReview> self(this);
    // Runs are told apart by the pointer, not the number in it. If file B starts while A is being
    // read, m_generation points to B's value, and A's result is dropped when it arrives.
    // m_generation must already be set, since its value is read here.
    const std::shared_ptr<int> generation = std::make_shared<int>(*m_generation + 1);
    m_generation = generation;  // a later file replaces this one
    m_busy = true;
    emit stateChanged();
    // The household as it is now: the lists are shared, not copied.
    const StoreData data = m_store ? m_store->data() : StoreData();
    // Taken once and passed along, so reading and planning use the same zone.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The worker gets its own values and does not touch this object, which may be gone before it
    // finishes. The lambda is mutable so that the bytes can be moved out of it.
    QFuture<Planned> planning = QtConcurrent::run(
            [path = std::move(path), bytes = std::move(bytes), data, zone]() mutable {
                return readAndPlan(path, std::move(bytes), data, zone);
            });
    Planned result = co_await planning;
    // The pointer is tested first because m_generation belongs to the object. A replaced run
    // leaves m_busy alone, as the later run still needs it.
    if (!self || m_generation != generation)
        co_return;
    m_busy = false;
    // On failure the earlier plan, file name and rows stay as they were.
    if (!result.error.isEmpty()) {
        emit stateChanged();
        emit failed(QStringLiteral("Could not import calendar: %1: %2").arg(name, result.error));
        co_return;
    }
    m_fileName = name;
    m_plan = std::move(result.plan);
    // Must follow the new plan, since the rows are built from it, and precede the signals, so that
    // listeners find both in step.
    resetRows();
    emit stateChanged();
    emit planned();
}

void CalendarImportReview::resetRows()
{
    m_rows.reset(int(m_plan.rows.size()), [this](int i) { return makeRow(i); });
}

CalendarImportReviewRow CalendarImportReview::makeRow(int index) const
{
    // The index is not checked here; it must lie within the plan's rows.
    const CalendarImportRow &row = m_plan.rows[index];
    CalendarImportReviewRow shown;
    shown.title = row.item.title;
    shown.when = longDate(row.item.when) + QStringLiteral(" · ") + reminderTimeText(row.item);
    shown.repeat = reminderRepeatText(row.item);
    shown.alreadyThere = row.fate == CalendarImportFate::AlreadyThere;
    shown.fate = shown.alreadyThere ? QStringLiteral("Already in your calendar") : QStringLiteral("New");
    shown.notes = row.notes.join(QStringLiteral("; "));
    shown.included = row.included;
    return shown;
}

void CalendarImportReview::setIncluded(int row, bool included)
{
    // Ticks are frozen while adding, because runAdd works on a copy of the rows and a later change
    // would not reach it.
    if (row < 0 || row >= m_plan.rows.size() || m_plan.rows[row].included == included || m_adding)
        return;
    m_plan.rows[row].included = included;
    m_rows.refreshRow(row);
    emit stateChanged();
}

void CalendarImportReview::addAll()
{
    if (busy() || !m_store || addCount() == 0)
        return;
    m_adding = true;
    emit stateChanged();
    // Passes a copy of the rows, so a new plan arriving meanwhile does not change what is added.
    runInBackground(runAdd(m_plan.rows), QStringLiteral("calendar import"));
}

QCoro::Task<> CalendarImportReview::runAdd(QList<CalendarImportRow> rows)
{
    const QPointer<CalendarImportReview> self(this);
    int added = 0;
    QString error;
    try {
        // Dereferences the store without a test; addAll has already turned away a missing one.
        QCoro::Task<int> adding = importCalendarRows(*m_store, std::move(rows));
        added = co_await adding;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_adding = false;
    emit stateChanged();
    // Tests for null rather than empty, so an exception with an empty message still counts as a
    // failure.
    if (!error.isNull())
        emit failed(QStringLiteral("Could not add the calendar items: ") + error);
    else
        emit finished(added);
}

}  // namespace orbitra
