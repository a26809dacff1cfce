#pragma once

#include "money/statement.h"
#include "money/statementreaders.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

namespace orbitra {

class OrbitraStore;

// The way from a bank's file to one StatementAccount: the user picks a file (the desktop's
// open-file dialog), it is read off the UI thread with progress and a way to cancel, and then
// what the file leaves open is asked: for CSV the columns (the mapping screen, offered again
// as last chosen for files with the same header), the encoding, date order and decimal mark
// when unsure; for QIF the date order when both fit; for several accounts, which one. The
// flow ends with statementRead(); a refusal, a failure or the outcome is told through
// message() for the page that started it. One flow at a time.
class StatementImport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/store.h")
    Q_PROPERTY(orbitra::OrbitraStore *store MEMBER m_store NOTIFY storeChanged)
    // True from the choice of a file until the flow ends, asks included.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // True while a file is being read (the progress dialog's time); progress 0 to 1.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY readingChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY mappingChanged)

    // The mapping screen: a few rows of the file, one role per column.
    Q_PROPERTY(QStringList columnTitles READ columnTitles NOTIFY mappingChanged)
    Q_PROPERTY(QVariantList previewRows READ previewRows NOTIFY mappingChanged)
    Q_PROPERTY(QStringList roleNames READ roleNames CONSTANT)
    Q_PROPERTY(QVariantList columnRoles READ columnRoles NOTIFY mappingChanged)
    Q_PROPERTY(int headerRows READ headerRows WRITE setHeaderRows NOTIFY mappingChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY mappingChanged)
    Q_PROPERTY(bool askDateOrder READ askDateOrder NOTIFY mappingChanged)
    Q_PROPERTY(QStringList dateOrders READ dateOrders NOTIFY mappingChanged)
    Q_PROPERTY(int dateOrder READ dateOrder WRITE setDateOrder NOTIFY mappingChanged)
    Q_PROPERTY(bool askDecimalMark READ askDecimalMark NOTIFY mappingChanged)
    Q_PROPERTY(QStringList decimalMarks READ decimalMarks CONSTANT)
    Q_PROPERTY(int decimalMark READ decimalMark WRITE setDecimalMark NOTIFY mappingChanged)
    Q_PROPERTY(bool askEncoding READ askEncoding NOTIFY mappingChanged)
    Q_PROPERTY(QStringList encodings READ encodings CONSTANT)
    Q_PROPERTY(int encoding READ encoding WRITE setEncoding NOTIFY mappingChanged)
    // A line about the columns: remembered from last time, or guessed.
    Q_PROPERTY(QString mappingNote READ mappingNote NOTIFY mappingChanged)
    // Why the columns chosen cannot be read (none chosen for the date…), or the first line of
    // the file they fail on after Import; empty when they can be tried.
    Q_PROPERTY(QString mappingProblem READ mappingProblem NOTIFY mappingChanged)

    // Questions outside the mapping screen: which account, which date order (QIF).
    Q_PROPERTY(QStringList accountLabels READ accountLabels NOTIFY accountNeeded)

public:
    explicit StatementImport(QObject *parent = nullptr);
    ~StatementImport() override;

    bool busy() const { return m_busy; }
    bool reading() const { return m_reading; }
    double progress() const { return m_progress; }
    QString activity() const;
    QString fileName() const { return m_fileName; }
    QStringList columnTitles() const;
    QVariantList previewRows() const;
    QStringList roleNames() const;
    QVariantList columnRoles() const;
    int headerRows() const { return m_mapping.headerRows; }
    void setHeaderRows(int rows);
    int rowCount() const { return int(m_table.rows.size()); }
    bool askDateOrder() const { return m_askDateOrder; }
    QStringList dateOrders() const;
    int dateOrder() const { return m_mapping.dateOrder == DateOrder::MonthDay ? 1 : 0; }
    void setDateOrder(int order);
    bool askDecimalMark() const { return m_askDecimalMark; }
    QStringList decimalMarks() const;
    int decimalMark() const { return m_mapping.decimalMark == u',' ? 1 : 0; }
    void setDecimalMark(int mark);
    bool askEncoding() const { return m_askEncoding; }
    QStringList encodings() const;
    int encoding() const { return int(m_table.encoding); }
    void setEncoding(int encoding);
    QString mappingNote() const { return m_mappingNote; }
    QString mappingProblem() const;
    QStringList accountLabels() const;

