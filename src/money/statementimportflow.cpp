/*
 * Takes a bank statement from a file to one parsed account, reading on another thread and stopping
 * for the user's answers in between. readFlow loads the bytes and detects the format; then a CSV
 * waits for its columns to be accepted, a QIF with unclear dates waits for a date order, and other
 * files go on to the choice of account. The bytes, table and mapping kept in members carry the
 * import across these waits, until end() clears them. Each reading goes through offThread, and the
 * flows check after it that the object still exists before they touch a member.
 */
#include "money/statementimportflow.h"

#include "core/background.h"
#include "core/diagnostics.h"
#include "core/store.h"
#include "platform/filedialogs.h"
#include "platform/preferencestore.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace orbitra {

namespace {

// How many CSV rows the mapping screen shows, and how many headers' mappings are kept.
constexpr int previewRowCount = 6;
constexpr int rememberedLimit = 30;

// The roles of roleNames(), in order; 0 is "not used".
enum RoleIndex { Unused, DateRole, NameRole, MemoRole, AmountRole, PaidOutRole, PaidInRole, RoleCount };

// The pointer leads into the mapping passed in, so writing through it changes that mapping. It is
// null for Unused and for numbers outside the roles, while each role from DateRole up to RoleCount
// has a slot; loops over that range therefore need no null check.
int *roleSlot(CsvMapping &mapping, int role)
{
    switch (role) {
    case DateRole: return &mapping.date;
    case NameRole: return &mapping.name;
    case MemoRole: return &mapping.memo;
    case AmountRole: return &mapping.amount;
    case PaidOutRole: return &mapping.paidOut;
    case PaidInRole: return &mapping.paidIn;
    default: return nullptr;
    }
}

// Columns are written as zero-based numbers, -1 meaning not used. The keys must stay the same as
// those mappingFrom reads, or stored choices are quietly lost. The text encoding is not part of
// what is kept.
QJsonObject mappingJson(const QString &header, const CsvMapping &mapping)
{
    return {{QStringLiteral("header"), header},
            {QStringLiteral("headerRows"), mapping.headerRows},
            {QStringLiteral("date"), mapping.date},
            {QStringLiteral("name"), mapping.name},
            {QStringLiteral("memo"), mapping.memo},
            {QStringLiteral("amount"), mapping.amount},
            {QStringLiteral("paidOut"), mapping.paidOut},
            {QStringLiteral("paidIn"), mapping.paidIn},
            {QStringLiteral("dateOrder"), mapping.dateOrder == DateOrder::MonthDay ? QStringLiteral("monthDay")
                                                                                    : QStringLiteral("dayMonth")},
            {QStringLiteral("decimalMark"), QString(mapping.decimalMark)}};
}

// Reads back what mappingJson wrote, but trusts none of the numbers. A missing key leaves the
// field's default, while a value of the wrong type or out of range rejects the whole mapping, so
// that a half-read one is never used.
std::optional<CsvMapping> mappingFrom(const QJsonObject &object)
{
    CsvMapping mapping;
    auto column = [&](const char *key, int &into) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return true;
        if (!value.isDouble())
            return false;
        // A number that is not whole, such as 1.5, comes back as -2 and so fails the range check
        // below.
        into = value.toInt(-2);
        return into >= -1 && into < maxStatementColumns;
    };
    // The shared check lets -1 through for an unused column, but a count of header rows cannot be
    // negative, hence the extra test at the end.
    if (!column("headerRows", mapping.headerRows) || !column("date", mapping.date) || !column("name", mapping.name)
        || !column("memo", mapping.memo) || !column("amount", mapping.amount) || !column("paidOut", mapping.paidOut)
        || !column("paidIn", mapping.paidIn) || mapping.headerRows < 0)
        return std::nullopt;
    // Text other than the one named value falls back to day first here, and to a point for the
    // decimal mark below.
    mapping.dateOrder = object.value(QLatin1String("dateOrder")).toString() == QLatin1String("monthDay")
                            ? DateOrder::MonthDay
                            : DateOrder::DayMonth;
    mapping.decimalMark = object.value(QLatin1String("decimalMark")).toString() == QLatin1String(",") ? u',' : u'.';
    return mapping;
}

}  // namespace

