/*
 * Matches a statement against a snapshot of the store on a worker thread, keeps the result as a
 * list the user can edit, and hands a copy of it to the import. Each new statement stops the match
 * before it and gets a stop flag and counter of its own; when a match returns, that flag tells
 * whether its result is still wanted. Rows, counts and texts are all worked out from m_match, so
 * an edit to a line must be followed by refreshRow and stateChanged.
 */
#include "money/statementreview.h"

#include "core/background.h"
#include "core/diagnostics.h"
#include "core/format.h"
#include "core/recordlists.h"
#include "core/store.h"
#include "money/moneyeditors.h"
#include "money/statementimport.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace orbitra {

namespace {

QString dayText(const QDate &day, const QString &pattern = QStringLiteral("d MMM yyyy"))
{
    return appLocale().toString(day, pattern);
}

QString counted(int count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

}  // namespace

StatementReview::StatementReview(QObject *parent) : QObject(parent)
{
    // The worker only updates an atomic counter; this 100 ms tick makes the GUI read it again, so
    // no signal has to cross threads for every line.
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &StatementReview::progressChanged);
}

StatementReview::~StatementReview()
{
    // The worker holds its own pointers to the flag and counter and its own copy of the data, so
    // it need not be waited for here.
    m_stop->store(true);
}

