#pragma once

#include "calendar/calendarimportplan.h"
#include "core/rowsmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orbitra {

class OrbitraStore;

// One event of the file as the review lists it.
struct CalendarImportReviewRow {
    Q_GADGET
    Q_CLASSINFO("searched", "title")
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString when MEMBER when)      // "10 March 2027 · 09:30–10:30"
    Q_PROPERTY(QString repeat MEMBER repeat)  // its repeat summary; empty for a one-off
    Q_PROPERTY(QString fate MEMBER fate)      // "New", "Already in your calendar"
    Q_PROPERTY(QString notes MEMBER notes)    // what it loses, "; " between; may be empty
    Q_PROPERTY(bool included MEMBER included)
    Q_PROPERTY(bool alreadyThere MEMBER alreadyThere)

public:
    QString title;
    QString when;
    QString repeat;
    QString fate;
    QString notes;
    bool included = false;
    bool alreadyThere = false;
};

// The review of an .ics file before its events are added: each one with whether the calendar
// has it already, ticked to be added or not, then "Add N items" as one change. The file is read
// and planned off the GUI thread.
class CalendarImportReview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/store.h")
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(orbitra::RowValuesModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)  // "12 new · 3 already in your calendar · 1 left out"
    Q_PROPERTY(QString dateRange READ dateRange NOTIFY stateChanged)
    Q_PROPERTY(QStringList leftOut READ leftOut NOTIFY stateChanged)
    Q_PROPERTY(int addCount READ addCount NOTIFY stateChanged)
    Q_PROPERTY(QString addText READ addText NOTIFY stateChanged)  // "Add 12 items"

public:
    explicit CalendarImportReview(QObject *parent = nullptr);

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    bool busy() const { return m_busy || m_adding; }
    RowValuesModel *rows() { return &m_rows; }
    QString fileName() const { return m_fileName; }
    QString summary() const;
    QString dateRange() const;
    QStringList leftOut() const { return m_plan.skipped; }
    int addCount() const;
    QString addText() const;

    // Asks for an .ics file, then reads it as loadFile does.
    Q_INVOKABLE void chooseFile();
    // Reads and plans the file against the household in the background; planned() or
    // failed("Could not import calendar: <name>: <reason>") follows, and a refused file
    // changes nothing.
    Q_INVOKABLE void loadFile(const QString &path, const QString &name);
    // The same over bytes already read, or text.
    void loadBytes(QByteArray bytes, const QString &name);
    Q_INVOKABLE void loadText(const QString &text, const QString &name) { loadBytes(text.toUtf8(), name); }

    Q_INVOKABLE void setIncluded(int row, bool included);
    // Adds every ticked row as one change; finished(count) or failed(message) follows.
    Q_INVOKABLE void addAll();

    const CalendarImportPlan &plan() const { return m_plan; }

signals:
    void storeChanged();
    void stateChanged();
    void planned();
    void finished(int added);
    void failed(const QString &message);

private:
    QCoro::Task<> choose();
    QCoro::Task<> run(QString path, QByteArray bytes, QString name);
    QCoro::Task<> runAdd(QList<CalendarImportRow> rows);
    CalendarImportReviewRow makeRow(int index) const;
    void resetRows();

    QPointer<OrbitraStore> m_store;
    CalendarImportPlan m_plan;
    QString m_fileName;
    bool m_busy = false;
    bool m_adding = false;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    RowList<CalendarImportReviewRow> m_rows;
};

}  // namespace orbitra