StatementImport::StatementImport(QObject *parent) : QObject(parent) {}

StatementImport::~StatementImport()
{
    // A reading under way stops at its next line; its result is dropped.
    if (m_cancel)
        m_cancel->store(true);
}

QString StatementImport::activity() const
{
    return m_reading ? QStringLiteral("Reading %1…").arg(m_fileName) : QString();
}

// Titles come from the last header row: with two header rows, from rows[1]. A blank cell or a
// header shorter than the table gives a numbered title, so the third column becomes "Column 3".
QStringList StatementImport::columnTitles() const
{
    QStringList titles;
    const QStringList header = m_mapping.headerRows > 0 && m_mapping.headerRows <= m_table.rows.size()
                                   ? m_table.rows[m_mapping.headerRows - 1]
                                   : QStringList();
    for (int c = 0; c < m_table.columns; ++c) {
        const QString named = c < header.size() ? header[c] : QString();
        titles.append(named.isEmpty() ? QStringLiteral("Column %1").arg(c + 1) : named);
    }
    return titles;
}

QVariantList StatementImport::previewRows() const
{
    QVariantList rows;
    // Starts below the header rows: with two of them and twenty rows in the table, rows 2 to 7 by
    // index are shown.
    for (qsizetype r = m_mapping.headerRows; r < m_table.rows.size() && rows.size() < previewRowCount; ++r) {
        QStringList row = m_table.rows[r];
        // Short rows are filled up with empty cells, so that each preview row has as many cells as
        // there are columns.
        while (row.size() < m_table.columns)
            row.append(QString());
        rows.append(row);
    }
    return rows;
}

QStringList StatementImport::roleNames() const
{
    return {QStringLiteral("Not used"), QStringLiteral("Date"),     QStringLiteral("Description"),
            QStringLiteral("Memo"),     QStringLiteral("Amount"),   QStringLiteral("Paid out"),
            QStringLiteral("Paid in")};
}

// Turns the mapping round: it holds a column for each role, while the screen needs a role for each
// column. With four columns, the date in column 0, the amount in column 3 and the rest -1, the
// answer is 1, 0, 0, 4. Should two roles name the same column, the later role shows.
QVariantList StatementImport::columnRoles() const
{
    QVariantList roles;
    // A copy, because roleSlot hands out writable pointers and this method is const.
    CsvMapping mapping = m_mapping;
    for (int c = 0; c < m_table.columns; ++c) {
        int role = Unused;
        for (int r = DateRole; r < RoleCount; ++r) {
            if (*roleSlot(mapping, r) == c)
                role = r;
        }
        roles.append(role);
    }
    return roles;
}

void StatementImport::setColumnRole(int column, int role)
{
    if (column < 0 || column >= m_table.columns || role < Unused || role >= RoleCount)
        return;
    // The column first gives up its earlier role, so it cannot hold two. The role's own former
    // column needs no such step: a role has one slot, and overwriting it leaves that column
    // unused.
    for (int r = DateRole; r < RoleCount; ++r) {
        int *slot = roleSlot(m_mapping, r);
        if (*slot == column)
            *slot = -1;
    }
    // For Unused there is no slot, and freeing the column above was all there was to do.
    if (int *slot = roleSlot(m_mapping, role))
        *slot = column;
    // One amount column and a pair of paid-out and paid-in columns exclude each other.
    if (role == AmountRole)
        m_mapping.paidOut = m_mapping.paidIn = -1;
    else if (role == PaidOutRole || role == PaidInRole)
        m_mapping.amount = -1;
    // A read problem hides the mapping's own in mappingProblem(), so it is dropped as soon as the
    // mapping it came from changes.
    m_readProblem.clear();
    emit mappingChanged();
}