void StatementReview::setStore(OrbitraStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

double StatementReview::progress() const
{
    // m_total is 0 before the first statement and for one without lines, hence the guard. With 50
    // of 200 lines done this gives 0.25.
    return m_total > 0 ? double(m_done->load()) / double(m_total) : 0;
}

void StatementReview::setAccount(const StatementAccount &account)
{
    m_stop->store(true);  // a match under way for an earlier statement stops
    // New objects, not a reset: clearing the old flag would let the earlier worker carry on, and a
    // shared counter would mix its progress into this match. Both must be in place before run
    // starts, as run hands them to its worker.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_done = std::make_shared<std::atomic<qsizetype>>(0);
    runInBackground(run(account), QStringLiteral("statement match"));
}

void StatementReview::review(const QVariant &account)
{
    // Without this test value() would give an empty statement, and the review on show would be
    // replaced by nothing.
    if (!account.canConvert<StatementAccount>()) {
        diagnostic(QStringLiteral("Orbitra statement review was given no statement"));
        return;
    }
    setAccount(account.value<StatementAccount>());
}

void StatementReview::cancel()
{
    // This only asks: m_busy stays set until the worker has returned and run has resumed, so
    // importAll still refuses in between.
    m_stop->store(true);
}

QCoro::Task<> StatementReview::run(StatementAccount account)
{
    // Turns null if the review is destroyed while the coroutine waits below; no member may be
    // touched after the wait without testing it.
    const QPointer<StatementReview> self(this);
    const std::shared_ptr<std::atomic<bool>> stop = m_stop;  // this match's own: a later one replaces it
    m_label = account.label.isEmpty() ? account.id : account.label;
    m_busy = true;
    // The label and the line count are taken now because account is moved into the worker's lambda
    // further down.
    m_total = account.lines.size();
    // Emptied before the wait, so the lines of the previous statement can be neither edited nor
    // imported meanwhile, and a cancelled match leaves an empty review.
    m_match = {};
    resetRows();
    m_poll.start();
    emit stateChanged();
    emit progressChanged();
    // The household as it is now: the lists are shared, not copied, and the worker reads
    // only this snapshot.
    const StoreData data = m_store ? m_store->data() : StoreData();
    QFuture<StatementMatch> matching =
            QtConcurrent::run([data, account = std::move(account), done = m_done, stop] {
                // Runs on the worker thread, so it touches only the two shared atomics and no
                // member. It answers false once stop is set.
                return matchStatement(data, account, [&](qsizetype n, qsizetype) {
                    done->store(n);
                    return !stop->load();
                });
            });
    StatementMatch result = co_await matching;
    // self is tested first, since reading m_stop needs a live object. A different flag means
    // setAccount has run again: the busy state, the timer and the rows then belong to the newer
    // run and are left alone.
    if (!self || stop != m_stop)
        co_return;  // gone, or another statement is being matched instead
    m_poll.stop();
    m_busy = false;
    if (!result.cancelled)
        m_match = std::move(result);
    resetRows();
    emit stateChanged();
    emit progressChanged();
    // A cancelled match and a statement without lines both end with stateChanged but without
    // matched.
    if (!m_match.lines.isEmpty())
        emit matched();
}

void StatementReview::resetRows()
{
    const int count = int(m_match.lines.size());
    // The ids are positions, so they depend on the count alone: three lines give "0", "1" and "2",
    // and another statement of three lines can reuse them.
    if (m_ids.size() != count) {
        m_ids.clear();
        m_ids.reserve(count);
        for (int i = 0; i < count; ++i)
            m_ids.append(QString::number(i));
    }
    m_rows.reset(count, [this](int i) { return makeRow(i); }, m_ids);
}

QString StatementReview::recordName(LineFate fate, const QString &id) const
{
    if (!m_store)
        return {};
    // Every fate but PaysBill is looked up among the income sources. A record no longer in the
    // store gives an empty name, not an error.
    if (fate == LineFate::PaysBill) {
        const qsizetype at = indexOfId(m_store->bills(), id);
        return at >= 0 ? m_store->bills()[at].name : QString();
    }
    const qsizetype at = indexOfId(m_store->incomeSources(), id);
    return at >= 0 ? m_store->incomeSources()[at].name : QString();
}

StatementReviewRow StatementReview::makeRow(int index) const
{
    const MatchedLine &matched = m_match.lines[index];
    const StatementLine &line = matched.line;
    StatementReviewRow row;
    row.line = index;
    row.date = line.date.isValid() ? dayText(line.date) : QStringLiteral("No date");
    row.name = line.name.trimmed().isEmpty() ? QStringLiteral("(no name)") : line.name.trimmed();
    row.credit = line.amount > 0;
    // An infinite or undefined amount is shown as zero, so money() is never given one.
    row.amount = money(std::isfinite(line.amount) ? line.amount : 0);
    row.flagged = matched.flagged();
    row.skipped = matched.fate == LineFate::Skip;
    row.category = matched.category;
    row.categorised = matched.fate == LineFate::NewExpense;
    switch (matched.fate) {
    case LineFate::NewExpense:
        row.fateText = QStringLiteral("New expense · ") + matched.category;
        if (matched.categoryLearnt)
            row.note = QStringLiteral("Category learnt from your earlier choice");
        break;
    case LineFate::PaysBill:
        row.fateText = QStringLiteral("Pays ") + recordName(matched.fate, matched.recordId);
        break;
    case LineFate::Income:
        row.fateText = QStringLiteral("Income · ") + recordName(matched.fate, matched.recordId);
        break;
    case LineFate::OneOffIncome:
        row.fateText = QStringLiteral("One-off income");
        break;
    case LineFate::Skip:
        // The problem is tested before the duplicate, in the same order as in summary, so a line
        // that has both is shown and counted as a problem.
        if (matched.flagged()) {
            row.fateText = QStringLiteral("Not imported");
            row.note = matched.problem;
        } else if (!matched.duplicateOf.isEmpty()) {
            row.fateText = QStringLiteral("Duplicate — skipped");
            row.note = matched.duplicateOf;
        } else {
            row.fateText = QStringLiteral("Skipped");
        }
        break;
    }
    row.detail = !line.date.isValid() ? row.note
                 : row.note.isEmpty() ? row.date
                                      : row.date + QStringLiteral(" · ") + row.note;
    row.spoken = row.date + QStringLiteral(", ") + row.name + QStringLiteral(", ") + row.amount + QStringLiteral(": ")
                 + row.fateText + (row.note.isEmpty() ? QString() : QStringLiteral(". ") + row.note);
    row.fateSpoken = QStringLiteral("What happens to ") + row.name + QStringLiteral(": ") + row.fateText;
    if (row.categorised) {
        row.categorySpoken = QStringLiteral("Category of ") + row.name + QStringLiteral(": ") + row.category;
        row.categoryHint = QStringLiteral("Category: ") + row.category;
    }
    return row;
}

// The list is built afresh from the line's present state on each call. choices, choiceIndex and
// choose all use it, so an index means the same to all three only while the row stays unchanged.
QList<StatementReview::Choice> StatementReview::choicesFor(int row) const
{
    QList<Choice> choices;
    if (row < 0 || row >= m_match.lines.size())
        return choices;
    const MatchedLine &matched = m_match.lines[row];
    const Choice skip{LineFate::Skip, {}, matched.duplicateOf.isEmpty() ? QStringLiteral("Skip")
                                                                         : QStringLiteral("Skip (duplicate)")};
    if (!matched.line.date.isValid())
        return {skip};  // nothing can be dated without a date
    QStringList ids;
    // The record the line is tied to now comes first, and contains() below keeps it from appearing
    // twice. Choosing a fate without a record clears recordId, after which the old record is
    // offered only if otherCandidates returns it.
    if (matched.fate == LineFate::PaysBill || matched.fate == LineFate::Income)
        ids.append(matched.recordId);
    if (m_store)
        for (const QString &id : otherCandidates(m_store->data(), matched.line, 4))
            if (!ids.contains(id))
                ids.append(id);
    // The sign picks the menu: money in can only become income, while anything else, zero
    // included, can be an expense or pay a bill.
    const bool credit = matched.line.amount > 0;
    if (!credit)
        choices.append({LineFate::NewExpense, {}, QStringLiteral("New expense")});
    for (const QString &id : ids) {
        const LineFate fate = credit ? LineFate::Income : LineFate::PaysBill;
        choices.append({fate, id, (credit ? QStringLiteral("Income · ") : QStringLiteral("Pays ")) + recordName(fate, id)});
    }
    if (credit)
        choices.append({LineFate::OneOffIncome, {}, QStringLiteral("One-off income")});
    choices.append(skip);
    return choices;
}

QStringList StatementReview::choices(int row)
{
    QStringList texts;
    for (const Choice &choice : choicesFor(row))
        texts.append(choice.text);
    return texts;
}

int StatementReview::choiceIndex(int row)
{
    if (row < 0 || row >= m_match.lines.size())
        return -1;
    const MatchedLine &matched = m_match.lines[row];
    const QList<Choice> all = choicesFor(row);
    // The fate alone is not enough, as several bills or incomes may be on offer; the id tells them
    // apart.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].fate == matched.fate && all[i].recordId == matched.recordId)
            return i;
    return -1;
}

void StatementReview::choose(int row, int index)
{
    const QList<Choice> all = choicesFor(row);
    // A row out of range yields an empty list, so this one test also guards the access to
    // m_match.lines below.
    if (index < 0 || index >= all.size())
        return;
    MatchedLine &matched = m_match.lines[row];
    matched.fate = all[index].fate;
    matched.recordId = all[index].recordId;
    // A line that was not an expense may have no category yet. One already set is kept, so
    // changing the fate back and forth does not lose it.
    if (matched.fate == LineFate::NewExpense && matched.category.isEmpty())
        matched.category = lineCategory(matched.line);
    m_rows.refreshRow(row);
    emit stateChanged();
}

void StatementReview::setCategory(int row, const QString &category)
{
    if (row < 0 || row >= m_match.lines.size() || category.isEmpty())
        return;
    MatchedLine &matched = m_match.lines[row];
    if (matched.fate != LineFate::NewExpense || matched.category == category)
        return;
    matched.category = category;
    // The category is now the user's own pick, so makeRow must drop the note that it was learnt.
    matched.categoryLearnt = false;
    m_rows.refreshRow(row);
    emit stateChanged();
}

int StatementReview::importCount() const
{
    int count = 0;
    for (const MatchedLine &line : m_match.lines)
        if (line.fate != LineFate::Skip)
            ++count;
    return count;
}

QString StatementReview::importText() const
{
    return QStringLiteral("Import ") + QString::number(importCount());
}

QString StatementReview::summary() const
{
    int expenses = 0, bills = 0, incomes = 0, duplicates = 0, problems = 0, skipped = 0;
    for (const MatchedLine &line : m_match.lines) {
        switch (line.fate) {
        case LineFate::NewExpense: ++expenses; break;
        case LineFate::PaysBill: ++bills; break;
        case LineFate::Income:
        case LineFate::OneOffIncome: ++incomes; break;
        case LineFate::Skip:
            if (line.flagged())
                ++problems;
            else if (!line.duplicateOf.isEmpty())
                ++duplicates;
            else
                ++skipped;
            break;
        }
    }
    // Kinds that do not occur are left out: 12 expenses, 1 bill and 2 duplicates read "12 new
    // expenses · 1 bill paid · 2 duplicates".
    QStringList parts;
    if (expenses)
        parts.append(counted(expenses, "new expense", "new expenses"));
    if (bills)
        parts.append(counted(bills, "bill paid", "bills paid"));
    if (incomes)
        parts.append(counted(incomes, "income", "incomes"));
    if (duplicates)
        parts.append(counted(duplicates, "duplicate", "duplicates"));
    if (problems)
        parts.append(counted(problems, "needs attention", "need attention"));
    if (skipped)
        parts.append(counted(skipped, "skipped", "skipped"));
    return parts.join(QStringLiteral(" · "));
}

QString StatementReview::dateRange() const
{
    QDate first, last;
    for (const MatchedLine &line : m_match.lines) {
        const QDate day = line.line.date;
        // Undated lines do not count; skipped ones do, so the range is that of the statement and
        // not of what will be imported.
        if (!day.isValid())
            continue;
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    if (!first.isValid())
        return {};
    if (first == last)
        return dayText(first);
    // A shared year is written once, as in "1 Mar – 31 Mar 2025"; otherwise both ends carry
    // theirs, as in "28 Dec 2024 – 3 Jan 2025".
    if (first.year() == last.year())
        return dayText(first, QStringLiteral("d MMM")) + QStringLiteral(" – ") + dayText(last);
    return dayText(first) + QStringLiteral(" – ") + dayText(last);
}

QString StatementReview::tolerance() const
{
    // The figures are written out as text and not taken from the matcher, so this sentence must be
    // changed by hand when the limits change.
    return QStringLiteral("Bills and income match within 10% or £2 of the amount, whichever is more, "
                          "and within 7 days of the date.");
}

QStringList StatementReview::categories() const
{
    return moneyCategories();
}

void StatementReview::importAll()
{
    // m_match is empty or not yet final while a match runs, and a second press during an import
    // would apply the same lines twice.
    if (m_busy || m_importing || !m_store)
        return;
    m_importing = true;
    // The import works on its own copy of the match, so edits made to the list while it runs do
    // not reach it.
    runInBackground(runImport(m_match), QStringLiteral("statement import"));
}

QCoro::Task<> StatementReview::runImport(StatementMatch match)
{
    const QPointer<StatementReview> self(this);
    int imported = 0;
    QString error;
    try {
        QCoro::Task<int> importing = importStatement(*m_store, std::move(match));
        imported = co_await importing;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_importing = false;
    // isNull and not isEmpty: an exception with an empty message still gives a non-null string and
    // is reported as a failure.
    if (!error.isNull())
        emit failed(QStringLiteral("Could not import the statement: ") + error);
    else
        emit finished(imported);
}

}  // namespace orbitra
