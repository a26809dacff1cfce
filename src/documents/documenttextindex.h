#pragma once

#include "core/records.h"
#include "documents/documenttextfile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <optional>

class QProcess;

namespace orbitra {

class OrbitraStore;

// The words inside the vault's PDFs, so that search can find a document by its content. Each
// PDF is read once, off the UI thread, when it is imported or relinked; the texts are kept in
// a file of their own beside the preferences (never in the data payload, so a backup does not
// carry them), read back off the UI thread at first use, or rebuilt from the vault when that
// file is missing or unreadable. A PDF whose text cannot be extracted is simply not indexed.
// The file's reader is documenttextfile.h.
//
// When reading scans is on, images and PDFs without a text layer are read for their words by
// the scan reader (src/scanreader), one document at a time, each in a process of its own at
// the lowest priority and ended after a time limit: a malformed file, a slow page or the
// recogniser's memory never reach the app. Their texts join the same index.
class DocumentTextIndex : public QObject {
    Q_OBJECT

public:
    using Entry = DocumentTextEntry;

    explicit DocumentTextIndex(QString filePath, QObject *parent = nullptr);
    ~DocumentTextIndex() override;

    // The index beside the preferences, made at first use.
    static DocumentTextIndex &shared();
    static QString defaultPath();
    QString filePath() const { return m_filePath; }

    // The text of document id, when it was read from this very path.
    const Entry *find(const QString &id, const QString &path) const;
    // Starts reading the file at first use, and answers at once: texts come with changed()
    // once it is read. When it is missing or unreadable, every vault PDF of the store is
    // indexed again. Texts of documents no longer in the store are dropped.
    void follow(const OrbitraStore &store);
    // Extracts the text of the PDF at path for document id, off the UI thread; anything
    // that is not a readable PDF with text leaves no entry.
    void index(const QString &id, const QString &path);
    // Forgets what is in memory, so that the next follow() reads the file again.
    void reset();
    // Moves the index to another file (sample data, benchmarks); forgets what is in memory.
    void setFilePath(const QString &filePath);
    // Takes text as the content of document id at path, as an extraction would, without
    // reading any PDF, in place of what the file holds (sample data, benchmarks).
    void put(const QString &id, const QString &path, const QString &text);
    // Reads, extractions, scans and writes still under way or waiting.
    int pending() const { return m_pending; }

    // Whether images and PDFs without text are read by the scan reader. Off, those waiting
    // are dropped and the one under way is ended; on, the vault's unread scans are read at
    // the next follow().
    void setReadScans(bool on);
    bool readScans() const { return m_readScans; }
    // The scan reader program; by default the one beside this program.
    void setScanReader(const QString &program) { m_scanReader = program; }
    // How long one document's scan may take before it is ended (and then left unread).
    void setScanTimeLimit(std::chrono::milliseconds limit) { m_scanTimeLimit = limit; }

    // The text of a PDF with its white space collapsed; none when it cannot be read or holds
    // no text. Safe to call from any thread.
    static std::optional<QString> extractPdfText(const QString &path);

signals:
    // An entry came or went: searches showing content matches are out of date.
    void changed();
    // Every read, extraction and write has finished.
    void idle();

private:
    enum class Load { NotStarted, Reading, Done };

    void startLoad();
    // Drops texts of documents gone from the store, and indexes its vault PDFs when the
    // file could not be read.
    void apply(const QList<OrbitraDocument> &documents);
    void scheduleWrite();
    void finishOne();
    void queueScan(const QString &id, const QString &path);
    void startNextScan();
    void takeScan(const QString &id, const QString &path, int pages, const QString &text);
    void dropScans();

    QString m_filePath;
    DocumentTexts m_entries;  // by document id
    Load m_load = Load::NotStarted;
    // Counts resets, so that a read started before one is not taken after it.
    quint64 m_generation = 0;
    // Documents whose text changed while the file was being read: the file's is older.
    QSet<QString> m_changedWhileReading;
    // The documents of the last follow(), applied once the file has been read.
    std::optional<QList<OrbitraDocument>> m_followed;
    // The documents last applied, and whether scans were read then: the same list again
    // (every screen follows on each of its recomputes) has nothing new to apply.
    QList<OrbitraDocument> m_applied;
    bool m_appliedWithScans = false;
    bool m_rebuild = false;
    bool m_writeQueued = false;
    int m_pending = 0;
    struct Scan {
        QString id;
        QString path;
    };
    bool m_readScans = false;
    QList<Scan> m_scans;
    QSet<QString> m_scansAsked;  // "id path" of scans queued or read this run
    QProcess *m_scanProcess = nullptr;
    QString m_scanReader;
    std::chrono::milliseconds m_scanTimeLimit{std::chrono::minutes(3)};
    QThreadPool m_pool;  // one thread: reads, extractions and writes in call order
};

// Where documents are imported or relinked: indexes the file's text when it is a PDF.
void indexDocumentText(const QString &documentId, const QString &path);

}  // namespace orbitra