void StatementImport::setHeaderRows(int rows)
{
    // At least one row is left below the header: a table of five rows allows at most four. An
    // empty table gives 0.
    rows = std::clamp(rows, 0, int(std::max<qsizetype>(m_table.rows.size() - 1, 0)));
    if (rows == m_mapping.headerRows)
        return;
    m_mapping.headerRows = rows;
    m_readProblem.clear();
    emit mappingChanged();
}

// The positions carry meaning: 0 is day first and 1 month first, both in setDateOrder and in
// chooseDateOrder.
QStringList StatementImport::dateOrders() const
{
    return {QStringLiteral("Day first (31/01/2024)"), QStringLiteral("Month first (01/31/2024)")};
}

void StatementImport::setDateOrder(int order)
{
    const DateOrder chosen = order == 1 ? DateOrder::MonthDay : DateOrder::DayMonth;
    if (chosen == m_mapping.dateOrder)
        return;
    m_mapping.dateOrder = chosen;
    m_readProblem.clear();
    emit mappingChanged();
}

QStringList StatementImport::decimalMarks() const
{
    return {QStringLiteral("Point (1,234.56)"), QStringLiteral("Comma (1.234,56)")};
}

void StatementImport::setDecimalMark(int mark)
{
    const QChar chosen = mark == 1 ? u',' : u'.';
    if (chosen == m_mapping.decimalMark)
        return;
    m_mapping.decimalMark = chosen;
    m_readProblem.clear();
    emit mappingChanged();
}

// setEncoding casts the position in this list straight to TextEncoding, so the list must follow
// the order of the enum's values.
QStringList StatementImport::encodings() const
{
    return {encodingName(TextEncoding::Utf8), encodingName(TextEncoding::Windows1252),
            encodingName(TextEncoding::Latin1)};
}

void StatementImport::setEncoding(int encoding)
{
    // The file is decoded again from the bytes kept since it was read, so nothing can be done once
    // end() has cleared them. The choice already in force is ignored too.
    if (encoding < 0 || encoding > int(TextEncoding::Latin1) || encoding == int(m_table.encoding) || m_reading
        || m_bytes.isEmpty())
        return;
    runInBackground(csvTableFlow(TextEncoding(encoding)), QStringLiteral("statement import"));
}

QString StatementImport::mappingProblem() const
{
    if (!m_readProblem.isEmpty())
        return m_readProblem;
    return csvMappingProblem(m_mapping, m_table.columns);
}

QStringList StatementImport::accountLabels() const
{
    QStringList labels;
    for (const StatementAccount &account : m_accounts)
        labels.append(QStringLiteral("%1 (%2 transaction%3)")
                          .arg(account.label)
                          .arg(account.lines.size())
                          .arg(account.lines.size() == 1 ? QString() : QStringLiteral("s")));
    return labels;
}

QString StatementImport::mappingsKey()
{
    return QString::fromLatin1(prefkeys::statementCsvMappings);
}

// Busy is set before the dialog opens, which turns away a second start while the first is still
// waiting for a file.
void StatementImport::start(QQuickItem *page)
{
    if (m_busy)
        return;
    m_page = page;
    setBusy(true);
    runInBackground(chooseFlow(page), QStringLiteral("statement import"));
}

void StatementImport::readFile(const QString &path, QQuickItem *page)
{
    if (m_busy)
        return;
    m_page = page;
    setBusy(true);
    runInBackground(readFlow(path, QFileInfo(path).fileName()), QStringLiteral("statement import"));
}

void StatementImport::readUrl(const QUrl &url, QQuickItem *page)
{
    if (m_busy)
        return;
    const ChosenPath chosen = localPathOfChosenUri(url.toString(QUrl::FullyEncoded));
    // Without a local path nothing is started and busy stays false; the page is noted only so that
    // tell() can reach it.
    if (chosen.path.isEmpty()) {
        m_page = page;
        tell(QStringLiteral("Could not read the statement: ") + chosen.error);
        return;
    }
    readFile(chosen.path, page);
}

