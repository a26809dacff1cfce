#pragma once

#include "core/datetime.h"
#include "core/fielderrors.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace orbitra {

class Clock;
class OrbitraStore;

// The working copy behind a dialog: the store it saves into, the dialog's title and main
// button text, and the main button itself. save() marks the form `attempted`, puts in
// `errors` a short line per field at fault (keyed by the field's property name; `errorField`
// is the first in the dialog's order, where the keyboard focus goes) and answers false,
// changing nothing, while a check fails or no store is set; otherwise it starts the store
// operation without waiting and answers true. Editing a field drops its line. A subclass
// supplies the fields, checks() and commit().
class RecordEditor : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("core/store.h")
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY loaded)
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString saveText READ saveText NOTIFY loaded)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(bool attempted READ attempted NOTIFY attemptedChanged)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(QString errorField READ errorField NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit RecordEditor(QObject *parent = nullptr);

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    // Whether the working copy started from a record the user already had.
    virtual bool editing() const { return false; }
    virtual QString title() const = 0;
    virtual QString saveText() const = 0;
    // Whether a save would go through now.
    virtual bool valid() const { return checks().isEmpty(); }
    bool attempted() const { return m_attempted; }
    QVariantMap errors() const { return m_errors.toMap(); }
    QString errorField() const { return m_errors.first(); }
    QString errorFor(const QString &field) const { return m_errors.message(field); }
    // The lines a save would give now, without showing them.
    virtual FieldErrors checks() const { return {}; }
    // True while a delete runs; the dialog holds its buttons until removed().
    bool busy() const { return m_busy; }

    Q_INVOKABLE bool save();

signals:
    void storeChanged();
    // The working copy started over (from a record or the defaults): editing, title and
    // saveText follow.
    void loaded();
    // A working value changed.
    void changed();
    void attemptedChanged();
    void errorsChanged();
    void busyChanged();
    // A delete has finished (or failed and was reported); the dialog may close.
    void removed();

protected:
    // The store was just set or replaced. By default only the values that follow its clock
    // (dates, the pickers' ranges) are announced again.
    virtual void storeSet() { emit changed(); }
    // Starts the store operation for a working copy that passed checks(), with a store set;
    // answers false when there is nothing to save after all.
    virtual bool commit() = 0;
    // A save was refused by checks() or for want of a store.
    virtual void refused() {}

    const Clock &storeClock() const;  // the store's clock, or the application's without one
    DateTime now() const;
    void setAttempted(bool attempted);
    // Replaces the lines of a refused save (an empty set after one that passes).
    void setErrors(const FieldErrors &errors);
    // The user changed `field`: its line goes.
    void clearError(const QString &field);
    // Runs a delete to its end, busy meanwhile, then announces removed() if this editor
    // still exists.
    QCoro::Task<> awaitRemoval(QCoro::Task<> task, QString what);

    QPointer<OrbitraStore> m_store;

private:
    FieldErrors m_errors;
    bool m_attempted = false;
    bool m_busy = false;
};

}  // namespace orbitra
