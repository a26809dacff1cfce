/*
 * Keeps the changes made to a store as two stacks of shared steps, done and undone, with the
 * newest at the end of each. A new change goes onto the done stack and empties the other; undoing
 * or redoing moves the last step across and then runs its function on the store. The files of a
 * step are put back or set aside around that call, and discarded if the step is forgotten while
 * they lie aside.
 */
#include "core/undohistory.h"

#include "platform/preferencestore.h"
#include "core/store.h"

namespace orbitra {

UndoHistory &UndoHistory::of(OrbitraStore &store)
{
    if (auto *history = store.findChild<UndoHistory *>(QString(), Qt::FindDirectChildrenOnly))
        return *history;
    return *new UndoHistory(store);
}

UndoHistory::UndoHistory(OrbitraStore &store) : QObject(&store), m_store(store) {}

// As a child of the store this is deleted after the OrbitraStore part has been destroyed, so
// nothing here may reach through m_store.
UndoHistory::~UndoHistory()
{
    // The process ends or the store goes: nothing can bring these records back any more.
    for (const auto &step : std::as_const(m_done))
        drop(*step, true);
    for (const auto &step : std::as_const(m_undone))
        drop(*step, false);
}

void UndoHistory::drop(UndoStep &step, bool done)
{
    // A delete's file (asideWhileDone true) is discarded from a done step, an import's (false)
    // from an undone one. In the other two cases the file is not aside, so it stays.
    for (const KeptFile &file : std::as_const(step.files))
        if (file.asideWhileDone == done && file.discard)
            file.discard();
}

void UndoHistory::record(UndoStep step)
{
    for (const auto &undone : std::as_const(m_undone))
        drop(*undone, false);
    m_undone.clear();
    const QString text = step.text;
    m_done.append(std::make_shared<UndoStep>(std::move(step)));
    emit historyChanged();
    emit stepRecorded(text);
}

void UndoHistory::keepFile(const QString &recordId, KeptFile file)
{
    for (qsizetype i = m_done.size() - 1; i >= 0; --i) {
        if (m_done[i]->recordId == recordId) {
            m_done[i]->files.append(std::move(file));
            return;
        }
    }
    // No step holds the record (it left the history meanwhile): nothing can bring it back.
    if (file.asideWhileDone && file.discard)
        file.discard();
}

void UndoHistory::forgetRecord(const QString &recordId)
{
    const auto forget = [&](QList<std::shared_ptr<UndoStep>> &steps, bool done) {
        return steps.removeIf([&](const std::shared_ptr<UndoStep> &step) {
            if (step->recordId != recordId)
                return false;
            drop(*step, done);
            return true;
        });
    };
    // Added rather than joined with ||, so that both stacks are searched even when the first had a
    // match.
    if (forget(m_done, true) + forget(m_undone, false) > 0)
        emit historyChanged();
}

void UndoHistory::clear()
{
    if (m_done.isEmpty() && m_undone.isEmpty())
        return;
    for (const auto &step : std::as_const(m_done))
        drop(*step, true);
    for (const auto &step : std::as_const(m_undone))
        drop(*step, false);
    m_done.clear();
    m_undone.clear();
    emit historyChanged();
}

QCoro::Task<> UndoHistory::undoLast()
{
    if (m_done.isEmpty())
        co_return;
    // Moved before the first wait, so a second undo meanwhile takes the step before this one. The
    // shared pointer keeps the step and its functions alive if clear() runs during the wait.
    const std::shared_ptr<UndoStep> step = m_done.takeLast();
    m_undone.append(step);
    emit historyChanged();
    emit stepUndone(step->text);
    // A deleted record's file is back before the record names it again.
    for (const KeptFile &file : std::as_const(step->files))
        if (file.asideWhileDone && file.putBack)
            file.putBack();
    QCoro::Task<> undoing = step->undo(m_store);
    co_await std::move(undoing);
    // The record is gone only now, so its file leaves last; if the save throws, this loop is not
    // reached.
    for (const KeptFile &file : std::as_const(step->files))
        if (!file.asideWhileDone && file.setAside)
            file.setAside();
}

QCoro::Task<> UndoHistory::redoLast()
{
    if (m_undone.isEmpty())
        co_return;
    const std::shared_ptr<UndoStep> step = m_undone.takeLast();
    m_done.append(step);
    emit historyChanged();
    emit stepRedone(step->text);
    for (const KeptFile &file : std::as_const(step->files))
        if (!file.asideWhileDone && file.putBack)
            file.putBack();
    QCoro::Task<> redoing = step->redo(m_store);
    co_await std::move(redoing);
    for (const KeptFile &file : std::as_const(step->files))
        if (file.asideWhileDone && file.setAside)
            file.setAside();
}

namespace {
QCoro::Task<> quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const PreferenceWriteError &) {
        // Shown by the save bar until a later save carries the change.
    }
}
}  // namespace

void UndoHistory::undo()
{
    // A QCoro task starts when it is called and runs on after its Task object is dropped, so
    // nothing waits here.
    QCoro::Task<> undoing = undoLast();
    quietly(std::move(undoing));
}

void UndoHistory::redo()
{
    QCoro::Task<> redoing = redoLast();
    quietly(std::move(redoing));
}

}  // namespace orbitra