void StatementImport::cancel()
{
    if (!m_busy)
        return;
    // While a reading runs only the flag is raised. The flow awaiting it then sees the cancel and
    // ends the import itself, so end() must not be called here as well.
    if (m_reading) {
        if (m_cancel)
            m_cancel->store(true);
        return;
    }
    emit mappingClosed();
    end();
}

void StatementImport::acceptMapping()
{
    if (!m_busy || m_reading || m_table.rows.isEmpty() || !csvMappingProblem(m_mapping, m_table.columns).isEmpty())
        return;
    runInBackground(csvReadFlow(), QStringLiteral("statement import"));
}

void StatementImport::chooseAccount(int index)
{
    if (!m_busy || m_reading || index < 0 || index >= m_accounts.size())
        return;
    finish(m_accounts[index]);
}

// Answers dateOrderNeeded: the QIF is read a second time from the kept bytes, now with a fixed
// order. The format is tested because a CSV waiting on its columns also has bytes in hand.
void StatementImport::chooseDateOrder(int order)
{
    if (!m_busy || m_reading || m_bytes.isEmpty() || m_format != StatementFormat::Qif)
        return;
    runInBackground(qifFlow(order == 1 ? DateOrder::MonthDay : DateOrder::DayMonth), QStringLiteral("statement import"));
}

// The page is held by a QPointer because it may be destroyed while the file dialog is open. If the
// dialog was dismissed or the page is no longer shown, the import ends without a message.
QCoro::Task<> StatementImport::chooseFlow(QPointer<QQuickItem> page)
{
    const QPointer<StatementImport> self(this);
    std::optional<ChosenFile> chosen;
    try {
        QCoro::Task<std::optional<ChosenFile>> asking = fileDialogs()->chooseFileToOpen(
            QStringLiteral("Choose a bank statement"),
            {QStringLiteral("ofx"), QStringLiteral("qfx"), QStringLiteral("qif"), QStringLiteral("csv"),
             QStringLiteral("txt")});
        chosen = co_await std::move(asking);
    } catch (const FileDialogError &error) {
        if (self) {
            tell(QStringLiteral("Could not choose a statement: ") + error.description());
            end();
        }
        co_return;
    }
    if (!self)
        co_return;
    if (!chosen || chosen->path.isEmpty() || !stillShown(page)) {
        end();
        co_return;
    }
    QCoro::Task<> reading = readFlow(chosen->path, chosen->name);
    co_await std::move(reading);
}

// Runs the job on a pool thread and answers in three ways: no value when it was cancelled or this
// object is gone, an empty string when it succeeded, and otherwise the error's text. Callers must
// tell no value from an empty string, as the first ends the import and the second carries it on.
QCoro::Task<std::optional<QString>> StatementImport::offThread(std::function<void(StatementCancel, StatementProgress)> job)
{
    const QPointer<StatementImport> self(this);
    // Both flags are shared with the job on its thread, so they last as long as either side uses
    // them. The member's share of the cancel flag is what cancel() and the destructor raise.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    auto done = std::make_shared<std::atomic<double>>(0.0);
    m_cancel = cancel;
    setProgress(0);
    setReading(true);
    // The reader's thread only stores how far it is; the UI thread looks now and then.
    QTimer poll;
    poll.setInterval(100);
    // With this object as the context, the connection goes when the object does, though the timer
    // lives on in the coroutine's frame until the job ends.
    connect(&poll, &QTimer::timeout, this, [this, done] { setProgress(done->load()); });
    poll.start();
    struct Outcome {
        bool cancelled = false;
        QString error;
    };
    // Exceptions are turned into an Outcome on the thread itself, so the await below returns a
    // cancel or a standard error as a plain value.
    QFuture<Outcome> future = QtConcurrent::run([job = std::move(job), cancel, done]() -> Outcome {
        try {
            job(cancel.get(), [done](double value) { done->store(value); });
            return {};
        } catch (const StatementCancelled &) {
            return {true, {}};
        } catch (const std::exception &error) {
            return {false, QString::fromUtf8(error.what())};
        }
    });
    const Outcome outcome = co_await future;
    if (!self)
        co_return std::nullopt;
    poll.stop();
    // The flag is read once more for a cancel that came after the job's last look at it: the job
    // then finished normally, but its result is still dropped.
    const bool cancelled = outcome.cancelled || cancel->load();
    m_cancel.reset();
    setProgress(1);
    setReading(false);
    if (cancelled)
        co_return std::nullopt;
    co_return outcome.error;
}