    // Asks for a file, then reads it.
    Q_INVOKABLE void start(QQuickItem *page);
    // Reads the file at path (shown as its last component), as if it had been chosen.
    Q_INVOKABLE void readFile(const QString &path, QQuickItem *page);
    // The same for a file: URL (a file dropped on the page), refused as the file dialogs'
    // answers are when it names no file on this computer.
    Q_INVOKABLE void readUrl(const QUrl &url, QQuickItem *page);
    // Stops the reading under way, or ends the flow at a question; nothing is handed on.
    Q_INVOKABLE void cancel();
    // Gives column the role at index role of roleNames (0: not used); a role that can only
    // be one column's leaves the column it was on.
    Q_INVOKABLE void setColumnRole(int column, int role);
    // Reads the CSV rows with the mapping chosen; on success remembers it for this header.
    Q_INVOKABLE void acceptMapping();
    Q_INVOKABLE void chooseAccount(int index);
    // The answer to dateOrderNeeded: 0 day first, 1 month first.
    Q_INVOKABLE void chooseDateOrder(int order);

    // Where the mapping for a header is kept between runs.
    static QString mappingsKey();

signals:
    void storeChanged();
    void busyChanged();
    void readingChanged();
    void progressChanged();
    void mappingChanged();
    // Open the mapping screen; mappingClosed: it may close (accepted or cancelled).
    void mappingNeeded();
    void mappingClosed();
    void accountNeeded();
    void dateOrderNeeded(const QString &question, const QString &dayFirst, const QString &monthFirst);
    // The end of the flow: the account the user chose, from fileName.
    void statementRead(const StatementAccount &account, const QString &fileName);
    void message(const QString &text, QQuickItem *source);

private:
    struct Work;
    QCoro::Task<> chooseFlow(QPointer<QQuickItem> page);
    QCoro::Task<> readFlow(QString path, QString name);
    QCoro::Task<> qifFlow(DateOrder order);
    QCoro::Task<> csvTableFlow(std::optional<TextEncoding> encoding);
    QCoro::Task<> csvReadFlow();
    // Runs job off the UI thread with this flow's cancel flag and progress; answers its
    // failure's message (empty on success), or nothing when it was cancelled.
    QCoro::Task<std::optional<QString>> offThread(std::function<void(StatementCancel, StatementProgress)> job);
    void showMapping(const CsvGuess &guess);
    void offerAccounts(QList<StatementAccount> accounts);
    void finish(const StatementAccount &account);
    void tell(const QString &text);
    void end();
    void setBusy(bool busy);
    void setReading(bool reading);
    void setProgress(double progress);
    std::optional<CsvMapping> rememberedMapping(const QString &header) const;
    void remember(const QString &header, const CsvMapping &mapping);

    QPointer<OrbitraStore> m_store;
    QPointer<QQuickItem> m_page;
    bool m_busy = false;
    bool m_reading = false;
    double m_progress = 0;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QString m_fileName;
    QByteArray m_bytes;
    StatementFormat m_format = StatementFormat::Csv;
    CsvTable m_table;
    CsvMapping m_mapping;
    QString m_mappingNote;
    QString m_readProblem;
    bool m_askDateOrder = false;
    bool m_askDecimalMark = false;
    bool m_askEncoding = false;
    QList<StatementAccount> m_accounts;
};

}  // namespace orbitra
