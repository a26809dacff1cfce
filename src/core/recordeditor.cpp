/*
 * Runs the save and delete flow shared by record editors. A save passes through checks(), then
 * ends in refused() or the subclass's commit(), while the setters emit only when a value differs.
 * Deletes take a separate path that waits for the given task and reports back by signals.
 */
#include "core/recordeditor.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/store.h"

#include <exception>

namespace orbitra {

RecordEditor::RecordEditor(QObject *parent) : QObject(parent) {}

void RecordEditor::setStore(OrbitraStore *store)
{
    if (store == m_store)
        return;
    m_store = store;
    // The member is already replaced here, so slots and storeSet() read the new store's clock
    // through storeClock().
    emit storeChanged();
    storeSet();
}

bool RecordEditor::save()
{
    setAttempted(true);
    const FieldErrors errors = checks();
    setErrors(errors);
    if (!errors.isEmpty() || !m_store) {
        refused();
        return false;
    }
    return commit();
}

const Clock &RecordEditor::storeClock() const
{
    return m_store ? m_store->clock() : appClock();
}

DateTime RecordEditor::now() const
{
    return storeClock().now();
}

void RecordEditor::setAttempted(bool attempted)
{
    if (attempted == m_attempted)
        return;
    m_attempted = attempted;
    emit attemptedChanged();
}

void RecordEditor::setErrors(const FieldErrors &errors)
{
    if (errors == m_errors)
        return;
    m_errors = errors;
    emit errorsChanged();
}

void RecordEditor::clearError(const QString &field)
{
    if (m_errors.remove(field))
        emit errorsChanged();
}

QCoro::Task<> RecordEditor::awaitRemoval(QCoro::Task<> task, QString what)
{
    // Guards the code after the wait: `task` and `what` live in the coroutine, but the members
    // belong to an editor that may be gone.
    QPointer<RecordEditor> self(this);
    m_busy = true;
    emit busyChanged();
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        diagnostic(QStringLiteral("Orbitra %1 failed: %2").arg(what, QString::fromUtf8(error.what())));
    }
    // The dialog may have closed while the store saved.
    if (!self)
        co_return;
    self->m_busy = false;
    emit self->busyChanged();
    emit self->removed();
}

}  // namespace orbitra