QCoro::Task<> StatementImport::readFlow(QString path, QString name)
{
    const QPointer<StatementImport> self(this);
    m_fileName = name;
    // The job writes its results through these shared pointers and not into members, which belong
    // to the UI thread. They are read only after the await, when the job is done, so no lock is
    // needed.
    auto bytes = std::make_shared<QByteArray>();
    auto format = std::make_shared<StatementFormat>(StatementFormat::Csv);
    auto accounts = std::make_shared<QList<StatementAccount>>();
    auto table = std::make_shared<CsvTable>();
    auto ambiguous = std::make_shared<bool>(false);
    QCoro::Task<std::optional<QString>> running =
        offThread([=](StatementCancel cancel, StatementProgress progress) {
            *bytes = readStatementFile(path, name);
            *format = detectStatementFormat(*bytes, name);
            switch (*format) {
            case StatementFormat::Ofx:
            case StatementFormat::Qfx:
                *accounts = readOfxStatement(*bytes, name, cancel, progress);
                break;
            case StatementFormat::Qif:
                // Caught inside the job, so offThread reports success and the user can be asked
                // for the order.
                try {
                    *accounts = readQifStatement(*bytes, name, DateOrder::Unknown, cancel, progress);
                } catch (const DateOrderUnknown &) {
                    *ambiguous = true;
                }
                break;
            case StatementFormat::Csv:
                *table = readCsvTable(*bytes, name, std::nullopt, cancel, progress);
                break;
            }
        });
    const std::optional<QString> failure = co_await std::move(running);
    if (!self)
        co_return;
    if (!failure) {
        end();
        co_return;
    }
    if (!failure->isEmpty()) {
        tell(*failure);
        end();
        co_return;
    }
    // The bytes are kept because a new encoding or a date order means reading the file again.
    // Where the user must answer first, the flow stops here with busy still true, and the answer
    // starts the next one.
    m_format = *format;
    m_bytes = std::move(*bytes);
    if (m_format == StatementFormat::Csv) {
        m_table = std::move(*table);
        showMapping(guessCsvMapping(m_table));
    } else if (*ambiguous) {
        emit dateOrderNeeded(
            QStringLiteral("The dates in %1 can be read day first or month first. Which does your bank use?").arg(name),
            dateOrders().at(0), dateOrders().at(1));
    } else {
        offerAccounts(std::move(*accounts));
    }
}

// The second reading of a QIF, with the order the user chose. The job works on its own copies of
// the bytes and name, so it touches no member from its thread. A failure is told to the user, a
// cancel is not, and both end the import.
QCoro::Task<> StatementImport::qifFlow(DateOrder order)
{
    const QPointer<StatementImport> self(this);
    const QByteArray bytes = m_bytes;
    const QString name = m_fileName;
    auto accounts = std::make_shared<QList<StatementAccount>>();
    QCoro::Task<std::optional<QString>> running = offThread([=](StatementCancel cancel, StatementProgress progress) {
        *accounts = readQifStatement(bytes, name, order, cancel, progress);
    });
    const std::optional<QString> failure = co_await std::move(running);
    if (!self)
        co_return;
    if (!failure || !failure->isEmpty()) {
        if (failure)
            tell(*failure);
        end();
        co_return;
    }
    offerAccounts(std::move(*accounts));
}

