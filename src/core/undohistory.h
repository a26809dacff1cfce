#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orbitra {

class OrbitraStore;

// A file that belongs to a step: kept aside while the change that took its record away
// stands, put back when the record comes back, and removed once the step can no longer
// bring the record back.
struct KeptFile {
    std::function<void()> putBack;    // the record is back: the file must be where it names
    std::function<void()> setAside;   // the record is gone again
    std::function<void()> discard;    // the step leaves the history while the file is aside
    bool asideWhileDone = true;       // a delete keeps its file aside; an import's undo does
};

// One change a user made, as it can be taken back and made again through the store's
// commit step. It holds the touched record before and after (implicitly shared values),
// never copies of whole lists.
struct UndoStep {
    QString text;     // what happened: "Expense deleted"
    QString recordId; // which record it touched; empty for values beside the records
    std::function<QCoro::Task<>(OrbitraStore &)> undo;
    std::function<QCoro::Task<>(OrbitraStore &)> redo;
    QList<KeptFile> files;
};

// The store's undo and redo history, as long as the process runs. Resets and restores
// clear it.
class UndoHistory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each store has its history: UndoHistory::of(store)")
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY historyChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY historyChanged)

public:
    static UndoHistory &of(OrbitraStore &store);
    ~UndoHistory() override;

    bool canUndo() const { return !m_done.isEmpty(); }
    bool canRedo() const { return !m_undone.isEmpty(); }
    QString undoText() const { return canUndo() ? m_done.last()->text : QString(); }
    QString redoText() const { return canRedo() ? m_undone.last()->text : QString(); }
    qsizetype depth() const { return m_done.size(); }

    // A new change: it clears what could be redone.
    void record(UndoStep step);
    // Gives the newest step that touched this record a file to keep.
    void keepFile(const QString &recordId, KeptFile file);
    // Forgets the steps that touched this record (an import given back is no change to undo).
    void forgetRecord(const QString &recordId);
    // Forgets every step (a reset or a restore); kept files are removed.
    void clear();

    // A failed save is thrown to the caller, as for every change; the step has moved all the same.
    QCoro::Task<> undoLast();
    QCoro::Task<> redoLast();
    // For the screens: a failed save shows in the store's saveError.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

signals:
    void historyChanged();
    // A change was made (not an undo or a redo): what the message names.
    void stepRecorded(const QString &text);
    void stepUndone(const QString &text);
    void stepRedone(const QString &text);

private:
    explicit UndoHistory(OrbitraStore &store);
    void drop(UndoStep &step, bool done);

    OrbitraStore &m_store;
    QList<std::shared_ptr<UndoStep>> m_done;
    QList<std::shared_ptr<UndoStep>> m_undone;
};

}  // namespace orbitra
