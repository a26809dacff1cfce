#pragma once

#include "core/rowsmodel.h"
#include "money/statementmatch.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

namespace orbitra {

class OrbitraStore;

// One line of the review as the list shows it.
struct StatementReviewRow {
    Q_GADGET
    Q_CLASSINFO("searched", "name fateText")
    Q_PROPERTY(int line MEMBER line)              // its position in the statement
    Q_PROPERTY(QString date MEMBER date)          // "3 Mar 2025", or "No date"
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString amount MEMBER amount)      // "-£23.40" for money paid out
    Q_PROPERTY(bool credit MEMBER credit)
    Q_PROPERTY(QString fateText MEMBER fateText)  // "New expense · Groceries", "Duplicate — skipped"
    Q_PROPERTY(QString note MEMBER note)          // why: the duplicate it repeats, a learnt category; may be empty
    Q_PROPERTY(QString detail MEMBER detail)      // the grey line: the date and the note
    Q_PROPERTY(bool skipped MEMBER skipped)
    Q_PROPERTY(bool flagged MEMBER flagged)       // a problem keeps it out until its fate is chosen
    Q_PROPERTY(bool categorised MEMBER categorised)  // a new expense, whose category can be chosen
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString spoken MEMBER spoken)                  // what a screen reader reads for the line
    Q_PROPERTY(QString fateSpoken MEMBER fateSpoken)          // … for its choices: "What happens to TESCO: …"
    Q_PROPERTY(QString categorySpoken MEMBER categorySpoken)  // … for its category: "Category of TESCO: Groceries"
    Q_PROPERTY(QString categoryHint MEMBER categoryHint)      // the tooltip: "Category: Groceries"

public:
    int line = 0;
    QString date;
    QString name;
    QString amount;
    bool credit = false;
    QString fateText;
    QString note;
    QString detail;
    bool skipped = false;
    bool flagged = false;
    bool categorised = false;
    QString category;
    QString spoken;
    QString fateSpoken;
    QString categorySpoken;
    QString categoryHint;
};

// The review of one statement before it is imported: every line with what will happen to
// it, each changeable, and "Import N" that applies them all as one change. Matching runs off
// the GUI thread; the list stays empty (busy) until it is done.
class StatementReview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbitra::OrbitraStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)  // 0..1 while busy
    Q_PROPERTY(orbitra::RowValuesModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)      // counts of each fate
    Q_PROPERTY(QString dateRange READ dateRange NOTIFY stateChanged)  // "1 Mar – 31 Mar 2025"
    Q_PROPERTY(int importCount READ importCount NOTIFY stateChanged)
    Q_PROPERTY(QString importText READ importText NOTIFY stateChanged)  // "Import 12"
    Q_PROPERTY(QString tolerance READ tolerance CONSTANT)                // how near a match must be
    Q_PROPERTY(QStringList categories READ categories CONSTANT)

public:
    explicit StatementReview(QObject *parent = nullptr);
    ~StatementReview() override;

    OrbitraStore *store() const { return m_store; }
    void setStore(OrbitraStore *store);
    bool busy() const { return m_busy; }
    double progress() const;
    RowValuesModel *rows() { return &m_rows; }
    QString accountLabel() const { return m_label; }
    QString summary() const;
    QString dateRange() const;
    int importCount() const;
    QString importText() const;
    QString tolerance() const;
    QStringList categories() const;

    // Matches the statement against the store's household, in the background.
    void setAccount(const StatementAccount &account);
    // The same for QML: a StatementAccount in a QVariant (what the readers' flow hands on).
    Q_INVOKABLE void review(const QVariant &account);
    // Stops a match under way; the review stays empty.
    Q_INVOKABLE void cancel();

    // The fates offered for a row, as the menu lists them, and which of them holds now.
    Q_INVOKABLE QStringList choices(int row);
    Q_INVOKABLE int choiceIndex(int row);
    Q_INVOKABLE void choose(int row, int index);
    Q_INVOKABLE void setCategory(int row, const QString &category);

    // Imports every line that is not skipped, as one change; finished(count) follows.
    Q_INVOKABLE void importAll();

    // The lines as they stand, for the import and for tests.
    const StatementMatch &match() const { return m_match; }

signals:
    void storeChanged();
    void stateChanged();
    void progressChanged();
    void matched();
    void finished(int imported);
    void failed(const QString &message);

private:
    struct Choice {
        LineFate fate;
        QString recordId;
        QString text;
    };
    QCoro::Task<> run(StatementAccount account);
    QCoro::Task<> runImport(StatementMatch match);
    StatementReviewRow makeRow(int index) const;
    QString recordName(LineFate fate, const QString &id) const;
    QList<Choice> choicesFor(int row) const;
    void resetRows();

    QPointer<OrbitraStore> m_store;
    StatementMatch m_match;
    QStringList m_ids;
    QString m_label;
    bool m_busy = false;
    bool m_importing = false;
    RowList<StatementReviewRow> m_rows;
    QTimer m_poll;
    // Shared with the worker, which may outlive the review.
    std::shared_ptr<std::atomic<qsizetype>> m_done = std::make_shared<std::atomic<qsizetype>>(0);
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    qsizetype m_total = 0;
};

}  // namespace orbitra