// Decodes the CSV again in another encoding while the mapping screen stays open. A cancel closes
// the screen and ends the import, but a failure changes neither the table nor the mapping and only
// shows its text.
QCoro::Task<> StatementImport::csvTableFlow(std::optional<TextEncoding> encoding)
{
    const QPointer<StatementImport> self(this);
    const QByteArray bytes = m_bytes;
    const QString name = m_fileName;
    auto table = std::make_shared<CsvTable>();
    QCoro::Task<std::optional<QString>> running = offThread([=](StatementCancel cancel, StatementProgress progress) {
        *table = readCsvTable(bytes, name, encoding, cancel, progress);
    });
    const std::optional<QString> failure = co_await std::move(running);
    if (!self)
        co_return;
    if (!failure) {
        emit mappingClosed();
        end();
        co_return;
    }
    if (!failure->isEmpty()) {
        // The encoding stays as it was; the file's fault in the other is said on the screen.
        m_readProblem = *failure;
        emit mappingChanged();
        co_return;
    }
    m_table = std::move(*table);
    // The encoding was chosen, not guessed: it is not asked about again unless the user wants.
    m_table.encodingSure = false;
    m_readProblem.clear();
    // The user's column choices survive the new encoding as long as they still fit the table; only
    // otherwise are they guessed afresh.
    if (!csvMappingProblem(m_mapping, m_table.columns).isEmpty())
        m_mapping = guessCsvMapping(m_table).mapping;
    emit mappingChanged();
}

QCoro::Task<> StatementImport::csvReadFlow()
{
    const QPointer<StatementImport> self(this);
    const CsvTable table = m_table;
    const CsvMapping mapping = m_mapping;
    const QString name = m_fileName;
    auto account = std::make_shared<StatementAccount>();
    // The job leaves its progress argument unused, so the progress stays at 0 until the reading is
    // done.
    QCoro::Task<std::optional<QString>> running = offThread([=](StatementCancel cancel, StatementProgress) {
        *account = readCsvStatement(table, mapping, name, cancel);
    });
    const std::optional<QString> failure = co_await std::move(running);
    if (!self)
        co_return;
    if (!failure) {
        // Cancelled, from the progress or the columns' screen: the import ends.
        emit mappingClosed();
        end();
        co_return;
    }
    // The screen stays open with the table and mapping intact, so the user can change a column and
    // accept again.
    if (!failure->isEmpty()) {
        m_readProblem = *failure;
        emit mappingChanged();
        co_return;
    }
    // The mapping is remembered only once it has read the whole file, and before finish(), whose
    // end() clears the table and mapping used here.
    remember(csvHeaderKey(m_table, m_mapping.headerRows), m_mapping);
    emit mappingClosed();
    finish(*account);
}

void StatementImport::showMapping(const CsvGuess &guess)
{
    const QString header = csvHeaderKey(m_table, guess.mapping.headerRows);
    const std::optional<CsvMapping> remembered = rememberedMapping(header);
    // A remembered mapping is used only if it suits this table's number of columns; otherwise the
    // guess stands as if nothing had been remembered.
    const bool fits = remembered && csvMappingProblem(*remembered, m_table.columns).isEmpty();
    m_mapping = fits ? *remembered : guess.mapping;
    // The screen offers only day first and month first, so an unknown order must become one of
    // them.
    if (m_mapping.dateOrder == DateOrder::Unknown)
        m_mapping.dateOrder = DateOrder::DayMonth;
    // A remembered mapping settles the date order and decimal mark, but it holds no encoding, so
    // that question depends on the table alone.
    m_askDateOrder = !fits && !guess.dateOrderSure;
    m_askDecimalMark = !fits && !guess.decimalMarkSure;
    m_askEncoding = !m_table.encodingSure;
    m_mappingNote = fits ? QStringLiteral("The columns are as you chose them last time for this bank's files.")
                         : QStringLiteral("Check that each column is read as what it holds.");
    m_readProblem.clear();
    emit mappingChanged();
    emit mappingNeeded();
}

void StatementImport::offerAccounts(QList<StatementAccount> accounts)
{
    if (accounts.size() == 1) {
        finish(accounts.constFirst());
        return;
    }
    m_accounts = std::move(accounts);
    emit accountNeeded();
}

void StatementImport::finish(const StatementAccount &account)
{
    // Said before it is handed on: a review that opens on it then takes the message away
    // rather than have it cover the review's buttons.
    const qsizetype count = account.lines.size();
    // The last two values go in with a single arg call, so a file name that itself contains "%2"
    // is not filled in by mistake.
    tell(QStringLiteral("Read %L1 transaction%2 from %3.")
             .arg(count)
             .arg(count == 1 ? QString() : QStringLiteral("s"), m_fileName));
    const QString fileName = m_fileName;
    end();
    emit statementRead(account, fileName);
}

void StatementImport::tell(const QString &text)
{
    if (stillShown(m_page))
        emit message(text, m_page);
}

// Clearing the bytes, table and accounts is also what makes late calls to setEncoding,
// chooseDateOrder or acceptMapping do nothing. Busy goes last, so that whoever hears busyChanged
// finds the state already empty.
void StatementImport::end()
{
    m_bytes.clear();
    m_table = {};
    m_mapping = {};
    m_accounts.clear();
    m_readProblem.clear();
    m_askDateOrder = m_askDecimalMark = m_askEncoding = false;
    setBusy(false);
}

void StatementImport::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void StatementImport::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    emit readingChanged();
}

void StatementImport::setProgress(double progress)
{
    // qFuzzyCompare's tolerance shrinks with the values, so near 0 even a tiny difference would
    // count as a change. Adding 1 moves the range 0 to 1 up to 1 to 2, where it works.
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
}

std::optional<CsvMapping> StatementImport::rememberedMapping(const QString &header) const
{
    if (!m_store || header.isEmpty())
        return std::nullopt;
    const std::optional<QString> stored = m_store->preferences().text(mappingsKey());
    if (!stored)
        return std::nullopt;
    // What cannot be read is no mapping: the guess stands, and the next accept writes anew.
    const QJsonArray list = QJsonDocument::fromJson(stored->toUtf8()).array();
    for (const QJsonValue &entry : list) {
        const QJsonObject object = entry.toObject();
        // The first entry with this exact header decides; if it cannot be turned into a mapping,
        // the answer is none and the search does not go on.
        if (object.value(QLatin1String("header")).toString() == header)
            return mappingFrom(object);
    }
    return std::nullopt;
}

// Puts the new mapping first and copies the older ones behind it, leaving out an earlier entry for
// the same header. With thirty stored under other headers, the new one and the first twenty-nine
// are kept and the last falls away.
void StatementImport::remember(const QString &header, const CsvMapping &mapping)
{
    if (!m_store || header.isEmpty())
        return;
    QJsonArray list;
    list.append(mappingJson(header, mapping));
    if (const std::optional<QString> stored = m_store->preferences().text(mappingsKey())) {
        for (const QJsonValue &entry : QJsonDocument::fromJson(stored->toUtf8()).array()) {
            if (list.size() >= rememberedLimit)
                break;
            if (entry.toObject().value(QLatin1String("header")).toString() != header)
                list.append(entry);
        }
    }
    const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would be lost with the lambda when remember() returns
    // before the write is done.
    auto write = [](PreferenceStore *preferences, QString key, QString value) -> QCoro::Task<> {
        co_await preferences->setText(key, value);
    };
    // Only a convenience: a failed write is logged, and the next file is guessed again.
    runInBackground(write(&m_store->preferences(), mappingsKey(), text), QStringLiteral("remembering a statement's columns"));
}

}  // namespace orbitra
